#pragma once
// The progress window shown while the second approximation searches.

#include <QWidget>

namespace kinora {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;  // the user has no way to close it
};

}  // namespace kinora
