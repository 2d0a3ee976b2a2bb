#include "graph_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "dialogs.h"
#include "window_fonts.h"

namespace kinora {

PaintBox::PaintBox(const KinoraState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only exhausted memory can make the drawing fail; a paint event has nowhere to report it, and
    // the next paint draws the whole picture again.
    try {
        DrawGraph(painter, size(), state_);
    } catch (const std::exception&) {
    }
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        repaint();
}

TForm2::TForm2(const KinoraState& state, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), paintBox1_(new PaintBox(state, this))
{
    setWindowTitle(QStringLiteral("Kinora - график"));
    setFont(SansSerifFont(GraphFontPixels));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paintBox1_);
    move(444, 194);
    resize(347, 327);
}

void TForm2::PaintBox1Paint() { paintBox1_->repaint(); }

void TForm2::closeEvent(QCloseEvent* event)
{
    // A request from the desktop (close button, system menu, keyboard) is the user's; the program's
    // own close at its end is accepted.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    bool canClose = false;
    RunGuarded(dialogs_, this, [&] { canClose = FormCloseQuery(); });
    event->setAccepted(canClose);
}

bool TForm2::FormCloseQuery()
{
    const MessageBoxSpec box{MessageIcon::Question, QStringLiteral("Confirm"),
                             QStringLiteral("This window will close ONLY with main frame"),
                             {QStringLiteral("Cancel")}};
    dialogs_.ShowMessage(this, box);
    // Cancel is the only answer the box offers, and dismissing it counts as Cancel.
    return false;
}

}  // namespace kinora
