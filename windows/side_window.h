#pragma once
// A window of its own beside the graph (the statistics, the analysis, the comparison): Escape closes
// it, as it closes a dialog.

#include <QWidget>

class QKeyEvent;

namespace kinora {

class SideWindow : public QWidget {
    Q_OBJECT
public:
    explicit SideWindow(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kinora
