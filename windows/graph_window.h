#pragma once
// The graph window: the curve of the last first approximation's model over the experimental points.

#include <QWidget>

#include "experiment.h"
#include "graph_drawing.h"

namespace kinora {

class Dialogs;

// The drawing surface; it paints through DrawGraph and redraws on a click.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    PaintBox(const KinoraState& state, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;  // a click redraws

private:
    const KinoraState& state_;
};

class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2(const KinoraState& state, Dialogs& dialogs, QWidget* parent = nullptr);

    PaintBox* PaintBox1() const { return paintBox1_; }
    // Redraws the whole graph at once on the visible surface.
    void PaintBox1Paint();

protected:
    // A close request of the user goes to FormCloseQuery; the end of the program closes the window.
    void closeEvent(QCloseEvent* event) override;

private:
    bool FormCloseQuery();

    Dialogs& dialogs_;
    PaintBox* paintBox1_;
};

}  // namespace kinora
