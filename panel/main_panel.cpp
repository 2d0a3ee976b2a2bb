// The main panel: its start-up, its event filters and the handlers of its commands and choices.
#include "panel/main_panel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

#include "core/comparison_fits.h"
#include "core/model.h"
#include "panel/panel_fitting_view.h"
#include "panel/radio_group.h"
#include "panel/search_events.h"
#include "panel/spin_edit.h"
#include "report/report_window.h"
#include "windows/about_box.h"
#include "windows/dialogs.h"
#include "windows/graph_window.h"
#include "windows/instructions_window.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// The increment of the spin editors for each item of the step selector.
constexpr std::array<std::int32_t, 4> StepIncrements = {1, 10, 100, 1000};

const QString ExitQuestion = QStringLiteral("Вы убеждены?");

// The one local file of a drag, when it is an experiment file.
std::optional<QString> DraggedExperimentFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return std::nullopt;
    const QString path = data->urls().front().toLocalFile();
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return std::nullopt;
    return path;
}

// The character a key press types, as the panel's filters see it: Backspace is character 8, Ctrl with
// a letter its control character; keys that type nothing (Delete, the arrows, Tab) give none.
std::optional<char32_t> TypedCharacter(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Backspace: return U'\b';
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return std::nullopt;
    default: break;
    }
    if ((key.modifiers() & Qt::ControlModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return static_cast<char32_t>(key.key() - Qt::Key_A + 1);
    const QString text = key.text();
    if (text.isEmpty())
        return std::nullopt;
    return text.toUcs4().value(0);
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

MainPanel::MainPanel(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), decimalSeparator_(LocaleDecimalSeparator()),
      searchEventInterval_(SearchEventPump::DefaultInterval), fittingView_(std::make_unique<PanelFittingView>(*this))
{
    setWindowTitle(QStringLiteral("Kinora - главная панель"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(DesignedPanelWidth, 453);
    move(244, 114);

    setFont(PanelFont());

    CreateControls();
    ChainTabOrder();
    ConnectHandlers();
    StartWithDefaults();
}

MainPanel::~MainPanel() = default;

void MainPanel::SetWindows(const SecondaryWindows& windows)
{
    windows_ = windows;
    // The fit statistics read the weights from the weight fields, as the second approximation does.
    if (windows_.graph) {
        windows_.graph->SetWeightFields(
            [this] { return WeightFields{TableTexts(), decimalSeparator_, SelectedModel().has_value()}; });
        // The non-compartmental analysis takes the dose from the dose field and follows it.
        windows_.graph->SetDoseField([this] { return doseField_->text(); });
        connect(doseField_, &QLineEdit::textChanged, windows_.graph, &GraphWindow::DoseChanged);
        windows_.graph->SetComparison([this] { return Comparison(); },
                                      [this](ModelKind model, const KnownSearch* search) {
                                          ApplyComparedModel(model, search);
                                      });
    }
}

void MainPanel::FocusFirstControl() { modelChoice_->EntryItem()->setFocus(Qt::TabFocusReason); }

// The key filters and the double clicks on the time fields.
bool MainPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            ScrollForTab(watched, key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)))
            return true;
        const FieldKind kind = KindOf(watched);
        const auto character = TypedCharacter(*static_cast<QKeyEvent*>(event));
        if (kind == FieldKind::Other || !character)
            return QWidget::eventFilter(watched, event);
        bool accepted = false;
        RunGuarded(dialogs_, this, [&] { accepted = FilterKey(kind, *character); });
        return !accepted;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const FieldKind kind = KindOf(watched);
        if (field && (kind == FieldKind::Point || kind == FieldKind::Weight)) {
            ShowTableMenu(field, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DraggedExperimentFile(drag->mimeData())) {
            drag->acceptProposedAction();
            return true;
        }
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (DraggedExperimentFile(drop->mimeData())) {
            dropEvent(drop);
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && rowScrollBar_->isVisible() && FieldPlace(watched)) {
        QCoreApplication::sendEvent(rowScrollBar_, event);
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Every row but the table's last, as rows 1..9 of the designed ten.
        const int row = TimeFieldRow(watched);
        if (row >= 1 && firstShownRow_ + row < TableRows())
            RunGuarded(dialogs_, this, [&] { ApplyRowOperation(row); });
    }
    return QWidget::eventFilter(watched, event);
}

void MainPanel::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedExperimentFile(event->mimeData()))
        event->acceptProposedAction();
}

void MainPanel::dropEvent(QDropEvent* event)
{
    if (const auto path = DraggedExperimentFile(event->mimeData())) {
        event->acceptProposedAction();
        RunGuarded(dialogs_, this, [&] { OpenExperimentFile(*path); });
    }
}

void MainPanel::closeEvent(QCloseEvent* event)
{
    event->ignore();
    RunGuarded(dialogs_, this, [&] { ConfirmClose(*event); });
}

// ---- Start-up and exit -------------------------------------------------------------------------

void MainPanel::StartWithDefaults() { state_ = DefaultState(); }

void MainPanel::ConfirmClose(QCloseEvent& event)
{
    // While a search keeps the panel disabled the question still opens above it, answerable.
    if (!AskConfirmation(dialogs_, this, ExitQuestion))
        return;
    event.accept();
    // A search that let this close request in ends at its next event call and writes nothing.
    if (runningSearch_)
        runningSearch_->Abandon();
    emit ExitConfirmed();
}

void MainPanel::Exit() { close(); }

// ---- The first approximation --------------------------------------------------------------------

void MainPanel::RunFirstApproximation()
{
    if (RefusedDuringSearch())
        return;
    manualModeBox_->setEnabled(true);
    Steps().FirstApproximation();
}

// ---- The second approximation -------------------------------------------------------------------

void MainPanel::RunSecondApproximation()
{
    if (RefusedDuringSearch())
        return;
    Steps().SecondApproximation();
}

// ---- The report ---------------------------------------------------------------------------------

// "Отчет...": the report window writes the report of the selected model over the current fit and shows it.
void MainPanel::ShowReport()
{
    const std::optional<ModelKind> model = SelectedModel();
    if (!model || !windows_.report)
        return;
    windows_.report->ShowNewReport(*model, doseField_->text(), mrtStartField_->text(), state_);
}

// ---- Row insertion and deletion -----------------------------------------------------------------

void MainPanel::ArmRowInsertion() { insertTag_ = 1; }
void MainPanel::ArmRowDeletion() { deleteTag_ = 1; }

// ---- The other commands -------------------------------------------------------------------------

void MainPanel::ShowAboutBox()
{
    if (!windows_.about)
        return;
    OpenAbove(*windows_.about, this);
    windows_.about->exec();
}

void MainPanel::ShowInstructions()
{
    if (!windows_.instructions)
        return;
    windows_.instructions->show();
    windows_.instructions->raise();
    windows_.instructions->activateWindow();
}

void MainPanel::SwitchStayOnTop()
{
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTopBox_->isChecked());
    if (shown)
        show();  // changing the flags hides the window
}

// ---- The model choice ---------------------------------------------------------------------------

void MainPanel::ChooseModel(int previous)
{
    if (RefusedDuringSearch()) {
        modelChoice_->SetItemIndex(previous);
        return;
    }
    const std::optional<ModelKind> model = SelectedModel();
    if (!model)
        return;
    manualModeBox_->setEnabled(true);
    CommandButton(Command::FirstApproximation)->setEnabled(!manualModeBox_->isChecked());
    EnableFitCommands(false);
    errorField_->setEnabled(true);
    criterionChoice_->setEnabled(false);
    for (int m = 0; m < ModelKindCount; ++m)
        formulaImages_[static_cast<std::size_t>(m)]->setVisible(m == static_cast<int>(*model));
    for (Parameter p : AllParameters) {
        const bool used = UsesParameter(*model, p);
        CoefficientEditor(p)->setEnabled(used);
        CoefficientLabel(p)->setEnabled(used);
    }
}

// ---- The input filters --------------------------------------------------------------------------

bool MainPanel::FilterKey(FieldKind field, char32_t character)
{
    if ((field == FieldKind::Point || field == FieldKind::Weight) && RefusedDuringSearch())
        return false;
    const bool accepted = IsDigit(character) || character == U'\b' ||
                          (field == FieldKind::Point && (character == U'.' || character == U','));
    if (!accepted)
        dialogs_.Beep();
    // Any change to the points or the MRT time outdates the fit and its report.
    if (field != FieldKind::Weight)
        EnableFitCommands(false);
    return accepted;
}

// ---- Manual mode --------------------------------------------------------------------------------

void MainPanel::SwitchManualMode()
{
    const bool manual = manualModeBox_->isChecked();
    for (SpinEdit* spin : editors_)
        spin->SetArrowsLocked(!manual);
    CommandButton(Command::FirstApproximation)->setEnabled(!manual);
    CommandButton(Command::SecondApproximation)->setEnabled(!manual);
    manualStepChoice_->setEnabled(manual);
    ApplyIncrements();
}

void MainPanel::ChooseManualStep() { ApplyIncrements(); }

void MainPanel::ApplyIncrements()
{
    const int item = manualStepChoice_->ItemIndex();
    const std::int32_t increment =
        manualModeBox_->isChecked() && item >= 0 ? StepIncrements[static_cast<std::size_t>(item)] : 0;
    for (SpinEdit* spin : editors_)
        spin->SetIncrement(increment);
}

void MainPanel::CoefficientChanged(Parameter parameter) { Steps().ParameterChanged(parameter); }

void MainPanel::CoefficientStepped(Parameter parameter)
{
    try {
        CoefficientChanged(parameter);
    } catch (...) {
        // A held arrow stops repeating before the error box opens over it.
        CoefficientEditor(parameter)->StopRepeat();
        throw;
    }
}

void MainPanel::ChooseCriterion(int previous)
{
    if (RefusedDuringSearch()) {
        criterionChoice_->SetItemIndex(previous);
        return;
    }
    Steps().CriterionChosen();
}

// ---- The parameter chain ------------------------------------------------------------------------

FittingSteps MainPanel::Steps()
{
    FittingSteps steps(*fittingView_, state_, SelectedModel(), SelectedCriterion(), decimalSeparator_);
    steps.UseKnownSearch(knownSearch_);
    return steps;
}

void MainPanel::RedrawGraph()
{
    if (windows_.graph)
        windows_.graph->PaintGraph();
}

// The second approximation and the report need a fit of the points as they stand.
void MainPanel::EnableFitCommands(bool enabled)
{
    CommandButton(Command::SecondApproximation)->setEnabled(enabled);
    CommandButton(Command::Report)->setEnabled(enabled);
}


// ---- Helpers ------------------------------------------------------------------------------------

// During a model-0 search the panel stays usable, but the commands that would start another
// computation or change what the search works on are refused with the beep.
bool MainPanel::RefusedDuringSearch()
{
    if (!runningSearch_)
        return false;
    dialogs_.Beep();
    return true;
}

std::optional<ModelKind> MainPanel::SelectedModel() const
{
    const int index = modelChoice_->ItemIndex();
    if (index < 0 || index >= ModelKindCount)
        return std::nullopt;
    return static_cast<ModelKind>(index);
}

FitCriterion MainPanel::SelectedCriterion() const
{
    return static_cast<FitCriterion>(std::clamp(criterionChoice_->ItemIndex(), 0, FitCriterionCount - 1));
}

}  // namespace kinora
