#pragma once
// The main panel: the point table, the model choice, the commands and the spin editors of the
// parameters. It owns the one experiment and parameter set of the program.

#include <QWidget>

#include "experiment.h"

namespace kinora {

class Dialogs;
class TAboutBox;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

// The windows the panel works with, created after it.
struct SecondaryWindows {
    TForm2* graph = nullptr;
    TForm3* progress = nullptr;
    TAboutBox* about = nullptr;
    TForm4* report = nullptr;
    TForm5* instructions = nullptr;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(Dialogs& dialogs, QWidget* parent = nullptr);

    void SetWindows(const SecondaryWindows& windows);
    const KinoraState& State() const { return state_; }

protected:
    void closeEvent(QCloseEvent* event) override;  // FormCloseQuery

private:
    void FormCreate();

    Dialogs& dialogs_;
    SecondaryWindows windows_;
    KinoraState state_;
};

}  // namespace kinora
