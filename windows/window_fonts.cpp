#include "window_fonts.h"

#include <QFontDatabase>

namespace kinora {

QFont SansSerifFont(int pixelHeight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

}  // namespace kinora
