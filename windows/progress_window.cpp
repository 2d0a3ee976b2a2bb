#include "progress_window.h"

#include <QCloseEvent>

namespace kinora {

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Идет расчет"));
}

void TForm3::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace kinora
