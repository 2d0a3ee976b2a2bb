/*
 * Draws a model's equation piece by piece into an image of fixed size. FormulaWidth measures with
 * the same fonts and advances that the drawing loop uses, so the font size chosen by measuring
 * also holds for the drawing.
 */
#include "panel/formula_pictures.h"
#include "windows/window_fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <span>

namespace kinora {

namespace {

using Formula = std::span<const FormulaPiece>;

int FormulaWidth(Formula formula, int basePixels, int exponentPixels)
{
    const QFontMetrics base(TimesFont(basePixels));
    const QFontMetrics exponent(TimesFont(exponentPixels));
    int width = 0;
    for (const FormulaPiece& piece : formula)
        width += (piece.exponent ? exponent : base).horizontalAdvance(QString::fromUtf8(piece.text));
    return width;
}

}  // namespace

QImage FormulaPicture(ModelKind model)
{
    const Formula formula = Describe(model).formula;
    constexpr int margin = 6;

    // The longest equation shrinks until it fits the strip.
    int basePixels = 20;
    // The text may take 320 - 2 * 6 = 308 pixels. The size falls from 20 by one pixel at a time
    // and stops at 10 even if the equation is still wider.
    while (basePixels > 10 && FormulaWidth(formula, basePixels, basePixels * 2 / 3) > FormulaPictureWidth - 2 * margin)
        --basePixels;
    const int exponentPixels = basePixels * 2 / 3;

    QImage picture(FormulaPictureWidth, FormulaPictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);

    // With 20-pixel text in the 40-pixel strip the baseline is 20 + 6 + 2 = 28, and exponents
    // stand 8 pixels higher, at 20.
    const int baseline = FormulaPictureHeight / 2 + basePixels / 3 + 2;
    const int raised = baseline - basePixels * 2 / 5;
    int x = margin;
    for (const FormulaPiece& piece : formula) {
        const QFont font = TimesFont(piece.exponent ? exponentPixels : basePixels);
        const QString text = QString::fromUtf8(piece.text);
        painter.setFont(font);
        painter.drawText(QPoint(x, piece.exponent ? raised : baseline), text);
        x += QFontMetrics(font).horizontalAdvance(text);
    }
    return picture;
}

}  // namespace kinora
