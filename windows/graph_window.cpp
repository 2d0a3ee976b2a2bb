#include "windows/graph_window.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include "core/fault.h"
#include "core/fit_statistics.h"
#include "windows/dialogs.h"
#include "windows/fit_statistics_window.h"
#include "windows/graph_nca.h"
#include "windows/graph_pictures.h"
#include "windows/model_comparison_window.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// The settings of the graph, kept between runs under the program's names.
const QString LogScaleKey = QStringLiteral("graph/logarithmicScale");
const QString ViewKey = QStringLiteral("graph/view");


// The view remembered by its name; a name this version does not know is the curve.
GraphView RememberedView()
{
    const QString key = QSettings().value(ViewKey).toString();
    for (int i = 0; i < GraphViewCount; ++i)
        if (key == QLatin1String(GraphViewDescriptions[i].key))
            return static_cast<GraphView>(i);
    return GraphView::Curve;
}

}  // namespace

PaintBox::PaintBox(const KinoraState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only exhausted memory can make the drawing fail; a paint event has nowhere to report it, and
    // the next paint draws the whole picture again.
    try {
        DrawGraph(painter, size(), PictureState(), options_);
    } catch (const std::exception&) {
    }
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (pointClick_) {
        const std::optional<int> point = PointNearPixel(size(), state_, options_, event->position().toPoint());
        if (point && pointClick_(*point))
            return;
    }
    repaint();
}

GraphWindow::GraphWindow(const KinoraState& state, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      state_(state),
      dialogs_(dialogs),
      surface_(new PaintBox(state, this)),
      contextMenu_(new QMenu(this)),
      logScaleAction_(contextMenu_->addAction(QStringLiteral("Логарифмическая шкала"))),
      savePictureAction_(contextMenu_->addAction(QStringLiteral("Сохранить рисунок..."))),
      copyPictureAction_(contextMenu_->addAction(QStringLiteral("Копировать рисунок"))),
      statisticsAction_(contextMenu_->addAction(QStringLiteral("Статистика подгонки..."))),
      viewMenu_(contextMenu_->addMenu(QStringLiteral("Вид"))),
      ncaAction_(contextMenu_->addAction(QStringLiteral("Некомпартментный анализ..."))),
      nca_(new GraphNca(state, this)),
      statisticsTimer_(new QTimer(this))
{
    setWindowTitle(GraphCaption);
    setFont(SansSerifFont(GraphFontPixels));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface_);
    move(444, 194);
    resize(347, 327);

    GraphOptions options;
    options.decimalPoint = QLatin1Char(LocaleDecimalSeparator());
    options.logScale = QSettings().value(LogScaleKey, false).toBool();
    options.view = RememberedView();
    surface_->SetOptions(options);
    surface_->SetPictureState([this] { return PictureState(); });
    auto* views = new QActionGroup(this);
    for (int i = 0; i < GraphViewCount; ++i) {
        const auto view = static_cast<GraphView>(i);
        QAction* action = viewMenu_->addAction(QString::fromUtf8(Describe(view).caption));
        action->setCheckable(true);
        action->setChecked(view == options.view);
        views->addAction(action);
        connect(action, &QAction::triggered, this, [this, view] { RunGuarded(dialogs_, this, [&] { ChooseView(view); }); });
        viewActions_[static_cast<std::size_t>(i)] = action;
    }
    logScaleAction_->setCheckable(true);
    logScaleAction_->setChecked(options.logScale);
    connect(logScaleAction_, &QAction::toggled, this, GuardedSlot(dialogs_, this, &GraphWindow::ToggleLogScale));
    connect(savePictureAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &GraphWindow::SavePicture));
    connect(copyPictureAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &GraphWindow::CopyPicture));
    connect(statisticsAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &GraphWindow::ShowStatistics));
    connect(ncaAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &GraphWindow::ShowNca));
    connect(nca_, &GraphNca::MarksChanged, this, GuardedSlot(dialogs_, this, &GraphWindow::ShowNcaMarks));
    // With the analysis open, a click on a point picks it for λz or leaves it out.
    surface_->SetPointClick([this](int point) {
        if (surface_->Options().view != GraphView::Curve)  // the points stand elsewhere in the other views
            return false;
        bool taken = false;
        RunGuarded(dialogs_, this, [&] { taken = nca_->TogglePoint(point); });
        return taken;
    });
    compareModelsAction_ = contextMenu_->addAction(QStringLiteral("Сравнить модели..."));
    connect(compareModelsAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &GraphWindow::CompareModels));
    statisticsTimer_->setInterval(300);
    connect(statisticsTimer_, &QTimer::timeout, this, GuardedSlot(dialogs_, this, &GraphWindow::RefreshStatistics));
}

GraphWindow::~GraphWindow() = default;

void GraphWindow::PaintGraph()
{
    nca_->Follow();
    GraphOptions options = surface_->Options();
    options.lambdaZ = nca_->Marks();
    surface_->SetOptions(options);
    surface_->update();
    RefreshStatistics();
}

void GraphWindow::contextMenuEvent(QContextMenuEvent* event) { contextMenu_->popup(event->globalPos()); }

void GraphWindow::ToggleLogScale(bool checked)
{
    GraphOptions options = surface_->Options();
    options.logScale = checked;
    surface_->SetOptions(options);
    QSettings().setValue(LogScaleKey, checked);
    surface_->repaint();
}

void GraphWindow::ChooseView(GraphView view)
{
    GraphOptions options = surface_->Options();
    options.view = view;
    surface_->SetOptions(options);
    QSettings().setValue(ViewKey, QString::fromLatin1(Describe(view).key));
    surface_->repaint();
}

Experiment GraphWindow::WeightedPoints() const
{
    Experiment points = state_.experiment;
    for (int i = 0; i < points.PointCount; ++i)  // beyond the ten it holds at least
        points.PointWeight[static_cast<std::size_t>(i)] = 1;
    if (weightFields_) {
        const WeightFields fields = weightFields_();
        ReadPointWeights(fields.table, fields.decimalSeparator, points);
    }
    return points;
}

// The curve needs no weights; the residuals are weighted as the statistics weight them. A weight text
// that does not convert (the fields admit digits only, so hardly ever) leaves every weight 1, since a
// paint cannot stop to say so.
KinoraState GraphWindow::PictureState() const
{
    KinoraState shown = state_;
    if (surface_->Options().view == GraphView::Curve)
        return shown;
    try {
        shown.experiment = WeightedPoints();
    } catch (const Fault&) {
        shown.experiment.PointWeight.fill(1);
    }
    return shown;
}

// The picture at the surface's size, in the format the chosen file's extension names.
void GraphWindow::SavePicture()
{
    const std::optional<QString> path = dialogs_.GetSaveFileName(
        this, QStringLiteral("Сохранить рисунок"), picturePath_.isEmpty() ? QStringLiteral("kinora.png") : picturePath_);
    if (!path)
        return;
    if (!PictureFormatOf(*path)) {
        ShowInformation(dialogs_, this, QStringLiteral("Рисунок сохраняется в файл .png, .svg или .pdf"));
        return;
    }
    picturePath_ = *path;
    SaveGraphPicture(*path, surface_->size(), PictureState(), surface_->Options());
}

void GraphWindow::CopyPicture()
{
    QGuiApplication::clipboard()->setImage(GraphImage(surface_->size(), PictureState(), surface_->Options()));
}

// The statistics of the points and coefficients the graph shows, with the weights of the weight fields.
FitStatistics GraphWindow::CurrentStatistics() const
{
    if (weightFields_ && !weightFields_().modelChosen) {
        FitStatistics nothing;
        nothing.model = static_cast<ModelKind>(ModelKindCount);
        nothing.gaps.push_back("No model is chosen: there is no fit to describe.");
        return nothing;
    }
    return ComputeFitStatistics(state_.CurveModel, WeightedPoints(), state_.params);
}

void GraphWindow::ShowStatistics()
{
    if (statisticsWindow_)
        statisticsWindow_->hide();  // a refused weight leaves no earlier statistics standing
    const FitStatistics stats = CurrentStatistics();
    if (!statisticsWindow_)
        statisticsWindow_ = new FitStatisticsWindow(this);
    statisticsWindow_->ShowStatistics(stats, surface_->Options().decimalPoint);
    statisticsTimer_->start();
}

void GraphWindow::RefreshStatistics()
{
    if (!statisticsWindow_ || !statisticsWindow_->isVisible()) {
        statisticsTimer_->stop();
        return;
    }
    try {
        statisticsWindow_->UpdateStatistics(CurrentStatistics(), surface_->Options().decimalPoint);
    } catch (const Fault& fault) {
        statisticsWindow_->MarkStale(QString::fromStdString(fault.message()));
    }
}

void GraphWindow::SetDoseField(std::function<QString()> source) { nca_->SetDoseSource(std::move(source)); }

// The analysis reads the points as they are now, which a table read in part may have changed since
// the last picture: the marks follow what it shows.
void GraphWindow::DoseChanged()
{
    RunGuarded(dialogs_, this, [&] {
        nca_->Follow();
        ShowNcaMarks();
    });
}

void GraphWindow::ShowNca() { nca_->Open(); }

// The marks of the analysis as it stands, drawn at once when they changed.
void GraphWindow::ShowNcaMarks()
{
    GraphOptions options = surface_->Options();
    std::optional<LambdaZMarks> marks = nca_->Marks();
    if (marks == options.lambdaZ)
        return;
    options.lambdaZ = std::move(marks);
    surface_->SetOptions(options);
    surface_->repaint();
}

void GraphWindow::SetComparison(std::function<ComparisonRequest()> source,
                                std::function<void(ModelKind, const KnownSearch*)> apply)
{
    comparisonSource_ = std::move(source);
    applyModel_ = std::move(apply);
}

// Every model fitted to the panel's experiment, off the user-interface thread, in a window of its own.
void GraphWindow::CompareModels()
{
    if (!comparisonSource_)
        return;
    const ComparisonRequest request = comparisonSource_();
    if (!comparisonWindow_)
        comparisonWindow_ = new ModelComparisonWindow(
            dialogs_, [this](ModelKind model, const KnownSearch* search) {
                if (applyModel_)
                    applyModel_(model, search);
            },
            this);
    comparisonWindow_->Compare(request, surface_->Options());
}

void GraphWindow::closeEvent(QCloseEvent* event)
{
    // A request from the desktop (close button, system menu, keyboard) is the user's; the program's
    // own close at its end is accepted.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    bool canClose = false;
    RunGuarded(dialogs_, this, [&] { canClose = RefuseClose(); });
    event->setAccepted(canClose);
}

bool GraphWindow::RefuseClose()
{
    const MessageBoxSpec box{MessageIcon::Question, ConfirmCaption,
                             QStringLiteral("This window will close ONLY with main frame"),
                             {QStringLiteral("Cancel")}};
    dialogs_.ShowMessage(this, box);
    // Cancel is the only answer the box offers, and dismissing it counts as Cancel.
    return false;
}

}  // namespace kinora
