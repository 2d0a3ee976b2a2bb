#pragma once
// A whole study fitted under several models and criteria: every subject under every combination,
// each fit exactly as a single run of that model and criterion fits it; the model each subject and
// criterion choose, the F tests of the nested pairs, and the reports and summary of all the fits.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/model_comparison.h"
#include "fit/study.h"

namespace kinora {

struct ComparisonOptions {
    std::vector<ModelKind> models;        // in model order, each once
    std::vector<FitCriterion> criteria;   // in criterion order, each once
    ChoiceRule rule;
};

struct ComparedFit {
    ModelKind model = ModelKind::OneCompartment;
    FitCriterion criterion = FitCriterion::RelativeError;
    SubjectFit fit;
};

// One subject's fits, by criterion and, within one criterion, by model.
struct SubjectComparison {
    std::string id;
    std::vector<ComparedFit> fits;
    // A subject is fitted when at least one of its fits ended ok.
    bool Succeeded() const;
};

// The figures of a fit that the choice and the F test read.
FitFigures FiguresOf(const ComparedFit& fit);

// One subject under every combination, each fit exactly as the single run of its model and criterion
// fits it.
SubjectComparison CompareSubject(const StudySubject& subject, const StudyOptions& base,
                                 const ComparisonOptions& options);

// One subject's fits' reports, each after a line naming its subject, model and criterion; lines end
// with "\n".
std::string ComparisonReport(const SubjectComparison& subject);


// The summary's cells, header first, of the columns named (by their names without the unit, in the
// order given; every column when none is named).
std::vector<std::vector<std::string>> ComparisonSummaryCells(const std::vector<SubjectComparison>& subjects,
                                                             const ComparisonOptions& options,
                                                             const std::vector<std::string>& columnNames = {});

// The summary's main columns: the subject, the model and criterion, the status, the coefficients any
// of the models has, WRSS, AIC and the choice.
std::vector<std::string> ComparisonSummaryMainColumns(const std::vector<ModelKind>& models);

// The same summary subject by subject, for a study whose fits are written as they come.
class ComparisonSummaryTable {
public:
    explicit ComparisonSummaryTable(const ComparisonOptions& options);
    std::string Header() const;
    std::vector<std::string> HeaderCells() const;
    // The rows of one subject's fits, as CSV lines and as cells.
    std::string Rows(const SubjectComparison& subject) const;
    std::vector<std::vector<std::string>> Cells(const SubjectComparison& subject) const;

private:
    struct Layout;
    std::shared_ptr<const Layout> layout_;
};

}  // namespace kinora
