#include "windows/side_window.h"

#include <QKeyEvent>

namespace kinora {

SideWindow::SideWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

// The window's read-only texts, tables, choices and buttons leave Escape to it.
void SideWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kinora
