#include "graph_window.h"

#include <QCloseEvent>
#include <QPainter>

#include "dialogs.h"

namespace kinora {

void DrawGraph(QPainter& painter, QSize size, const KinoraState& state)
{
    (void)state;
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
}

PaintBox::PaintBox(const KinoraState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawGraph(painter, size(), state_);
}

void PaintBox::mousePressEvent(QMouseEvent*) { repaint(); }

TForm2::TForm2(const KinoraState& state, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), paintBox1_(new PaintBox(state, this))
{
    setWindowTitle(QStringLiteral("Kinora - график"));
    move(444, 194);
    resize(347, 327);
}

void TForm2::PaintBox1Paint() { paintBox1_->repaint(); }

void TForm2::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace kinora
