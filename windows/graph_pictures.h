#pragma once
// The graph as a picture: an image for the clipboard and PNG files, and vector drawings for SVG and
// PDF files, all from the one drawing of the graph.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

#include "core/experiment.h"
#include "windows/graph_drawing.h"

namespace kinora {

enum class PictureFormat { Png, Svg, Pdf };

// The format a file name asks for by its extension (.png, .svg, .pdf, in any case), or nothing.
std::optional<PictureFormat> PictureFormatOf(const QString& path);

// The graph at `size` pixels as an image.
QImage GraphImage(QSize size, const KinoraState& state, const GraphOptions& options);

// The whole content of a picture file of the graph; a PNG of `size` pixels, or a drawing of that many
// pixels at 96 dots per inch. Throws "Cannot create file %s" with `path` when it cannot be formed.
QByteArray GraphPictureBytes(PictureFormat format, QSize size, const KinoraState& state, const GraphOptions& options,
                             const QString& path);

// Writes the picture file at `path` in the format its extension names, replacing any earlier file only
// once the whole picture is written. Throws "Cannot create file %s" on any failure.
void SaveGraphPicture(const QString& path, QSize size, const KinoraState& state, const GraphOptions& options);

}  // namespace kinora
