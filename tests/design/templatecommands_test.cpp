// The template commands "&New", "&Delete" and "Restore Defaults" with
// scripted answers, on every back end available here.

#include "design/templatecommands.h"
#include "design/templatetables.h"

#include "design/designtestsupport.h"

#include <QFile>
#include <QImage>
#include <QSqlQuery>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

class TemplateCommandsTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // The default site holds only Main and its 13 elements, the numbers the checks below start
    // from.
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.problem.toStdString(); }

    // Pixels per inch decide the blank template's size; 96 matches a common screen.
    TemplateCommands commands(int pixelsPerInch = 96)
    {
        return TemplateCommands(*site.context, site.notifier, prompter, details, host, pixelsPerInch);
    }
    TemplateStore store() { return TemplateStore(*site.context); }
    // The statement is run through the site's system connection and its single value read as an
    // integer.
    int count(const QString &statement, const QVariantList &bindings = {})
    {
        return site.system().scalar(SqlQuery(statement, bindings)).value().toInt();
    }
    // Counts the element rows stored under one template name.
    int elementCount(const QString &idName) { return count(QStringLiteral("select count(*) from tidlabels where idname = ?"), {idName}); }

    // "&New" answered: no copy, the given name.
    TemplateCommandOutcome newBlank(const QString &name)
    {
        // No to the copy question skips the source choice, so the only prompt is for the new name.
        site.notifier.answer = false;
        prompter.texts = {name};
        return commands().newTemplate();
    }
    // "&New" answered: copy `source` as `name`.
    TemplateCommandOutcome newCopy(const QString &source, const QString &name)
    {
        // Yes to the copy question makes the command ask for a source first, then for the name.
        site.notifier.answer = true;
        prompter.choices = {source};
        prompter.texts = {name};
        return commands().newTemplate();
    }

    SiteContext site{GetParam()};
    ScriptedPrompter prompter;
    ScriptedDetails details;
    RecordingHost host;
};

TEST_P(TemplateCommandsTest, BlankTemplateAtNinetySixPixelsPerInch)
{
    // Answering no to the copy question makes an empty template.
    const TemplateCommandOutcome outcome = newBlank(QStringLiteral("Visitors"));
    ASSERT_TRUE(outcome.done()) << outcome.message.toStdString();
    // The copy question is asked once, the name is asked with its caption, and the details dialog
    // is shown once.
    EXPECT_EQ(site.notifier.asked, QStringList{kCopyQuestion});
    EXPECT_EQ(prompter.prompts, QStringList{kNewNameCaption + ": " + kNewNamePrompt});
    EXPECT_EQ(details.shown, 1);

    const TemplateRow row = store().templateRow(QStringLiteral("Visitors")).value();
    // At 96 pixels per inch the sizes used below give 96 x 3.3465 = 321.26 and 96 x 2.1654 =
    // 207.88, cut to 321 and 207.
    EXPECT_EQ(row.integer(tid::ILENGTH), 321);
    EXPECT_EQ(row.integer(tid::IHEIGHT), 207);
    EXPECT_EQ(row.integer(tid::IEMPLEFT), 225);
    EXPECT_EQ(row.integer(tid::IEMPTOP), 0);
    EXPECT_EQ(row.integer(tid::IEMPWIDTH), 96);
    EXPECT_EQ(row.integer(tid::IEMPHEIGHT), 96);
    EXPECT_EQ(row.text(tid::APLACEMENT), "Stretch");
    EXPECT_EQ(row.text(tid::LEMPIMGOFF), "True");
    EXPECT_EQ(row.text(tid::LLOGOIMGOFF), "False");
    EXPECT_EQ(row.text(tid::ASIGVISIBLE), "False");
    EXPECT_EQ(row.text(tid::ASIGTRANSPARENT), "True");
    EXPECT_EQ(row.integer(tid::ILOGOWIDTH, -1), 0);
    // A blank template gets no element rows.
    EXPECT_EQ(elementCount(QStringLiteral("Visitors")), 0);
    // The new template is made current and the design is redrawn once.
    EXPECT_EQ(host.madeCurrent, QStringList{"Visitors"});
    EXPECT_EQ(host.redraws, 1);
}

TEST_P(TemplateCommandsTest, BlankSizesAreCutToWholePixels)
{
    // 120 x 3.3465 = 401.57 and 120 x 2.1654 = 259.84.
    site.notifier.answer = false;
    prompter.texts = {QStringLiteral("Large")};
    // The same blank template built at 120 pixels per inch.
    ASSERT_TRUE(commands(120).newTemplate().done());
    const TemplateRow row = store().templateRow(QStringLiteral("Large")).value();
    EXPECT_EQ(row.integer(tid::ILENGTH), 401);
    EXPECT_EQ(row.integer(tid::IHEIGHT), 259);
    // The left position is computed from the pixels per inch as well.
    EXPECT_EQ(row.integer(tid::IEMPLEFT), 281);
}

TEST_P(TemplateCommandsTest, CopyingMainGivesThirteenElementsWithNewKeys)
{
    // Main's elements are read before the copy so their keys can be compared with the new ones.
    const auto mainElements = store().elements(QStringLiteral("Main")).value();
    // The source is typed in lower case; the offered list below still shows Main's stored name.
    const TemplateCommandOutcome outcome = newCopy(QStringLiteral("main"), QStringLiteral("Visitors"));
    ASSERT_TRUE(outcome.done()) << outcome.message.toStdString();
    EXPECT_EQ(prompter.prompts.front(), kSelectCopyPrompt);
    EXPECT_EQ(prompter.offered, QStringList{"Main"});
    // The details dialog sees the copied values under the new name.
    EXPECT_EQ(details.seen.idName(), "Visitors");
    EXPECT_EQ(details.seen.integer(tid::IEMPLEFT), 222);

    const auto copied = store().elements(QStringLiteral("Visitors")).value();
    ASSERT_EQ(copied.size(), 13u);
    QSet<qint64> oldKeys;
    for (const TemplateElement &element : mainElements)
        oldKeys.insert(element.key);
    QSet<qint64> newKeys;
    // Copies are compared with originals by position, which relies on elements() listing both
    // templates in the same order.
    for (size_t i = 0; i < copied.size(); ++i) {
        const TemplateElement &copy = copied[i];
        const TemplateElement &original = mainElements[i];
        // Each copied element needs a key of its own; reusing one of Main's would make the two
        // templates share rows.
        EXPECT_FALSE(oldKeys.contains(copy.key)) << copy.componentName.toStdString();
        newKeys.insert(copy.key);
        EXPECT_EQ(copy.componentName, original.componentName);
        EXPECT_EQ(copy.caption, original.caption);
        EXPECT_EQ(copy.left, original.left);
        EXPECT_EQ(copy.top, original.top);
        EXPECT_EQ(copy.fontType, original.fontType);
        // Only whether the font style is empty is compared, not its contents.
        EXPECT_EQ(copy.fontStyle.isNull(), original.fontStyle.isNull());
    }
    // Thirteen distinct keys: no two copies share a key.
    EXPECT_EQ(newKeys.size(), 13);
    // Copying leaves the source's elements in place.
    EXPECT_EQ(elementCount(QStringLiteral("Main")), 13);

    const TemplateRow copy = store().templateRow(QStringLiteral("Visitors")).value();
    EXPECT_EQ(copy.integer(tid::ILENGTH), 321);
    // A copy keeps Main's height of 202 rather than the blank size of 207.
    EXPECT_EQ(copy.integer(tid::IHEIGHT), 202);
    EXPECT_EQ(copy.text(tid::TRANCOLOUR), "clWindow");
    EXPECT_EQ(copy.text(tid::ATRANSPARENT), "true");
    // A field that is empty in Main stays empty in the copy.
    EXPECT_TRUE(copy.value(tid::ASIGTOP).isNull());
    EXPECT_EQ(host.madeCurrent, QStringList{"Visitors"});
}

TEST_P(TemplateCommandsTest, ANameInUseInAnyCaseIsAskedAgain)
{
    site.notifier.answer = false;
    // MAIN is taken because names are compared in any case, so the command asks again and then
    // accepts Second.
    prompter.texts = {QStringLiteral("MAIN"), QStringLiteral("Second")};
    ASSERT_TRUE(commands().newTemplate().done());
    EXPECT_EQ(prompter.prompts, (QStringList{kNewNameCaption + ": " + kNewNamePrompt, kNewNameCaption + ": " + kNameInUsePrompt}));
    EXPECT_EQ(store().templateNames().value(), (QStringList{"Main", "Second"}));

    // An empty answer to the second question ends the command.
    prompter.prompts.clear();
    // After a name in use, an empty answer to the next question ends the command without writing.
    prompter.texts = {QStringLiteral("second"), QString()};
    EXPECT_EQ(commands().newTemplate().kind, TemplateCommandOutcome::Kind::Ended);
    // Exactly the two questions were asked: the first name and the retry.
    EXPECT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(store().templateNames().value().size(), 2);
}

TEST_P(TemplateCommandsTest, CancelledOrUnmatchedChoicesWriteNothing)
{
    // No name.
    prompter.texts = {QString()};
    site.notifier.answer = false;
    EXPECT_EQ(commands().newTemplate().kind, TemplateCommandOutcome::Kind::Ended);
    // A copy source that no longer exists.
    EXPECT_EQ(newCopy(QStringLiteral("Gone"), QStringLiteral("X")).kind, TemplateCommandOutcome::Kind::Ended);
    EXPECT_EQ(details.shown, 0);
    // Cancel in the details of a copy leaves neither the row nor its elements.
    details.accept = false;
    EXPECT_EQ(newCopy(QStringLiteral("Main"), QStringLiteral("Copy")).kind, TemplateCommandOutcome::Kind::Ended);
    EXPECT_EQ(details.shown, 1);
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
    // Thirteen rows are Main's alone, so no copied element was left behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tidlabels")), 13);
    EXPECT_TRUE(host.madeCurrent.isEmpty());
    EXPECT_EQ(host.redraws, 0);
}

TEST_P(TemplateCommandsTest, ATooLongNameIsReportedAndNothingIsHalfWritten)
{
    // Twenty-one characters is longer than a template name may be stored, so the database rejects
    // the row.
    const QString name = QStringLiteral("Twenty-one characters");
    ASSERT_EQ(name.size(), 21);
    const TemplateCommandOutcome outcome = newCopy(QStringLiteral("Main"), name);
    EXPECT_EQ(outcome.kind, TemplateCommandOutcome::Kind::Failed);
    ASSERT_EQ(site.notifier.informed.size(), 1);
    // The operator is told once, with the fixed problem text followed by the database's reason.
    EXPECT_TRUE(site.notifier.informed.front().startsWith(kUpdateProblem));
    EXPECT_GT(site.notifier.informed.front().size(), kUpdateProblem.size()); // the database's reason follows
    // The failed save leaves neither the template nor any of its copied elements.
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tidlabels")), 13);
    EXPECT_TRUE(host.madeCurrent.isEmpty());
}

TEST_P(TemplateCommandsTest, QuotesAndApostrophesInNamesAreStoredAndCopied)
{
    // A name with an apostrophe and quotes is stored and its elements copied under it.
    const QString name = QStringLiteral("Bob's \"Best\"");
    ASSERT_TRUE(newCopy(QStringLiteral("Main"), name).done());
    EXPECT_EQ(elementCount(name), 13);
    // That name, in another case, is found as a copy source too.
    ASSERT_TRUE(newCopy(QStringLiteral("bob's \"best\""), QStringLiteral("Second'")).done());
    EXPECT_EQ(elementCount(QStringLiteral("Second'")), 13);
}

TEST_P(TemplateCommandsTest, TheDetailsMayNotRenameOntoAnotherTemplate)
{
    // The details dialog renames the template to "main", which is already taken in any case.
    details.change = [](TemplateRow &row) { row.setText(tid::IDNAME, QStringLiteral("main")); };
    const TemplateCommandOutcome outcome = newBlank(QStringLiteral("Fresh"));
    EXPECT_EQ(outcome.kind, TemplateCommandOutcome::Kind::Failed);
    EXPECT_TRUE(outcome.message.startsWith(kUpdateProblem));
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});

    // A rename to a free name saves the template and its copied elements under it.
    details.change = [](TemplateRow &row) { row.setText(tid::IDNAME, QStringLiteral("Renamed")); };
    ASSERT_TRUE(newCopy(QStringLiteral("Main"), QStringLiteral("Fresh")).done());
    EXPECT_EQ(elementCount(QStringLiteral("Renamed")), 13);
    EXPECT_EQ(elementCount(QStringLiteral("Fresh")), 0);
    EXPECT_EQ(host.current, "Renamed");
}

TEST_P(TemplateCommandsTest, DeleteAnsweredNoKeepsTheTemplateAndItsElements)
{
    ASSERT_TRUE(newCopy(QStringLiteral("Main"), QStringLiteral("Visitors")).done());
    // Visitors is chosen for deletion, then the confirmation is answered no.
    prompter.choices = {QStringLiteral("Visitors")};
    site.notifier.answer = false;
    site.notifier.asked.clear();
    EXPECT_EQ(commands().deleteTemplate().kind, TemplateCommandOutcome::Kind::Ended);
    // The delete question is asked once, and the last prompt is the choice of template to delete.
    EXPECT_EQ(site.notifier.asked, QStringList{kDeleteQuestion});
    EXPECT_EQ(prompter.prompts.back(), kSelectDeletePrompt);
    EXPECT_EQ(store().templateNames().value(), (QStringList{"Main", "Visitors"}));
    // Answering no keeps both the row and its elements.
    EXPECT_EQ(elementCount(QStringLiteral("Visitors")), 13);
}

TEST_P(TemplateCommandsTest, DeletingTheCurrentTemplateLeadsToTheTemplateSelection)
{
    ASSERT_TRUE(newCopy(QStringLiteral("Main"), QStringLiteral("Visitors")).done());
    ASSERT_TRUE(newCopy(QStringLiteral("Main"), QStringLiteral("Guests")).done());
    site.notifier.answer = true;

    // Another template: no selection.
    host.current = QStringLiteral("Main");
    prompter.choices = {QStringLiteral("visitors")};
    ASSERT_TRUE(commands().deleteTemplate().done());
    EXPECT_EQ(store().templateNames().value(), (QStringList{"Main", "Guests"}));
    // Deleting a template removes its elements as well.
    EXPECT_EQ(elementCount(QStringLiteral("Visitors")), 0);
    EXPECT_EQ(host.selections, 0);

    // The current one: the operator picks a new current template.
    host.current = QStringLiteral("Guests");
    prompter.choices = {QStringLiteral("Guests")};
    ASSERT_TRUE(commands().deleteTemplate().done());
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
    EXPECT_EQ(host.selections, 1);
    // Deleting Guests leaves Main's elements alone.
    EXPECT_EQ(elementCount(QStringLiteral("Main")), 13);
}

TEST_P(TemplateCommandsTest, RestoreDefaultsAnsweredNoChangesNothing)
{
    ASSERT_TRUE(newBlank(QStringLiteral("Visitors")).done());
    site.notifier.answer = false;
    site.notifier.asked.clear();
    EXPECT_EQ(commands().restoreDefaults().kind, TemplateCommandOutcome::Kind::Ended);
    // The restore question is asked once, and answering no keeps every template.
    EXPECT_EQ(site.notifier.asked, QStringList{kRestoreQuestion});
    EXPECT_EQ(store().templateNames().value(), (QStringList{"Main", "Visitors"}));
}

TEST_P(TemplateCommandsTest, RestoreDefaultsPutsTheSiteLogoOnMain)
{
    ASSERT_TRUE(newCopy(QStringLiteral("Main"), QStringLiteral("Visitors")).done());
    // A small logo is written as logo.bmp into the site's global system directory, where restore
    // looks for it.
    QImage logo(30, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const QString logoPath = site.site.settings().globalSystemDirectory() + QStringLiteral("logo.bmp");
    ASSERT_TRUE(logo.save(logoPath, "BMP"));
    QFile file(logoPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's bytes are kept to compare with the image restore stores.
    const QByteArray logoBytes = file.readAll();

    site.notifier.answer = true;
    // Visitors is current, and restore removes it.
    host.current = QStringLiteral("Visitors");
    ASSERT_TRUE(commands().restoreDefaults().done());
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
    // Only Main's 13 default elements remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tidlabels")), 13);
    const TemplateRow main = store().templateRow(QStringLiteral("Main")).value();
    EXPECT_EQ(main.text(tid::LLOGOIMGOFF), "True");
    EXPECT_EQ(main.integer(tid::ILOGOLEFT), 0);
    EXPECT_EQ(main.integer(tid::ILOGOTOP), 0);
    // These size figures are the fixed values restore writes for the logo.
    EXPECT_EQ(main.integer(tid::ILOGOWIDTH), 85);
    EXPECT_EQ(main.integer(tid::ILOGOHEIGHT), 82);
    // The logo is stored as the file's exact bytes.
    EXPECT_EQ(main.bytes(tid::GLOGOIMAGE), logoBytes);
    EXPECT_EQ(host.current, "Main");
    // Two redraws: one after the copy that made Visitors and one after restore.
    EXPECT_EQ(host.redraws, 2);
}

TEST_P(TemplateCommandsTest, RestoreDefaultsWithoutALogoLeavesTheLogoOff)
{
    site.notifier.answer = true;
    ASSERT_TRUE(commands().restoreDefaults().done());
    const TemplateRow main = store().templateRow(QStringLiteral("Main")).value();
    // Without a logo file Main's logo stays off and its image empty.
    EXPECT_EQ(main.text(tid::LLOGOIMGOFF), "False");
    EXPECT_TRUE(main.value(tid::GLOGOIMAGE).isNull());
    // Restoring twice in a row works on the rebuilt table as well.
    ASSERT_TRUE(commands().restoreDefaults().done());
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
}

// Two ways a step of the rebuild fails on a site in use: the template table
// is still read (by this program or another workstation), or the element
// table is of an older layout that lacks a column of the default elements.
struct RestoreObstacle {
    const char *name;
    // Setting up the obstacle returns the function that removes it again.
    std::function<std::function<void()>(SiteContext &)> put; // answers what takes it away
};

std::function<void()> holdTheTemplateTableOpen(SiteContext &site)
{
    // The query is held in a shared pointer so the returned lambda keeps it open until it is
    // called.
    auto reading = std::make_shared<Result<QSqlQuery>>(site.system().query(SqlQuery(QStringLiteral("select * from tid"))));
    // Fetching a row makes sure the query is really reading the table.
    EXPECT_TRUE(reading->ok() && (*reading)->next());
    // finish() releases the open query, which lets the table be rebuilt again.
    return [reading] { (*reading)->finish(); };
}

std::function<void()> dropAnElementColumn(SiteContext &site)
{
    // The standard back end uses "drop column" and the others plain "drop".
    const QString drop = site.system().kind() == BackendKind::Standard ? QStringLiteral("alter table tidlabels drop column AFIELDNO")
                                                                       : QStringLiteral("alter table tidlabels drop AFIELDNO");
    EXPECT_TRUE(site.system().execute(SqlQuery(drop)).ok());
    // The lambda holds the site by reference, so it must run while the test's site still exists.
    return [&site] { EXPECT_TRUE(site.system().execute(SqlQuery(QStringLiteral("alter table tidlabels add AFIELDNO varchar(20)"))).ok()); };
}

TEST_P(TemplateCommandsTest, RestoreDefaultsStopsAtAFailedStepAndLeavesTheTemplatesWhole)
{
    const RestoreObstacle obstacles[] = {
        {"template table in use", holdTheTemplateTableOpen},
        {"element table of an older layout", dropAnElementColumn},
    };
    ASSERT_TRUE(newCopy(QStringLiteral("Main"), QStringLiteral("Visitors")).done());
    site.notifier.answer = true;
    for (const RestoreObstacle &obstacle : obstacles) {
        SCOPED_TRACE(obstacle.name);
        // Visitors' element count is read before each try so that a partly done restore shows as a
        // change.
        const int visitorElements = elementCount(QStringLiteral("Visitors"));
        // The notifier and host records are cleared so each obstacle is judged on its own run.
        site.notifier.informed.clear();
        host.redraws = 0;
        host.madeCurrent.clear();

        const std::function<void()> takeAway = obstacle.put(site);
        const TemplateCommandOutcome outcome = commands().restoreDefaults();
        // The obstacle is removed before any assertion, because a failed ASSERT ends the test and
        // would leave the next step blocked.
        takeAway();

        EXPECT_EQ(outcome.kind, TemplateCommandOutcome::Kind::Failed);
        ASSERT_EQ(site.notifier.informed.size(), 1);
        EXPECT_TRUE(site.notifier.informed.front().startsWith(kUpdateProblem)) << site.notifier.informed.front().toStdString();
        EXPECT_EQ(store().templateNames().value(), (QStringList{"Main", "Visitors"}));
        // Main must be there exactly once, neither removed nor added a second time.
        EXPECT_EQ(count(QStringLiteral("select count(*) from tid where idname = ?"), {QStringLiteral("Main")}), 1);
        EXPECT_EQ(elementCount(QStringLiteral("Visitors")), visitorElements);
        EXPECT_EQ(elementCount(QStringLiteral("Main")), 13);
        // A failed restore changes neither the current template nor the display.
        EXPECT_TRUE(host.madeCurrent.isEmpty());
        EXPECT_EQ(host.redraws, 0);
    }
    // With the obstacles gone the command does its work.
    const TemplateCommandOutcome restored = commands().restoreDefaults();
    ASSERT_TRUE(restored.done()) << restored.message.toStdString();
    EXPECT_EQ(store().templateNames().value(), QStringList{"Main"});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tidlabels")), 13);
}

// One instance of each test runs on each available back end.
INSTANTIATE_TEST_SUITE_P(Backends, TemplateCommandsTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
