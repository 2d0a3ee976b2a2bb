// The graph window's right-click menu: the logarithmic view, the picture files, the clipboard and the
// fit statistics, as the user meets them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "../report/write_forbidden_folder.h"
#include "core/fit_statistics.h"
#include "core/point_table.h"
#include "tests/support/sample_experiment.h"
#include "tests/support/scripted_dialogs.h"
#include "windows/fit_statistics_window.h"
#include "windows/graph_pictures.h"
#include "windows/graph_window.h"

namespace kinora {
namespace {

using test::ScriptedDialogs;

// A two-volume experiment and coefficients near its fit.
KinoraState TwoVolumeFit() { return test::TwoVolumeFitState(std::vector<double>(8, 7)); }

// QImage equality takes the pixel format into account, so the grab is brought to RGB32 before it
// is compared with a GraphImage picture or with another grab.
QImage Shown(const GraphWindow& form) { return form.Surface()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A file that cannot be opened gives the same empty array as an empty file. A test that compares
// two reads must first check that one of them is not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a test a shown window over a two-volume fit, with scripted answers in place of real
// dialogs. The window works from the fixture's own state, so a test changes `state` and calls
// PaintGraph to see the change drawn.
class GraphMenu : public ::testing::Test {
protected:
    KinoraState state = TwoVolumeFit();
    ScriptedDialogs dialogs;
    // Declared after state and dialogs and therefore destroyed before them, since the window is
    // built on both.
    std::unique_ptr<GraphWindow> form;
    QTemporaryDir folder;

    void SetUp() override
    {
        // The window takes its starting view from these settings when it is constructed, so they
        // are cleared first. Otherwise a view stored by an earlier test would be the one this test
        // starts in.
        QSettings(QStringLiteral("Kinora"), QStringLiteral("Kinora")).clear();
        form = std::make_unique<GraphWindow>(state, dialogs);
        form->show();
        // A fatal failure in SetUp keeps the test body from running, so no test grabs pictures
        // from a window that did not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(folder.isValid());
    }
    // Triggering a view stores it, so the settings are cleared again to leave nothing behind for
    // whatever reads them next.
    void TearDown() override { QSettings(QStringLiteral("Kinora"), QStringLiteral("Kinora")).clear(); }

    // The options expected of the window once its logarithmic scale is on. The decimal point is
    // copied from the window, so the comparison holds whichever one it uses; the rest stays at the
    // defaults.
    GraphOptions LogView() const
    {
        GraphOptions view;
        view.logScale = true;
        view.decimalPoint = form->Surface()->Options().decimalPoint;
        return view;
    }

    // Saves through the menu action, as the user does. A test may pass a path that is refused or
    // cannot be written, so success is for the caller to check.
    void SaveAs(const QString& path)
    {
        // The answer has to be queued before the trigger, because the dialog is asked while the
        // action runs.
        dialogs.saveAnswers.push_back(path);
        form->SavePictureAction()->trigger();
    }
};

TEST_F(GraphMenu, ARightClickOpensTheItemsAndTheViews)
{
    QStringList captions;
    // The whole list is compared, so order counts, and a separator would show up as an extra empty
    // caption.
    for (const QAction* action : form->ContextMenu()->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Логарифмическая шкала"), QStringLiteral("Сохранить рисунок..."),
                                     QStringLiteral("Копировать рисунок"), QStringLiteral("Статистика подгонки..."),
                                     QStringLiteral("Вид"), QStringLiteral("Некомпартментный анализ..."),
                                     QStringLiteral("Сравнить модели...")}));
    QStringList views;
    // The star carries the checked state into the compared text: with the settings cleared, the
    // curve has it and the other three do not.
    for (const QAction* action : form->ViewMenu()->actions())
        views << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    EXPECT_EQ(views, (QStringList{QStringLiteral("Кривая *"), QStringLiteral("Остатки от времени"),
                                  QStringLiteral("Остатки от прогноза"), QStringLiteral("Наблюдаемые и расчетные")}));
    EXPECT_TRUE(form->LogScaleAction()->isCheckable());
    EXPECT_FALSE(form->LogScaleAction()->isChecked());

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), form->Surface()->mapToGlobal(QPoint(100, 100)));
    // sendEvent returns after the handler has finished, so the menu must open without a loop of
    // its own. One opened with exec() would hold the test here until it was closed.
    QApplication::sendEvent(form->Surface(), &event);
    EXPECT_TRUE(form->ContextMenu()->isVisible());
    form->ContextMenu()->hide();
    // The right click neither redraws nor changes the picture.
    EXPECT_EQ(Shown(*form), GraphImage(form->Surface()->size(), state, {}));
}

TEST_F(GraphMenu, TheLogarithmicViewIsDrawnAndRememberedBetweenRuns)
{
    // Kept from before the switch for two uses: to show that the logarithmic picture differs, and
    // that switching back restores the same pixels.
    const QImage linear = Shown(*form);
    form->LogScaleAction()->trigger();
    EXPECT_EQ(Shown(*form), GraphImage(form->Surface()->size(), state, LogView()));
    // Without this check the comparison above would also pass if the window and GraphImage both
    // ignored the scale.
    EXPECT_NE(Shown(*form), linear);

    // The next run starts in the view this one ended in.
    GraphWindow next(state, dialogs);
    // The first window is still open here, so the choice must be stored when the action is
    // triggered, not when the window closes.
    EXPECT_TRUE(next.LogScaleAction()->isChecked());
    EXPECT_TRUE(next.Surface()->Options().logScale);

    // A second trigger unchecks the item. The temporary window below then shows that the linear
    // scale is stored as well, not just the logarithmic one.
    form->LogScaleAction()->trigger();
    EXPECT_EQ(Shown(*form), linear);
    EXPECT_FALSE(GraphWindow(state, dialogs).LogScaleAction()->isChecked());
}

TEST_F(GraphMenu, EachViewIsDrawnSavedCopiedAndRememberedBetweenRuns)
{
    const QSize size = form->Surface()->size();
    // No weight fields are attached in this test, so the expected residual pictures come from a
    // copy with every weight 1, while `state` keeps its own weights.
    Experiment unweighted = state.experiment;
    unweighted.PointWeight.fill(1);  // without the weight fields, as the statistics weigh
    KinoraState weighed = state;
    weighed.experiment = unweighted;
    // The curve comes last because a fresh window already shows it: in first place its trigger
    // would have nothing to change, here it has to replace another view.
    for (const GraphView view : {GraphView::ResidualsOverTime, GraphView::ResidualsOverPrediction,
                                 GraphView::ObservedOverPredicted, GraphView::Curve}) {
        const QString name = QString::fromLatin1(Describe(view).key);
        form->ViewAction(view)->trigger();
        EXPECT_TRUE(form->ViewAction(view)->isChecked()) << name.toStdString();
        GraphOptions options{false, form->Surface()->Options().decimalPoint, view, std::nullopt};
        // The curve is expected from the untouched state and the other views from the copy with
        // unit weights.
        const QImage expected = GraphImage(size, view == GraphView::Curve ? state : weighed, options);
        EXPECT_EQ(Shown(*form), expected) << name.toStdString();
        // The screen, the clipboard and the saved file are all held to the same expected image, so
        // no output can drift from the others.
        form->CopyPictureAction()->trigger();
        EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), expected);
        SaveAs(folder.filePath(name + QStringLiteral(".png")));
        EXPECT_EQ(QImage(folder.filePath(name + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32), expected);
        // Built while the first window is still open, so it can learn the view from the stored
        // setting alone.
        GraphWindow next(state, dialogs);
        EXPECT_EQ(next.Surface()->Options().view, view) << name.toStdString();
        EXPECT_TRUE(next.ViewAction(view)->isChecked());
    }
    // The view follows the data as the curve does.
    form->ViewAction(GraphView::ObservedOverPredicted)->trigger();
    const QImage before = Shown(*form);
    state.params.ParamA = 5;
    // Changing the state does not redraw by itself; the new coefficient reaches the picture
    // through this call.
    form->PaintGraph();
    EXPECT_NE(Shown(*form), before);
    // A view this version does not know is the curve.
    QSettings(QStringLiteral("Kinora"), QStringLiteral("Kinora")).setValue(QStringLiteral("graph/view"), QStringLiteral("sideways"));
    EXPECT_EQ(GraphWindow(state, dialogs).Surface()->Options().view, GraphView::Curve);
    // Covers the whole test: neither the four saves nor the unknown stored view may raise a
    // message.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GraphMenu, TheResidualsAreWeightedByTheWeightFields)
{
    PointTableText table{};
    // A blank weight reads as 1, so these texts stand for 1, 1, 1, 9, 1, 1, 1, 1.
    for (int i = 0; i < 8; ++i)
        table[i].weight = i == 3 ? "9" : "";
    // The table is captured by reference and the function is called when weights are needed, so
    // the later edit of table[3] takes effect without setting the fields again.
    form->SetWeightFields([&] { return WeightFields{table, ','}; });
    form->ViewAction(GraphView::ResidualsOverTime)->trigger();
    KinoraState weighed = state;
    weighed.experiment.PointWeight.fill(1);
    weighed.experiment.PointWeight[3] = 9;
    const GraphOptions options{false, form->Surface()->Options().decimalPoint, GraphView::ResidualsOverTime, std::nullopt};
    EXPECT_EQ(Shown(*form), GraphImage(form->Surface()->size(), weighed, options));
    // A weight the fields cannot give draws every weight as 1, with no box in the middle of a paint.
    table[3].weight = "x";
    form->PaintGraph();
    // The other seven weights are already 1, so resetting this one gives the expected picture with
    // all weights 1.
    weighed.experiment.PointWeight[3] = 1;
    EXPECT_EQ(Shown(*form), GraphImage(form->Surface()->size(), weighed, options));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GraphMenu, PicturesAreWrittenInTheFormatTheirExtensionNames)
{
    // Saving from the logarithmic view shows that the file follows the view on screen and not the
    // default options.
    form->LogScaleAction()->trigger();
    const QSize size = form->Surface()->size();

    SaveAs(folder.filePath(QStringLiteral("graph.png")));
    const QImage png(folder.filePath(QStringLiteral("graph.png")));
    EXPECT_EQ(png.size(), size);
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), GraphImage(size, state, LogView()));

    // The upper-case extension checks that the format is chosen without regard to case and that
    // the file keeps the name as typed.
    SaveAs(folder.filePath(QStringLiteral("graph.SVG")));
    const QByteArray svg = ReadAll(folder.filePath(QStringLiteral("graph.SVG")));
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    // The drawing's coordinates are the surface's pixels, starting at 0,0, so the SVG has the
    // proportions of the window.
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), size));
    // A drawing, not an image inside one: the curve is a line, and no pixel picture is embedded.
    EXPECT_TRUE(svg.contains("<polyline")) << svg.left(400).constData();
    EXPECT_FALSE(svg.contains("<image"));

    // This third dialog is the one whose starting path is checked below. It opens before the PDF
    // is written, so the picture saved last is still graph.SVG.
    SaveAs(folder.filePath(QStringLiteral("graph.pdf")));
    const QByteArray pdf = ReadAll(folder.filePath(QStringLiteral("graph.pdf")));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Latin-1 turns each byte into one character, so binary streams do not upset the search. The
    // \b leaves out "/Type /Pages", the page tree, and counts page objects alone.
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))), 1);
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.saveTitles.front(), QStringLiteral("Сохранить рисунок"));
    // The next save starts at the picture saved last.
    EXPECT_EQ(dialogs.saveStarts.back(), folder.filePath(QStringLiteral("graph.SVG")));
    // Three saves leave three files, with no working file beside them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(GraphMenu, AnotherExtensionOrACancelledDialogWritesNothing)
{
    SaveAs(folder.filePath(QStringLiteral("graph.jpg")));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.front().caption, QStringLiteral("Information"));
    EXPECT_EQ(dialogs.messages.front().text, QStringLiteral("Рисунок сохраняется в файл .png, .svg или .pdf"));
    // An empty optional stands for the cancelled dialog. The message count below stays at 1, so
    // cancelling is silent, unlike the refused extension.
    dialogs.saveAnswers.push_back(std::nullopt);
    form->SavePictureAction()->trigger();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // Hidden files are listed too, so a temporary file left behind would also fail the test.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(GraphMenu, AFailedWriteLeavesTheEarlierPictureIntact)
{
    const QString path = folder.filePath(QStringLiteral("graph.pdf"));
    SaveAs(path);
    const QByteArray earlier = ReadAll(path);
    // ReadAll gives an empty array on failure, so without this check the final comparison could
    // pass on two failed reads.
    ASSERT_FALSE(earlier.isEmpty());
    state.params.ParamA = 3;  // a different picture
    {
        test::WriteForbiddenFolder forbidden(folder.path());
        // Where writes go through despite the restriction there is no failure to observe.
        // GTEST_SKIP returns from the whole test, so the checks after the block are skipped too.
        if (!forbidden.Forbids())
            GTEST_SKIP() << "this file system lets every write through";
        // The PDF would replace an existing file, while the PNG and SVG would be new ones, so both
        // cases and all three formats meet the failure.
        for (const char* name : {"graph.pdf", "graph.png", "graph.svg"}) {
            // Clears the previous pass's message, so that a count of 1 means one message for this
            // file.
            dialogs.Reset();
            SaveAs(folder.filePath(QString::fromLatin1(name)));
            ASSERT_EQ(dialogs.messages.size(), 1u) << name;
            EXPECT_EQ(dialogs.messages.front().caption, QStringLiteral("Kinora"));
            EXPECT_EQ(dialogs.messages.front().icon, MessageIcon::Error);
            EXPECT_EQ(dialogs.messages.front().text.toStdString(),
                      "Cannot create file " + folder.filePath(QString::fromLatin1(name)).toStdString() + ".");
        }
    }
    EXPECT_EQ(ReadAll(path), earlier);
    // The PDF from before the block is the sole entry, hidden files included: the failed writes
    // left neither new pictures nor temporary files.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("graph.pdf")});
}

TEST_F(GraphMenu, ThePictureGoesToTheClipboard)
{
    form->resize(420, 300);
    // Lets the events that follow the resize be handled before the copy, so the picture is taken
    // at the new size.
    QApplication::processEvents();
    form->CopyPictureAction()->trigger();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), Shown(*form));
}

TEST_F(GraphMenu, StatisticsWithTheWeightsOfTheWeightFields)
{
    PointTableText table{};
    // The blank at index 1 is expected to count as 1, as the matching entry of `read` below shows;
    // the remaining texts are read as they stand.
    const char* weights[] = {"1", "", "2", "1", "1", "3", "1", "1"};
    for (int i = 0; i < 8; ++i)
        table[i].weight = weights[i];
    form->SetWeightFields([&] { return WeightFields{table, ','}; });
    form->StatisticsAction()->trigger();
    // Fatal, because the lines below dereference the window.
    ASSERT_NE(form->StatisticsWindow(), nullptr);
    EXPECT_TRUE(form->StatisticsWindow()->isVisible());
    EXPECT_EQ(form->StatisticsWindow()->windowTitle(), QStringLiteral("Kinora - Статистика подгонки"));

    Experiment expected = state.experiment;
    const double read[] = {1, 1, 2, 1, 1, 3, 1, 1};
    std::copy(std::begin(read), std::end(read), expected.PointWeight.begin());
    const QPlainTextEdit* text = form->StatisticsWindow()->TextView();
    // The expected text comes from the same two functions the program provides, so this checks
    // which model, points, weights and coefficients the window uses, not the arithmetic.
    EXPECT_EQ(text->toPlainText(), FitStatisticsText(ComputeFitStatistics(state.CurveModel, expected, state.params)));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(text->font().fixedPitch());
    EXPECT_TRUE(dialogs.messages.empty());

    // A weight text the search would refuse: its message, and no statistics left standing.
    table[3].weight = "1.5";
    form->StatisticsAction()->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.front().text, QStringLiteral("'1.5' is not a valid floating point value."));
    // The window is hidden rather than destroyed, so its pointer can still be used here.
    EXPECT_FALSE(form->StatisticsWindow()->isVisible());
    EXPECT_EQ(table[1].weight, "");  // the fields themselves are not filled in
}

TEST_F(GraphMenu, WithoutTheWeightFieldsEveryWeightIsOne)
{
    form->StatisticsAction()->trigger();
    Experiment expected = state.experiment;
    // SetWeightFields is not called in this test, and the weights held in the experiment are not
    // used in its place: the figures are those of unit weights.
    expected.PointWeight.fill(1);
    EXPECT_EQ(form->StatisticsWindow()->TextView()->toPlainText(),
              FitStatisticsText(ComputeFitStatistics(state.CurveModel, expected, state.params)));
}

TEST_F(GraphMenu, StatisticsWithoutAFittedCurveShowOnlyTheReason)
{
    // The value 9 makes the statistics treat the state as having no fitted curve, although its
    // points and coefficients are still there.
    state.CurveModel = static_cast<ModelKind>(9);
    form->StatisticsAction()->trigger();
    const QString text = form->StatisticsWindow()->TextView()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Model: —")));
    // The reason has to be the last thing in the text, with no table of figures after it.
    EXPECT_TRUE(text.endsWith(QStringLiteral("— No model curve has been fitted.")));
}

// Open statistics follow what the graph shows: new coefficients or points at its next paint, new
// weights within a moment; a weight that cannot be read marks them as no longer matching.
TEST_F(GraphMenu, OpenStatisticsFollowTheGraphAndSayWhenTheyNoLongerMatch)
{
    PointTableText table{};
    for (int i = 0; i < 8; ++i)
        table[i].weight = "1";
    form->SetWeightFields([&] { return WeightFields{table, ','}; });
    form->StatisticsAction()->trigger();
    const auto shown = [&] { return form->StatisticsWindow()->TextView()->toPlainText(); };
    // Computes the expected text from the state at the moment of the call, so the same `ones`
    // gives new text after a coefficient or a point changes. The array reference accepts exactly
    // eight weights; a list of another length does not compile.
    const auto expected = [&](const double (&weights)[8]) {
        Experiment points = state.experiment;
        std::copy(std::begin(weights), std::end(weights), points.PointWeight.begin());
        return FitStatisticsText(ComputeFitStatistics(state.CurveModel, points, state.params));
    };
    const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};

    state.params.ParamA = 7.5;  // a manual step or a fit publishes, then the graph is drawn again
    form->PaintGraph();
    EXPECT_EQ(shown(), expected(ones));
    state.experiment.PointConc[2] = 4.8;  // a table read again
    form->PaintGraph();
    EXPECT_EQ(shown(), expected(ones));

    table[4].weight = "0";  // the weights change without a paint
    const double changed[8] = {1, 1, 1, 1, 0, 1, 1, 1};
    // Nothing here asks for a repaint or a refresh. qWaitFor keeps the event loop running and
    // tries again for up to five seconds, so the open window has to notice the weight by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected(changed); }, 5000));

    table[4].weight = "1.5";
    // Refreshes directly instead of waiting, so the next check does not depend on timing.
    form->RefreshStatistics();
    // The last readable figures, those with weight 0 at index 4, stay in place beneath the warning
    // line. The message stands here without the full stop it has in the error box.
    EXPECT_EQ(shown(), StaleStatisticsLine(QStringLiteral("'1.5' is not a valid floating point value")) +
                           QStringLiteral("\n\n") + expected(changed));
    EXPECT_TRUE(dialogs.messages.empty()) << "said in the window, not by the error box";
    table[4].weight = "2";
    form->RefreshStatistics();
    const double two[8] = {1, 1, 1, 1, 2, 1, 1, 1};
    // The whole text is compared, so the warning line must be gone once the weight can be read
    // again.
    EXPECT_EQ(shown(), expected(two));
}

TEST_F(GraphMenu, StatisticsWithoutAModelChosenHaveNothingToDescribe)
{
    // The third value, false, says that no model is chosen. It outweighs the model and
    // coefficients the state still holds.
    form->SetWeightFields([] { return WeightFields{PointTableText{}, '.', false}; });
    form->StatisticsAction()->trigger();
    const QString text = form->StatisticsWindow()->TextView()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Model: —")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("— No model is chosen: there is no fit to describe.")));
    // A sum of zero would read as a perfect fit, so it must not appear when there is no fit.
    EXPECT_FALSE(text.contains(QStringLiteral("WRSS      = 0")));
}

TEST_F(GraphMenu, StatisticsUseTheGraphsDecimalPointAndEscapeClosesThem)
{
    // The current options are copied and one member changed, because SetOptions takes the full set
    // and the other options should stay as they are.
    GraphOptions options = form->Surface()->Options();
    options.decimalPoint = QLatin1Char(',');
    form->Surface()->SetOptions(options);
    form->StatisticsAction()->trigger();
    FitStatisticsWindow* window = form->StatisticsWindow();
    Experiment points = state.experiment;
    points.PointWeight.fill(1);
    const FitStatistics stats = ComputeFitStatistics(state.CurveModel, points, state.params);
    EXPECT_EQ(window->TextView()->toPlainText(), FitStatisticsText(stats, QLatin1Char(',')));
    // The comparison above would pass even if FitStatisticsText ignored its second argument; these
    // two literal checks would not.
    EXPECT_TRUE(window->TextView()->toPlainText().contains(QStringLiteral("0,06 ")));
    EXPECT_FALSE(window->TextView()->toPlainText().contains(QStringLiteral("0.06")));

    // Without this, the check after the key press could pass on a window that was not open.
    ASSERT_TRUE(window->isVisible());
    window->activateWindow();
    // The key goes to the text view, not to the window itself, so Escape must work while the focus
    // is in the read-only text.
    QTest::keyClick(window->TextView(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST(FitStatisticsText, FiguresThatCannotBeFormedReadAsADashWithTheReason)
{
    // Four points against the five coefficients of this model give N - p = -1, so there is no
    // residual variance to estimate and s and the standard errors have no value.
    const FitStatistics stats = ComputeFitStatistics(ModelKind::TwoCompartmentAbsorption,
                                                     test::PointsAt({10, 30, 60, 120}, {8.1, 6.2, 4.4, 2.1}),
                                                     {2, 0.03, 3.5, 0.005, 0.06});
    const QStringList lines = FitStatisticsText(stats).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.front(),
              QStringLiteral("Standard least-squares statistics, whichever criterion produced the coefficients."));
    EXPECT_TRUE(lines.contains(QStringLiteral("s         = —")));
    // The criterion does not depend on s, so it is still formed; the dereference relies on that.
    EXPECT_TRUE(lines.contains(QStringLiteral("SC (BIC)  = %1").arg(*stats.schwarzCriterion, 0, 'g', 6)));
    // The estimate itself is still printed; the dashes replace just its standard error and CV%.
    EXPECT_TRUE(lines.contains(QStringLiteral("α, 1/min             0.03             —             —")));
    EXPECT_EQ(lines.back(), QStringLiteral("— s and the standard errors need more points of weight above 0 than parameters (N = 4, p = 5)."));
    // The letters are looked for anywhere in a line, so a label containing "inf", such as
    // "information", would fail here too.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("nan")) || line.contains(QStringLiteral("inf"))) << line.toStdString();
}

// The coefficients and their standard errors carry the program's units, as the panel names a column's;
// the columns stay in line under their headings. WRSS and s carry theirs after the figure, and the
// residual columns theirs under their headings.
TEST(FitStatisticsText, EachCoefficientNamesTheUnitOfItsEstimateAndError)
{
    // Five points and three coefficients leave N - p = 2, so s exists and the dereferences below
    // are valid.
    const FitStatistics stats = ComputeFitStatistics(ModelKind::OneCompartmentAbsorption,
                                                     test::PointsAt({10, 30, 60, 120, 240}, {3.1, 5.2, 4.4, 2.6, 0.9}),
                                                     {8, 0.01, 0.05});
    const QStringList lines = FitStatisticsText(stats).split(QLatin1Char('\n'));
    const qsizetype header = lines.indexOf(QStringLiteral("Parameter        Estimate            SE           CV%"));
    // indexOf gives -1 when the heading is not found, and the rows below are addressed relative to
    // it.
    ASSERT_GE(header, 0) << FitStatisticsText(stats).toStdString();
    // Name and unit are padded to 11 characters. α and β take two bytes in UTF-8 but count as one
    // character in a QString, so padding by bytes would shift their rows.
    const char* const names[] = {"A, mkg/ml  ", "α, 1/min   ", "β, 1/min   "};
    for (int i = 0; i < 3; ++i) {
        // value() returns an empty string past the end, so a table that is too short fails the
        // checks instead of reading out of range.
        const QString line = lines.value(header + 1 + i);
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(names[i]))) << line.toStdString();
        // A row as long as its heading ends in the same column, which shows that the units have
        // not pushed the figures to the right.
        EXPECT_EQ(line.size(), lines[header].size()) << line.toStdString();
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("WRSS      = %1 (mkg/ml)^2").arg(*stats.wrss, 0, 'g', 6)));
    EXPECT_TRUE(lines.contains(QStringLiteral("s         = %1 mkg/ml").arg(*stats.residualStandardError, 0, 'g', 6)));
    const qsizetype residuals = lines.indexOf(
        QStringLiteral("    Time      Measured      Computed      Residual      Weighted"));
    ASSERT_GE(residuals, 0);
    // The units line must follow the headings directly, with each unit right-aligned under its own
    // column.
    EXPECT_EQ(lines.value(residuals + 1), QStringLiteral("     min        mkg/ml        mkg/ml        mkg/ml        mkg/ml"));
}

}  // namespace
}  // namespace kinora
