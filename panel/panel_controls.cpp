// The main panel's controls as designed: their places and captions, their creation, the tab order and
// the connection of their handlers.
#include "panel/main_panel.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <vector>

#include "core/experiment.h"
#include "core/parameter_display.h"
#include "core/point_table.h"
#include "panel/formula_pictures.h"
#include "panel/radio_group.h"
#include "panel/spin_edit.h"
#include "windows/dialogs.h"
#include "windows/model_captions.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// The sample experiment the point table opens with, rows 1..7.
constexpr std::array<const char*, 7> SampleTimes = {"15", "30", "60", "90", "120", "180", "240"};
// SampleTimes and SampleConcs must keep the same length: CreateControls tests the row number
// against SampleTimes alone and then indexes both with k - 1.
constexpr std::array<const char*, 7> SampleConcs = {"2", "4", "6", "4", "3", "2", "1"};

// The labels beside the spin editors, with their designed widths. The rates show their Greek letters.
struct ParameterLabel {
    // Completes the object names: "Alpha" gives the editor "editorAlpha" and its label
    // "labelAlpha".
    const char* name;
    const char* text;
    int width;
};
// Indexed by the numeric value of Parameter, so a row moved here would put its caption beside
// another parameter's editor.
constexpr std::array<ParameterLabel, ParameterCount> ParameterLabels = {{
    {"A", "A x 1000", 52},
    {"Alpha", "α * 1.000.000", 68},
    {"B", "B x 1000", 52},
    {"Beta", "β * 1.000.000", 67},
    {"K", "κ * 1.000.000", 66},
}};


// The step selector starts at "x 1000".
constexpr int StartStepItem = 3;

// The weight given to each sample row; the fields of rows 8..10 start empty, weight included.
const QString OneIsWeight = QStringLiteral("1");

}  // namespace

// The pointer is null until CreateControls has filled buttons_; a value outside the array makes
// at() throw std::out_of_range instead of reading past its end.
QPushButton* MainPanel::CommandButton(Command command) const { return buttons_.at(static_cast<std::size_t>(command)); }

QLineEdit* MainPanel::PointField(int row, Column column) const
{
    // Rows count from 1 here and from 0 in the array. Row 0 becomes -1, which the cast turns into
    // a huge index, so at() throws for it just as for row 11.
    const PointRow& fields = rows_.at(static_cast<std::size_t>(row - 1));
    switch (column) {
    case Column::Time: return fields.time;
    case Column::Conc: return fields.conc;
    case Column::Weight: return fields.weight;
    }
    // Reached only with a value that is none of the three columns, made by a cast.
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
    // The Qt object name, by which findChild can reach the button; the user sees the caption
    // instead.
    const char* name;
    const char* caption;
    QRect geometry;
    bool enabled;
    // A member function without arguments; ConnectHandlers binds it to this panel and wraps it in
    // GuardedSlot.
    void (MainPanel::*click)();
};
// Row c makes buttons_[c], and CommandButton looks the button up by the value of Command. Exit is
// the third command, so it must be the third row; with two rows swapped, CommandButton would hand
// out the wrong button, and ApplyComparedModel could press it.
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

// Takes a column from 0 and a row from 1. Columns are 56 apart but fields 57 wide, which makes
// neighbours share a pixel. Row 1's time field is at (192, 64), row 10's weight field at (304,
// 280). Column 3 holds no field: its left edge, 360, serves to place the scroll bar.
QRect RowField(int column, int row) { return {192 + 56 * column, 64 + 24 * (row - 1), 57, 21}; }

}  // namespace

// Fills the widget pointers that ChainTabOrder and ConnectHandlers use, so it has to run before
// both. Since no handler is connected yet, the starting texts and choices set here run none of
// them. Each widget gets the panel as its parent, and Qt deletes it with the panel.
void MainPanel::CreateControls()
{
    // A caption wider in this face than designed keeps its place and grows to the right.
    const auto newLabel = [this](const QString& name, const QString& text, QRect geometry, const QFont& font) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        // The face is set before PlaceLabel is called, because the width a caption needs depends
        // on it.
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
        // The pictures lie on top of each other at one place, so only one may be visible at a
        // time; at the start it is the one of model 0.
        image->setVisible(m == 0);
        formulaImages_[static_cast<std::size_t>(m)] = image;
    }
    stayOnTopBox_ = new QCheckBox(this);
    stayOnTopBox_->setObjectName(QStringLiteral("stayOnTopBox"));
    stayOnTopBox_->setGeometry(328, 8, 17, 17);
    for (const TextControl& label : LabelControls)
        newLabel(QString::fromUtf8(label.name), QString::fromUtf8(label.text), label.geometry, font());
    // Found by its name in LabelControls, as these labels are kept in no member. If the name
    // changes there, findChild returns null and this line dereferences it.
    findChild<QLabel*>(QStringLiteral("mrtStartCaption"))->setToolTip(MrtHint);

    QStringList models, criteria;
    // The captions must stand in the order of ModelKind: ApplyComparedModel clicks the item whose
    // index is the model's value.
    for (const char* caption : ModelCaptions)
        models << QString::fromUtf8(caption);
    // Likewise in the order of FitCriterion, whose value is used below as the item index.
    for (const char* caption : CriterionCaptions)
        criteria << QString::fromUtf8(caption);
    modelChoice_ = new RadioGroup(QStringLiteral("Модель"), models, this);
    modelChoice_->setObjectName(QStringLiteral("modelChoice"));
    modelChoice_->setGeometry(5, 48, 137, 89);

    for (const Parameter parameter : AllParameters) {
        const auto index = static_cast<std::size_t>(parameter);
        // Editors are 28 pixels apart: index 0 is at 140 and index 4 at 140 + 28 * 4 = 252. That
        // one ends at 274, just above the manual mode box at 284, so a further parameter would
        // need the controls below moved.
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
    // Item 3 is the last of the four texts above; StartStepItem has to follow if they are
    // reordered.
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
    for (int k = 1; k <= PanelRows; ++k) {
        // True for k = 1..7. It also guards the sample arrays, as they are indexed only where it
        // holds; k = 8 gives empty fields.
        const bool sample = k <= static_cast<int>(SampleTimes.size());
        PointRow& row = rows_[static_cast<std::size_t>(k - 1)];
        row.time = newEdit(QStringLiteral("time%1").arg(k), sample ? QString::fromUtf8(SampleTimes[k - 1]) : QString(),
                           RowField(0, k));
        row.conc = newEdit(QStringLiteral("conc%1").arg(k), sample ? QString::fromUtf8(SampleConcs[k - 1]) : QString(),
                           RowField(1, k));
        row.weight = newEdit(QStringLiteral("weight%1").arg(k), sample ? OneIsWeight : QString(), RowField(2, k));
    }
    // The fields got their texts in their constructors, before textChanged was connected, so the
    // table has to be filled from them once here. Later edits reach it through FieldEdited.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        table_[i] = {rows_[i].time->text().toStdString(), rows_[i].conc->text().toStdString(),
                     rows_[i].weight->text().toStdString()};
    // Beside the rows, for a table of more than ten; hidden until one is read.
    rowScrollBar_ = new QScrollBar(Qt::Vertical, this);
    rowScrollBar_->setObjectName(QStringLiteral("rowScrollBar"));
    // The bar starts at 360 + 3 = 363, clear of the weight fields, and reaches 379: beyond
    // DesignedPanelWidth (366) but within ScrolledPanelWidth (382). QRect::bottom() is the last
    // pixel inside, hence the + 1: 300 - 64 + 1 = 237 pixels high, from the top of row 1 to the
    // bottom of row 10.
    rowScrollBar_->setGeometry(RowField(3, 1).left() + 3, RowField(0, 1).top(), ScrollBarWidth,
                               RowField(0, PanelRows).bottom() - RowField(0, 1).top() + 1);
    // The bar's value is the table row, from 0, shown in the first row of fields. While the ten
    // fields show the whole table, 0 is the only possible value.
    rowScrollBar_->setRange(0, 0);
    // A page is the ten rows shown, so a click beside the slider moves to the next ten.
    rowScrollBar_->setPageStep(PanelRows);
    // Using the bar leaves the focus in the field being edited.
    rowScrollBar_->setFocusPolicy(Qt::NoFocus);
    rowScrollBar_->hide();
    doseField_ = newEdit(QStringLiteral("doseField"), QString::fromUtf8(StartFieldTexts.dose), {100, 308, 65, 21});
    mrtStartField_ = newEdit(QStringLiteral("mrtStartField"), QString::fromUtf8(StartFieldTexts.mrtStart),
                             {100, 332, 65, 21});
    errorField_ = newEdit(QStringLiteral("errorField"), QStringLiteral("0"), {92, 428, 105, 21});
    mrtStartField_->setToolTip(MrtHint);
    // Read-only apart from being disabled: should the field be enabled, its text can be selected
    // and copied but still not typed over.
    errorField_->setReadOnly(true);
    errorField_->setEnabled(false);

    criterionChoice_ = new RadioGroup(QStringLiteral("Критерий согласия"), criteria, this);
    criterionChoice_->setObjectName(QStringLiteral("criterionChoice"));
    criterionChoice_->setGeometry(132, 360, 125, 61);
    criterionChoice_->SetItemIndex(static_cast<int>(FitCriterion::RelativeError));
    criterionChoice_->setEnabled(false);
}

// Tab runs through time and concentration row by row; the weights come much later, after the error
// field, so the usual entry of points does not stop at them. Controls disabled at the start are
// chained too, since Qt passes over them until they are enabled.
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
    // The group itself is left out of the chain and replaced by its buttons, in item order.
    for (QWidget* control : order) {
        if (auto* group = qobject_cast<RadioGroup*>(control))
            for (int i = 0; i < group->Count(); ++i)
                chain.push_back(group->Item(i));
        else
            chain.push_back(control);
    }
    // setTabOrder places the second widget right after the first, so the pairs must be linked from
    // front to back. Writing i + 1 < size() avoids size() - 1, which would wrap around for an
    // empty chain.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

// To be called once, after CreateControls: a second call would connect everything again, and each
// click would run its handler twice.
void MainPanel::ConnectHandlers()
{
    // Every entry point from Qt runs its handler guarded: a failure ends the handler in the error box.
    for (std::size_t c = 0; c < ButtonControls.size(); ++c)
        connect(buttons_[c], &QPushButton::clicked, this, GuardedSlot(dialogs_, this, ButtonControls[c].click));
    // clicked comes from the user or from click(), not from setChecked(), so code can set the box
    // without starting the handler.
    connect(manualModeBox_, &QCheckBox::clicked, this, GuardedSlot(dialogs_, this, &MainPanel::SwitchManualMode));
    connect(stayOnTopBox_, &QCheckBox::clicked, this, GuardedSlot(dialogs_, this, &MainPanel::SwitchStayOnTop));
    connect(modelChoice_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &MainPanel::ChooseModel));
    connect(manualStepChoice_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &MainPanel::ChooseManualStep));
    connect(criterionChoice_, &RadioGroup::Click, this, GuardedSlot(dialogs_, this, &MainPanel::ChooseCriterion));
    // The parameter is captured by value, because the loop variable is gone by the time an editor
    // steps.
    for (Parameter p : AllParameters)
        connect(CoefficientEditor(p), &SpinEdit::Stepped, this,
                [stepped = GuardedSlot(dialogs_, this, &MainPanel::CoefficientStepped), p] { stepped(p); });

    // Every field: the table fields filter their keys and offer "Вставить таблицу"; an experiment file
    // dropped on any field fills the table instead of going in as text.
    for (const PointRow& row : rows_)
        for (QLineEdit* field : {row.time, row.conc, row.weight})
            field->installEventFilter(this);
    // What is typed into a row of fields goes into the table row it shows.
    for (int k = 1; k <= PanelRows; ++k)
        for (const Column column : {Column::Time, Column::Conc, Column::Weight})
            connect(PointField(k, column), &QLineEdit::textChanged, this,
                    [this, k, column](const QString& text) { FieldEdited(k, column, text); });
    // ShowRows changes the texts of the fields, and QLineEdit emits textChanged for that as well
    // as for typing; showingRows_ tells the two apart.
    connect(rowScrollBar_, &QScrollBar::valueChanged, this, [this](int first) { ShowRows(first); });
    for (QLineEdit* field : {errorField_, doseField_, mrtStartField_})
        field->installEventFilter(this);
    // Ctrl+Shift+V, which leaves plain Ctrl+V to the focused field for pasting into that field
    // alone.
    auto* pasteTable = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    // Works wherever the focus is within the panel's window, not just when the panel itself has
    // it.
    pasteTable->setContext(Qt::WindowShortcut);
    connect(pasteTable, &QShortcut::activated, this, GuardedSlot(dialogs_, this, &MainPanel::PasteTable));
    // Without this Qt sends the panel no drag or drop events, and dragEnterEvent and dropEvent
    // would not run.
    setAcceptDrops(true);
}

}  // namespace kinora
