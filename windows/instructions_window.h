#pragma once
// The instructions window: a fixed, read-only text for the user.

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace kinora {

class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1() const { return memo1_; }

    // Showing the window while it is shown brings it forward: there is only ever one.
    void setVisible(bool visible) override;

private:
    QPlainTextEdit* memo1_;
};

// The 93 lines of the instructions text.
QStringList InstructionLines();

}  // namespace kinora
