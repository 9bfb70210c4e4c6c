// The workstation's template and the first start of a site: the default
// templates are built only where there are none, whatever qoridglb.ini says.

#include "cardholders/workstationtemplate.h"

#include "support/loggedinsite.h"

#include <QFile>

#include <optional>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Runs once for each back end in availableBackends() (see the instantiation at the end), logged in
// to a site. The tests change table tid through the GlobalIDHR connection and change the site's
// ini files.
class WorkstationTemplateTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    WorkstationTemplateTest() : LoggedInSite(GetParam()) {}
    // A failed log-in in the constructor stops each test here, and the site's error text is shown.
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    const Database &system() const { return connection(ConnectionId::GlobalIDHR); }
    IniFile globalSettings() const { return site.settings().globalFile(QStringLiteral("qoridglb.ini")); }
    // The ASSERT only returns from this helper. The calling test is marked failed but carries on
    // to its next step.
    void run(const QString &statement) const { ASSERT_TRUE(system().execute(SqlQuery(statement)).ok()) << statement.toStdString(); }
    void addTemplate(const QString &name) const
    {
        // The name is bound as a parameter, and only IDNAME is set.
        ASSERT_TRUE(system().execute(SqlQuery(QStringLiteral("insert into tid (IDNAME) values (?)"), {name})).ok());
    }
    // In name order: after rows are deleted, Firebird may hand the table's
    // rows out in another order.
    QStringList templateNames() const
    {
        const auto names = readTemplateNames(system());
        // When the names cannot be read, the list holds the single entry "(unreadable)". No
        // expected list matches it, so the comparison in the test fails and shows that text.
        QStringList sorted = names ? *names : QStringList{QStringLiteral("(unreadable)")};
        sorted.sort();
        return sorted;
    }
    // Points the global system directory somewhere that can be neither read
    // nor written (below a plain file), as on a workstation set up with a
    // wrong folder; the databases stay open.
    void loseTheGlobalFolder() const
    {
        // The file is created empty. A path below it, such as "plain-file/global", cannot be a
        // directory.
        QFile plain(site.root() + QStringLiteral("/plain-file"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        ASSERT_TRUE(site.settings()
                        .qoridIni()
                        .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), plain.fileName() + QStringLiteral("/global"))
                        .ok());
    }
};

TEST_P(WorkstationTemplateTest, TheFirstRunBuildsTheDefaultsOnlyWhereThereAreNoTemplates)
{
    // The state of tid before the step: "Main" and "Extra", no rows at all, or the table dropped.
    enum class Table {
        WithTemplates,
        Empty,
        Missing
    };
    // False writes firsttimerun=false. Absent deletes the key. Unwritable deletes it too, then
    // moves the global folder out of reach.
    enum class Key {
        False,
        Absent,
        Unwritable
    };
    struct Case {
        const char *name;
        Key key;
        Table table;
        std::optional<FirstRunStep> step; // nullopt: an error
        // The template names expected in tid after the step, in sorted order.
        QStringList templates;
    };
    // Kept in sorted order because templateNames sorts, so "Extra" comes before "Main".
    const QStringList mainAndExtra{QStringLiteral("Extra"), QStringLiteral("Main")};
    // Example: in "no key, empty table", tid is emptied and the key deleted. The step then returns
    // DefaultsBuilt and tid holds "Main" alone. With firsttimerun=false and an empty table, the
    // step returns NotFirstRun and builds nothing. The unwritable cases expect an error, and tid
    // is left as it was.
    const Case cases[] = {
        {"not the first run", Key::False, Table::Empty, FirstRunStep::NotFirstRun, {}},
        {"no key, templates kept", Key::Absent, Table::WithTemplates, FirstRunStep::TemplatesKept, mainAndExtra},
        {"no key, empty table", Key::Absent, Table::Empty, FirstRunStep::DefaultsBuilt, {QStringLiteral("Main")}},
        {"no key, no table", Key::Absent, Table::Missing, FirstRunStep::DefaultsBuilt, {QStringLiteral("Main")}},
        {"unwritable key, templates", Key::Unwritable, Table::WithTemplates, std::nullopt, mainAndExtra},
        {"unwritable key, empty table", Key::Unwritable, Table::Empty, std::nullopt, {}},
    };
    // qorid.ini is read once, before any case changes it, so that each case can start from these
    // bytes.
    const QString qoridIni = site.settings().qoridIni().resolvedPath();
    QFile original(qoridIni);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray settings = original.readAll();
    original.close();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the site's settings and "Main" alone.
        QFile restore(qoridIni);
        ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
        restore.write(settings);
        restore.close();
        // The previous case has to leave tid in place. In "no key, no table", the step itself
        // rebuilds tid holding "Main", as that case's expected names show.
        run(QStringLiteral("delete from tid"));
        addTemplate(QStringLiteral("Main"));

        if (c.table == Table::WithTemplates)
            addTemplate(QStringLiteral("Extra"));
        else if (c.table == Table::Empty)
            run(QStringLiteral("delete from tid"));
        else
            run(QStringLiteral("drop table tid"));
        if (c.key == Key::False)
            ASSERT_TRUE(globalSettings().writeBool(QStringLiteral("default"), QStringLiteral("firsttimerun"), false).ok());
        else
            ASSERT_TRUE(globalSettings().deleteKey(QStringLiteral("default"), QStringLiteral("firsttimerun")).ok());
        // The key is deleted first, while the global file can still be written. Only then is the
        // folder moved away.
        if (c.key == Key::Unwritable)
            loseTheGlobalFolder();

        // A new store is made for each case, after the table has been shaped.
        TemplateStore store(*context);
        const auto step = runFirstRunStep(store, site.settings());
        if (c.step) {
            ASSERT_TRUE(step.ok()) << step.error().toStdString();
            EXPECT_EQ(*step, *c.step);
            // firsttimerun is read with true as the default, so a missing key fails this check.
            // Each successful step has to leave the key written as false.
            EXPECT_FALSE(globalSettings().readBool(QStringLiteral("default"), QStringLiteral("firsttimerun"), true));
        } else {
            // An error has to carry a message. The name check below still runs, and it shows that
            // the failed step left tid as it found it.
            EXPECT_FALSE(step.ok());
            EXPECT_FALSE(step.error().isEmpty());
        }
        EXPECT_EQ(templateNames(), c.templates);
    }
}

TEST_P(WorkstationTemplateTest, TheWorkstationsTemplateIsFoundIgnoringCaseElseTheFirst)
{
    // "Visitors" is added after the site's "Main", so "Main" is the first template in tid.
    addTemplate(QStringLiteral("Visitors"));
    const IniFile ini = site.settings().qoridIni();
    const TemplateStore store(*context);
    // chosen writes template/Current into qorid.ini, then asks which template the workstation
    // uses. "(error)" means the lookup failed. "(none)" means it succeeded but found no template.
    const auto chosen = [&](const QString &current) {
        EXPECT_TRUE(ini.writeString(QStringLiteral("template"), QStringLiteral("Current"), current).ok());
        const auto name = workstationTemplate(store, site.settings());
        return name ? name->value_or(QStringLiteral("(none)")) : QStringLiteral("(error)");
    };
    // "VISITORS" matches "Visitors" ignoring case, and the spelling stored in tid is returned. An
    // unknown name or an empty one falls back to the first template, "Main".
    EXPECT_EQ(chosen(QStringLiteral("VISITORS")), QStringLiteral("Visitors"));
    EXPECT_EQ(chosen(QStringLiteral("Gone")), QStringLiteral("Main"));
    EXPECT_EQ(chosen(QString()), QStringLiteral("Main"));
    run(QStringLiteral("delete from tid"));
    // With tid empty, even the name of a template that existed before gives no template rather
    // than an error.
    EXPECT_EQ(chosen(QStringLiteral("Main")), QStringLiteral("(none)"));

    // Stores the name under the same template/Current key that chosen writes.
    ASSERT_TRUE(rememberWorkstationTemplate(site.settings(), QStringLiteral("Visitors")).ok());
    EXPECT_EQ(ini.readString(QStringLiteral("template"), QStringLiteral("Current")), QStringLiteral("Visitors"));
}

INSTANTIATE_TEST_SUITE_P(Backends, WorkstationTemplateTest, ::testing::ValuesIn(availableBackends()),
                         [](const auto &info) { return backendName(info.param); });

} // namespace
