// The graph's typeface, apart from the windows' others: the pictures need only the toolkit's painting,
// and kinora-fit draws them without any window.
#include <QFontDatabase>

#include "windows/window_fonts.h"

namespace kinora {

QFont SansSerifFont(int pixelHeight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

QFont PictureFont(int pixelHeight)
{
    QFont font = SansSerifFont(pixelHeight);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace kinora
