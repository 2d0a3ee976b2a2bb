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

TForm2::TForm2(const KinoraState& state, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      state_(state),
      dialogs_(dialogs),
      paintBox1_(new PaintBox(state, this)),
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
    layout->addWidget(paintBox1_);
    move(444, 194);
    resize(347, 327);

    GraphOptions options;
    options.decimalPoint = QLocale::system().decimalPoint().front();
    options.logScale = ProgramSettings().value(LogScaleKey, false).toBool();
    paintBox1_->SetOptions(options);
    logScaleAction_->setCheckable(true);
    logScaleAction_->setChecked(options.logScale);
    connect(logScaleAction_, &QAction::toggled, this, GuardedSlot(dialogs_, this, &TForm2::LogScaleClick));
    connect(savePictureAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &TForm2::SavePictureClick));
    connect(copyPictureAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &TForm2::CopyPictureClick));
    connect(statisticsAction_, &QAction::triggered, this, GuardedSlot(dialogs_, this, &TForm2::StatisticsClick));
}

TForm2::~TForm2() = default;

void TForm2::PaintBox1Paint() { paintBox1_->repaint(); }

void TForm2::contextMenuEvent(QContextMenuEvent* event) { contextMenu_->popup(event->globalPos()); }

void TForm2::LogScaleClick(bool checked)
{
    GraphOptions options = paintBox1_->Options();
    options.logScale = checked;
    paintBox1_->SetOptions(options);
    ProgramSettings().setValue(LogScaleKey, checked);
    paintBox1_->repaint();
}

// The picture at the surface's size, in the format the chosen file's extension names.
void TForm2::SavePictureClick()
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
    SaveGraphPicture(*path, paintBox1_->size(), state_, paintBox1_->Options());
}

void TForm2::CopyPictureClick()
{
    QGuiApplication::clipboard()->setImage(GraphImage(paintBox1_->size(), state_, paintBox1_->Options()));
}

// The statistics of the points and coefficients the graph shows, with the weights of the weight fields.
void TForm2::StatisticsClick()
{
    Experiment points = state_.experiment;
    points.PointWeight.fill(1);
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

void TForm2::closeEvent(QCloseEvent* event)
{
    // A request from the desktop (close button, system menu, keyboard) is the user's; the program's
    // own close at its end is accepted.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    bool canClose = false;
    RunGuarded(dialogs_, this, [&] { canClose = FormCloseQuery(); });
    event->setAccepted(canClose);
}

bool TForm2::FormCloseQuery()
{
    const MessageBoxSpec box{MessageIcon::Question, QStringLiteral("Confirm"),
                             QStringLiteral("This window will close ONLY with main frame"),
                             {QStringLiteral("Cancel")}};
    dialogs_.ShowMessage(this, box);
    // Cancel is the only answer the box offers, and dismissing it counts as Cancel.
    return false;
}

}  // namespace kinora
