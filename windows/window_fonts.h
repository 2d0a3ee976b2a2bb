#pragma once
// The typeface of the designed windows, "MS Sans Serif", becomes the system sans-serif here.

#include <QFont>

namespace kinora {

// The system sans-serif at `pixelHeight` pixels (11 pixels are the designed 8 points at 96 dots per inch).
QFont SansSerifFont(int pixelHeight);

}  // namespace kinora
