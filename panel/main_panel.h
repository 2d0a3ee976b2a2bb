#pragma once
// The main panel: the point table, the model choice, the commands and the spin editors of the
// parameters. It owns the one experiment and parameter set of the program.
//
// What the user sees, and where it is in the code:
//   caption               control
//   "1-е приближение"     CommandButton(Command::FirstApproximation)
//   "2-е приближение"     CommandButton(Command::SecondApproximation)
//   "Отчет..."            CommandButton(Command::Report)
//   "Инструкции"          CommandButton(Command::Instructions)
//   "О программе..."      CommandButton(Command::About)
//   "Выход"               CommandButton(Command::Exit)
//   "Ins", "Del"          CommandButton(Command::InsertRow), CommandButton(Command::DeleteRow)
//   "Модель"              ModelChoice()
//   "Коэффициент"         ManualStepChoice()
//   "Критерий согласия"   CriterionChoice()
//   "Ручной режим"        ManualModeBox()
//   "Top"                 StayOnTopBox()
//   "Time, min", "C,  mkg/ml", "Weight" of rows 1..10   PointField(row, Column::Time / Conc / Weight)
//   the scroll bar beside them, shown for more than ten rows   RowScrollBar()
//   "Ошибка x 100"        ErrorField(), read-only
//   "Доза, mkg"           DoseField()
//   "Время MRT, min"      MrtStartField()
//   "A x 1000" .. "κ * 1.000.000"   CoefficientEditor(parameter) and its CoefficientLabel(parameter)
//   the formula strip     FormulaImage(model), one picture per model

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
class QScrollBar;

namespace kinora {

struct ComparisonRequest;
struct KnownSearch;
class AboutBox;
class Dialogs;
class FittingSteps;
class GraphWindow;
class InstructionsWindow;
class ProgressWindow;
class RadioGroup;
class ReportWindow;
class SearchEventPump;
class SpinEdit;

// The windows the panel works with, created after it.
struct SecondaryWindows {
    GraphWindow* graph = nullptr;
    ProgressWindow* progress = nullptr;
    AboutBox* about = nullptr;
    ReportWindow* report = nullptr;
    InstructionsWindow* instructions = nullptr;
};

class MainPanel : public QWidget {
    Q_OBJECT
public:
    explicit MainPanel(Dialogs& dialogs, QWidget* parent = nullptr);
    ~MainPanel() override;

    void SetWindows(const SecondaryWindows& windows);
    // Puts the focus on the first control of the tab order, as when the panel first opens.
    void FocusFirstControl();
    const KinoraState& State() const { return state_; }

    // The command buttons.
    enum class Command : std::uint8_t {
        FirstApproximation, SecondApproximation, Exit, Report, InsertRow, DeleteRow, About, Instructions
    };
    static constexpr int CommandCount = 8;
    // The columns of the point table.
    enum class Column : std::uint8_t { Time, Conc, Weight };

    QPushButton* CommandButton(Command command) const;
    // The fields of the ten rows shown, 1..10; when the table holds more rows they show rows
    // FirstShownRow() + 1 on.
    QLineEdit* PointField(int row, Column column) const;
    QScrollBar* RowScrollBar() const { return rowScrollBar_; }
    int FirstShownRow() const { return firstShownRow_; }
    int TableRows() const { return static_cast<int>(table_.size()); }
    // Every row's texts, as the fitting steps read them.
    PointTableText TableTexts() const;
    QLineEdit* ErrorField() const { return errorField_; }
    QLineEdit* DoseField() const { return doseField_; }
    QLineEdit* MrtStartField() const { return mrtStartField_; }
    SpinEdit* CoefficientEditor(Parameter parameter) const;
    QLabel* CoefficientLabel(Parameter parameter) const;
    QLabel* FormulaImage(ModelKind model) const;
    RadioGroup* ModelChoice() const { return modelChoice_; }
    RadioGroup* ManualStepChoice() const { return manualStepChoice_; }
    RadioGroup* CriterionChoice() const { return criterionChoice_; }
    QCheckBox* ManualModeBox() const { return manualModeBox_; }
    QCheckBox* StayOnTopBox() const { return stayOnTopBox_; }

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

    // What "Сравнить модели..." fits: the point table, weights included, the model, criterion, dose and
    // MRT start as the panel holds them.
    ComparisonRequest Comparison() const;
    // A compared model put into the panel as the user puts it: the model chosen, then "1-е
    // приближение" and "2-е приближение" pressed, each only where its button could be pressed. The
    // second takes `search`'s result when it would start exactly that search.
    void ApplyComparedModel(ModelKind model, const KnownSearch* search);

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
    // The panel's width as designed, and with the rows' scroll bar beside the table.
    static constexpr int DesignedPanelWidth = 366;
    static constexpr int ScrollBarWidth = 16;
    static constexpr int ScrolledPanelWidth = DesignedPanelWidth + ScrollBarWidth;
    static const std::array<ButtonControl, CommandCount> ButtonControls;
    class PanelFittingView;

    void CreateControls();
    void ChainTabOrder();
    void ConnectHandlers();

    // Event handlers, named for what they do.
    void StartWithDefaults();
    void ConfirmClose(QCloseEvent& event);
    void RunFirstApproximation();
    void RunSecondApproximation();
    void Exit();
    void ShowReport();
    void ArmRowInsertion();
    void ArmRowDeletion();
    void ShowAboutBox();
    void ShowInstructions();
    void ChooseModel(int previous);
    void ChooseManualStep();
    void ChooseCriterion(int previous);
    void SwitchManualMode();
    void SwitchStayOnTop();
    void CoefficientChanged(Parameter parameter);
    void CoefficientStepped(Parameter parameter);  // the user's step: the change, and no repeat after a failure
    bool FilterKey(FieldKind field, char32_t character);  // false discards the character
    void ApplyRowOperation(int row);  // a double click on the time field of a row but the last

    // What the handlers share. The fitting steps run through the panel's widgets.
    FittingSteps Steps();
    void RedrawGraph();
    void EnableFitCommands(bool enabled);
    void FillTable(const PointTableReading& reading);
    // The table's rows shown in the ten rows of fields from `first` on, and the scroll bar beside them.
    void ShowRows(int first);
    void TableResized();
    void FieldEdited(int shownRow, Column column, const QString& text);
    bool ScrollForTab(QObject* field, bool backwards);  // true when Tab moved on through the table
    void ShowTableMenu(QLineEdit* field, const QPoint& globalPosition);
    void ApplyIncrements();
    void LockPointTable(bool locked);
    bool RefusedDuringSearch();
    std::optional<ModelKind> SelectedModel() const;
    FitCriterion SelectedCriterion() const;
    FieldKind KindOf(const QObject* field) const;
    int TimeFieldRow(const QObject* field) const;  // 1..10, or 0
    std::optional<std::pair<int, Column>> FieldPlace(const QObject* field) const;  // shown row 1..10 and column

    Dialogs& dialogs_;
    SecondaryWindows windows_;
    KinoraState state_;

    std::array<PointRow, PanelRows> rows_{};
    PointTableText table_;      // every row's texts; the fields show ten of them
    int firstShownRow_ = 0;     // the table row (from 0) that the first row of fields shows
    bool showingRows_ = false;  // the fields are being filled from the table, not edited
    QScrollBar* rowScrollBar_ = nullptr;
    QLineEdit* errorField_ = nullptr;
    QLineEdit* doseField_ = nullptr;
    QLineEdit* mrtStartField_ = nullptr;
    std::array<QPushButton*, CommandCount> buttons_{};
    std::array<SpinEdit*, ParameterCount> editors_{};
    std::array<QLabel*, ParameterCount> coefficientLabels_{};
    std::array<QLabel*, ModelKindCount> formulaImages_{};
    QFrame* formulaFrame_ = nullptr;
    RadioGroup* modelChoice_ = nullptr;
    RadioGroup* manualStepChoice_ = nullptr;
    RadioGroup* criterionChoice_ = nullptr;
    QCheckBox* manualModeBox_ = nullptr;
    QCheckBox* stayOnTopBox_ = nullptr;

    int insertTag_ = 0;
    int deleteTag_ = 0;
    char decimalSeparator_;
    std::chrono::steady_clock::duration searchEventInterval_;
    SearchEventPump* runningSearch_ = nullptr;
    const KnownSearch* knownSearch_ = nullptr;  // while a compared model is applied
    std::unique_ptr<PanelFittingView> fittingView_;
};

}  // namespace kinora
