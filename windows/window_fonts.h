#pragma once
// The typeface of the designed windows, "MS Sans Serif", becomes the system sans-serif here, and the
// labels laid out for it get the room the system face needs.

#include <QFont>
#include <QRect>

class QLabel;

namespace kinora {

// The system sans-serif at `pixelHeight` pixels (11 pixels are the designed 8 points at 96 dots per inch).
QFont SansSerifFont(int pixelHeight);

// The graph pictures' face: the sans-serif at `pixelHeight` pixels, drawn without antialiasing, as the
// designed graph's labels are.
QFont PictureFont(int pixelHeight);

// "Arial" at `pixelHeight` pixels: Liberation Sans, which has its metrics.
QFont ArialFont(int pixelHeight);

// "Times New Roman" at `pixelHeight` pixels, the face of the formulas: Liberation Serif, which has its
// metrics.
QFont TimesFont(int pixelHeight);

// The main panel's face, "MS Sans Serif" at 11 pixels. Its captions were fitted to that face's narrow
// letters, which the wide default sans-serif faces would clip, so the panel takes a face of Arial's
// widths at the same height.
QFont PanelFont();

// "Courier New" of the desktop the program was made for: Liberation Mono at `points`, or the
// system's fixed face where it is missing.
QFont MonospacedFont(int points);

// Puts `label` at its designed box. The system face is often wider than the one the box was measured
// for, so a box too small for its text grows, within `bounds`: a one-line label widens, keeping its
// centre when centred and its left edge otherwise; a word-wrapped one widens until its lines fit the
// designed height, and grows taller only when the bounds' width is not enough.
void PlaceLabel(QLabel* label, const QRect& designed, const QRect& bounds);

}  // namespace kinora
