#include "fit/study_nca.h"

#include <algorithm>
#include <thread>

#include "core/fault.h"
#include "core/number_text.h"
#include "core/point_table.h"
#include "fit/csv_text.h"

namespace kinora {

namespace {

// The separator kinora-fit writes a study's numbers with.
constexpr char StudySeparator = '.';

// A reason that only says the figure belongs to the other route: the route's column says as much.
bool OtherRouteOnly(NcaReason reason)
{
    return reason == NcaReason::IvBolusOnly || reason == NcaReason::ExtravascularOnly;
}

std::string Reasons(const NcaResult& result)
{
    std::vector<NcaReason> seen;
    std::string text;
    for (const NcaValue& figure : result.figures) {
        if (figure.value || OtherRouteOnly(figure.reason) || std::ranges::find(seen, figure.reason) != seen.end())
            continue;
        seen.push_back(figure.reason);
        text.append(text.empty() ? "" : "; ").append(NcaReasonText(figure.reason));
    }
    return text;
}

}  // namespace

std::vector<NcaSample> SubjectSamples(const StudySubject& subject)
{
    std::vector<NcaSample> samples;
    const int rows = std::min<int>(subject.rows, static_cast<int>(subject.table.size()));
    samples.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r) {
        const PointRowText& row = subject.table[static_cast<std::size_t>(r)];
        // The study's reader has checked every number; a text that is none still leaves its row out.
        try {
            const double time = ParseReal(row.time, StudySeparator);
            // An empty cell or a word of the limit of quantification is a value below the limit.
            const bool belowLimit = row.conc.empty() || IsBelowLimitText(row.conc);
            samples.push_back({time, belowLimit ? std::nullopt
                                                : std::optional<double>(ParseReal(row.conc, StudySeparator))});
        } catch (const Fault&) {
        }
    }
    return samples;
}

std::vector<NcaResult> StudyNca(const std::vector<StudySubject>& subjects, NcaRoute route, AucMethod method,
                                std::optional<double> dose, unsigned jobs)
{
    std::vector<NcaResult> results(subjects.size());
    const NcaOptions options{route, method, dose, 0, std::nullopt};
    // Each thread takes a run of neighbouring subjects: an analysis is short, and all cost about the same.
    const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(subjects.size(), 1));
    const auto run = [&](std::size_t t) {
        for (std::size_t i = subjects.size() * t / threads; i < subjects.size() * (t + 1) / threads; ++i) {
            // A subject's own dose, when its rows give one, before the study's.
            NcaOptions own = options;
            if (subjects[i].doseText)
                if (const std::optional<std::int32_t> subjectDose = TryParseInteger(*subjects[i].doseText))
                    own.dose = *subjectDose;
            results[i] = ComputeNca(SubjectSamples(subjects[i]), own);
        }
    };
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(run, t);
    run(0);
    workers.clear();  // joins, before the results leave
    return results;
}

std::string StudyNcaTable(const std::vector<StudySubject>& subjects, const std::vector<NcaResult>& results)
{
    std::string text = "subject";
    for (int f = 0; f < NcaFigureCount; ++f)
        text.append(",").append(CsvCell(NcaColumnHeader(static_cast<NcaFigure>(f))));
    text.append(",reasons\n");
    for (std::size_t s = 0; s < subjects.size() && s < results.size(); ++s) {
        text.append(CsvCell(subjects[s].id));
        for (const NcaValue& figure : results[s].figures)
            text.append(",").append(figure.value ? RoundTripText(*figure.value) : std::string());
        text.append(",").append(CsvCell(Reasons(results[s]))).append("\n");
    }
    return text;
}

}  // namespace kinora
