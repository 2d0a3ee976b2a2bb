#pragma once
// The non-compartmental analysis of a whole study, subject by subject on several threads, and its
// table: one row per subject with every figure, each column named with its unit.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/nca.h"
#include "core/point_table_text.h"

namespace kinora {

// A subject's rows as the analysis reads them, row i of the table as sample i; a concentration left
// empty is one below the limit of quantification.
std::vector<NcaSample> SubjectSamples(const StudySubject& subject);

// Every subject's analysis with the same route, method and dose (the dose at time 0; no rows picked
// by hand), on `jobs` threads; the results keep the subjects' order and do not depend on `jobs`.
std::vector<NcaResult> StudyNca(const std::vector<StudySubject>& subjects, NcaRoute route, AucMethod method,
                                std::optional<double> dose, unsigned jobs);

// One subject's analysis: its own dose, when its rows give one, before `dose`.
NcaResult SubjectNca(const StudySubject& subject, NcaRoute route, AucMethod method, std::optional<double> dose);

// An analysis is short, and all cost about the same: a thread takes a run of neighbouring subjects.
inline constexpr std::size_t NcaSubjectsPerTask = 64;

// The table: "subject", every figure under its column header ("AUClast (mkg*min/ml)"), then
// "reasons": why the figures without a value have none (those of the other route left aside), each
// reason once. A figure without a value is an empty cell. Lines end with "\n".
std::string StudyNcaTable(const std::vector<StudySubject>& subjects, const std::vector<NcaResult>& results);
// The table's header line, and one subject's row.
std::string StudyNcaHeader();
std::string StudyNcaRow(const StudySubject& subject, const NcaResult& result);

}  // namespace kinora
