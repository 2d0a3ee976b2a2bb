#include "main_panel.h"

#include <QApplication>
#include <QCloseEvent>

#include "dialogs.h"

namespace kinora {

TForm1::TForm1(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Kinora - главная панель"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(366, 453);
    move(244, 114);
    FormCreate();
}

void TForm1::SetWindows(const SecondaryWindows& windows) { windows_ = windows; }

void TForm1::FormCreate() { state_ = DefaultState(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    if (AskConfirmation(dialogs_, this, QStringLiteral("Вы убеждены?"))) {
        event->accept();
        QApplication::quit();
    } else {
        event->ignore();
    }
}

}  // namespace kinora
