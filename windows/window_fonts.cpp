/*
 * Builds fonts from fixed families and sizes labels to their text. PlaceLabel measures the label
 * as it stands, so font, text, wrapping and alignment must be set first. Later changes need
 * another call.
 */
#include "windows/window_fonts.h"

#include <QFontDatabase>
#include <QLabel>
#include <algorithm>

namespace kinora {

namespace {

QFont FaceAt(const QString& family, QFont::StyleHint hint, int pixelHeight)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(pixelHeight);
    return font;
}

}  // namespace

QFont ArialFont(int pixelHeight) { return FaceAt(QStringLiteral("Liberation Sans"), QFont::SansSerif, pixelHeight); }

QFont TimesFont(int pixelHeight) { return FaceAt(QStringLiteral("Liberation Serif"), QFont::Serif, pixelHeight); }

QFont PanelFont() { return ArialFont(11); }

QFont MonospacedFont(int points)
{
    QFont font(QStringLiteral("Liberation Mono"), points);
    // Qt silently substitutes a missing family, so the list is checked; the fallback brings its
    // own size, hence the setter below.
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(points);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

void PlaceLabel(QLabel* label, const QRect& designed, const QRect& bounds)
{
    const QFontMetrics metrics(label->font());
    int width = designed.width();
    int height = std::max(designed.height(), metrics.height());
    if (label->wordWrap()) {
        // Stops at the first width whose wrapped text fits the height.
        while (width < bounds.width() && label->heightForWidth(width) > height)
            ++width;
        height = std::max(height, label->heightForWidth(width));
    } else {
        width = std::min(std::max(width, metrics.horizontalAdvance(label->text()) + 2), bounds.width());
    }
    QRect box(designed.topLeft(), QSize(width, height));
    // Designed left 16 and width 132 give centre 81; grown to 140, the box starts at 12.
    if (label->alignment() & Qt::AlignHCenter)
        box.moveLeft(designed.center().x() - (width - 1) / 2);
    // QRect::right() is left + width - 1, hence the + 1.
    box.moveLeft(std::clamp(box.left(), bounds.left(), bounds.right() + 1 - width));
    label->setGeometry(box);
}

}  // namespace kinora
