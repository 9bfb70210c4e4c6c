/*
 * Test helpers for the access console: a ConsoleSite wraps a demo site for one backend and offers
 * checked SQL execution, inserts of access events and presence rows, and a reset that empties
 * those tables, restores controller and unit rows and removes the ini files and access directory
 * that tests write. The clerk helpers build a context for a fixed security code and write
 * per-reader refusals into wsres.ini for it. sharedSite keeps one ConsoleSite per backend, built
 * on first use, until releaseSharedSites drops them all.
 */
#include "consolesupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qorid::test::console {

ConsoleSite::ConsoleSite(TestBackend backend) : m_site(backend, SiteContent::Demo) {}

void ConsoleSite::execute(const Database &db, const QString &statement, const QVariantList &values)
{
    const Status done = db.execute(SqlQuery(statement, values));
    // ASSERT_TRUE here returns only from this helper on failure, so the calling test runs on
    // unless it checks for a fatal failure itself.
    ASSERT_TRUE(done.ok()) << qPrintable(statement) << ": " << qPrintable(done.error());
}

QVariant ConsoleSite::scalar(const Database &db, const QString &statement, const QVariantList &values)
{
    auto value = db.scalar(SqlQuery(statement, values));
    EXPECT_TRUE(value.ok()) << qPrintable(value.error());
    // A failed query gives an invalid QVariant, so callers such as sideId read it as 0.
    return value ? *value : QVariant();
}

void ConsoleSite::reset()
{
    for (const char *table : {"EMPACC", "CONTROLLER_EMP_ACCESS_INFO", "CLKEMP", "ACCCTL"})
        execute(prod(), QStringLiteral("delete from ") + QString::fromLatin1(table));
    execute(cardHolders(), QStringLiteral("delete from tempIn"));
    execute(prod(), QStringLiteral("delete from DOOR_EMER"));
    execute(prod(), QStringLiteral("update CONTROLLER_INFO set CONACTIVE = 1, STATUS = ?, DOOR_OVERRIDE_MODE = 0, DOOR_OVERRIDE_MODIFIED = 0"),
            {QStringLiteral("OK")});
    for (const char *table : {"INSTALLED_CLOCKS", "ANVIZUNITS", "BIOUNITS"})
        execute(prod(), QStringLiteral("update ") + QString::fromLatin1(table) + QStringLiteral(" set ALEVEL = ?"), {QString()});
    const QString global = settings().globalSystemDirectory();
    for (const char *file : {"wsres.ini", "bio.ini"})
        QFile::remove(global + QString::fromLatin1(file));
    const IniFile globalIni = settings().globalFile(QStringLiteral("global.ini"));
    for (const char *section : {"ReportUnitSelect", "ReportUnitDate", "Bio"})
        ASSERT_TRUE(globalIni.eraseSection(QString::fromLatin1(section)).ok());
    QDir(global + QStringLiteral("access")).removeRecursively();
    // Replacing the notifier drops whatever earlier tests recorded, so each test sees only its own
    // messages.
    m_site.notifier = RecordingNotifier();
}

void ConsoleSite::addEvent(const QString &staffNo, int unit, int side, const QDateTime &at, bool granted, bool clocking)
{
    execute(
        prod(),
        QStringLiteral("insert into EMPACC (STAFFNO, ICLOCKNO, READER_SIDE_RIGHTS, DACCESS, TACCESS, ATIME, DTIMESTAMP, LACCESSGRANTED, LCLOCKIN) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {staffNo, unit, QString::number(side), QDateTime(at.date(), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), at.time()),
         at.time().toString(QStringLiteral("hh:mm")), at, granted ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
         clocking ? QStringLiteral("TRUE") : QStringLiteral("FALSE")});
}

void ConsoleSite::addPresence(const QString &staffNo, const QString &location, int order)
{
    execute(cardHolders(), QStringLiteral("insert into tempIn (STAFFNO, ALOCATION, AIN) values (?, ?, ?)"),
            {staffNo, location, QString::number(order).rightJustified(5, QLatin1Char('0'))});
}

qint64 ConsoleSite::sideId(int unit, int side)
{
    return scalar(prod(), QStringLiteral("select ICLOCKID from INSTALLED_CLOCKS where CLOCK_NUMBER = ? and READER_SIDE = ?"), {unit, side})
        .toLongLong();
}

std::unique_ptr<AppContext> ConsoleSite::logInClerk(Notifier &notifier) const
{
    // The context is built directly with the clerk's security code rather than through a password
    // login; a failed createDataModules is only recorded, and the context is still returned.
    auto context = std::make_unique<AppContext>(settings(), notifier, LoggedInUser{QStringLiteral("CLERK"), false, kClerkSecurityCode, {}});
    const Status created = context->createDataModules();
    EXPECT_TRUE(created.ok()) << qPrintable(created.error());
    return context;
}

void ConsoleSite::restrictClerk(const std::vector<qint64> &refused) const
{
    const IniFile wsres = settings().globalFile(QStringLiteral("wsres.ini"));
    // Res is set to 1 under the clerk's code before any reader section is written.
    ASSERT_TRUE(wsres.writeString(kClerkSecurityCode, QStringLiteral("Res"), QStringLiteral("1")).ok());
    for (const qint64 unitId : refused) {
        // The section is the unit id, "R" and that unit's reader side, so id 17 on side 2 gives
        // "17R2".
        const QString section = QString::number(unitId) + QStringLiteral("R")
            + QString::number(m_site.connection(ConnectionId::GlobalProd)
                                  .scalar(SqlQuery(QStringLiteral("select READER_SIDE from INSTALLED_CLOCKS where ICLOCKID = ?"), {unitId}))
                                  .value()
                                  .toInt());
        ASSERT_TRUE(wsres.writeString(section, kClerkSecurityCode, QStringLiteral("N")).ok());
    }
}

namespace {
std::map<TestBackend, std::unique_ptr<ConsoleSite>> &sites()
{
    static std::map<TestBackend, std::unique_ptr<ConsoleSite>> shared;
    return shared;
}
} // namespace

void releaseSharedSites() { sites().clear(); }

ConsoleSite &sharedSite(TestBackend backend)
{
    // operator[] inserts a null entry for a new backend, which the check below fills; the returned
    // reference stays valid until releaseSharedSites clears the map.
    auto &site = sites()[backend];
    if (!site)
        site = std::make_unique<ConsoleSite>(backend);
    return *site;
}

} // namespace qorid::test::console
