#pragma once
// Everything a user can see of the main panel, and the state behind it, for comparing the panel before
// and after something that must leave it alone (or leave it as another way of getting there does).

#include <QLabel>
#include <QString>
#include <vector>

#include "tests/panel/panel_fixture.h"

namespace kinora::test {

struct PanelSnapshot {
    Experiment experiment;
    ParameterSet params;
    ModelKind curveModel{};
    std::vector<QString> texts;  // the point table, the error, dose and MRT fields
    std::vector<int> spins;
    std::vector<bool> enabled;  // commands, editors, labels, groups
    std::vector<bool> formulas;
    int model = -1, criterion = -1;
    friend bool operator==(const PanelSnapshot&, const PanelSnapshot&) = default;
};

inline PanelSnapshot Snapshot(const MainPanel& panel)
{
    PanelSnapshot s;
    s.experiment = panel.State().experiment;
    s.params = panel.State().params;
    s.curveModel = panel.State().CurveModel;
    for (int r = 1; r <= PanelRows; ++r)
        for (Column c : {Column::Time, Column::Conc, Column::Weight})
            s.texts.push_back(panel.PointField(r, c)->text());
    s.texts.push_back(panel.ErrorField()->text());
    s.texts.push_back(panel.DoseField()->text());
    s.texts.push_back(panel.MrtStartField()->text());
    for (Parameter p : AllParameters) {
        s.spins.push_back(panel.CoefficientEditor(p)->Value());
        s.enabled.push_back(panel.CoefficientEditor(p)->isEnabled());
        s.enabled.push_back(panel.CoefficientLabel(p)->isEnabled());
    }
    for (int c = 0; c < MainPanel::CommandCount; ++c)
        s.enabled.push_back(panel.CommandButton(static_cast<Command>(c))->isEnabled());
    s.enabled.push_back(panel.CriterionChoice()->isEnabled());
    s.enabled.push_back(panel.ModelChoice()->isEnabled());
    s.enabled.push_back(panel.ErrorField()->isEnabled());
    s.enabled.push_back(panel.ManualModeBox()->isEnabled());
    s.enabled.push_back(panel.isEnabled());
    for (int m = 0; m < ModelKindCount; ++m)
        s.formulas.push_back(!panel.FormulaImage(static_cast<ModelKind>(m))->isHidden());
    s.model = panel.ModelChoice()->ItemIndex();
    s.criterion = panel.CriterionChoice()->ItemIndex();
    return s;
}

}  // namespace kinora::test
