#include "windows/progress_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>

#include "windows/window_fonts.h"

namespace kinora {

// A title bar without system menu or buttons, above every other window.
static constexpr Qt::WindowFlags ProgressFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                 Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint;

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent, ProgressFlags), message_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Идет расчет"));
    setFixedSize(163, 31);
    setFont(SansSerifFont(13));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    message_->setText(QStringLiteral("Буквально минутку."));
    PlaceLabel(message_, QRect(16, 8, 132, 16), rect().adjusted(0, 0, -2, 0));
}

void ProgressWindow::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // A request from the desktop (Alt+F4 included) is refused; the search's own close hides it.
    event->setAccepted(!event->spontaneous());
}

}  // namespace kinora
