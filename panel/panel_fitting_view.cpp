/*
 * Carries the fitting steps' reads and writes through to the main panel's fields, and brackets a
 * search between SearchStarting and SearchEnded. In that span pump_ and scope_ hold values, the
 * point table is read-only and runningSearch_ points at the pump. SearchEvents dereferences pump_
 * unchecked, so it may be called only there.
 */
#include "panel/panel_fitting_view.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/point_table.h"
#include "panel/radio_group.h"
#include "panel/spin_edit.h"
#include "windows/dialogs.h"
#include "windows/progress_window.h"

namespace kinora {

MainPanel::SearchScope::SearchScope(MainPanel& panel, SearchEventPump& pump, bool showsProgress)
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

MainPanel::SearchScope::~SearchScope()
{
    if (panel_.windows_.progress)
        panel_.windows_.progress->hide();
    panel_.setEnabled(true);
    panel_.LockPointTable(false);
    panel_.runningSearch_ = nullptr;
}

PointTableText MainPanel::PanelFittingView::TableTexts() const { return panel_.TableTexts(); }

// An empty weight counts as 1, and the field says so.
void MainPanel::PanelFittingView::ShowEmptyWeightsAsOne()
{
    // Rows scrolled out of view exist only in table_, so the table is filled first and the fields
    // refreshed from it at the same scroll position.
    if (kinora::FillEmptyWeights(panel_.table_))
        panel_.ShowRows(panel_.firstShownRow_);
}

std::string MainPanel::PanelFittingView::SpinText(Parameter parameter) const
{
    return Spin(parameter)->ShownText().toStdString();
}

bool MainPanel::PanelFittingView::ShowSpinValue(Parameter parameter, std::int32_t value)
{
    // A value outside the spin range is clamped; the result is true only if the shown text
    // changed.
    return Spin(parameter)->SetValueQuietly(value);
}

std::string MainPanel::PanelFittingView::ErrorText() const { return panel_.errorField_->text().toStdString(); }

void MainPanel::PanelFittingView::ShowError(std::int64_t shown) { panel_.errorField_->setText(QString::number(shown)); }

void MainPanel::PanelFittingView::Inform(std::string_view message)
{
    // A string_view need not end in a null, so its length goes along.
    kinora::ShowInformation(panel_.dialogs_, &panel_,
                            QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

void MainPanel::PanelFittingView::RowsIncomplete() { panel_.EnableFitCommands(false); }

void MainPanel::PanelFittingView::FirstApproximationDone()
{
    panel_.EnableFitCommands(true);
    panel_.criterionChoice_->setEnabled(true);
}

void MainPanel::PanelFittingView::ParameterTaken() { panel_.CommandButton(Command::Report)->setEnabled(true); }

void MainPanel::PanelFittingView::Redraw() { panel_.RedrawGraph(); }

void MainPanel::PanelFittingView::SearchStarting(ModelKind model)
{
    pump_.emplace(panel_.searchEventInterval_);
    // The pump comes first because the scope stores its address. A one-compartment search locks
    // the table but leaves the panel enabled.
    scope_.emplace(panel_, *pump_, model != ModelKind::OneCompartment);
}

SearchControl MainPanel::PanelFittingView::SearchEvents() { return (*pump_)(); }

void MainPanel::PanelFittingView::SearchEnded() noexcept
{
    // The scope goes first: its destructor clears runningSearch_ while the pump still exists.
    scope_.reset();
    pump_.reset();
}

}  // namespace kinora
