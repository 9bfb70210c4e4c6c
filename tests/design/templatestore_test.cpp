// The template tables: the default-template routine, the template and label
// queries, and saving templates, on every back end available here.

#include "design/captiontable.h"
#include "design/templatestore.h"
#include "design/templatetables.h"
#include "frame/site/referencedata.h"
#include "platform/db/dialect.h"

#include "design/designtestsupport.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Runs the statement with its bindings as a single-value query and converts the value to int; the
// tests pass it count(*) statements, so the result is a row count.
int countOf(const Database &db, const QString &statement, const QVariantList &bindings = {})
{
    return db.scalar(SqlQuery(statement, bindings)).value().toInt();
}

// Checks the statements built for each back end. InterBase gets a lower-case drop, a CREATE whose
// picture columns are BLOB SUB_TYPE 0 and carry no " null" markers, and fifteen prepared rows.
// MsSql gets "null" on each column it checks, image for pictures and no rows at all.
TEST(DefaultTemplateStatements, FormFollowsTheSystemDriver)
{
    const DefaultTemplateStatements server = defaultTemplateStatements(BackendKind::InterBase);
    EXPECT_EQ(server.dropTable, "drop table tid");
    EXPECT_TRUE(server.createTable.startsWith("CREATE TABLE TID (   IDNAME\tVARCHAR(20), GBACKIMAGE\tBLOB SUB_TYPE 0 SEGMENT SIZE 80, "));
    EXPECT_FALSE(server.createTable.contains(" null"));
    EXPECT_TRUE(server.createTable.endsWith("ASIGVISIBLE\tVARCHAR(5))"));
    // The default row, the wipe of the elements and the 13 elements, in order.
    ASSERT_EQ(server.rows.size(), 15u);
    EXPECT_TRUE(server.rows[0].text.startsWith("INSERT INTO TID (IDNAME, APLACEMENT, ADESCRIPTION, ILENGTH, TRANCOLOUR,"));
    EXPECT_EQ(server.rows[0].bindings.front(), "Main");
    EXPECT_EQ(server.rows[1].text, "delete from TIDLABELS");
    EXPECT_TRUE(server.rows[2].text.startsWith("INSERT INTO TIDLABELS (IDNAME, IKEY, ACOMNAME, ACAPTION, ITOP, ILEFT,"));
    // Binding 2 is the ACOMNAME position in the TIDLABELS insert, so rows 2 and 14 are checked by
    // the component names of the first and last elements.
    EXPECT_EQ(server.rows[2].bindings.at(2), "lblMagInfo");
    EXPECT_EQ(server.rows[14].bindings.at(2), "LblData1");
    // Each row's '?' count must equal its binding count; the "delete from TIDLABELS" row passes
    // with no placeholders and no bindings.
    for (const SqlQuery &row : server.rows)
        EXPECT_EQ(row.text.count('?'), row.bindings.size()) << row.text.toStdString();

    const DefaultTemplateStatements msSql = defaultTemplateStatements(BackendKind::MsSql);
    EXPECT_TRUE(msSql.createTable.startsWith("CREATE TABLE TID (   IDNAME\tVARCHAR(20) null, GBACKIMAGE\timage null, "));
    EXPECT_TRUE(msSql.createTable.contains("GLOGOIMAGE\timage null"));
    EXPECT_TRUE(msSql.rows.empty());

    // The local tables get the server's statement with their own blob type.
    const QString local = Dialect::create(BackendKind::Standard)->adaptStatement(defaultTemplateStatements(BackendKind::Standard).createTable);
    // The Standard back end shares the server's CREATE text; adaptStatement turns its picture
    // columns into plain BLOB with the SUB_TYPE clause gone.
    EXPECT_TRUE(local.contains("GBACKIMAGE\tBLOB, ")) << local.toStdString();
    EXPECT_TRUE(local.contains("GLOGOIMAGE\tBLOB, "));
    EXPECT_FALSE(local.contains("SUB_TYPE"));
}

// Each test runs once for each back end from availableBackends(). If the site cannot be opened,
// SetUp stops the test and prints the site's problem text.
class TemplateStoreTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override { ASSERT_TRUE(site.ok()) << site.problem.toStdString(); }

    // Returns a new TemplateStore over the same site context on each call, so two calls in one
    // test share the database but not any store state.
    TemplateStore store() { return TemplateStore(*site.context); }

    // Built from the test parameter as a member initialiser, before SetUp checks it.
    SiteContext site{GetParam()};
};

TEST_P(TemplateStoreTest, DefaultRoutineLeavesOnlyMainWithTheDeliveredRows)
{
    TemplateStore templates = store();
    TemplateRow other;
    other.setText(tid::IDNAME, QStringLiteral("Other"));
    ASSERT_TRUE(templates.save(other).ok());
    ASSERT_EQ(templates.templateNames().value(), (QStringList{"Main", "Other"}));

    // With Rebuild::No the routine executes nothing, and both "Main" and "Other" remain.
    EXPECT_TRUE(templates.runDefaultTemplateRoutine(Rebuild::No).executed.isEmpty());
    EXPECT_EQ(templates.templateNames().value().size(), 2);

    // With Rebuild::Yes the table is rebuilt and refilled, so "Other" is gone. Any statement that
    // did not run is listed in failed, which is printed line by line.
    const DefaultTemplateRun run = templates.runDefaultTemplateRoutine(Rebuild::Yes);
    EXPECT_TRUE(run.failed.isEmpty()) << run.failed.join('\n').toStdString();
    ASSERT_EQ(templates.templateNames().value(), QStringList{"Main"});

    // The row and the elements are exactly those a new site is delivered with.
    const TemplateRow main = templates.templateRow(QStringLiteral("Main")).value();
    const SeedRows &seed = defaultTemplateRow();
    // Compares Main column by column with the first seed row and names the column when one
    // differs.
    for (qsizetype i = 0; i < seed.columns.size(); ++i)
        EXPECT_TRUE(sameColumnValue(main.value(seed.columns[i]), seed.rows.front()[i])) << seed.columns[i].toStdString();
    // Columns outside the seed, such as the signature position and the logo picture, come back
    // null.
    EXPECT_TRUE(main.value(tid::ASIGTOP).isNull());
    EXPECT_TRUE(main.value(tid::GLOGOIMAGE).isNull());
    // The barcode columns come back with the next start-up's schema upgrade.
    EXPECT_FALSE(site.system().columnExists(QStringLiteral("tid"), QStringLiteral("lBarVis")).value());

    const SeedRows &elementSeed = defaultTemplateElementRows();
    // The thirteen seeded elements match rows 2 to 14 of the statements checked above.
    EXPECT_EQ(countOf(site.system(), QStringLiteral("select count(*) from tidlabels")), 13);
    for (const QVariantList &row : elementSeed.rows) {
        // Finds each seeded element by its IKEY (seed column 1) and compares every seeded column.
        // Seed column 2, the component name, labels any failure.
        auto stored = site.system().query(SqlQuery(QStringLiteral("select * from tidlabels where ikey = ?"), {row.at(1)}));
        ASSERT_TRUE(stored.ok() && stored->next()) << row.at(2).toString().toStdString();
        const QSqlRecord record = stored->record();
        for (qsizetype i = 0; i < elementSeed.columns.size(); ++i)
            EXPECT_TRUE(sameColumnValue(record.value(elementSeed.columns[i]), row[i]))
                << row.at(2).toString().toStdString() << " " << elementSeed.columns[i].toStdString();
    }
}

TEST_P(TemplateStoreTest, LabelQueryPlacesElementsLeftToRightThenTopToBottom)
{
    // Main's elements come back in the order of their placement, which the expected list below
    // fixes.
    const auto elements = store().elements(QStringLiteral("Main"));
    ASSERT_TRUE(elements.ok()) << elements.error().toStdString();
    QStringList names;
    for (const TemplateElement &element : *elements)
        names << element.componentName;
    EXPECT_EQ(names,
              (QStringList{"Label4", "Label6", "Label7", "lblMagInfo", "Label0", "LblData3", "LblData4", "LblData5", "Label3", "LblData2", "Label2",
                           "Label5", "LblData1"}));
    // Index 4 in that order is Label0, whose seeded caption, bold italic style, size 12 and
    // transparency are checked.
    const TemplateElement &label0 = elements->at(4);
    EXPECT_EQ(label0.caption, "Tarvex ");
    EXPECT_EQ(label0.fontStyles(), FontStyle::Bold | FontStyle::Italic);
    EXPECT_EQ(label0.fontSize, 12);
    EXPECT_TRUE(label0.isTransparent());
    EXPECT_TRUE(label0.isPlaced());
    // lblMagInfo, at index 3, has no font style stored and is classed as a magnetic-stripe
    // element.
    EXPECT_TRUE(elements->at(3).fontStyle.isNull());
    EXPECT_EQ(elements->at(3).kind(), ElementKind::MagStripe);
    // The exact name, not any case of it.
    EXPECT_TRUE(store().elements(QStringLiteral("MAIN")).value().empty());
}

// A name holding both quote characters survives save, locate, templateRow and remove. locate
// ignores case but matches whole names only: the lower-case spelling finds the stored one, while a
// prefix finds nothing.
TEST_P(TemplateStoreTest, NamesWithQuotesAreStoredAndFoundLikeAnyOther)
{
    TemplateStore templates = store();
    const QString name = QStringLiteral("O'Hara \"HQ\"");
    TemplateRow row;
    row.setText(tid::IDNAME, name);
    row.setInteger(tid::ILENGTH, 300);
    ASSERT_TRUE(templates.save(row).ok());
    // A successful save clears the row's modified flag.
    EXPECT_FALSE(row.isModified());
    EXPECT_EQ(templates.locate(QStringLiteral("o'hara \"hq\"")).value(), std::optional<QString>(name));
    EXPECT_EQ(templates.templateRow(name).value().integer(tid::ILENGTH), 300);
    EXPECT_EQ(templates.locate(QStringLiteral("O'Hara")).value(), std::nullopt);

    // Removing the new template leaves only the seeded Main.
    ASSERT_TRUE(templates.remove(name).ok());
    EXPECT_EQ(templates.templateNames().value(), QStringList{"Main"});
}

TEST_P(TemplateStoreTest, AnUpdateWritesOnlyTheChangedColumnsAndFindsTheRowByItsOldName)
{
    TemplateStore templates = store();
    TemplateRow main = templates.templateRow(QStringLiteral("Main")).value();
    main.setText(tid::ADESCRIPTION, QStringLiteral("Staff cards"));
    main.setText(tid::IDNAME, QStringLiteral("Staff"));
    // Two columns changed, so the pending change holds two fields. The first is the rename, whose
    // old value "Main" is what lets the save find the stored row.
    const RowChange change = main.pendingChange();
    ASSERT_EQ(change.fields.size(), 2u);
    EXPECT_EQ(change.fields[0].oldValue, "Main");
    ASSERT_TRUE(templates.save(main).ok());

    const TemplateRow staff = templates.templateRow(QStringLiteral("Staff")).value();
    EXPECT_EQ(staff.text(tid::ADESCRIPTION), "Staff cards");
    // Columns the update did not touch keep their seeded values: IEMPLEFT stays 222 and ASIGTOP
    // stays null.
    EXPECT_EQ(staff.integer(tid::IEMPLEFT), 222);
    EXPECT_TRUE(staff.value(tid::ASIGTOP).isNull());
    EXPECT_TRUE(staff.pendingChange().fields.empty());
}

// The name is twenty characters, so adding 's' makes twenty-one. Saving that row together with an
// element keyed 999999 fails, and neither the template nor the element is stored. The save
// therefore writes all or nothing.
TEST_P(TemplateStoreTest, ATooLongNameIsRefusedWithNothingWritten)
{
    TemplateStore templates = store();
    TemplateElement element = templates.elements(QStringLiteral("Main")).value().front();
    const QString name = QStringLiteral("A name of 21 letters");
    ASSERT_EQ(name.size() + 1, 21);
    element.idName = name + QLatin1Char('s');
    element.key = 999999;
    TemplateRow row;
    row.setText(tid::IDNAME, name + QLatin1Char('s'));
    const Status saved = templates.save(row, {element});
    EXPECT_FALSE(saved.ok());
    EXPECT_FALSE(saved.error().isEmpty());
    EXPECT_EQ(templates.templateNames().value(), QStringList{"Main"});
    EXPECT_EQ(countOf(site.system(), QStringLiteral("select count(*) from tidlabels where ikey = ?"), {999999}), 0);

    // Twenty characters fit.
    row.setText(tid::IDNAME, name);
    // The element's idName is set to the same twenty-character name, so the row and the element
    // are saved together.
    element.idName = name;
    EXPECT_TRUE(templates.save(row, {element}).ok());
    EXPECT_EQ(countOf(site.system(), QStringLiteral("select count(*) from tidlabels where ikey = ?"), {999999}), 1);
}

// The caption table loads from the system database. A caption found in any letter case returns its
// stored spelling and a non-empty field name, while an unknown caption returns nothing.
TEST_P(TemplateStoreTest, CaptionTableFindsCardHolderFieldsIgnoringCase)
{
    const auto captions = CaptionTable::load(site.system());
    ASSERT_TRUE(captions.ok()) << captions.error().toStdString();
    const auto department = captions->findByCaption(QStringLiteral("department"));
    ASSERT_TRUE(department.has_value());
    EXPECT_EQ(department->caption, "Department");
    EXPECT_FALSE(department->fieldName.isEmpty());
    EXPECT_FALSE(captions->findByCaption(QStringLiteral("No such field")).has_value());
}

// Names each instance with backendName of its parameter, so test output shows the back end.
INSTANTIATE_TEST_SUITE_P(Backends, TemplateStoreTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
