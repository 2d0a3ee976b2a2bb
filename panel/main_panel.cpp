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
#include "files/whole_file.h"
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
    const char* text;
    int width;
};
constexpr std::array<ParameterLabel, ParameterCount> ParameterLabels = {{
    {"A x 1000", 52},
    {"α * 1.000.000", 68},
    {"B x 1000", 52},
    {"β * 1.000.000", 67},
    {"κ * 1.000.000", 66},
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
class TForm1::SearchScope {
public:
    SearchScope(TForm1& panel, SearchEventPump& pump, bool showsProgress)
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
    TForm1& panel_;
    bool showsProgress_;
};

// The fitting steps' view of the panel: its fields, spin editors and messages, and the surroundings of
// a search.
class TForm1::Widgets final : public FittingView {
public:
    explicit Widgets(TForm1& panel) : panel_(panel) {}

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
    std::string ErrorText() const override { return panel_.Edit(21)->text().toStdString(); }
    void ShowError(std::int64_t shown) override { panel_.Edit(21)->setText(QString::number(shown)); }
    void ShowInformation(std::string_view message) override
    {
        kinora::ShowInformation(panel_.dialogs_, &panel_,
                                QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
    }

    void RowsIncomplete() override { panel_.EnableFitCommands(false); }
    void FirstApproximationDone() override
    {
        panel_.EnableFitCommands(true);
        panel_.radioGroup3_->setEnabled(true);
    }
    void ParameterTaken() override { panel_.Button(4)->setEnabled(true); }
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
    SpinEdit* Spin(Parameter parameter) const { return panel_.EditorOf(parameter); }

    TForm1& panel_;
    std::optional<SearchEventPump> pump_;
    std::optional<SearchScope> scope_;
};

TForm1::TForm1(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), decimalSeparator_(LocaleDecimalSeparator()),
      searchEventInterval_(SearchEventPump::DefaultInterval), widgets_(std::make_unique<Widgets>(*this))
{
    setWindowTitle(QStringLiteral("Kinora - главная панель"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(366, 453);
    move(244, 114);

    setFont(PanelFont());

    CreateControls();
    SetTabOrder();
    ConnectHandlers();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::SetWindows(const SecondaryWindows& windows)
{
    windows_ = windows;
    // The fit statistics read the weights from the weight fields, as the second approximation does.
    if (windows_.graph)
        windows_.graph->SetWeightFields([this] { return WeightFields{TableTexts(), decimalSeparator_}; });
}

void TForm1::FocusFirstControl() { radioGroup1_->EntryItem()->setFocus(Qt::TabFocusReason); }

QLineEdit* TForm1::Edit(int number) const { return edits_.at(static_cast<std::size_t>(number - 1)); }
QPushButton* TForm1::Button(int number) const { return buttons_.at(static_cast<std::size_t>(number - 1)); }
SpinEdit* TForm1::SpinEditor(int number) const { return spinEdits_.at(static_cast<std::size_t>(number - 1)); }
QLabel* TForm1::Label(int number) const { return labels_.at(static_cast<std::size_t>(number - 1)); }
QLabel* TForm1::Image(int number) const { return images_.at(static_cast<std::size_t>(number - 1)); }

// The panel's buttons, labels and single text fields as designed: number, caption, place and, for the
// buttons, whether enabled at start and the handler of their click.
struct TForm1::ButtonControl {
    int number;
    const char* caption;
    QRect geometry;
    bool enabled;
    void (TForm1::*click)();
};
const std::array<TForm1::ButtonControl, 8> TForm1::ButtonControls = {{
    {1, "1-е приближение", {268, 308, 95, 20}, false, &TForm1::Button1Click},
    {2, "2-е приближение", {268, 332, 95, 20}, false, &TForm1::Button2Click},
    {3, "Выход", {268, 428, 95, 20}, true, &TForm1::Button3Click},
    {4, "Отчет...", {268, 356, 95, 20}, false, &TForm1::Button4Click},
    {5, "Ins", {160, 64, 25, 25}, true, &TForm1::Button5Click},
    {6, "Del", {160, 96, 25, 25}, true, &TForm1::Button6Click},
    {7, "О программе...", {268, 404, 95, 20}, true, &TForm1::Button7Click},
    {8, "Инструкции", {268, 380, 95, 20}, true, &TForm1::Button8Click},
}};

namespace {

struct TextControl {
    int number;
    const char* text;
    QRect geometry;
};

// Labels 1..5 stand beside the spin editors (ParameterLabels).
constexpr std::array<TextControl, 7> LabelControls = {{
    {11, "Top", {328, 24, 19, 13}},
    {6, "Time, min", {192, 48, 45, 13}},
    {7, "C,  mkg/ml", {248, 48, 51, 13}},
    {10, "Weight", {320, 48, 34, 13}},
    {9, "Доза, mkg", {172, 312, 53, 13}},
    {12, "Время MRT, min", {172, 336, 82, 13}},
    {8, "Ошибка x 100", {5, 432, 69, 13}},
}};

// Edit1..20 and Edit23..32 are the point table.
constexpr std::array<TextControl, 3> EditControls = {{
    {22, "100000", {100, 308, 65, 21}},
    {33, "480", {100, 332, 65, 21}},
    {21, "0", {92, 428, 105, 21}},
}};

const QString MrtHint = QStringLiteral("Пока что лишь для 2-хчастевой со всасыванием модели");

QRect RowField(int column, int row) { return {192 + 56 * column, 64 + 24 * (row - 1), 57, 21}; }

}  // namespace

void TForm1::CreateControls()
{
    // A caption wider in this face than designed keeps its place and grows to the right.
    const auto newLabel = [this](int number, const QString& text, QRect geometry, const QFont& font) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("Label%1").arg(number));
        label->setFont(font);
        PlaceLabel(label, geometry, rect());
        labels_[static_cast<std::size_t>(number - 1)] = label;
        return label;
    };
    const auto newEdit = [this](int number, const QString& text, QRect geometry) {
        auto* edit = new QLineEdit(text, this);
        edit->setGeometry(geometry);
        edit->setObjectName(QStringLiteral("Edit%1").arg(number));
        edits_[static_cast<std::size_t>(number - 1)] = edit;
        return edit;
    };

    // The formula strip: one picture per model over a sunken frame, the "Top" switch at its end. They
    // overlap, so they are made in this order.
    bevel1_ = new QFrame(this);
    bevel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel1_->setGeometry(0, 0, 369, 41);
    for (int m = 0; m < ModelKindCount; ++m) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image%1").arg(m + 1));
        image->setPixmap(QPixmap::fromImage(FormulaPicture(static_cast<ModelKind>(m))));
        image->setGeometry(0, 0, FormulaPictureWidth, FormulaPictureHeight);
        image->setVisible(m == 0);
        images_[static_cast<std::size_t>(m)] = image;
    }
    checkBox2_ = new QCheckBox(this);
    checkBox2_->setObjectName(QStringLiteral("CheckBox2"));
    checkBox2_->setGeometry(328, 8, 17, 17);
    for (const TextControl& label : LabelControls)
        newLabel(label.number, QString::fromUtf8(label.text), label.geometry, font());
    Label(12)->setToolTip(MrtHint);

    QStringList models, criteria;
    for (const char* caption : ModelCaptions)
        models << QString::fromUtf8(caption);
    for (const char* caption : CriterionCaptions)
        criteria << QString::fromUtf8(caption);
    radioGroup1_ = new RadioGroup(QStringLiteral("Модель"), models, this);
    radioGroup1_->setObjectName(QStringLiteral("RadioGroup1"));
    radioGroup1_->setGeometry(5, 48, 137, 89);

    for (const ParameterDisplay& display : ParameterDisplays) {
        const int n = display.spinEditor;
        auto* spin = new SpinEdit(dialogs_, this);
        spin->setObjectName(QStringLiteral("SpinEdit%1").arg(n));
        spin->setGeometry(5, 140 + 28 * (n - 1), 80, 22);
        spin->setEnabled(false);
        spinEdits_[static_cast<std::size_t>(n - 1)] = spin;

        const ParameterLabel& text = ParameterLabels[static_cast<std::size_t>(n - 1)];
        newLabel(n, QString::fromUtf8(text.text), {90, 140 + 28 * (n - 1), text.width, 16}, ArialFont(13))
            ->setEnabled(false);
    }

    checkBox1_ = new QCheckBox(QStringLiteral("Ручной режим"), this);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkBox1_->setGeometry(5, 284, 97, 17);
    checkBox1_->setEnabled(false);

    radioGroup2_ = new RadioGroup(QStringLiteral("Коэффициент"),
                                  {QStringLiteral("x 1"), QStringLiteral("x 10"), QStringLiteral("x 100"),
                                   QStringLiteral("x 1000")},
                                  this);
    radioGroup2_->setObjectName(QStringLiteral("RadioGroup2"));
    radioGroup2_->setGeometry(5, 312, 89, 97);
    radioGroup2_->SetItemIndex(StartStepItem);
    radioGroup2_->setEnabled(false);

    for (const ButtonControl& control : ButtonControls) {
        auto* button = new QPushButton(QString::fromUtf8(control.caption), this);
        button->setGeometry(control.geometry);
        button->setObjectName(QStringLiteral("Button%1").arg(control.number));
        button->setEnabled(control.enabled);
        button->setAutoDefault(false);
        buttons_[static_cast<std::size_t>(control.number - 1)] = button;
    }

    // The fields of a row overlap by a pixel, so each row is made time, concentration, weight.
    for (int k = 1; k <= MaxPoints; ++k) {
        const bool sample = k <= static_cast<int>(SampleTimes.size());
        PointRow& row = rows_[static_cast<std::size_t>(k - 1)];
        row.time = newEdit(2 * k - 1, sample ? QString::fromUtf8(SampleTimes[k - 1]) : QString(), RowField(0, k));
        row.conc = newEdit(2 * k, sample ? QString::fromUtf8(SampleConcs[k - 1]) : QString(), RowField(1, k));
        row.weight = newEdit(22 + k, sample ? OneIsWeight : QString(), RowField(2, k));
    }
    for (const TextControl& edit : EditControls)
        newEdit(edit.number, QString::fromUtf8(edit.text), edit.geometry);
    Edit(33)->setToolTip(MrtHint);
    Edit(21)->setReadOnly(true);
    Edit(21)->setEnabled(false);

    radioGroup3_ = new RadioGroup(QStringLiteral("Критерий согласия"), criteria, this);
    radioGroup3_->setObjectName(QStringLiteral("RadioGroup3"));
    radioGroup3_->setGeometry(132, 360, 125, 61);
    radioGroup3_->SetItemIndex(static_cast<int>(FitCriterion::RelativeError));
    radioGroup3_->setEnabled(false);
}

void TForm1::SetTabOrder()
{
    std::vector<QWidget*> order;
    order.push_back(radioGroup1_);
    order.insert(order.end(), spinEdits_.begin(), spinEdits_.end());
    order.push_back(radioGroup2_);
    for (int n = 1; n <= 20; ++n)
        order.push_back(Edit(n));
    for (int n : {22})
        order.push_back(Edit(n));
    for (int n : {1, 2, 4, 3})
        order.push_back(Button(n));
    order.insert(order.end(), {checkBox2_, checkBox1_, Edit(21)});
    for (int n = 23; n <= 32; ++n)
        order.push_back(Edit(n));
    order.insert(order.end(), {Button(5), Button(6), radioGroup3_, Edit(33), Button(7), Button(8)});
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

void TForm1::ConnectHandlers()
{
    // Every entry point from Qt runs its handler guarded: a failure ends the handler in the error box.
    for (const ButtonControl& control : ButtonControls)
        connect(Button(control.number), &QPushButton::clicked, this, GuardedSlot(dialogs_, this, control.click));
    connect(checkBox1_, &QCheckBox::clicked, this, GuardedSlot(dialogs_, this, &TForm1::CheckBox1Click));
    connect(checkBox2_, &QCheckBox::clicked, this, GuardedSlot(dialogs_, this, &TForm1::CheckBox2Click));
    connect(radioGroup1_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &TForm1::RadioGroup1Click));
    connect(radioGroup2_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &TForm1::RadioGroup2Click));
    connect(radioGroup3_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &TForm1::RadioGroup3Click));
    for (const ParameterDisplay& display : ParameterDisplays)
        connect(EditorOf(display.parameter), &SpinEdit::Stepped, this,
                [stepped = GuardedSlot(dialogs_, this, &TForm1::SpinEditStepped), p = display.parameter] { stepped(p); });

    // Every field: the table fields filter their keys and offer "Вставить таблицу"; an experiment file
    // dropped on any field fills the table instead of going in as text.
    for (int n = 1; n <= 33; ++n)
        Edit(n)->installEventFilter(this);
    auto* pasteTable = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    pasteTable->setContext(Qt::WindowShortcut);
    connect(pasteTable, &QShortcut::activated, this, GuardedSlot(dialogs_, this, &TForm1::PasteTable));
    setAcceptDrops(true);
}

// The key filters and the double clicks on the time fields.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const FieldKind kind = KindOf(watched);
        const auto character = TypedCharacter(*static_cast<QKeyEvent*>(event));
        if (kind == FieldKind::Other || !character)
            return QWidget::eventFilter(watched, event);
        bool accepted = false;
        RunGuarded(dialogs_, this, [&] { accepted = EditKeyPress(kind, *character); });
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
            RunGuarded(dialogs_, this, [&] { EditDblClick(row); });
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedExperimentFile(event->mimeData()))
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (const auto path = DraggedExperimentFile(event->mimeData())) {
        event->acceptProposedAction();
        RunGuarded(dialogs_, this, [&] { OpenExperimentFile(*path); });
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    event->ignore();
    RunGuarded(dialogs_, this, [&] { FormCloseQuery(*event); });
}

// ---- Start-up and exit -------------------------------------------------------------------------

void TForm1::FormCreate() { state_ = DefaultState(); }

void TForm1::FormCloseQuery(QCloseEvent& event)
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

void TForm1::Button3Click() { close(); }

// ---- The first approximation --------------------------------------------------------------------

void TForm1::Button1Click()
{
    if (RefusedDuringSearch())
        return;
    checkBox1_->setEnabled(true);
    Steps().FirstApproximation();
}

// ---- The second approximation -------------------------------------------------------------------

void TForm1::Button2Click()
{
    if (RefusedDuringSearch())
        return;
    Steps().SecondApproximation();
}

// ---- The report ---------------------------------------------------------------------------------

// "Отчет...": the report window writes the report of the selected model over the current fit and shows it.
void TForm1::Button4Click()
{
    const std::optional<ModelKind> model = SelectedModel();
    if (!model || !windows_.report)
        return;
    windows_.report->ShowNewReport(*model, Edit(22)->text(), Edit(33)->text(), state_);
}

// ---- Pasting a table and opening an experiment file ---------------------------------------------

void TForm1::PasteTable()
{
    if (RefusedDuringSearch())
        return;
    FillTable(ReadPastedTable(QGuiApplication::clipboard()->text().toStdString(), decimalSeparator_));
}

void TForm1::OpenExperimentFile(const QString& path)
{
    if (RefusedDuringSearch())
        return;
    FillTable(ReadExperimentFile(ReadWholeFile(path).toStdString(), decimalSeparator_));
}

// A table read whole fills rows 1..n and empties the others, and counts as typing into the table; a
// table refused changes nothing and the message says why.
void TForm1::FillTable(const PointTableReading& reading)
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
    Button(2)->setEnabled(false);
    Button(4)->setEnabled(false);
}

// The field's own menu, with "Вставить таблицу" after it.
void TForm1::ShowTableMenu(QLineEdit* field, const QPoint& globalPosition)
{
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    menu->addSeparator();
    QAction* pasteTable = menu->addAction(PasteTableCaption);
    pasteTable->setObjectName(QStringLiteral("PasteTable"));
    connect(pasteTable, &QAction::triggered, this, GuardedSlot(dialogs_, this, &TForm1::PasteTable));
    menu->exec(globalPosition);
}

// ---- Row insertion and deletion -----------------------------------------------------------------

void TForm1::Button5Click() { insertTag_ = 1; }
void TForm1::Button6Click() { deleteTag_ = 1; }

void TForm1::EditDblClick(int row)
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

void TForm1::Button7Click()
{
    if (!windows_.about)
        return;
    OpenAbove(*windows_.about, this);
    windows_.about->exec();
}

void TForm1::Button8Click()
{
    if (!windows_.instructions)
        return;
    windows_.instructions->show();
    windows_.instructions->raise();
    windows_.instructions->activateWindow();
}

void TForm1::CheckBox2Click()
{
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, checkBox2_->isChecked());
    if (shown)
        show();  // changing the flags hides the window
}

// ---- The model choice ---------------------------------------------------------------------------

void TForm1::RadioGroup1Click(int previous)
{
    if (RefusedDuringSearch()) {
        radioGroup1_->SetItemIndex(previous);
        return;
    }
    const std::optional<ModelKind> model = SelectedModel();
    if (!model)
        return;
    checkBox1_->setEnabled(true);
    Button(1)->setEnabled(!checkBox1_->isChecked());
    EnableFitCommands(false);
    Edit(21)->setEnabled(true);
    radioGroup3_->setEnabled(false);
    for (int m = 0; m < ModelKindCount; ++m)
        images_[static_cast<std::size_t>(m)]->setVisible(m == static_cast<int>(*model));
    for (Parameter p : AllParameters) {
        const bool used = UsesParameter(*model, p);
        EditorOf(p)->setEnabled(used);
        Label(ParameterDisplays[static_cast<std::size_t>(p)].spinEditor)->setEnabled(used);
    }
}

// ---- The input filters --------------------------------------------------------------------------

bool TForm1::EditKeyPress(FieldKind field, char32_t character)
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

void TForm1::CheckBox1Click()
{
    const bool manual = checkBox1_->isChecked();
    for (SpinEdit* spin : spinEdits_)
        spin->SetArrowsLocked(!manual);
    Button(1)->setEnabled(!manual);
    Button(2)->setEnabled(!manual);
    radioGroup2_->setEnabled(manual);
    ApplyIncrements();
}

void TForm1::RadioGroup2Click() { ApplyIncrements(); }

void TForm1::ApplyIncrements()
{
    const int item = radioGroup2_->ItemIndex();
    const std::int32_t increment =
        checkBox1_->isChecked() && item >= 0 ? StepIncrements[static_cast<std::size_t>(item)] : 0;
    for (SpinEdit* spin : spinEdits_)
        spin->SetIncrement(increment);
}

void TForm1::SpinEditChange(Parameter parameter) { Steps().ParameterChanged(parameter); }

void TForm1::SpinEditStepped(Parameter parameter)
{
    try {
        SpinEditChange(parameter);
    } catch (...) {
        // A held arrow stops repeating before the error box opens over it.
        EditorOf(parameter)->StopRepeat();
        throw;
    }
}

void TForm1::RadioGroup3Click(int previous)
{
    if (RefusedDuringSearch()) {
        radioGroup3_->SetItemIndex(previous);
        return;
    }
    Steps().CriterionChosen();
}

// ---- The parameter chain ------------------------------------------------------------------------

FittingSteps TForm1::Steps()
{
    return FittingSteps(*widgets_, state_, SelectedModel(), SelectedCriterion(), decimalSeparator_);
}

void TForm1::RedrawGraph()
{
    if (windows_.graph)
        windows_.graph->PaintBox1Paint();
}

// The second approximation and the report need a fit of the points as they stand.
void TForm1::EnableFitCommands(bool enabled)
{
    Button(2)->setEnabled(enabled);
    Button(4)->setEnabled(enabled);
}

SpinEdit* TForm1::EditorOf(Parameter parameter) const
{
    return SpinEditor(ParameterDisplays[static_cast<std::size_t>(parameter)].spinEditor);
}

// ---- Helpers ------------------------------------------------------------------------------------

// During a model-0 search the panel stays usable, but the commands that would start another
// computation or change what the search works on are refused with the beep.
bool TForm1::RefusedDuringSearch()
{
    if (!runningSearch_)
        return false;
    dialogs_.Beep();
    return true;
}

void TForm1::LockPointTable(bool locked)
{
    for (const PointRow& row : rows_)
        for (QLineEdit* field : {row.time, row.conc, row.weight})
            field->setReadOnly(locked);
}

std::optional<ModelKind> TForm1::SelectedModel() const
{
    const int index = radioGroup1_->ItemIndex();
    if (index < 0 || index >= ModelKindCount)
        return std::nullopt;
    return static_cast<ModelKind>(index);
}

FitCriterion TForm1::SelectedCriterion() const
{
    return static_cast<FitCriterion>(std::clamp(radioGroup3_->ItemIndex(), 0, FitCriterionCount - 1));
}

PointTableText TForm1::TableTexts() const
{
    PointTableText table;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        table[i].time = rows_[i].time->text().toStdString();
        table[i].conc = rows_[i].conc->text().toStdString();
        table[i].weight = rows_[i].weight->text().toStdString();
    }
    return table;
}

TForm1::FieldKind TForm1::KindOf(const QObject* field) const
{
    if (field == Edit(33))
        return FieldKind::MrtTime;
    for (const PointRow& row : rows_) {
        if (field == row.time || field == row.conc)
            return FieldKind::Point;
        if (field == row.weight)
            return FieldKind::Weight;
    }
    return FieldKind::Other;
}

int TForm1::TimeFieldRow(const QObject* field) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (field == rows_[i].time)
            return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace kinora
