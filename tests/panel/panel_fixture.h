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

class PanelTest : public ::testing::Test {
protected:
    PanelTest()
    {
        panel.SetDecimalSeparator('.');
        program.Show();
    }

    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }
    void ClickButton(int number) { Click(panel.Button(number)); }
    void ChooseModel(int model) { Click(panel.RadioGroup1()->Item(model)); }
    void ChooseCriterion(int criterion) { Click(panel.RadioGroup3()->Item(criterion)); }
    void ChooseStep(int item) { Click(panel.RadioGroup2()->Item(item)); }
    void ToggleManualMode() { Click(panel.CheckBox1()); }

    QString Text(int edit) const { return panel.Edit(edit)->text(); }
    QLineEdit* TimeField(int row) const { return panel.Edit(2 * row - 1); }
    QLineEdit* ConcField(int row) const { return panel.Edit(2 * row); }
    QLineEdit* WeightField(int row) const { return panel.Edit(22 + row); }
    void SetRow(int row, const QString& time, const QString& conc, const QString& weight = QStringLiteral("1"))
    {
        TimeField(row)->setText(time);
        ConcField(row)->setText(conc);
        WeightField(row)->setText(weight);
    }

    int SpinValue(int number) const { return panel.SpinEditor(number)->Value(); }
    std::vector<int> SpinValues() const
    {
        std::vector<int> values;
        for (int n = 1; n <= 5; ++n)
            values.push_back(SpinValue(n));
        return values;
    }
    // The user's step on a spin editor, by the Up or Down key.
    void StepUp(int number) { QTest::keyClick(panel.SpinEditor(number), Qt::Key_Up); }
    void StepDown(int number) { QTest::keyClick(panel.SpinEditor(number), Qt::Key_Down); }

    const ParameterSet& Params() const { return panel.State().params; }

    ScriptedDialogs dialogs;
    Program program{dialogs};
    TForm1& panel = program.Form1();
};

// A message box as recorded, for comparisons.
inline bool IsInformation(const RecordedMessage& m, const QString& text)
{
    return m.icon == MessageIcon::Information && m.caption == QStringLiteral("Information") && m.text == text &&
           m.buttons == QStringList{QStringLiteral("OK")};
}
inline bool IsErrorBox(const RecordedMessage& m, const QString& text)
{
    return m.icon == MessageIcon::Error && m.caption == QStringLiteral("Kinora") && m.text == text &&
           m.buttons == QStringList{QStringLiteral("OK")};
}

}  // namespace kinora::test
