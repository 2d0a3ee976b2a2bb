#pragma once
// The main panel: the point table, the model choice, the commands and the spin editors of the
// parameters. It owns the one experiment and parameter set of the program.

#include <QWidget>
#include <array>
#include <chrono>
#include <optional>

#include "experiment.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kinora {

class Dialogs;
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

signals:
    // The user has confirmed the exit: the program ends.
    void ExitConfirmed();

protected:
    void closeEvent(QCloseEvent* event) override;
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
    bool EditKeyPress(FieldKind field, char32_t character);  // false discards the character
    void EditDblClick(int row);  // Edit1DblClick .. Edit17DblClick, rows 1..9

    // What the handlers share.
    void TakeParameter(Parameter parameter);
    void PublishParameter(Parameter parameter);
    void ComputeError();
    void RedrawGraph();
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
};

}  // namespace kinora
