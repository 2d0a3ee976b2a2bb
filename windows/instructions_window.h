#pragma once
// The instructions window: a fixed, read-only text for the user.

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace kinora {

class InstructionsWindow : public QWidget {
    Q_OBJECT
public:
    explicit InstructionsWindow(QWidget* parent = nullptr);
    QPlainTextEdit* TextView() const { return textView_; }

    // Showing the window while it is shown brings it forward: there is only ever one.
    void setVisible(bool visible) override;

private:
    QPlainTextEdit* textView_;
};

// The 93 lines of the instructions text.
QStringList InstructionLines();

}  // namespace kinora
