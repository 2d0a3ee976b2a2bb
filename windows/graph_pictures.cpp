#include "windows/graph_pictures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "core/fault.h"
#include "windows/file_replace.h"

namespace kinora {

namespace {

// Drawings are laid out at the screen's 96 dots per inch, so one pixel of the window is one unit.
constexpr int DrawingDotsPerInch = 96;

const QString PictureTitle = QStringLiteral("Kinora - график");

[[noreturn]] void ThrowCannotCreate(const QString& path) { throw Fault(FaultKind::CannotCreateFile, path.toStdString()); }

QByteArray PngBytes(const QImage& image, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        ThrowCannotCreate(path);
    return bytes;
}

QByteArray SvgBytes(QSize size, const KinoraState& state, const GraphOptions& options, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(DrawingDotsPerInch);
    generator.setTitle(PictureTitle);
    QPainter painter;
    if (!painter.begin(&generator))
        ThrowCannotCreate(path);
    DrawGraph(painter, size, state, options);
    if (!painter.end())
        ThrowCannotCreate(path);
    return bytes;
}

QByteArray PdfBytes(QSize size, const KinoraState& state, const GraphOptions& options, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(PictureTitle);
    writer.setCreator(QStringLiteral("Kinora"));
    writer.setResolution(DrawingDotsPerInch);
    const QSizeF points = QSizeF(size) * 72.0 / DrawingDotsPerInch;
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        ThrowCannotCreate(path);
    DrawGraph(painter, size, state, options);
    if (!painter.end())
        ThrowCannotCreate(path);
    return bytes;
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const QString& path)
{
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
    case PictureFormat::Pdf: break;
    }
    return PdfBytes(size, state, options, path);
}

void SaveGraphPicture(const QString& path, QSize size, const KinoraState& state, const GraphOptions& options)
{
    const std::optional<PictureFormat> format = PictureFormatOf(path);
    if (!format)
        ThrowCannotCreate(path);
    ReplaceFile(path, GraphPictureBytes(*format, size, state, options, path));
}

}  // namespace kinora
