/*
 * Builds a fresh program and panel for each test over recorded dialogs, then acts on the panel as
 * a user would. Clicks and key steps go through QTest events, while table texts are set straight
 * into the fields. Results are read back from the widgets or from the panel's state, and message
 * boxes are compared as the scripted dialogs recorded them.
 */
#pragma once
// The program's windows over scripted dialogs, with the small gestures the panel tests repeat.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "panel/main_panel.h"
#include "panel/program.h"
#include "panel/radio_group.h"
#include "panel/spin_edit.h"
#include "tests/support/sample_experiment.h"
#include "tests/support/scripted_dialogs.h"

namespace kinora::test {

using Command = MainPanel::Command;
using Column = MainPanel::Column;

// Types the falling points' concentrations into rows 1..7, beside the sample's times.
inline void TypeFallingConcs(MainPanel& panel)
{
    int row = 1;
    for (const char* conc : FallingConcTexts)
        panel.PointField(row++, Column::Conc)->setText(QString::fromUtf8(conc));
}

class PanelTest : public ::testing::Test {
protected:
    PanelTest()
    {
        // Expected texts such as "2.5" rely on this separator; a test that sets ',' sees a pasted
        // 1.5 shown as "1,5".
        panel.SetDecimalSeparator('.');
        program.Show();
    }

    // Clicks near the left edge at mid-height, because a radio button or check box reacts on its
    // indicator and label, and the centre of a wide one may lie beyond both.
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }
    void Press(Command command) { Click(panel.CommandButton(command)); }
    bool IsEnabled(Command command) const { return panel.CommandButton(command)->isEnabled(); }
    void ChooseModel(int model) { Click(panel.ModelChoice()->Item(model)); }
    void ChooseCriterion(int criterion) { Click(panel.CriterionChoice()->Item(criterion)); }
    void ChooseStep(int item) { Click(panel.ManualStepChoice()->Item(item)); }
    void ToggleManualMode() { Click(panel.ManualModeBox()); }
    // The test:: is needed: this member hides the free function of the same name.
    void TypeFallingConcs() { test::TypeFallingConcs(panel); }

    QString ErrorText() const { return panel.ErrorField()->text(); }
    QLineEdit* TimeField(int row) const { return panel.PointField(row, Column::Time); }
    QLineEdit* ConcField(int row) const { return panel.PointField(row, Column::Conc); }
    QLineEdit* WeightField(int row) const { return panel.PointField(row, Column::Weight); }
    // The table's texts, row by row: time, concentration, weight.
    QStringList TableTexts() const
    {
        // Three texts per row in one flat list, so row r starts at index (r - 1) * 3: the time in
        // row 2 is at index 3.
        QStringList texts;
        for (int row = 1; row <= PanelRows; ++row)
            texts << TimeField(row)->text() << ConcField(row)->text() << WeightField(row)->text();
        return texts;
    }
    void SetRow(int row, const QString& time, const QString& conc, const QString& weight = QStringLiteral("1"))
    {
        TimeField(row)->setText(time);
        ConcField(row)->setText(conc);
        WeightField(row)->setText(weight);
    }

    int SpinValue(Parameter parameter) const { return panel.CoefficientEditor(parameter)->Value(); }
    std::vector<int> SpinValues() const
    {
        std::vector<int> values;
        for (Parameter p : AllParameters)
            values.push_back(SpinValue(p));
        return values;
    }
    // The user's step on a coefficient editor, by the Up or Down key.
    void StepUp(Parameter parameter) { QTest::keyClick(panel.CoefficientEditor(parameter), Qt::Key_Up); }
    void StepDown(Parameter parameter) { QTest::keyClick(panel.CoefficientEditor(parameter), Qt::Key_Down); }

    const ParameterSet& Params() const { return panel.State().params; }

    // The order matters: program is built from dialogs and panel refers into program. Destruction
    // runs in reverse, so dialogs outlives the program that uses it.
    ScriptedDialogs dialogs;
    Program program{dialogs};
    MainPanel& panel = program.Panel();
};

// A message box as recorded, for comparisons.
inline bool IsInformation(const RecordedMessage& m, const QString& text)
{
    return m.icon == MessageIcon::Information && m.caption == QStringLiteral("Information") && m.text == text &&
           m.buttons == QStringList{QStringLiteral("OK")};
}
inline bool IsErrorBox(const RecordedMessage& m, const QString& text)
{
    // Icon and caption set this box apart from IsInformation's, so a test can tell refused input
    // from a failed command even when the text is alike.
    return m.icon == MessageIcon::Error && m.caption == QStringLiteral("Kinora") && m.text == text &&
           m.buttons == QStringList{QStringLiteral("OK")};
}

}  // namespace kinora::test
