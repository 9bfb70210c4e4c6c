// Backs of templates: pairing, the refusals, and what copying, deleting,
// renaming and restoring templates do to pairings, on every back end
// available here.

#include "design/templatebacks.h"
#include "design/templatecommands.h"
#include "design/templatetables.h"

#include "design/designtestsupport.h"

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Every test starts from a site with the default "Main" template and an added "Main Back" of the
// same size, so pairing Main with Main Back passes the size check without further setup.
class TemplateBacksTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override
    {
        // A site that failed to open stops the test here, before any helper touches its context.
        ASSERT_TRUE(site.ok()) << site.problem.toStdString();
        // Main's stored size is read instead of assumed, so backs made by addTemplate match it
        // whatever size the defaults give Main.
        const TemplateRow main = store().templateRow(QStringLiteral("Main")).value();
        mainWidth = main.integer(tid::ILENGTH);
        mainHeight = main.integer(tid::IHEIGHT);
        // ASSERT_TRUE inside addTemplate only returns from that helper; wrapping the call turns
        // its failure into a stop of SetUp itself.
        ASSERT_NO_FATAL_FAILURE(addTemplate(QStringLiteral("Main Back"), mainWidth, mainHeight));
    }

    TemplateStore store() { return TemplateStore(*site.context); }
    TemplateBacks backs() { return TemplateBacks(site.system()); }
    // The commands are built at 96 pixels per inch, the same figure the size refusal uses to turn
    // pixels into millimetres.
    TemplateCommands commands() { return TemplateCommands(*site.context, site.notifier, prompter, details, host, 96); }

    void addTemplate(const QString &name, int width, int height)
    {
        TemplateRow row;
        row.setText(tid::IDNAME, name);
        row.setInteger(tid::ILENGTH, width);
        row.setInteger(tid::IHEIGHT, height);
        TemplateStore templates = store();
        const Status saved = templates.save(row);
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    }
    // Counts every pairing row, whatever names it holds, so stale or duplicate rows show up as a
    // wrong total.
    int pairingRows() { return site.system().scalar(SqlQuery(QStringLiteral("select count(*) from tidBack"))).value().toInt(); }
    // The Result is unwrapped with value(), so tests compare the optional pairing itself:
    // std::nullopt means the front has no back.
    std::optional<BackPairing> backOf(const QString &front) { return backs().backOf(front).value(); }

    SiteContext site{GetParam()};
    ScriptedPrompter prompter;
    ScriptedDetails details;
    RecordingHost host;
    int mainWidth = 0;
    int mainHeight = 0;
};

TEST_P(TemplateBacksTest, PairingIsFoundInAnyCaseAndStoresTheTemplatesNames)
{
    // A fresh site has no pairings, so Main starts without a back.
    EXPECT_EQ(backOf(QStringLiteral("Main")), std::nullopt);
    // Names given in any case are matched, and the pairing stores the templates' own spelling, as
    // the next line checks.
    ASSERT_TRUE(backs().pair(QStringLiteral("MAIN"), QStringLiteral("main back")).ok());
    EXPECT_EQ(backOf(QStringLiteral("main")), (BackPairing{"Main", "Main Back", false}));
    // frontsOf searches the other way, from a back to every front that uses it.
    EXPECT_EQ(backs().frontsOf(QStringLiteral("MAIN BACK")).value(), QStringList{"Main"});
    // A front that is no template's back has no fronts, which gives an empty list rather than a
    // failure.
    EXPECT_TRUE(backs().frontsOf(QStringLiteral("Main")).value().isEmpty());

    // The edge flag is looked up by front, and the front's name is matched in any case.
    ASSERT_TRUE(backs().setShortEdge(QStringLiteral("main"), true).ok());
    EXPECT_TRUE(backOf(QStringLiteral("Main"))->shortEdge);

    // Pairing again replaces the back and keeps the edge: one row per front.
    ASSERT_NO_FATAL_FAILURE(addTemplate(QStringLiteral("Other Back"), mainWidth, mainHeight));
    // The existing row for Main is updated in place, so the short edge set above survives the
    // change of back.
    ASSERT_TRUE(backs().pair(QStringLiteral("Main"), QStringLiteral("Other Back")).ok());
    EXPECT_EQ(backOf(QStringLiteral("Main")), (BackPairing{"Main", "Other Back", true}));
    EXPECT_EQ(pairingRows(), 1);

    // Unpairing matches the front in any case and deletes its row.
    ASSERT_TRUE(backs().unpair(QStringLiteral("MAIN")).ok());
    EXPECT_EQ(backOf(QStringLiteral("Main")), std::nullopt);
    EXPECT_EQ(pairingRows(), 0);
    EXPECT_TRUE(backs().unpair(QStringLiteral("Main")).ok()) << "nothing to unpair is no failure";
    // With no pairing there is no row to carry the flag, so setting the short edge is refused.
    EXPECT_FALSE(backs().setShortEdge(QStringLiteral("Main"), true).ok());
}

TEST_P(TemplateBacksTest, PairingRefusesMissingTemplatesItselfAndAnotherSize)
{
    ASSERT_NO_FATAL_FAILURE(addTemplate(QStringLiteral("Wide"), 378, 227));
    // Each case gives a front and a back, and the exact message the refusal must carry.
    const struct {
        const char *front;
        const char *back;
        const char *message;
    } cases[] = {
        {"Nothing", "Main Back", "There is no template named \"Nothing\""},
        {"Main", "Nothing", "There is no template named \"Nothing\""},
        {"Main", "MAIN", "\"Main\" cannot be its own back"},
        {"Main", "Wide", "\"Wide\" cannot be the back of \"Main\": the front is %1 x %2 mm, the back 100.0 x 60.1 mm"},
    };
    // Pixels are turned into millimetres at 96 per inch with one decimal; Wide's 378 x 227 gives
    // 100.0 x 60.1, the figures written into the last message.
    const QString mm = QString::number(mainWidth * 25.4 / 96, 'f', 1);
    const QString mmHigh = QString::number(mainHeight * 25.4 / 96, 'f', 1);
    for (const auto &c : cases) {
        const Status paired = backs().pair(QString::fromLatin1(c.front), QString::fromLatin1(c.back));
        // ASSERT inside the loop stops the whole test, because comparing the error of a pairing
        // that succeeded means nothing.
        ASSERT_FALSE(paired.ok()) << c.back;
        QString expected = QString::fromLatin1(c.message);
        // Only the size message carries placeholders, and they take Main's size, which SetUp reads
        // from the store.
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(mm, mmHigh);
        EXPECT_EQ(paired.error(), expected);
    }
    // No refused pairing may leave a row behind.
    EXPECT_EQ(pairingRows(), 0);
}

TEST_P(TemplateBacksTest, ABackInUseCannotBeDeletedAndADeletedFrontTakesItsPairing)
{
    ASSERT_TRUE(backs().pair(QStringLiteral("Main"), QStringLiteral("Main Back")).ok());
    TemplateStore templates = store();
    // The store itself refuses to delete a template that is in use as a back, before the menu
    // command is involved.
    const Status refused = templates.remove(QStringLiteral("Main Back"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "\"Main Back\" is the back of \"Main\"; give them another back or none first");
    // The refused delete leaves the template in place.
    EXPECT_TRUE(templates.locate(QStringLiteral("Main Back")).value().has_value());

    // Through the menu command the refusal reaches the operator.
    site.notifier.answer = true;
    prompter.choices = {QStringLiteral("Main Back")};
    const TemplateCommandOutcome outcome = commands().deleteTemplate();
    EXPECT_EQ(outcome.kind, TemplateCommandOutcome::Kind::Failed);
    // The failed command's message names the front that uses the back.
    EXPECT_TRUE(outcome.message.contains("\"Main\"")) << outcome.message.toStdString();

    // Deleting the front takes its pairing with it, and with no pairing left the back can be
    // deleted.
    ASSERT_TRUE(templates.remove(QStringLiteral("Main")).ok());
    EXPECT_EQ(pairingRows(), 0);
    EXPECT_TRUE(templates.remove(QStringLiteral("Main Back")).ok());
}

TEST_P(TemplateBacksTest, ACopyOfAFrontPrintsTheSameBackAndARenameKeepsThePairing)
{
    ASSERT_TRUE(backs().pair(QStringLiteral("Main"), QStringLiteral("Main Back")).ok());
    ASSERT_TRUE(backs().setShortEdge(QStringLiteral("Main"), true).ok());
    // A yes to the copy question, then Main as the source and Visitor as the name, makes the new
    // template a copy of Main.
    site.notifier.answer = true;
    prompter.choices = {QStringLiteral("Main")};
    prompter.texts = {QStringLiteral("Visitor")};
    const TemplateCommandOutcome copied = commands().newTemplate();
    ASSERT_TRUE(copied.done()) << copied.message.toStdString();
    // The copy gets its own pairing row with the same back and edge as its source.
    EXPECT_EQ(backOf(QStringLiteral("Visitor")), (BackPairing{"Visitor", "Main Back", true}));
    // Main, Main Back and Visitor: the copy added one template and no second back.
    EXPECT_EQ(store().templateNames().value().size(), 3) << "the back is shared, not copied";

    // Renaming the back and a front moves their pairings with them.
    TemplateStore templates = store();
    // Renames go through save on the same row, and the store carries each name change into the
    // pairing table.
    TemplateRow back = templates.templateRow(QStringLiteral("Main Back")).value();
    back.setText(tid::IDNAME, QStringLiteral("Staff Back"));
    ASSERT_TRUE(templates.save(back).ok());
    TemplateRow visitor = templates.templateRow(QStringLiteral("Visitor")).value();
    visitor.setText(tid::IDNAME, QStringLiteral("Guest"));
    ASSERT_TRUE(templates.save(visitor).ok());
    EXPECT_EQ(backOf(QStringLiteral("Main")), (BackPairing{"Main", "Staff Back", true}));
    EXPECT_EQ(backOf(QStringLiteral("Guest")), (BackPairing{"Guest", "Staff Back", true}));
    // After the rename no pairing is left under the old name.
    EXPECT_EQ(backOf(QStringLiteral("Visitor")), std::nullopt);
}

TEST_P(TemplateBacksTest, PairingsOfTemplatesDeletedElsewhereAreDroppedAndTheOthersKept)
{
    ASSERT_NO_FATAL_FAILURE(addTemplate(QStringLiteral("Visitor"), mainWidth, mainHeight));
    ASSERT_NO_FATAL_FAILURE(addTemplate(QStringLiteral("Visitor Back"), mainWidth, mainHeight));
    ASSERT_TRUE(backs().pair(QStringLiteral("Main"), QStringLiteral("Main Back")).ok());
    ASSERT_TRUE(backs().pair(QStringLiteral("Visitor"), QStringLiteral("Visitor Back")).ok());
    // Another program deletes a back without looking at the pairings.
    ASSERT_TRUE(site.system().execute(SqlQuery(QStringLiteral("delete from tid where IDNAME = ?"), {QStringLiteral("Visitor Back")})).ok());

    // The sweep deletes only the pairings whose front or back has no template.
    ASSERT_TRUE(backs().dropPairingsOfMissingTemplates().ok());
    EXPECT_EQ(backOf(QStringLiteral("Main")), (BackPairing{"Main", "Main Back", false}));
    EXPECT_EQ(backOf(QStringLiteral("Visitor")), std::nullopt);
}

TEST_P(TemplateBacksTest, RestoreDefaultsDropsThePairingsOfTheTemplatesItRemoves)
{
    ASSERT_TRUE(backs().pair(QStringLiteral("Main"), QStringLiteral("Main Back")).ok());
    site.notifier.answer = true;
    // Restore removes every template but Main, including Main Back, so Main's pairing goes too.
    const TemplateCommandOutcome restored = commands().restoreDefaults();
    ASSERT_TRUE(restored.done()) << restored.message.toStdString();
    EXPECT_EQ(pairingRows(), 0);
}

// One instance of each test runs on each back end that availableBackends reports, named by
// backendName.
INSTANTIATE_TEST_SUITE_P(Backends, TemplateBacksTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
