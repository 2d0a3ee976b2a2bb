#include "about_box.h"

#include "dialogs.h"

namespace kinora {

TAboutBox::TAboutBox(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("KINORA"));
}

}  // namespace kinora
