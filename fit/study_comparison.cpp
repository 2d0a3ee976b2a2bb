/*
 * Runs one subject through each pairing of criterion and model, then turns the fits into report
 * text and into summary rows that share one set of columns. CompareSubject lays the fits out
 * criterion by criterion, and the summary table later cuts that flat list back into groups of one
 * criterion, so both must be given the same options. The table settles its columns once, at
 * construction, from the single runs' columns and the comparison's own. For each group it then
 * works out the model choice and the F tests, and fills a row per fit, leaving a cell empty where
 * that fit has nothing for the column.
 */
#include "fit/study_comparison.h"

#include "fit/csv_text.h"

#include <algorithm>
#include <map>
#include <optional>

namespace kinora {

namespace {

// The derived quantity a column holds, if it holds one.
std::optional<PkQuantity> QuantityOfColumn(const std::string& name)
{
    // The loop walks the enumeration by number up to MeanResidenceTimeFrom, so a quantity placed
    // after that one would not be recognised here and its column would stay where the merge put
    // it. The match is on the full name, unit included.
    for (int q = 0; q <= static_cast<int>(PkQuantity::MeanResidenceTimeFrom); ++q)
        if (QuantityColumnName(static_cast<PkQuantity>(q)) == name)
            return static_cast<PkQuantity>(q);
    return std::nullopt;
}

// The columns of the single runs, merged: each model's columns keep their order, and a column that
// only some models have stands after the column it follows in theirs; the derived quantities, whose
// order differs from model to model, then stand in one order.
std::vector<std::string> MergedColumnNames(const std::vector<ModelKind>& models,
                                           const std::vector<FitCriterion>& criteria)
{
    std::vector<std::string> names;
    for (FitCriterion criterion : criteria)
        for (ModelKind model : models) {
            // The insertion point starts at the front for each model and moves just past each
            // column handled. With a, b, d already merged, a model listing a, c, d finds a,
            // inserts c right behind it and then finds d, which gives a, c, b, d.
            auto at = names.begin();
            for (const SummaryColumn& column : SummaryColumns(model, criterion)) {
                const auto found = std::find(names.begin(), names.end(), column.name);
                // An insertion may move the vector's storage, so the position is taken afresh from
                // what insert returns; the old iterator must not be used again.
                at = found != names.end() ? found + 1 : names.insert(at, column.name) + 1;
            }
        }
    // The quantities are sorted among the places they already hold, so no other column moves. If
    // places 4 and 7 hold the quantities numbered 3 and 1, place 4 gets quantity 1 and place 7
    // gets quantity 3.
    std::vector<std::size_t> places;
    std::vector<PkQuantity> quantities;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (const std::optional<PkQuantity> quantity = QuantityOfColumn(names[i])) {
            places.push_back(i);
            quantities.push_back(*quantity);
        }
    std::sort(quantities.begin(), quantities.end());
    for (std::size_t i = 0; i < places.size(); ++i)
        names[places[i]] = QuantityColumnName(quantities[i]);
    return names;
}

// What the comparison adds to a fit's row: its place, its own figures, its F test and its choice.
struct ComparisonCells {
    std::string model, criterion, aicc, largestCv, fAgainst, f, fDf1, fDf2, fP, chosen, choiceNote;
};

// The fits of one subject under one criterion, the choice among them and the F tests.
std::vector<ComparisonCells> CellsOfCriterion(std::span<const ComparedFit> fits, const ChoiceRule& rule)
{
    // Figures, verdicts and cells are matched to the fits by index, so a failed fit keeps its
    // entry too; skipping it would shift the later ones.
    std::vector<FitFigures> figures;
    for (const ComparedFit& fit : fits)
        figures.push_back(FiguresOf(fit));
    const ModelChoice choice = ChooseModel(figures, rule);
    std::vector<ComparisonCells> cells(fits.size());
    for (std::size_t i = 0; i < fits.size(); ++i) {
        ComparisonCells& c = cells[i];
        c.model = std::to_string(static_cast<int>(fits[i].model));
        c.criterion = std::to_string(static_cast<int>(fits[i].criterion));
        // A fit that is not ok leaves these two cells empty, but still gets its chosen and
        // choice_note cells below.
        if (figures[i].ok) {
            c.aicc = OptionalRoundTripText(CorrectedAic(figures[i]).value);
            c.largestCv = OptionalRoundTripText(LargestCvPercent(figures[i]).value);
        }
        c.chosen = choice.chosen == fits[i].model ? "yes" : "no";
        c.choiceNote = choice.verdicts[i].whyNot;
        // The F test stands in the row of the larger model. It needs the smaller one fitted in the
        // same group; when that model was not asked for, the F cells stay empty.
        const std::optional<ModelKind> smaller = NestedIn(fits[i].model);
        for (std::size_t j = 0; smaller && figures[i].ok && j < fits.size(); ++j) {
            if (fits[j].model != *smaller)
                continue;
            const NestedFTest test = CompareNested(figures[j], figures[i]);
            c.fAgainst = std::to_string(static_cast<int>(*smaller));
            c.f = OptionalRoundTripText(test.f.value);
            c.fP = OptionalRoundTripText(test.pValue.value);
            // The degrees of freedom are written only beside an F value, whereas f_against_model
            // names the smaller model even when the test yields none.
            if (test.f.value) {
                c.fDf1 = std::to_string(test.numeratorDf);
                c.fDf2 = std::to_string(test.denominatorDf);
            }
        }
    }
    return cells;
}

}  // namespace

bool SubjectComparison::Succeeded() const
{
    // A subject without fits counts as not succeeded, since any_of over an empty range is false.
    return std::any_of(fits.begin(), fits.end(), [](const ComparedFit& f) { return f.fit.Succeeded(); });
}

FitFigures FiguresOf(const ComparedFit& fit)
{
    // Without statistics the figures still carry their model, so the choice can tell which model
    // the entry belongs to.
    if (!fit.fit.statistics) {
        FitFigures none;
        none.model = fit.model;
        return none;
    }
    // Statistics may be present although the status is not "ok", so success is passed along
    // separately.
    return FiguresOf(fit.fit.Succeeded(), *fit.fit.statistics);
}

SubjectComparison CompareSubject(const StudySubject& subject, const StudyOptions& base,
                                 const ComparisonOptions& options)
{
    SubjectComparison comparison;
    comparison.id = subject.id;
    for (FitCriterion criterion : options.criteria)
        for (ModelKind model : options.models) {
            // Each fit starts from a fresh copy of the base options with only model and criterion
            // replaced, so nothing carries over from one fit to the next.
            StudyOptions single = base;
            single.model = model;
            single.criterion = criterion;
            // A fit that failed is appended as well, which keeps the groups at full length. Two
            // criteria and three models give six entries: 0 to 2 for the first criterion, 3 to 5
            // for the second.
            comparison.fits.push_back({model, criterion, FitSubject(subject, single)});
        }
    return comparison;
}

std::string ComparisonReport(const SubjectComparison& subject)
{
    std::string text;
    for (const ComparedFit& fit : subject.fits)
        text += ReportSection("Subject: " + subject.id + ", model: " + std::to_string(static_cast<int>(fit.model)) +
                                  ", criterion: " + std::to_string(static_cast<int>(fit.criterion)),
                              fit.fit);
    return text;
}

// The columns of the comparison's summary and where each row's cells come from.
struct ComparisonSummaryTable::Layout {
    using Extra = std::string ComparisonCells::*;
    // A column: a single run's, by name, or one of the comparison's.
    struct Column {
        std::string name;
        // Null marks a single run's column, looked up by name; otherwise this points to the
        // ComparisonCells member that holds the text.
        Extra extra = nullptr;
    };
    std::vector<Column> columns;
    // The single runs' columns by model and criterion: a column's unit may follow the criterion.
    std::map<std::pair<ModelKind, FitCriterion>, std::map<std::string, std::function<std::string(const SubjectFit&)>>>
        single;
    ChoiceRule rule;
    // The number of models, and so the length of one criterion's group in a subject's fits.
    std::size_t perCriterion = 0;
};

ComparisonSummaryTable::ComparisonSummaryTable(const ComparisonOptions& options)
{
    auto layout = std::make_shared<Layout>();
    using Extra = Layout::Extra;
    // Where the comparison's own columns stand among the single runs' columns.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Extra>>>> after = {
        {"subject", {{"model", &ComparisonCells::model}, {"criterion", &ComparisonCells::criterion}}},
        {"aic", {{"aicc", &ComparisonCells::aicc}}},
    };
    const std::vector<std::pair<std::string, Extra>> atEnd = {
        {"largest_cv_percent", &ComparisonCells::largestCv}, {"f_against_model", &ComparisonCells::fAgainst},
        {"f", &ComparisonCells::f},           {"f_df1", &ComparisonCells::fDf1},
        {"f_df2", &ComparisonCells::fDf2},    {"f_p", &ComparisonCells::fP},
        {"chosen", &ComparisonCells::chosen}, {"choice_note", &ComparisonCells::choiceNote},
    };
    for (const std::string& name : MergedColumnNames(options.models, options.criteria)) {
        layout->columns.push_back({name});
        // An anchor must equal the whole column name. Its extra columns follow it directly, and
        // are left out if no merged column bears that name.
        for (const auto& [anchor, extras] : after)
            if (anchor == name)
                for (const auto& [extraName, member] : extras)
                    layout->columns.push_back({extraName, member});
    }
    for (const auto& [name, member] : atEnd)
        layout->columns.push_back({name, member});
    for (FitCriterion criterion : options.criteria)
        for (ModelKind model : options.models)
            for (SummaryColumn& column : SummaryColumns(model, criterion))
                layout->single[{model, criterion}].emplace(column.name, std::move(column.cell));
    layout->rule = options.rule;
    layout->perCriterion = options.models.size();
    // From here on the layout is read-only, so copies of the table can share it.
    layout_ = std::move(layout);
}

std::vector<std::string> ComparisonSummaryTable::HeaderCells() const
{
    std::vector<std::string> header;
    for (const Layout::Column& column : layout_->columns)
        header.push_back(column.name);
    return header;
}

std::string ComparisonSummaryTable::Header() const { return SummaryLine(HeaderCells()); }

std::vector<std::vector<std::string>> ComparisonSummaryTable::Cells(const SubjectComparison& subject) const
{
    std::vector<std::vector<std::string>> rows;
    const std::size_t perCriterion = layout_->perCriterion;
    // Without models the step would be zero and the loop would never end, hence the first
    // condition. The second takes whole groups only, so a shorter remainder at the end gives no
    // rows.
    for (std::size_t first = 0; perCriterion > 0 && first + perCriterion <= subject.fits.size(); first += perCriterion) {
        const std::span<const ComparedFit> fits(subject.fits.data() + first, perCriterion);
        const std::vector<ComparisonCells> extras = CellsOfCriterion(fits, layout_->rule);
        for (std::size_t i = 0; i < fits.size(); ++i) {
            // Throws std::out_of_range if the subject holds a model and criterion pair that the
            // table's options did not name.
            const auto& cellOf = layout_->single.at({fits[i].model, fits[i].criterion});
            std::vector<std::string>& cells = rows.emplace_back();
            for (const Layout::Column& column : layout_->columns) {
                if (column.extra) {
                    cells.push_back(extras[i].*column.extra);
                    continue;
                }
                const auto found = cellOf.find(column.name);
                // Columns that belong only to other models, or that carry another criterion's
                // unit, are not found for this fit and get an empty cell, which keeps the row
                // aligned with the header.
                cells.push_back(found != cellOf.end() ? found->second(fits[i].fit) : std::string());
            }
        }
    }
    return rows;
}

std::string ComparisonSummaryTable::Rows(const SubjectComparison& subject) const
{
    std::string text;
    for (const std::vector<std::string>& cells : Cells(subject))
        text += SummaryLine(cells);
    return text;
}

std::vector<std::vector<std::string>> ComparisonSummaryCells(const std::vector<SubjectComparison>& subjects,
                                                             const ComparisonOptions& options,
                                                             const std::vector<std::string>& columnNames)
{
    const ComparisonSummaryTable table(options);
    const std::vector<std::string> header = table.HeaderCells();
    // A column is asked for by its name without its unit, in the order asked; every column when none is.
    std::vector<std::size_t> chosen;
    if (columnNames.empty())
        for (std::size_t c = 0; c < header.size(); ++c)
            chosen.push_back(c);
    // A name can match several columns that differ only in their unit, and all of them are taken.
    // A name that matches nothing adds no column, and one asked for twice appears twice.
    for (const std::string& name : columnNames)
        for (std::size_t c = 0; c < header.size(); ++c)
            if (ColumnNameWithoutUnit(header[c]) == name)
                chosen.push_back(c);
    const auto pick = [&chosen](const std::vector<std::string>& row) {
        std::vector<std::string> picked;
        for (const std::size_t c : chosen)
            picked.push_back(row[c]);
        return picked;
    };
    // Header and rows go through the same chosen indices, so they stay aligned.
    std::vector<std::vector<std::string>> cells = {pick(header)};
    for (const SubjectComparison& subject : subjects)
        for (const std::vector<std::string>& row : table.Cells(subject))
            cells.push_back(pick(row));
    return cells;
}

std::vector<std::string> ComparisonSummaryMainColumns(const std::vector<ModelKind>& models)
{
    std::vector<std::string> columns = {"subject", "model", "criterion", "status"};
    // A coefficient is listed once, in the order of AllParameters, if at least one of the models
    // uses it. Names are given without units, the form in which ComparisonSummaryCells looks them
    // up.
    for (const Parameter p : AllParameters)
        if (std::any_of(models.begin(), models.end(), [p](ModelKind model) { return UsesParameter(model, p); }))
            columns.emplace_back(Describe(p).name);
    for (const char* name : {"wrss", "aic", "chosen"})
        columns.emplace_back(name);
    return columns;
}

}  // namespace kinora
