#pragma once
// The about box, with its two links handed to the desktop's opener.

#include <QDialog>

namespace kinora {

class Dialogs;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(Dialogs& dialogs, QWidget* parent = nullptr);

private:
    Dialogs& dialogs_;
};

}  // namespace kinora
