#pragma once
// The progress window shown while the second approximation searches.

#include <QWidget>

class QLabel;

namespace kinora {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QLabel* Label1() const { return label1_; }

protected:
    void showEvent(QShowEvent* event) override;    // centred on the screen each time it is shown
    void closeEvent(QCloseEvent* event) override;  // the user has no way to close it

private:
    QLabel* label1_;
};

}  // namespace kinora
