// The main panel's side of "Сравнить модели...": what the comparison fits, and a compared model put
// into the panel.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/comparison_fits.h"
#include "panel/main_panel.h"
#include "panel/radio_group.h"

namespace kinora {

ComparisonRequest MainPanel::Comparison() const
{
    ComparisonRequest request;
    request.table = TableTexts();
    request.decimalSeparator = decimalSeparator_;
    request.model = SelectedModel();
    request.criterion = SelectedCriterion();
    request.doseText = doseField_->text().toStdString();
    request.mrtStartText = mrtStartField_->text().toStdString();
    return request;
}

void MainPanel::ApplyComparedModel(ModelKind model, const KnownSearch* search)
{
    if (RefusedDuringSearch())
        return;
    // The clicks run the handlers as the user's clicks do, each inside its guard.
    modelChoice_->Item(static_cast<int>(model))->click();
    CommandButton(Command::FirstApproximation)->click();
    struct KnownDuring {
        const KnownSearch*& slot;
        ~KnownDuring() { slot = nullptr; }
    } known{knownSearch_};
    knownSearch_ = search;
    CommandButton(Command::SecondApproximation)->click();
}

}  // namespace kinora
