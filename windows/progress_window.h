#pragma once
// The progress window shown while the second approximation searches.

#include <QWidget>

class QLabel;

namespace kinora {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    QLabel* Message() const { return message_; }

protected:
    void showEvent(QShowEvent* event) override;    // centred on the screen each time it is shown
    void closeEvent(QCloseEvent* event) override;  // the user has no way to close it

private:
    QLabel* message_;
};

}  // namespace kinora
