/*
 * Fits models to one experiment on a worker thread and shows the results side by side as they come
 * in. Compare stops any earlier run, empties the result slots and starts the worker, which posts
 * each fit back to the window's thread; there Received stores it and rebuilds both tables and the
 * picture. The worker reads its own copies of the request and the plan, and shares just the cancel
 * flag with the window, so the slots need no lock. A model clicked in the table, or else the one
 * chosen once all fits are in, is what the apply button hands to the caller.
 */
#include "windows/model_comparison_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

#include "core/pk_parameters.h"
#include "core/units.h"
#include "windows/dialogs.h"
#include "windows/fit_statistics_window.h"
#include "windows/model_captions.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// The models' colours in the picture and on their columns, by model kind.
const std::array<QColor, ModelKindCount> ModelColours = {QColor(0, 0, 200), QColor(200, 0, 0), QColor(0, 140, 0),
                                                          QColor(170, 0, 170)};

QString Caption(ModelKind model) { return QString::fromUtf8(Describe(model).caption); }
QString Caption(FitCriterion criterion)
{
    return QString::fromUtf8(CriterionCaptions[static_cast<std::size_t>(criterion)]);
}

// The words of a fit's status: "ok", the advice or the fault, or how far it got.
QString StatusText(const std::optional<ComparisonFit>& fit)
{
    // An empty slot is a fit whose result has not come in yet.
    if (!fit)
        return QStringLiteral("…");
    switch (fit->fit.status) {
    case FitStatus::Fitted: return QStringLiteral("ok");
    case FitStatus::Abandoned: return QStringLiteral("cancelled");
    case FitStatus::Advice:
    case FitStatus::RowsIncomplete:
    case FitStatus::TooFewPoints:
    case FitStatus::Fault: break;
    }
    return QString::fromStdString(fit->fit.message);
}

QString CandidacyText(const CandidateVerdict& verdict)
{
    switch (verdict.candidacy) {
    case Candidacy::Candidate: return QStringLiteral("candidate");
    case Candidacy::NotOk: return QStringLiteral("not ok");
    case Candidacy::NotIdentifiable: return QStringLiteral("not identifiable");
    case Candidacy::NoFigure: break;
    }
    return QStringLiteral("no figure");
}

// The flags leave out editing. The item has no owner until the caller puts it into a table, which
// then deletes it.
QTableWidgetItem* Cell(const QString& text, const QString& tip = {})
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!tip.isEmpty())
        item->setToolTip(tip);
    return item;
}

QTableWidget* NewTable(QWidget* parent)
{
    auto* table = new QTableWidget(parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The font comes before the row height, which is worked out from the table's font metrics.
    table->setFont(MonospacedFont(9));
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().lineSpacing() + 4);
    return table;
}

const QString FNote = QStringLiteral(
    "The F test compares weighted sums of squares, so it means something only for least-squares fits.");

}  // namespace

ComparisonPicture::ComparisonPicture(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background of an opaque widget, so the drawing has to cover the whole
    // surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(360, 300);
}

// Keeps its own copies, because update() only schedules the paint, which runs after the caller's
// data may be gone.
void ComparisonPicture::Show(const Experiment& points, std::vector<GraphCurve> curves, const GraphOptions& options)
{
    points_ = points;
    curves_ = std::move(curves);
    options_ = options;
    update();
}

void ComparisonPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    try {
        DrawGraphCurves(painter, size(), points_, curves_, options_);
    } catch (const std::exception&) {
        return;  // only exhausted memory; the next paint draws again
    }
    // The legend in the upper right corner: a stroke of each curve's colour and its model.
    QFont font = SansSerifFont(GraphFontPixels);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const GraphCurve& curve : curves_)
        width = std::max(width, metrics.horizontalAdvance(Caption(curve.model)));
    const int line = metrics.lineSpacing();
    // The box ends 6 pixels from the right edge. With a widget 360 wide and a widest caption of
    // 60, it starts at 256 and is 98 wide, so it ends at 354. Inside it the stroke takes offsets 6
    // to 26 and the text starts at 32.
    const QRect box(this->width() - width - 44, 6, width + 38, line * static_cast<int>(curves_.size()) + 8);
    if (curves_.empty())
        return;
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    // An outline one pixel wide is drawn one pixel beyond the rectangle's size, so the rectangle
    // is shrunk by one to stay on the filled area.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    for (std::size_t i = 0; i < curves_.size(); ++i) {
        const int y = box.top() + 4 + line * static_cast<int>(i);
        painter.setPen(QPen(curves_[i].colour, 2));
        painter.drawLine(box.left() + 6, y + line / 2, box.left() + 26, y + line / 2);
        painter.setPen(Qt::black);
        painter.drawText(QRect(box.left() + 32, y, width + 4, line), Qt::AlignLeft | Qt::AlignVCenter,
                         Caption(curves_[i].model));
    }
}

ModelComparisonWindow::ModelComparisonWindow(Dialogs& dialogs, Apply apply, QWidget* parent)
    : SideWindow(parent),
      dialogs_(dialogs),
      apply_(std::move(apply)),
      tabs_(new QTabWidget(this)),
      modelTable_(NewTable(this)),
      criterionTable_(NewTable(this)),
      picture_(new ComparisonPicture(this)),
      choiceNote_(new QLabel(this)),
      criterionNote_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      cancelButton_(new QPushButton(QStringLiteral("Отмена"), this)),
      applyButton_(new QPushButton(QStringLiteral("Применить"), this))
{
    setWindowTitle(QStringLiteral("Kinora - Сравнение моделей"));
    choiceNote_->setWordWrap(true);
    criterionNote_->setWordWrap(true);
    // A column stands for a model, so a click anywhere in it selects the whole model.
    modelTable_->setSelectionBehavior(QAbstractItemView::SelectColumns);
    modelTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    modelTable_->setWordWrap(true);
    criterionTable_->setSelectionMode(QAbstractItemView::NoSelection);

    auto* models = new QWidget(this);
    auto* modelsLayout = new QVBoxLayout(models);
    modelsLayout->addWidget(modelTable_, 3);
    modelsLayout->addWidget(choiceNote_);
    modelsLayout->addWidget(picture_, 4);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch();
    applyRow->addWidget(applyButton_);
    modelsLayout->addLayout(applyRow);
    tabs_->addTab(models, QStringLiteral("Модели"));

    auto* criteria = new QWidget(this);
    auto* criteriaLayout = new QVBoxLayout(criteria);
    criteriaLayout->addWidget(criterionNote_);
    criteriaLayout->addWidget(criterionTable_);
    tabs_->addTab(criteria, QStringLiteral("Критерии"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progress_);
    progressRow->addWidget(cancelButton_);
    layout->addLayout(progressRow);
    // Wide enough for the four models' columns and tall enough for every row, within the screen.
    const QSize wanted(960, 940);
    // With 1280 by 720 available, nine tenths is 1152 by 648, and the window opens at 960 by 648.
    resize(screen() ? wanted.boundedTo(screen()->availableSize() * 9 / 10) : wanted);

    connect(cancelButton_, &QPushButton::clicked, this, [this] { RunGuarded(dialogs_, this, [this] { Cancel(); }); });
    connect(applyButton_, &QPushButton::clicked, this,
            [this] { RunGuarded(dialogs_, this, [this] { ApplySelected(); }); });
    // The column number is cast to a model kind, so it is checked against the range first. Clicks
    // on the header below take the same path.
    connect(modelTable_, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (column >= 0 && column < ModelKindCount)
            SelectModel(static_cast<ModelKind>(column));
    });
    connect(modelTable_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= 0 && column < ModelKindCount)
            SelectModel(static_cast<ModelKind>(column));
    });
}

// The worker posts its results to this object, so it has to be finished before the members are
// destroyed.
ModelComparisonWindow::~ModelComparisonWindow() { Stop(); }

// The flag is raised before the join; otherwise the join would wait for the remaining fits to run
// their full course. This blocks the calling thread until the worker ends, and does nothing when
// no run was started or the last one is already joined.
void ModelComparisonWindow::Stop()
{
    if (cancelled_)
        cancelled_->store(true);
    if (worker_.joinable())
        worker_.join();
}

void ModelComparisonWindow::Compare(const ComparisonRequest& request, const GraphOptions& options)
{
    // This comes first: assigning a new thread to worker_ while the old one is still joinable
    // would end the program.
    Stop();
    request_ = request;
    graphOptions_ = options;
    graphOptions_.lambdaZ.reset();  // the analysis marks the graph's own points, not these fits'
    plan_ = ComparisonPlan(request);
    // One empty slot for each pair of the plan, in the plan's order, so that an index means the
    // same in plan_, fits_ and the worker's copy.
    fits_.assign(plan_.size(), std::nullopt);
    received_ = 0;
    // Both selections belong to the earlier run's fits; without the reset the tables drawn below
    // would still highlight a column from it.
    chosen_.reset();
    clicked_.reset();
    progress_->setRange(0, static_cast<int>(plan_.size()));
    progress_->setValue(0);
    progress_->setFormat(QStringLiteral("%v of %m fits"));
    cancelButton_->setEnabled(true);
    ShowModels();
    ShowCriteria();

    // A new flag for each run, rather than clearing the old one, also serves as the run's
    // identity: results compare their flag with the current one to learn whether they are still
    // wanted.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    // The fits run on copies of the request; each result comes back to the window's thread, and a
    // window that is gone first stops the fits and waits for them.
    worker_ = std::thread([this, request, plan = plan_, cancelled = cancelled_] {
        // Cancelling does not leave this loop: every planned pair still posts a result, so the
        // count in Received can reach the size of the plan.
        for (std::size_t i = 0; i < plan.size(); ++i) {
            ComparisonFit fit;
            try {
                // The search asks this callback whether to go on, so a cancel takes effect at its
                // next question and not at once.
                fit = FitForComparison(request, plan[i].first, plan[i].second, [&cancelled] {
                    return cancelled->load() ? SearchControl::Abandon : SearchControl::Continue;
                });
            } catch (const std::exception& failure) {
                // An exception that left the thread's function would end the program. It becomes a
                // fit with a fault instead, labelled with its pair, and its message appears in the
                // status row.
                fit.model = plan[i].first;
                fit.criterion = plan[i].second;
                fit.fit.status = FitStatus::Fault;
                fit.fit.message = failure.what();
            }
            // The queued call runs from the event loop of the window's thread, where widgets may
            // be touched. Qt drops calls still waiting when the window is destroyed.
            QMetaObject::invokeMethod(
                this, [this, i, fit = std::move(fit), cancelled] {
                    // Results of a stopped run can still be queued when the next run starts. Their
                    // flag is a different object, so they are dropped rather than written into the
                    // new run's slots. Since each call holds its flag alive, the address cannot be
                    // reused meanwhile.
                    if (cancelled == cancelled_)
                        Received(i, fit);
                },
                Qt::QueuedConnection);
        }
    });
    // Results that are ready before this point wait in the queue until Compare has returned to the
    // event loop.
    show();
    raise();
    activateWindow();
}

// Raises the flag without joining, so the window stays responsive; the worker is joined when its
// last result arrives, or by Stop.
void ModelComparisonWindow::Cancel()
{
    if (cancelled_)
        cancelled_->store(true);
    cancelButton_->setEnabled(false);
}

void ModelComparisonWindow::Received(std::size_t index, ComparisonFit fit)
{
    if (index >= fits_.size())
        return;
    fits_[index] = std::move(fit);
    ++received_;
    progress_->setValue(static_cast<int>(received_));
    // Each pair posts one result, so this count marks the end of the run, cancelled or not.
    if (received_ == plan_.size()) {
        cancelButton_->setEnabled(false);
        if (worker_.joinable())
            worker_.join();  // its last result is in: it is ending
    }
    ShowModels();
    ShowCriteria();
}

// Null when the pair is not in the plan or its result has not arrived. The pointer leads into
// fits_ and is invalid once Compare refills it.
const ComparisonFit* ModelComparisonWindow::FitOf(ModelKind model, FitCriterion criterion) const
{
    for (std::size_t i = 0; i < plan_.size(); ++i)
        if (plan_[i] == std::pair{model, criterion} && fits_[i])
            return &*fits_[i];
    return nullptr;
}

// The user's click outranks the automatic choice, even when that choice is made later.
std::optional<ModelKind> ModelComparisonWindow::SelectedModel() const { return clicked_ ? clicked_ : chosen_; }

void ModelComparisonWindow::SelectModel(ModelKind model)
{
    clicked_ = model;
    // Rebuilding the table also moves the highlight and sets the apply button for the new model.
    ShowModels();
}

// The models under the panel's criterion, side by side.
void ModelComparisonWindow::ShowModels()
{
    const QStringList rows = {QStringLiteral("Status"), QStringLiteral("A"), QStringLiteral("α"), QStringLiteral("B"),
                              QStringLiteral("β"), QStringLiteral("k"), QStringLiteral("WRSS"), QStringLiteral("s"),
                              QStringLiteral("AIC"), QStringLiteral("AICc"), QStringLiteral("SC"),
                              QStringLiteral("Largest CV%"), QStringLiteral("F test against"), QStringLiteral("F"),
                              QStringLiteral("p"), QStringLiteral("Choice")};
    // This removes the header items and the selection too, so the labels, tooltips and selected
    // column are all set again below.
    modelTable_->clear();
    modelTable_->setRowCount(static_cast<int>(rows.size()));
    modelTable_->setColumnCount(ModelKindCount);
    modelTable_->setVerticalHeaderLabels(rows);
    // The units of the coefficients, WRSS and s, the program's own, where the pointer rests on their names.
    for (const Parameter p : AllParameters) {
        const std::string_view unit = ParameterUnit(p);
        // Row 0 is the status, so the coefficients start at row 1; the values of Parameter have to
        // follow the order of the row names. The header items exist only after the labels are set.
        modelTable_->verticalHeaderItem(1 + static_cast<int>(p))
            ->setToolTip(QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size())));
    }
    modelTable_->verticalHeaderItem(6)->setToolTip(QString::fromUtf8(unit_names::SquaredConcentration.data()));
    modelTable_->verticalHeaderItem(7)->setToolTip(QString::fromUtf8(unit_names::Concentration.data()));

    // Each model gets an entry, a bare one while its fit is missing, so the list can be indexed by
    // model kind.
    std::vector<FitFigures> figures;
    bool all = true;
    for (int m = 0; m < ModelKindCount; ++m) {
        const ComparisonFit* fit = FitOf(static_cast<ModelKind>(m), request_.criterion);
        all = all && fit;
        FitFigures none;
        none.model = static_cast<ModelKind>(m);
        figures.push_back(fit ? FiguresOf(*fit) : none);
    }
    const ModelChoice choice = ChooseModel(figures);
    // A choice among part of the fits could change with the next result, so it is kept only when
    // the set is complete.
    if (all)
        chosen_ = choice.chosen;

    std::vector<GraphCurve> curves;
    Experiment points;
    for (int m = 0; m < ModelKindCount; ++m) {
        const auto model = static_cast<ModelKind>(m);
        const ComparisonFit* fit = FitOf(model, request_.criterion);
        auto* header = new QTableWidgetItem(Caption(model));
        header->setForeground(ModelColours[static_cast<std::size_t>(m)]);
        modelTable_->setHorizontalHeaderItem(m, header);
        const std::optional<ComparisonFit> shown = fit ? std::optional<ComparisonFit>(*fit) : std::nullopt;
        modelTable_->setItem(0, m, Cell(StatusText(shown), StatusText(shown)));
        if (!fit)
            continue;
        // The picture has one set of points for all curves, taken from the last fit here that
        // holds any.
        if (fit->fit.state.experiment.PointCount > 0)
            points = fit->fit.state.experiment;
        const FitFigures& f = figures[static_cast<std::size_t>(m)];
        if (fit->Ok()) {
            for (Parameter p : ModelParameters(model))
                modelTable_->setItem(1 + static_cast<int>(p), m, Cell(StatisticNumber(fit->fit.state.params[p])));
            // The statistics are read without a check of their own; this relies on Ok() being true
            // only when they are present.
            const FitStatistics& s = *fit->statistics;
            const std::optional<double> values[] = {s.wrss, s.residualStandardError, s.aic, CorrectedAic(f).value,
                                                    s.schwarzCriterion, LargestCvPercent(f).value};
            // The six values fill rows 6 to 11, from WRSS to the largest CV%, so their order has
            // to match the row names.
            for (int v = 0; v < 6; ++v)
                modelTable_->setItem(6 + v, m, Cell(StatisticNumber(values[v])));
            curves.push_back({model, fit->fit.state.params, ModelColours[static_cast<std::size_t>(m)]});
        }
        if (const std::optional<ModelKind> smaller = NestedIn(model)) {
            modelTable_->setItem(12, m, Cell(Caption(*smaller)));
            // The smaller model's fit may not be in yet; its entry is then the bare one. An F or p
            // without a value gives its reason in the tooltip.
            const NestedFTest test = CompareNested(figures[static_cast<std::size_t>(*smaller)], f);
            modelTable_->setItem(13, m, Cell(StatisticNumber(test.f.value), QString::fromStdString(test.f.whyNot)));
            modelTable_->setItem(14, m,
                                 Cell(StatisticNumber(test.pValue.value), QString::fromStdString(test.pValue.whyNot)));
        }
        const CandidateVerdict& verdict = choice.verdicts[static_cast<std::size_t>(m)];
        // Until the last fit is in, the cell shows the model's own verdict, not a choice that may
        // still change.
        const bool chosen = all && choice.chosen == model;
        modelTable_->setItem(15, m, Cell(chosen ? QStringLiteral("chosen") : CandidacyText(verdict),
                                         QString::fromStdString(verdict.whyNot)));
    }
    modelTable_->resizeColumnsToContents();
    // The cap follows the fitting to contents and precedes the row height, which depends on the
    // final width: a column of 260 becomes 190, one of 120 stays as it is.
    for (int m = 0; m < ModelKindCount; ++m)
        modelTable_->setColumnWidth(m, std::min(modelTable_->columnWidth(m), 190));
    // A long advice or fault wraps in its narrow column and is read whole.
    modelTable_->resizeRowToContents(0);
    if (const std::optional<ModelKind> selected = SelectedModel())
        modelTable_->selectColumn(static_cast<int>(*selected));

    QString note;
    // arg() replaces only a percent sign followed by a digit, so the one in "CV%" stays in the
    // text.
    if (!all)
        note = QStringLiteral("Fitting every model under «%1»…").arg(Caption(request_.criterion));
    else if (choice.chosen)
        note = QStringLiteral("Chosen by AIC among the fits under «%1» that ended ok with every CV% below %2 %: %3.")
                   .arg(Caption(request_.criterion))
                   .arg(DefaultMaxCvPercent)
                   .arg(Caption(*choice.chosen));
    else
        note = QString::fromStdString(choice.whyNone);
    note += QLatin1Char(' ') + FNote;
    if (request_.criterion != FitCriterion::LeastSquares)
        note += QStringLiteral(" These fits are under «%1».").arg(Caption(request_.criterion));
    choiceNote_->setText(note);
    picture_->Show(points, std::move(curves), graphOptions_);

    const std::optional<ModelKind> selected = SelectedModel();
    const ComparisonFit* applicable = selected ? FitOf(*selected, request_.criterion) : nullptr;
    // ApplySelected makes the same test again before it acts, so the two conditions have to stay
    // alike.
    applyButton_->setEnabled(applicable && applicable->Ok());
}

// The panel's model under the three criteria, with the spread of each estimate.
void ModelComparisonWindow::ShowCriteria()
{
    criterionTable_->clear();
    if (!request_.model) {
        criterionNote_->setText(QStringLiteral("No model is chosen on the panel."));
        criterionTable_->setRowCount(0);
        criterionTable_->setColumnCount(0);
        return;
    }
    const ModelKind model = *request_.model;
    std::vector<CriterionEstimates> estimates;
    // Only the fits that have arrived enter the spread, so it is worked out anew as each result
    // comes in.
    for (int c = 0; c < FitCriterionCount; ++c)
        if (const ComparisonFit* fit = FitOf(model, static_cast<FitCriterion>(c)))
            estimates.push_back(EstimatesOf(*fit));
    const CriterionSpread spread = SpreadAcrossCriteria(model, estimates);
    criterionNote_->setText(QStringLiteral("Model: %1. Spread = (max − min)/|median| across the criteria.")
                                .arg(Caption(model)));

    QStringList columns;
    for (int c = 0; c < FitCriterionCount; ++c) {
        const ComparisonFit* fit = FitOf(model, static_cast<FitCriterion>(c));
        // A fit that did not end ok has its status in the heading; a missing one leaves the plain
        // caption.
        columns << Caption(static_cast<FitCriterion>(c)) +
                       (fit && !fit->Ok() ? QStringLiteral(" (%1)").arg(StatusText(*fit)) : QString());
    }
    columns << QStringLiteral("Spread");
    criterionTable_->setColumnCount(static_cast<int>(columns.size()));
    criterionTable_->setHorizontalHeaderLabels(columns);
    QStringList rows, units;
    // The two kinds of rows differ in their key type, hence the generic parameter. The number of
    // names so far is the next row's index, so names, units and table rows grow in step.
    const auto fill = [&](const auto& row, const QString& name, std::string_view unit) {
        const int r = static_cast<int>(rows.size());
        rows << name;
        units << QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
        criterionTable_->setRowCount(r + 1);
        for (int c = 0; c < FitCriterionCount; ++c)
            criterionTable_->setItem(r, c, Cell(StatisticNumber(row.values[static_cast<std::size_t>(c)])));
        // The column after the last criterion holds the spread, with the reason as its tooltip
        // when there is one.
        criterionTable_->setItem(r, FitCriterionCount,
                                 Cell(StatisticNumber(row.spread.value), QString::fromStdString(row.spread.whyNot)));
    };
    criterionTable_->setRowCount(0);
    for (const SpreadRow<Parameter>& row : spread.coefficients)
        fill(row, QString::fromUtf8(Describe(row.key).symbol), ParameterUnit(row.key));
    for (const SpreadRow<PkQuantity>& row : spread.quantities)
        fill(row, QString::fromUtf8(QuantityName(row.key).data(), static_cast<qsizetype>(QuantityName(row.key).size())),
             QuantityUnit(row.key));
    // The labels create the header items that the tooltips below are set on, so they have to come
    // first.
    criterionTable_->setVerticalHeaderLabels(rows);
    // Each row's unit, the program's own, where the pointer rests on its name.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        criterionTable_->verticalHeaderItem(r)->setToolTip(units[r]);
    criterionTable_->resizeColumnsToContents();
}

void ModelComparisonWindow::ApplySelected()
{
    const std::optional<ModelKind> model = SelectedModel();
    const ComparisonFit* fit = model ? FitOf(*model, request_.criterion) : nullptr;
    if (!fit || !fit->Ok() || !apply_)
        return;
    // The search is passed as a pointer into fits_, or null when the fit has none; it does not
    // outlive the next Compare, so a receiver that keeps it needs a copy.
    apply_(*model, fit->fit.search ? &*fit->fit.search : nullptr);
}

}  // namespace kinora
