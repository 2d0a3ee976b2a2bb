/*
 * Draws the graph into a raster image or an SVG or PDF document and saves it under a path whose
 * suffix picks the format. The encoders share one buffer helper, which turns a failed drawing or
 * encoding into a fault carrying the path. The finished bytes then go to ReplaceFile in one piece.
 */
#include "windows/graph_pictures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "core/fault.h"
#include "files/whole_file.h"

namespace kinora {

namespace {

// Drawings are laid out at the screen's 96 dots per inch, so one pixel of the window is one unit.
constexpr int DrawingDotsPerInch = 96;

// Being noreturn matters to SaveGraphPicture, which dereferences the optional format right after
// the call.
[[noreturn]] void ThrowCannotCreate(const QString& path) { throw Fault(FaultKind::CannotCreateFile, path.toStdString()); }

// The bytes `write` puts into a buffer; a write that fails is "Cannot create file" with the path.
template <typename Write>
QByteArray BufferedBytes(const QString& path, Write&& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The SVG and PDF devices are locals of `write`, so they are gone before the buffer they write
    // to.
    if (!write(buffer))
        ThrowCannotCreate(path);
    return bytes;
}

// The graph drawn on a vector device, the same routine as on the window.
bool DrawOn(QPaintDevice& device, QSize size, const KinoraState& state, const GraphOptions& options)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    DrawGraph(painter, size, state, options);
    // Ending explicitly reports whether the document was completed; the painter's destructor would
    // drop that result.
    return painter.end();
}

QByteArray PngBytes(const QImage& image, const QString& path)
{
    // An empty size gives a null image, which ends in the same fault as a failed encoding.
    return BufferedBytes(path, [&](QBuffer& buffer) { return !image.isNull() && image.save(&buffer, "PNG"); });
}

QByteArray SvgBytes(QSize size, const KinoraState& state, const GraphOptions& options, const QString& path)
{
    return BufferedBytes(path, [&](QBuffer& buffer) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        // A view box equal to the size keeps one drawing unit to one pixel and lets viewers scale
        // the picture.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(DrawingDotsPerInch);
        generator.setTitle(GraphCaption);
        return DrawOn(generator, size, state, options);
    });
}

QByteArray PdfBytes(QSize size, const KinoraState& state, const GraphOptions& options, const QString& path)
{
    return BufferedBytes(path, [&](QBuffer& buffer) {
        QPdfWriter writer(&buffer);
        writer.setTitle(GraphCaption);
        writer.setCreator(QStringLiteral("Kinora"));
        writer.setResolution(DrawingDotsPerInch);
        // A point is 1/72 inch: 960 pixels become 720 points, or 10 inches, which at 96 dots per
        // inch is 960 units again.
        const QSizeF points = QSizeF(size) * 72.0 / DrawingDotsPerInch;
        // ExactMatch keeps the size from snapping to a similar standard page, Portrait leaves
        // width and height unswapped even for a wide picture, and zero margins put the origin at
        // the page corner.
        writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        return DrawOn(writer, size, state, options);
    });
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const QString& path)
{
    // Only the part after the last dot counts, in either case: "a.svg.PDF" is a PDF, and a name
    // without a suffix has no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return PictureFormat::Pdf;
    return std::nullopt;
}

QImage GraphImage(QSize size, const KinoraState& state, const GraphOptions& options)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // A new QImage holds uninitialised pixels, so the background must be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawGraph(painter, size, state, options);
    return image;
}

QByteArray GraphPictureBytes(PictureFormat format, QSize size, const KinoraState& state, const GraphOptions& options,
                             const QString& path)
{
    switch (format) {
    case PictureFormat::Png: return PngBytes(GraphImage(size, state, options), path);
    case PictureFormat::Svg: return SvgBytes(size, state, options, path);
    // Leaving the switch here lets the function end in a return for whatever value `format` holds.
    case PictureFormat::Pdf: break;
    }
    return PdfBytes(size, state, options, path);
}

void SaveGraphPicture(const QString& path, QSize size, const KinoraState& state, const GraphOptions& options)
{
    const std::optional<PictureFormat> format = PictureFormatOf(path);
    if (!format)
        ThrowCannotCreate(path);
    // The bytes are built before ReplaceFile is entered, so a fault while drawing leaves an
    // existing file as it was.
    ReplaceFile(path, GraphPictureBytes(*format, size, state, options, path));
}

}  // namespace kinora
