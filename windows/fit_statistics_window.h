#pragma once
// The fit statistics of the coefficients the graph shows, as selectable monospaced text.

#include <QString>

#include "core/fit_statistics.h"
#include "windows/side_window.h"

class QPlainTextEdit;

namespace kinora {

// The statistics as the window shows them, numbers with the given decimal point: a figure that cannot
// be formed reads "—", and the reasons follow the figures, one line each.
QString FitStatisticsText(const FitStatistics& stats, QChar decimalPoint = QLatin1Char('.'));

// The line that heads statistics which no longer match the graph.
QString StaleStatisticsLine(const QString& reason);

// A figure as the statistics show it: six significant digits with `decimalPoint`, "—" for none.
QString StatisticNumber(const std::optional<double>& value, QChar decimalPoint = QLatin1Char('.'));

class FitStatisticsWindow : public SideWindow {
    Q_OBJECT
public:
    explicit FitStatisticsWindow(QWidget* parent = nullptr);

    // Shows the window in front with `stats`.
    void ShowStatistics(const FitStatistics& stats, QChar decimalPoint = QLatin1Char('.'));
    // The text becomes that of `stats`, where it differs, without bringing the window forward.
    void UpdateStatistics(const FitStatistics& stats, QChar decimalPoint = QLatin1Char('.'));
    // The statistics shown no longer match the graph, for `reason`: the window says so above them.
    void MarkStale(const QString& reason);
    QPlainTextEdit* TextView() const { return text_; }

private:
    QPlainTextEdit* text_;
};

}  // namespace kinora
