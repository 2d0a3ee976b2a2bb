#pragma once
// The fit statistics of the coefficients the graph shows, as selectable monospaced text.

#include <QString>
#include <QWidget>

#include "core/fit_statistics.h"

class QPlainTextEdit;

namespace kinora {

// The statistics as the window shows them: a figure that cannot be formed reads "—", and the reasons
// follow the figures, one line each.
QString FitStatisticsText(const FitStatistics& stats);

// A figure as the statistics show it: six significant digits, "—" for none.
QString StatisticNumber(const std::optional<double>& value);

class FitStatisticsWindow : public QWidget {
    Q_OBJECT
public:
    explicit FitStatisticsWindow(QWidget* parent = nullptr);

    void ShowStatistics(const FitStatistics& stats);
    QPlainTextEdit* TextView() const { return text_; }

private:
    QPlainTextEdit* text_;
};

}  // namespace kinora
