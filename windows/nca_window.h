#pragma once
// The non-compartmental analysis of the points the graph shows, as selectable monospaced text, with
// the choice of the AUC method and the command that gives λz back to the best fit.

#include <QString>

#include "core/nca.h"
#include "windows/side_window.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kinora {

// The analysis as the window shows it: how it was asked for (route, AUC method, dose, how the λz points
// were chosen), then one line per figure with its value and unit, or "—" and why it has none.
QString NcaText(const NcaResult& result, const NcaOptions& options);

class NcaWindow : public SideWindow {
    Q_OBJECT
public:
    explicit NcaWindow(QWidget* parent = nullptr);

    // Shows the text of `result`; the text stays where it was scrolled while it does not change.
    void ShowAnalysis(const NcaResult& result, const NcaOptions& options);
    // Brings the window up, sized for its text.
    void Open();

    AucMethod Method() const;

    QPlainTextEdit* Text() const { return text_; }
    QComboBox* MethodChoice() const { return methodChoice_; }
    QPushButton* BestFitButton() const { return bestFitButton_; }

signals:
    void MethodChosen();
    void BestFitAsked();
    // The window was closed or hidden: the graph takes its marks away.
    void Hidden();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QPlainTextEdit* text_;
    QComboBox* methodChoice_;
    QPushButton* bestFitButton_;
    bool placed_ = false;
};

}  // namespace kinora
