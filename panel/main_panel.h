#pragma once
// The main panel: the point table, the model choice, the commands and the spin editors of the
// parameters. It owns the one experiment and parameter set of the program.
//
// The windows and controls keep the program's own fixed names:
//   TForm1 this panel        TForm2 the graph          TForm3 the progress window of the search
//   TForm4 the report        TForm5 the instructions   TAboutBox the about box
//   Button1 "1-е приближение", the first approximation    Button2 "2-е приближение", the search
//   Button3 "Выход", exit        Button4 "Отчет...", the report    Button5 "Ins", Button6 "Del"
//   Button7 "О программе...", the about box                Button8 "Инструкции", the instructions
//   Edit1..Edit20  the point table: time (odd) and concentration (even) of rows 1..10
//   Edit21 the error x 100 (read-only)   Edit22 the dose, mkg   Edit23..Edit32 the weights of rows 1..10
//   Edit33 the start time of the partial MRT, min
//   SpinEdit1..5 A, alpha, B, beta, kappa, scaled as Label1..5 beside them say
//   RadioGroup1 the model   RadioGroup2 the manual step   RadioGroup3 the fit criterion
//   CheckBox1 "Ручной режим", manual mode   CheckBox2 "Top", stay on top   Image1..4 the formulas

#include <QWidget>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "core/experiment.h"
#include "core/point_table.h"
#include "core/point_table_text.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kinora {

class Dialogs;
class FittingSteps;
class RadioGroup;
class SearchEventPump;
class SpinEdit;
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
    ~TForm1() override;

    void SetWindows(const SecondaryWindows& windows);
    // Puts the focus on the first control of the tab order, as when the panel first opens.
    void FocusFirstControl();
    const KinoraState& State() const { return state_; }

    // The controls by their designed numbers.
    QLineEdit* Edit(int number) const;  // Edit1 .. Edit33
    QPushButton* Button(int number) const;  // Button1 .. Button8
    SpinEdit* SpinEditor(int number) const;  // SpinEdit1 .. SpinEdit5
    QLabel* Label(int number) const;  // Label1 .. Label12
    QLabel* Image(int number) const;  // Image1 .. Image4, the formula pictures
    RadioGroup* RadioGroup1() const { return radioGroup1_; }
    RadioGroup* RadioGroup2() const { return radioGroup2_; }
    RadioGroup* RadioGroup3() const { return radioGroup3_; }
    QCheckBox* CheckBox1() const { return checkBox1_; }
    QCheckBox* CheckBox2() const { return checkBox2_; }

    // The row operations armed by "Ins" and "Del", kept as the buttons' tags.
    int InsertTag() const { return insertTag_; }
    int DeleteTag() const { return deleteTag_; }

    bool SearchRunning() const { return runningSearch_ != nullptr; }

    // The locale's decimal separator reads the point table; tests choose their own.
    void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }
    // How often a running search lets the windows process their events.
    void SetSearchEventInterval(std::chrono::steady_clock::duration interval) { searchEventInterval_ = interval; }

    // "Вставить таблицу": the clipboard's text fills the point table, as if typed.
    void PasteTable();
    // An experiment file (CSV under the header time,conc[,weight]) fills the point table the same way:
    // named on the command line or dropped onto the panel.
    void OpenExperimentFile(const QString& path);

signals:
    // The user has confirmed the exit: the program ends.
    void ExitConfirmed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The three fields of one row of the point table.
    struct PointRow {
        QLineEdit* time = nullptr;
        QLineEdit* conc = nullptr;
        QLineEdit* weight = nullptr;
    };
    enum class FieldKind { Point, Weight, MrtTime, Other };
    class SearchScope;
    struct ButtonControl;
    static const std::array<ButtonControl, 8> ButtonControls;
    class Widgets;

    void CreateControls();
    void SetTabOrder();
    void ConnectHandlers();

    // Event handlers, named for the events they answer.
    void FormCreate();
    void FormCloseQuery(QCloseEvent& event);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void RadioGroup1Click(int previous);
    void RadioGroup2Click();
    void RadioGroup3Click(int previous);
    void CheckBox1Click();
    void CheckBox2Click();
    void SpinEditChange(Parameter parameter);  // SpinEdit1Change .. SpinEdit5Change
    void SpinEditStepped(Parameter parameter);  // the user's step: the change, and no repeat after a failure
    bool EditKeyPress(FieldKind field, char32_t character);  // false discards the character
    void EditDblClick(int row);  // Edit1DblClick .. Edit17DblClick, rows 1..9

    // What the handlers share. The fitting steps run through the panel's widgets.
    FittingSteps Steps();
    void RedrawGraph();
    void EnableFitCommands(bool enabled);
    SpinEdit* EditorOf(Parameter parameter) const;
    void FillTable(const PointTableReading& reading);
    void ShowTableMenu(QLineEdit* field, const QPoint& globalPosition);
    void ApplyIncrements();
    void LockPointTable(bool locked);
    bool RefusedDuringSearch();
    std::optional<ModelKind> SelectedModel() const;
    FitCriterion SelectedCriterion() const;
    PointTableText TableTexts() const;
    FieldKind KindOf(const QObject* field) const;
    int TimeFieldRow(const QObject* field) const;  // 1..10, or 0

    Dialogs& dialogs_;
    SecondaryWindows windows_;
    KinoraState state_;

    std::array<QLineEdit*, 33> edits_{};
    std::array<PointRow, MaxPoints> rows_{};
    std::array<QPushButton*, 8> buttons_{};
    std::array<SpinEdit*, ParameterCount> spinEdits_{};
    std::array<QLabel*, 12> labels_{};
    std::array<QLabel*, ModelKindCount> images_{};
    QFrame* bevel1_ = nullptr;
    RadioGroup* radioGroup1_ = nullptr;
    RadioGroup* radioGroup2_ = nullptr;
    RadioGroup* radioGroup3_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    QCheckBox* checkBox2_ = nullptr;

    int insertTag_ = 0;
    int deleteTag_ = 0;
    char decimalSeparator_;
    std::chrono::steady_clock::duration searchEventInterval_;
    SearchEventPump* runningSearch_ = nullptr;
    std::unique_ptr<Widgets> widgets_;
};

}  // namespace kinora
