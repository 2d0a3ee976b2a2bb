#pragma once
// The non-compartmental analysis of the points the graph shows: its window, the λz points the user
// picks on the graph, and the marks the graph draws for them while the window is open.
//
// The route is the one the model of the curve stands for, the dose the one the panel's dose field
// holds, the dose given at time 0. Points picked by hand hold while the points stay the same; other
// points bring the best fit back.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/experiment.h"
#include "core/nca.h"
#include "windows/graph_drawing.h"
#include "windows/lambda_z_marks.h"

class QWidget;

namespace kinora {

class NcaWindow;

class GraphNca : public QObject {
    Q_OBJECT
public:
    // The window is made on first use, as a window of its own over `owner`.
    GraphNca(const KinoraState& state, QWidget* owner);
    ~GraphNca() override;

    // Where the dose comes from: the dose field's text, a whole number of mkg; without it there is none.
    void SetDoseSource(std::function<QString()> source) { doseSource_ = std::move(source); }

    // "Некомпартментный анализ...": computes the analysis and brings its window up.
    void Open();
    bool IsOpen() const;
    // The data may have changed: the open window shows the analysis of the points as they are now.
    void Follow();

    // A click on point i while the window is open: it joins the λz points or leaves them. False when the
    // point can do neither (its concentration is not a positive one after the dose), or the window is
    // closed.
    bool TogglePoint(int point);
    // "best fit": λz by the best fit again.
    void RestoreBestFit();

    // The marks the graph draws: none while the window is closed.
    std::optional<LambdaZMarks> Marks() const;
    const NcaResult& Result() const { return result_; }
    NcaWindow* Window() const;

signals:
    // The marks may have changed by the user's doing in the window or on the graph.
    void MarksChanged();

private:
    void Recompute();
    void Changed();

    const KinoraState& state_;
    QWidget* owner_;
    QPointer<NcaWindow> window_;
    std::function<QString()> doseSource_;
    std::vector<NcaSample> samples_;  // as last analysed
    std::vector<int> samplePoints_;   // the point of the fit of each sample, -1 for a row not fitted
    std::optional<std::vector<std::size_t>> chosenRows_;  // none for the best fit
    std::vector<NcaSample> chosenOn_;                    // the points they were chosen on
    NcaResult result_;
};

}  // namespace kinora
