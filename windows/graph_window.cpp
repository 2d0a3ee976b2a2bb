#include "windows/graph_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>

#include "core/fit_statistics.h"
#include "windows/dialogs.h"
#include "windows/fit_statistics_window.h"
#include "windows/graph_pictures.h"
#include "windows/window_fonts.h"

namespace kinora {

namespace {

// The one setting of the graph, kept between runs.
const QString LogScaleKey = QStringLiteral("graph/logarithmicScale");

QSettings ProgramSettings() { return QSettings(QStringLiteral("Kinora"), QStringLiteral("Kinora")); }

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
        DrawGraph(painter, size(), state_, options_);
    } catch (const std::exception&) {
    }
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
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
      statisticsAction_(contextMenu_->addAction(QStringLiteral("Статистика подгонки...")))
{
    setWindowTitle(GraphCaption);
    setFont(SansSerifFont(GraphFontPixels));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface_);
    move(444, 194);
    resize(347, 327);

    GraphOptions options;
    options.decimalPoint = QLocale::system().decimalPoint().front();
    options.logScale = ProgramSettings().value(LogScaleKey, false).toBool();
    surface_->SetOptions(options);
    logScaleAction_->setCheckable(true);
    logScaleAction_->setChecked(options.logScale);
    connect(logScaleAction_, &QAction::toggled, this, GuardedSlot(dialogs_, this, &GraphWindow::ToggleLogScale));
    connect(savePictureAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &GraphWindow::SavePicture));
    connect(copyPictureAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &GraphWindow::CopyPicture));
    connect(statisticsAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &GraphWindow::ShowStatistics));
}

GraphWindow::~GraphWindow() = default;

void GraphWindow::PaintGraph() { surface_->repaint(); }

void GraphWindow::contextMenuEvent(QContextMenuEvent* event) { contextMenu_->popup(event->globalPos()); }

void GraphWindow::ToggleLogScale(bool checked)
{
    GraphOptions options = surface_->Options();
    options.logScale = checked;
    surface_->SetOptions(options);
    ProgramSettings().setValue(LogScaleKey, checked);
    surface_->repaint();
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
    SaveGraphPicture(*path, surface_->size(), state_, surface_->Options());
}

void GraphWindow::CopyPicture()
{
    QGuiApplication::clipboard()->setImage(GraphImage(surface_->size(), state_, surface_->Options()));
}

// The statistics of the points and coefficients the graph shows, with the weights of the weight fields.
void GraphWindow::ShowStatistics()
{
    Experiment points = state_.experiment;
    points.PointWeight.fill(1);
    for (int i = 0; i < points.PointCount; ++i)  // beyond the ten it holds at least
        points.PointWeight[static_cast<std::size_t>(i)] = 1;
    if (weightFields_) {
        if (statisticsWindow_)
            statisticsWindow_->hide();  // a refused weight leaves no earlier statistics standing
        const WeightFields fields = weightFields_();
        ReadPointWeights(fields.table, fields.decimalSeparator, points);
    }
    if (!statisticsWindow_)
        statisticsWindow_ = new FitStatisticsWindow(this);
    statisticsWindow_->ShowStatistics(ComputeFitStatistics(state_.CurveModel, points, state_.params));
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
    const MessageBoxSpec box{MessageIcon::Question, QStringLiteral("Confirm"),
                             QStringLiteral("This window will close ONLY with main frame"),
                             {QStringLiteral("Cancel")}};
    dialogs_.ShowMessage(this, box);
    // Cancel is the only answer the box offers, and dismissing it counts as Cancel.
    return false;
}

}  // namespace kinora
