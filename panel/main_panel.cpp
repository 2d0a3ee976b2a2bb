#include "panel/main_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <algorithm>

#include "core/checked.h"
#include "core/first_approximation.h"
#include "core/fitting_sequence.h"
#include "core/model.h"
#include "core/number_text.h"
#include "core/parameter_display.h"
#include "core/point_table.h"
#include "core/second_approximation.h"
#include "panel/formula_pictures.h"
#include "panel/radio_group.h"
#include "panel/search_events.h"
#include "panel/spin_edit.h"
#include "report/report_window.h"
#include "windows/about_box.h"
#include "windows/dialogs.h"
#include "windows/graph_window.h"
#include "windows/instructions_window.h"
#include "windows/model_captions.h"
#include "windows/progress_window.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// The sample experiment the point table opens with, rows 1..7.
constexpr std::array<const char*, 7> SampleTimes = {"15", "30", "60", "90", "120", "180", "240"};
constexpr std::array<const char*, 7> SampleConcs = {"2", "4", "6", "4", "3", "2", "1"};

// The labels beside the spin editors, with their designed widths. The rates show their Greek letters.
struct ParameterLabel {
    const char* name;
    const char* text;
    int width;
};
constexpr std::array<ParameterLabel, ParameterCount> ParameterLabels = {{
    {"A", "A x 1000", 52},
    {"Alpha", "α * 1.000.000", 68},
    {"B", "B x 1000", 52},
    {"Beta", "β * 1.000.000", 67},
    {"K", "κ * 1.000.000", 66},
}};

// The increment of the spin editors for each item of the step selector.
constexpr std::array<std::int32_t, 4> StepIncrements = {1, 10, 100, 1000};
constexpr int StartStepItem = 3;

const QString ExitQuestion = QStringLiteral("Вы убеждены?");
const QString OneIsWeight = QStringLiteral("1");
const QString PasteTableCaption = QStringLiteral("Вставить таблицу");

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

char LocaleDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    const char separator = point.isEmpty() ? '.' : point.front().toLatin1();
    return separator == ',' ? ',' : '.';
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

// While a search runs it works on copies of the points, weights, model and criterion; this scope
// keeps the user from changing them on the panel as well, and for models 1 to 3 shows the progress
// window over a disabled panel. Both end however the search ends.
class MainPanel::SearchScope {
public:
    SearchScope(MainPanel& panel, SearchEventPump& pump, bool showsProgress)
        : panel_(panel), showsProgress_(showsProgress)
    {
        panel_.runningSearch_ = &pump;
        panel_.LockPointTable(true);
        if (showsProgress_) {
            if (panel_.windows_.progress)
                panel_.windows_.progress->show();
            panel_.setEnabled(false);
        }
    }
    ~SearchScope()
    {
        if (panel_.windows_.progress)
            panel_.windows_.progress->hide();
        panel_.setEnabled(true);
        panel_.LockPointTable(false);
        panel_.runningSearch_ = nullptr;
    }
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;

private:
    MainPanel& panel_;
    bool showsProgress_;
};

// The fitting steps' view of the panel: its fields, spin editors and messages, and the surroundings of
// a search.
class MainPanel::PanelFittingView final : public FittingView {
public:
    explicit PanelFittingView(MainPanel& panel) : panel_(panel) {}

    PointTableText TableTexts() const override { return panel_.TableTexts(); }
    // An empty weight counts as 1, and the field says so.
    void FillEmptyWeights() override
    {
        PointTableText table = panel_.TableTexts();
        if (kinora::FillEmptyWeights(table))
            for (std::size_t i = 0; i < panel_.rows_.size(); ++i)
                if (panel_.rows_[i].weight->text().isEmpty())
                    panel_.rows_[i].weight->setText(QString::fromStdString(table[i].weight));
    }
    std::string SpinText(Parameter parameter) const override { return Spin(parameter)->Text().toStdString(); }
    bool ShowSpinValue(Parameter parameter, std::int32_t value) override { return Spin(parameter)->SetValueQuietly(value); }
    std::string ErrorText() const override { return panel_.errorField_->text().toStdString(); }
    void ShowError(std::int64_t shown) override { panel_.errorField_->setText(QString::number(shown)); }
    void ShowInformation(std::string_view message) override
    {
        kinora::ShowInformation(panel_.dialogs_, &panel_,
                                QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
    }

    void RowsIncomplete() override { panel_.EnableFitCommands(false); }
    void FirstApproximationDone() override
    {
        panel_.EnableFitCommands(true);
        panel_.criterionChoice_->setEnabled(true);
    }
    void ParameterTaken() override { panel_.CommandButton(Command::Report)->setEnabled(true); }
    void Redraw() override { panel_.RedrawGraph(); }

    void SearchStarting(ModelKind model) override
    {
        pump_.emplace(panel_.searchEventInterval_);
        scope_.emplace(panel_, *pump_, model != ModelKind::OneCompartment);
    }
    SearchControl SearchEvents() override { return (*pump_)(); }
    void SearchEnded() noexcept override
    {
        scope_.reset();
        pump_.reset();
    }

private:
    SpinEdit* Spin(Parameter parameter) const { return panel_.CoefficientEditor(parameter); }

    MainPanel& panel_;
    std::optional<SearchEventPump> pump_;
    std::optional<SearchScope> scope_;
};

MainPanel::MainPanel(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), decimalSeparator_(LocaleDecimalSeparator()),
      searchEventInterval_(SearchEventPump::DefaultInterval), fittingView_(std::make_unique<PanelFittingView>(*this))
{
    setWindowTitle(QStringLiteral("Kinora - главная панель"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(366, 453);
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
    if (windows_.graph)
        windows_.graph->SetWeightFields([this] { return WeightFields{TableTexts(), decimalSeparator_}; });
}

void MainPanel::FocusFirstControl() { modelChoice_->EntryItem()->setFocus(Qt::TabFocusReason); }

QPushButton* MainPanel::CommandButton(Command command) const { return buttons_.at(static_cast<std::size_t>(command)); }

QLineEdit* MainPanel::PointField(int row, Column column) const
{
    const PointRow& fields = rows_.at(static_cast<std::size_t>(row - 1));
    switch (column) {
    case Column::Time: return fields.time;
    case Column::Conc: return fields.conc;
    case Column::Weight: return fields.weight;
    }
    return nullptr;
}

SpinEdit* MainPanel::CoefficientEditor(Parameter parameter) const
{
    return editors_.at(static_cast<std::size_t>(parameter));
}
QLabel* MainPanel::CoefficientLabel(Parameter parameter) const
{
    return coefficientLabels_.at(static_cast<std::size_t>(parameter));
}
QLabel* MainPanel::FormulaImage(ModelKind model) const { return formulaImages_.at(static_cast<std::size_t>(model)); }

// The panel's buttons, labels and single text fields as designed: caption, place and, for the
// buttons, whether enabled at start and the handler of their click. The buttons stand in the order of
// Command.
struct MainPanel::ButtonControl {
    const char* name;
    const char* caption;
    QRect geometry;
    bool enabled;
    void (MainPanel::*click)();
};
const std::array<MainPanel::ButtonControl, MainPanel::CommandCount> MainPanel::ButtonControls = {{
    {"firstApproximationButton", "1-е приближение", {268, 308, 95, 20}, false, &MainPanel::RunFirstApproximation},
    {"secondApproximationButton", "2-е приближение", {268, 332, 95, 20}, false, &MainPanel::RunSecondApproximation},
    {"exitButton", "Выход", {268, 428, 95, 20}, true, &MainPanel::Exit},
    {"reportButton", "Отчет...", {268, 356, 95, 20}, false, &MainPanel::ShowReport},
    {"insertRowButton", "Ins", {160, 64, 25, 25}, true, &MainPanel::ArmRowInsertion},
    {"deleteRowButton", "Del", {160, 96, 25, 25}, true, &MainPanel::ArmRowDeletion},
    {"aboutButton", "О программе...", {268, 404, 95, 20}, true, &MainPanel::ShowAboutBox},
    {"instructionsButton", "Инструкции", {268, 380, 95, 20}, true, &MainPanel::ShowInstructions},
}};

namespace {

struct TextControl {
    const char* name;
    const char* text;
    QRect geometry;
};

// The coefficient labels stand beside their editors (ParameterLabels).
constexpr std::array<TextControl, 7> LabelControls = {{
    {"stayOnTopCaption", "Top", {328, 24, 19, 13}},
    {"timeCaption", "Time, min", {192, 48, 45, 13}},
    {"concCaption", "C,  mkg/ml", {248, 48, 51, 13}},
    {"weightCaption", "Weight", {320, 48, 34, 13}},
    {"doseCaption", "Доза, mkg", {172, 312, 53, 13}},
    {"mrtStartCaption", "Время MRT, min", {172, 336, 82, 13}},
    {"errorCaption", "Ошибка x 100", {5, 432, 69, 13}},
}};

const QString MrtHint = QStringLiteral("Пока что лишь для 2-хчастевой со всасыванием модели");

QRect RowField(int column, int row) { return {192 + 56 * column, 64 + 24 * (row - 1), 57, 21}; }

}  // namespace

void MainPanel::CreateControls()
{
    // A caption wider in this face than designed keeps its place and grows to the right.
    const auto newLabel = [this](const QString& name, const QString& text, QRect geometry, const QFont& font) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setFont(font);
        PlaceLabel(label, geometry, rect());
        return label;
    };
    const auto newEdit = [this](const QString& name, const QString& text, QRect geometry) {
        auto* edit = new QLineEdit(text, this);
        edit->setGeometry(geometry);
        edit->setObjectName(name);
        return edit;
    };

    // The formula strip: one picture per model over a sunken frame, the "Top" switch at its end. They
    // overlap, so they are made in this order.
    formulaFrame_ = new QFrame(this);
    formulaFrame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    formulaFrame_->setGeometry(0, 0, 369, 41);
    for (int m = 0; m < ModelKindCount; ++m) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("formula%1").arg(m));
        image->setPixmap(QPixmap::fromImage(FormulaPicture(static_cast<ModelKind>(m))));
        image->setGeometry(0, 0, FormulaPictureWidth, FormulaPictureHeight);
        image->setVisible(m == 0);
        formulaImages_[static_cast<std::size_t>(m)] = image;
    }
    stayOnTopBox_ = new QCheckBox(this);
    stayOnTopBox_->setObjectName(QStringLiteral("stayOnTopBox"));
    stayOnTopBox_->setGeometry(328, 8, 17, 17);
    for (const TextControl& label : LabelControls)
        newLabel(QString::fromUtf8(label.name), QString::fromUtf8(label.text), label.geometry, font());
    findChild<QLabel*>(QStringLiteral("mrtStartCaption"))->setToolTip(MrtHint);

    QStringList models, criteria;
    for (const char* caption : ModelCaptions)
        models << QString::fromUtf8(caption);
    for (const char* caption : CriterionCaptions)
        criteria << QString::fromUtf8(caption);
    modelChoice_ = new RadioGroup(QStringLiteral("Модель"), models, this);
    modelChoice_->setObjectName(QStringLiteral("modelChoice"));
    modelChoice_->setGeometry(5, 48, 137, 89);

    for (const ParameterDisplay& display : ParameterDisplays) {
        const auto index = static_cast<std::size_t>(display.parameter);
        const int top = 140 + 28 * static_cast<int>(index);
        const ParameterLabel& text = ParameterLabels[index];
        auto* spin = new SpinEdit(dialogs_, this);
        spin->setObjectName(QStringLiteral("editor") + QString::fromUtf8(text.name));
        spin->setGeometry(5, top, 80, 22);
        spin->setEnabled(false);
        editors_[index] = spin;

        QLabel* label = newLabel(QStringLiteral("label") + QString::fromUtf8(text.name), QString::fromUtf8(text.text),
                                 {90, top, text.width, 16}, ArialFont(13));
        label->setEnabled(false);
        coefficientLabels_[index] = label;
    }

    manualModeBox_ = new QCheckBox(QStringLiteral("Ручной режим"), this);
    manualModeBox_->setObjectName(QStringLiteral("manualModeBox"));
    manualModeBox_->setGeometry(5, 284, 97, 17);
    manualModeBox_->setEnabled(false);

    manualStepChoice_ = new RadioGroup(QStringLiteral("Коэффициент"),
                                       {QStringLiteral("x 1"), QStringLiteral("x 10"), QStringLiteral("x 100"),
                                        QStringLiteral("x 1000")},
                                       this);
    manualStepChoice_->setObjectName(QStringLiteral("manualStepChoice"));
    manualStepChoice_->setGeometry(5, 312, 89, 97);
    manualStepChoice_->SetItemIndex(StartStepItem);
    manualStepChoice_->setEnabled(false);

    for (std::size_t c = 0; c < ButtonControls.size(); ++c) {
        const ButtonControl& control = ButtonControls[c];
        auto* button = new QPushButton(QString::fromUtf8(control.caption), this);
        button->setGeometry(control.geometry);
        button->setObjectName(QString::fromUtf8(control.name));
        button->setEnabled(control.enabled);
        button->setAutoDefault(false);
        buttons_[c] = button;
    }

    // The fields of a row overlap by a pixel, so each row is made time, concentration, weight.
    for (int k = 1; k <= MaxPoints; ++k) {
        const bool sample = k <= static_cast<int>(SampleTimes.size());
        PointRow& row = rows_[static_cast<std::size_t>(k - 1)];
        row.time = newEdit(QStringLiteral("time%1").arg(k), sample ? QString::fromUtf8(SampleTimes[k - 1]) : QString(),
                           RowField(0, k));
        row.conc = newEdit(QStringLiteral("conc%1").arg(k), sample ? QString::fromUtf8(SampleConcs[k - 1]) : QString(),
                           RowField(1, k));
        row.weight = newEdit(QStringLiteral("weight%1").arg(k), sample ? OneIsWeight : QString(), RowField(2, k));
    }
    doseField_ = newEdit(QStringLiteral("doseField"), QStringLiteral("100000"), {100, 308, 65, 21});
    mrtStartField_ = newEdit(QStringLiteral("mrtStartField"), QStringLiteral("480"), {100, 332, 65, 21});
    errorField_ = newEdit(QStringLiteral("errorField"), QStringLiteral("0"), {92, 428, 105, 21});
    mrtStartField_->setToolTip(MrtHint);
    errorField_->setReadOnly(true);
    errorField_->setEnabled(false);

    criterionChoice_ = new RadioGroup(QStringLiteral("Критерий согласия"), criteria, this);
    criterionChoice_->setObjectName(QStringLiteral("criterionChoice"));
    criterionChoice_->setGeometry(132, 360, 125, 61);
    criterionChoice_->SetItemIndex(static_cast<int>(FitCriterion::RelativeError));
    criterionChoice_->setEnabled(false);
}

void MainPanel::ChainTabOrder()
{
    std::vector<QWidget*> order;
    order.push_back(modelChoice_);
    order.insert(order.end(), editors_.begin(), editors_.end());
    order.push_back(manualStepChoice_);
    for (const PointRow& row : rows_)
        order.insert(order.end(), {row.time, row.conc});
    order.push_back(doseField_);
    for (Command c : {Command::FirstApproximation, Command::SecondApproximation, Command::Report, Command::Exit})
        order.push_back(CommandButton(c));
    order.insert(order.end(), {stayOnTopBox_, manualModeBox_, errorField_});
    for (const PointRow& row : rows_)
        order.push_back(row.weight);
    order.insert(order.end(), {CommandButton(Command::InsertRow), CommandButton(Command::DeleteRow), criterionChoice_,
                               mrtStartField_, CommandButton(Command::About), CommandButton(Command::Instructions)});
    // A radio group takes the focus through its items.
    std::vector<QWidget*> chain;
    for (QWidget* control : order) {
        if (auto* group = qobject_cast<RadioGroup*>(control))
            for (int i = 0; i < group->Count(); ++i)
                chain.push_back(group->Item(i));
        else
            chain.push_back(control);
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

void MainPanel::ConnectHandlers()
{
    // Every entry point from Qt runs its handler guarded: a failure ends the handler in the error box.
    for (std::size_t c = 0; c < ButtonControls.size(); ++c)
        connect(buttons_[c], &QPushButton::clicked, this, GuardedSlot(dialogs_, this, ButtonControls[c].click));
    connect(manualModeBox_, &QCheckBox::clicked, this, GuardedSlot(dialogs_, this, &MainPanel::SwitchManualMode));
    connect(stayOnTopBox_, &QCheckBox::clicked, this, GuardedSlot(dialogs_, this, &MainPanel::SwitchStayOnTop));
    connect(modelChoice_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &MainPanel::ChooseModel));
    connect(manualStepChoice_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &MainPanel::ChooseManualStep));
    connect(criterionChoice_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &MainPanel::ChooseCriterion));
    for (Parameter p : AllParameters)
        connect(CoefficientEditor(p), &SpinEdit::Stepped, this,
                [stepped = GuardedSlot(dialogs_, this, &MainPanel::CoefficientStepped), p] { stepped(p); });

    // Every field: the table fields filter their keys and offer "Вставить таблицу"; an experiment file
    // dropped on any field fills the table instead of going in as text.
    for (const PointRow& row : rows_)
        for (QLineEdit* field : {row.time, row.conc, row.weight})
            field->installEventFilter(this);
    for (QLineEdit* field : {errorField_, doseField_, mrtStartField_})
        field->installEventFilter(this);
    auto* pasteTable = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    pasteTable->setContext(Qt::WindowShortcut);
    connect(pasteTable, &QShortcut::activated, this, GuardedSlot(dialogs_, this, &MainPanel::PasteTable));
    setAcceptDrops(true);
}

// The key filters and the double clicks on the time fields.
bool MainPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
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
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int row = TimeFieldRow(watched);
        if (row >= 1 && row < MaxPoints)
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

// ---- Pasting a table and opening an experiment file ---------------------------------------------

void MainPanel::PasteTable()
{
    if (RefusedDuringSearch())
        return;
    FillTable(ReadPastedTable(QGuiApplication::clipboard()->text().toStdString(), decimalSeparator_));
}

void MainPanel::OpenExperimentFile(const QString& path)
{
    if (RefusedDuringSearch())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Fault(FaultKind::CannotOpenFile, path.toStdString());
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Fault(FaultKind::CannotOpenFile, path.toStdString());
    FillTable(ReadExperimentFile(content.toStdString(), decimalSeparator_));
}

// A table read whole fills rows 1..n and empties the others, and counts as typing into the table; a
// table refused changes nothing and the message says why.
void MainPanel::FillTable(const PointTableReading& reading)
{
    if (const auto* error = std::get_if<TableError>(&reading)) {
        ShowInformation(dialogs_, this, QString::fromStdString(TableErrorText(*error)));
        return;
    }
    const PointTableText& table = std::get<PointTableText>(reading);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].time->setText(QString::fromStdString(table[i].time));
        rows_[i].conc->setText(QString::fromStdString(table[i].conc));
        rows_[i].weight->setText(QString::fromStdString(table[i].weight));
    }
    CommandButton(Command::SecondApproximation)->setEnabled(false);
    CommandButton(Command::Report)->setEnabled(false);
}

// The field's own menu, with "Вставить таблицу" after it.
void MainPanel::ShowTableMenu(QLineEdit* field, const QPoint& globalPosition)
{
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    menu->addSeparator();
    QAction* pasteTable = menu->addAction(PasteTableCaption);
    pasteTable->setObjectName(QStringLiteral("PasteTable"));
    connect(pasteTable, &QAction::triggered, this, GuardedSlot(dialogs_, this, &MainPanel::PasteTable));
    menu->exec(globalPosition);
}

// ---- Row insertion and deletion -----------------------------------------------------------------

void MainPanel::ArmRowInsertion() { insertTag_ = 1; }
void MainPanel::ArmRowDeletion() { deleteTag_ = 1; }

void MainPanel::ApplyRowOperation(int row)
{
    if ((insertTag_ == 1 || deleteTag_ == 1) && RefusedDuringSearch())
        return;  // the operation stays armed
    const auto copyRow = [this](int from, int to) {
        const PointRow& source = rows_[static_cast<std::size_t>(from - 1)];
        const PointRow& target = rows_[static_cast<std::size_t>(to - 1)];
        target.time->setText(source.time->text());
        target.conc->setText(source.conc->text());
        target.weight->setText(source.weight->text());
    };
    const auto clearRow = [this](int r) {
        const PointRow& target = rows_[static_cast<std::size_t>(r - 1)];
        target.time->clear();
        target.conc->clear();
        target.weight->clear();
    };
    if (insertTag_ == 1) {
        for (int j = MaxPoints - 1; j >= row; --j)
            copyRow(j, j + 1);
        clearRow(row);
        insertTag_ = 0;
    }
    if (deleteTag_ == 1) {
        for (int j = row; j <= MaxPoints - 1; ++j)
            copyRow(j + 1, j);
        clearRow(MaxPoints);
        deleteTag_ = 0;
    }
}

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
    return FittingSteps(*fittingView_, state_, SelectedModel(), SelectedCriterion(), decimalSeparator_);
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

void MainPanel::LockPointTable(bool locked)
{
    for (const PointRow& row : rows_)
        for (QLineEdit* field : {row.time, row.conc, row.weight})
            field->setReadOnly(locked);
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

PointTableText MainPanel::TableTexts() const
{
    PointTableText table;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        table[i].time = rows_[i].time->text().toStdString();
        table[i].conc = rows_[i].conc->text().toStdString();
        table[i].weight = rows_[i].weight->text().toStdString();
    }
    return table;
}

MainPanel::FieldKind MainPanel::KindOf(const QObject* field) const
{
    if (field == mrtStartField_)
        return FieldKind::MrtTime;
    for (const PointRow& row : rows_) {
        if (field == row.time || field == row.conc)
            return FieldKind::Point;
        if (field == row.weight)
            return FieldKind::Weight;
    }
    return FieldKind::Other;
}

int MainPanel::TimeFieldRow(const QObject* field) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (field == rows_[i].time)
            return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace kinora
