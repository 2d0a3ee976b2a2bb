/*
 * Turns each subject's table rows into samples, runs the analysis on them and writes the results
 * as comma-separated text. StudyNca hands each subject to SubjectNca, which reads the rows through
 * SubjectSamples, settles the dose and calls ComputeNca. Results are stored by subject index, and
 * StudyNcaTable pairs the two vectors by position alone, so both must keep the same order.
 */
#include "fit/study_nca.h"

#include <algorithm>

#include "core/fault.h"
#include "core/number_text.h"
#include "core/point_table.h"
#include "fit/csv_text.h"
#include "fit/study.h"

namespace kinora {

namespace {

// A reason that only says the figure belongs to the other route: the route's column says as much.
bool OtherRouteOnly(NcaReason reason)
{
    return reason == NcaReason::IvBolusOnly || reason == NcaReason::ExtravascularOnly;
}

std::string Reasons(const NcaResult& result)
{
    // Kept in the order first met: figures lacking values for reasons A, B and A again give "A;
    // B". The text stays empty when no figure has a reason to tell.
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
    // The row count is held to the table's real size, and a negative count reads no rows.
    const int rows = std::min<int>(subject.rows, static_cast<int>(subject.table.size()));
    samples.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r) {
        const PointRowText& row = subject.table[static_cast<std::size_t>(r)];
        // The study's reader has checked every number; a text that is none still leaves its row out.
        try {
            const double time = ParseReal(row.time, StudySeparator);
            // An empty cell or a word of the limit of quantification is a value below the limit.
            const bool belowLimit = row.conc.empty() || IsBelowLimitText(row.conc);
            // Both numbers are parsed before anything is added, so a fault in either leaves no
            // half-filled sample.
            samples.push_back({time, belowLimit ? std::nullopt
                                                : std::optional<double>(ParseReal(row.conc, StudySeparator))});
        } catch (const Fault&) {
        }
    }
    return samples;
}

NcaResult SubjectNca(const StudySubject& subject, NcaRoute route, AucMethod method, std::optional<double> dose)
{
    NcaOptions options{route, method, dose, 0, std::nullopt};
    // The subject's own dose wins only when its text parses as an integer; otherwise the caller's
    // dose stands.
    if (subject.doseText)
        if (const std::optional<std::int32_t> subjectDose = TryParseInteger(*subject.doseText))
            options.dose = *subjectDose;
    return ComputeNca(SubjectSamples(subject), options);
}

std::vector<NcaResult> StudyNca(const std::vector<StudySubject>& subjects, NcaRoute route, AucMethod method,
                                std::optional<double> dose, unsigned jobs)
{
    // Full size from the start, so each result can be moved straight into its subject's place.
    std::vector<NcaResult> results(subjects.size());
    MakeInOrder<NcaResult>(
        subjects.size(), NcaSubjectsPerTask, jobs,
        [&](std::size_t i) { return SubjectNca(subjects[i], route, method, dose); },
        [&results](std::size_t i, NcaResult&& result) { results[i] = std::move(result); });
    return results;
}

std::string StudyNcaHeader()
{
    std::string text = "subject";
    // The columns follow the enum's numeric order, and StudyNcaRow writes result.figures as
    // stored; the two orders must agree or values land under the wrong header.
    for (int f = 0; f < NcaFigureCount; ++f)
        text.append(",").append(CsvCell(NcaColumnHeader(static_cast<NcaFigure>(f))));
    return text.append(",reasons\n");
}

std::string StudyNcaRow(const StudySubject& subject, const NcaResult& result)
{
    std::string text = CsvCell(subject.id);
    for (const NcaValue& figure : result.figures)
        text.append(",").append(OptionalRoundTripText(figure.value));
    return text.append(",").append(CsvCell(Reasons(result))).append("\n");
}

std::string StudyNcaTable(const std::vector<StudySubject>& subjects, const std::vector<NcaResult>& results)
{
    std::string text = StudyNcaHeader();
    // Stops at the shorter of the two lists, so a subject without a result gets no row.
    for (std::size_t s = 0; s < subjects.size() && s < results.size(); ++s)
        text.append(StudyNcaRow(subjects[s], results[s]));
    return text;
}

}  // namespace kinora
