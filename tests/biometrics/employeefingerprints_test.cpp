// The fingerprint identifiers, site code rules and change report of the
// "Employee Fingerprints" window: logic on every back end, and the window
// offscreen.

#include "biometrics/cardwriter/writersettings.h"
#include "biometrics/terminals/employeefingerprints.h"
#include "biometrics/ui/employeefingerprintswindow.h"
#include "biometrics/ui/fingerprintupdateswindow.h"
#include "support/loggedinsite.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace qorid {
namespace {

using namespace terminals;

// checkedBioId trims surrounding spaces and left-pads to five digits, so " 7 " becomes "00007". A
// six-digit number is refused with kInvalidIdMessage. Anything negative, non-numeric, empty or
// fractional gets kIdRangeMessage instead.
TEST(BioIds, AreCheckedAndPadded)
{
    struct Case {
        const char *typed;
        const char *expected; // nullptr: refused with `message`
        QString message;
    };
    // "123456" and "-3" are both refused, but with different messages. The table therefore pins
    // which check reports each kind of bad input.
    const Case cases[] = {
        {"42", "00042", {}},
        {"0", "00000", {}},
        {"99999", "99999", {}},
        {" 7 ", "00007", {}},
        {"123456", nullptr, kInvalidIdMessage},
        {"-3", nullptr, kIdRangeMessage},
        {"abc", nullptr, kIdRangeMessage},
        {"", nullptr, kIdRangeMessage},
        {"1.5", nullptr, kIdRangeMessage},
    };
    // The ASSERT stops the case before `*checked` or `error()` is read on the wrong kind of
    // result. The typed text is streamed so a failure names its row.
    for (const Case &c : cases) {
        const auto checked = checkedBioId(QString::fromLatin1(c.typed));
        if (c.expected) {
            ASSERT_TRUE(checked.ok()) << c.typed;
            EXPECT_EQ(*checked, QString::fromLatin1(c.expected));
        } else {
            ASSERT_FALSE(checked.ok()) << c.typed;
            EXPECT_EQ(checked.error(), c.message) << c.typed;
        }
    }
}

// A stored code needs a prompt when it is empty or has three digits. Any four digits are kept,
// even "1230". Non-digits such as "12a4" make the check itself fail. A code typed at opening must
// be four characters and no more than 255.
TEST(SiteCodes, OpeningAndWritingRules)
{
    EXPECT_TRUE(*storedSiteCodeNeedsPrompt(QString()));
    EXPECT_FALSE(*storedSiteCodeNeedsPrompt(QStringLiteral("1230"))); // four digits: accepted as stored
    EXPECT_FALSE(*storedSiteCodeNeedsPrompt(QStringLiteral("0123")));
    EXPECT_TRUE(*storedSiteCodeNeedsPrompt(QStringLiteral("300")));
    EXPECT_FALSE(storedSiteCodeNeedsPrompt(QStringLiteral("12a4")).ok());

    // "0255" passes while "0256" fails, so the typed opening code has an upper bound of 255. A
    // stored "1230" escapes that bound.
    EXPECT_TRUE(isAcceptedOpeningSiteCode(QStringLiteral("0255")));
    EXPECT_FALSE(isAcceptedOpeningSiteCode(QStringLiteral("0256")));
    EXPECT_FALSE(isAcceptedOpeningSiteCode(QStringLiteral("12")));

    // A negative two-character code is reported as out of range, but an in-range two-character
    // code is reported for its length. The sign or range check therefore wins over the length
    // check for "-1". Text that does not convert gets a message built from the text itself.
    EXPECT_EQ(writeSiteCodeProblem(QStringLiteral("0256")), kSiteCodeRangeMessage);
    EXPECT_EQ(writeSiteCodeProblem(QStringLiteral("-1")), kSiteCodeRangeMessage);
    EXPECT_EQ(writeSiteCodeProblem(QStringLiteral("12")), kSiteCodeLengthMessage);
    EXPECT_EQ(writeSiteCodeProblem(QStringLiteral("x1")), siteCodeConversionError(QStringLiteral("x1")));
    // No problem is reported as an empty optional rather than an empty message.
    EXPECT_EQ(writeSiteCodeProblem(QStringLiteral("0012")), std::nullopt);
}

// Each test gets a fresh LoggedInSite for the back end in GetParam(). SetUp seeds card-holders
// 100, 200 and 300 in the card-holder database. In the production database it adds fingerprint
// records for 100 and 200, a controller row for 100, one online and one offline terminal, and one
// access row.
class EmployeeFingerprintsTest : public ::testing::TestWithParam<test::TestBackend> {
protected:
    void SetUp() override
    {
        // Nothing else is seeded when the site failed to open, so each test reports that failure
        // instead of cascading SQL errors.
        ASSERT_TRUE(site.ok()) << site.error().toStdString();
        addCardHolder(QStringLiteral("100"), QStringLiteral("Ann"));
        addCardHolder(QStringLiteral("200"), QStringLiteral("Bob"));
        addCardHolder(QStringLiteral("300"), QStringLiteral("Cy"));
        // Ann's record fills finger0 and finger3 and marks her as administrator. This is where the
        // grid's finger count of 2 and admin flag come from.
        run(prod(),
            SqlQuery(QStringLiteral("insert into FINGERPRINT (staffno, BioId, aCardNum, finger0, finger3, ladmin) values (?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("100"), QStringLiteral("00001"), QStringLiteral("777"), QStringLiteral("t0"), QStringLiteral("t3"),
                      QStringLiteral("True")}));
        // Bob gets an identifier but no fingers, card number or administrator flag.
        run(prod(),
            SqlQuery(QStringLiteral("insert into FINGERPRINT (staffno, BioId) values (?, ?)"), {QStringLiteral("200"), QStringLiteral("00002")}));
        // Only Ann gets a controller row, so only she has a standard ID and PIN.
        run(prod(),
            SqlQuery(QStringLiteral("insert into CONTROLLER_EMP_INFO (STAFFNO, EMP_NUM, PIN_NUM) values (?, ?, ?)"),
                     {QStringLiteral("100"), QStringLiteral("00000100"), QStringLiteral("1234")}));
        // "yes" counts as online and "No" as offline. The grid therefore gets a terminal column
        // for Gate only.
        run(prod(),
            SqlQuery(QStringLiteral("insert into BIOUNITS (CLOCKID, ANAME, ONLINE) values (?, ?, ?)"),
                     {1, QStringLiteral("Gate"), QStringLiteral("yes")}));
        run(prod(),
            SqlQuery(QStringLiteral("insert into BIOUNITS (CLOCKID, ANAME, ONLINE) values (?, ?, ?)"),
                     {2, QStringLiteral("Off"), QStringLiteral("No")}));
        // The single access row gives Bob "Access Only" on Gate. Ann and Cy have none there.
        run(prod(),
            SqlQuery(QStringLiteral("insert into bioSEC (CLOCKID, STAFFNO, ASECURITY) values (?, ?, ?)"),
                     {1, QStringLiteral("200"), QStringLiteral("Access Only")}));
    }
    // Fingerprint, terminal and report tables live on the GlobalProd connection. The card-holder
    // master table lives on EmployeeID.
    const Database &prod() const { return site.connection(ConnectionId::GlobalProd); }
    const Database &cardHolders() const { return site.connection(ConnectionId::EmployeeID); }
    // A fatal assertion inside this helper only returns from the helper. The calling test goes on,
    // but the failure is recorded with the statement text and the database error.
    void run(const Database &db, const SqlQuery &statement) const
    {
        const Status done = db.execute(statement);
        ASSERT_TRUE(done.ok()) << statement.text.toStdString() << ": " << done.error().toStdString();
    }
    // The surname is "S" plus the staff number, and every seeded card-holder is "Current".
    void addCardHolder(const QString &staffNo, const QString &forename) const
    {
        run(cardHolders(),
            SqlQuery(QStringLiteral("insert into master (StaffNo, Forenames, Surname, absClass) values (?, ?, ?, ?)"),
                     {staffNo, forename, QStringLiteral("S") + staffNo, QStringLiteral("Current")}));
    }
    // A failed load is recorded without stopping the test and yields an empty grid. Later size
    // assertions then fail instead of indexing into nothing.
    EmployeeFingerprintGrid load() const
    {
        auto grid = loadEmployeeFingerprints(cardHolders(), prod(), allCardHoldersQuery());
        EXPECT_TRUE(grid.ok()) << grid.error().toStdString();
        return grid.valueOr({});
    }
    // On a query error the error text is returned in place of the identifier, so the comparison
    // prints it.
    QString storedBioId(const QString &staffNo) const
    {
        const auto value = prod().scalar(SqlQuery(QStringLiteral("select BioId from FINGERPRINT where staffno = ?"), {staffNo}));
        return value.ok() ? value->toString() : value.error();
    }

    test::LoggedInSite site{GetParam()};
};

// Rows come back in staff-number order: Ann, Bob, Cy. Only the online terminal becomes a column.
TEST_P(EmployeeFingerprintsTest, GridShowsRecordsCardsAndOnlineTerminals)
{
    const EmployeeFingerprintGrid grid = load();
    ASSERT_EQ(grid.terminals.size(), 1u);
    EXPECT_EQ(grid.terminals.front().name, QStringLiteral("Gate"));
    ASSERT_EQ(grid.rows.size(), 3u);
    const EmployeeFingerprintRow &ann = grid.rows.at(0);
    EXPECT_EQ(ann.bioId, QStringLiteral("00001"));
    EXPECT_EQ(ann.wiegandId, QStringLiteral("777"));
    EXPECT_EQ(ann.standardId, QStringLiteral("00000100"));
    EXPECT_EQ(ann.pin, QStringLiteral("1234"));
    EXPECT_EQ(ann.fingerCount(), 2);
    EXPECT_TRUE(ann.admin);
    // With no access row for Ann on Gate, her cell is filled with kNoAccess rather than left
    // empty.
    EXPECT_EQ(ann.access, std::vector<QString>{kNoAccess});
    EXPECT_EQ(grid.rows.at(1).access, std::vector<QString>{QStringLiteral("Access Only")});
    // No FINGERPRINT row: no fingers, not an administrator, no identifiers.
    const EmployeeFingerprintRow &cy = grid.rows.at(2);
    EXPECT_EQ(cy.fingerCount(), 0);
    EXPECT_FALSE(cy.admin);
    EXPECT_TRUE(cy.bioId.isEmpty());
    EXPECT_TRUE(cy.wiegandId.isEmpty());
}

// Access rows are placed only when the terminal is online and the staff number is a listed
// card-holder. Row 300 is the only one that lands, in row index 2.
TEST_P(EmployeeFingerprintsTest, AccessRowsOfOtherTerminalsAndUnlistedCardHoldersArePassedOver)
{
    run(prod(),
        SqlQuery(QStringLiteral("insert into bioSEC (CLOCKID, STAFFNO, ASECURITY) values (?, ?, ?)"),
                 {2, QStringLiteral("100"), QStringLiteral("Time Only")})); // an offline terminal
    run(prod(),
        SqlQuery(QStringLiteral("insert into bioSEC (CLOCKID, STAFFNO, ASECURITY) values (?, ?, ?)"),
                 {1, QStringLiteral("999"), QStringLiteral("Access Only")})); // not a card-holder
    run(prod(),
        SqlQuery(QStringLiteral("insert into bioSEC (CLOCKID, STAFFNO, ASECURITY) values (?, ?, ?)"),
                 {1, QStringLiteral("300"), QStringLiteral("Time & Access")}));
    const EmployeeFingerprintGrid grid = load();
    ASSERT_EQ(grid.rows.size(), 3u);
    EXPECT_EQ(grid.rows.at(0).access, std::vector<QString>{kNoAccess});
    EXPECT_EQ(grid.rows.at(2).access, std::vector<QString>{QStringLiteral("Time & Access")});
    // rowOfStaffNo maps a staff number to its row index in the grid.
    EXPECT_EQ(grid.rowOfStaffNo.at(QStringLiteral("300")), 2u);
}

// storeBioId writes the identifier to FINGERPRINT. It refuses one already held anywhere in that
// table, leaving the old value, and creates a record when the card-holder has none.
TEST_P(EmployeeFingerprintsTest, SetBioIdStoresPaddedUniqueIdentifiers)
{
    const EmployeeFingerprintGrid grid = load();
    // storeBioId is given the padded form: "42" is checked into "00042" first.
    ASSERT_TRUE(storeBioId(prod(), grid, QStringLiteral("100"), *checkedBioId(QStringLiteral("42"))).ok());
    EXPECT_EQ(storedBioId(QStringLiteral("100")), QStringLiteral("00042"));

    // "00002" is Bob's, so Ann keeps "00042".
    const Status taken = storeBioId(prod(), grid, QStringLiteral("100"), QStringLiteral("00002"));
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), kIdInUseMessage);
    EXPECT_EQ(storedBioId(QStringLiteral("100")), QStringLiteral("00042"));

    // A card-holder outside the grid holding the identifier counts too.
    run(prod(), SqlQuery(QStringLiteral("insert into FINGERPRINT (staffno, BioId) values (?, ?)"), {QStringLiteral("999"), QStringLiteral("00050")}));
    EXPECT_EQ(storeBioId(prod(), grid, QStringLiteral("100"), QStringLiteral("00050")).error(), kIdInUseMessage);

    // A card-holder without a record gets one rather than losing the identifier.
    ASSERT_TRUE(storeBioId(prod(), grid, QStringLiteral("300"), QStringLiteral("00300")).ok());
    EXPECT_EQ(storedBioId(QStringLiteral("300")), QStringLiteral("00300"));
}

// The report covers 1 to 7 March inclusive. It keeps the 00:00 change on the first day and the
// 23:59 change on the last day. It drops 28 February 23:59 and 8 March 00:00, and staff 999 is
// never listed. Rows come newest first.
TEST_P(EmployeeFingerprintsTest, ChangeReportIncludesTheWholeEndDay)
{
    // Every change row is an "Enrolled" entry for the given staff number and time.
    const auto change = [this](const QString &staffNo, const QDateTime &when) {
        run(prod(),
            SqlQuery(QStringLiteral("insert into BIOFINGERUPDATES (staffno, ATYPE, DCHANGED) values (?, ?, ?)"),
                     {staffNo, QStringLiteral("Enrolled"), when}));
    };
    change(QStringLiteral("100"), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    change(QStringLiteral("200"), QDateTime(QDate(2026, 3, 7), QTime(23, 59)));
    change(QStringLiteral("100"), QDateTime(QDate(2026, 3, 8), QTime(0, 0)));
    change(QStringLiteral("100"), QDateTime(QDate(2026, 2, 28), QTime(23, 59)));
    change(QStringLiteral("999"), QDateTime(QDate(2026, 3, 5), QTime(12, 0))); // not a listed card-holder

    const auto report = loadFingerprintChanges(cardHolders(), prod(), allCardHoldersQuery(), ReportPeriod{QDate(2026, 3, 1), QDate(2026, 3, 7)});
    ASSERT_TRUE(report.ok()) << report.error().toStdString();
    ASSERT_EQ(report->size(), 2u);
    EXPECT_EQ(report->at(0).staffNo, QStringLiteral("200"));
    // changeDateText formats as "hh:mm dd/MM/yyyy".
    EXPECT_EQ(changeDateText(report->at(0).changed), QStringLiteral("23:59 07/03/2026"));
    // Report rows carry the identifier from FINGERPRINT and the standard ID from the controller
    // row.
    EXPECT_EQ(report->at(0).bioId, QStringLiteral("00002"));
    EXPECT_EQ(report->at(1).staffNo, QStringLiteral("100"));
    EXPECT_EQ(report->at(1).standardId, QStringLiteral("00000100"));

    // No period means every change of a listed card-holder: four rows, with the 8 March change
    // first.
    const auto everything = loadFingerprintChanges(cardHolders(), prod(), allCardHoldersQuery(), std::nullopt);
    ASSERT_TRUE(everything.ok());
    EXPECT_EQ(everything->size(), 4u);
    EXPECT_EQ(changeDateText(everything->front().changed), QStringLiteral("00:00 08/03/2026"));
}

// The logic tests run once per available back end, each named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, EmployeeFingerprintsTest, ::testing::ValuesIn(test::availableBackends()),
                         [](const auto &info) { return test::backendName(info.param); });

// The window tests replace the text prompt with a queue of typed answers and log every prompt to
// `asked`. Card writer requests are collected in `written` instead of opening a writer.
class EmployeeFingerprintsWindowTest : public EmployeeFingerprintsTest {
protected:
    std::unique_ptr<EmployeeFingerprintsWindow> openWindow()
    {
        auto window = std::make_unique<EmployeeFingerprintsWindow>(*site.context, allCardHoldersQuery());
        // Each prompt is logged as "caption: prompt". An empty queue returns nullopt, which the
        // window sees as a cancelled prompt.
        window->setTextQuestion([this](const QString &caption, const QString &prompt, const QString &) -> std::optional<QString> {
            asked << caption + QStringLiteral(": ") + prompt;
            if (answers.empty())
                return std::nullopt;
            QString answer = answers.front();
            answers.pop_front();
            return answer;
        });
        window->setCardWriterOpener([this](const cardwriter::CardWriterRequest &request) { written.push_back(request); });
        window->show();
        return window;
    }
    // Buttons are found by their object name through window.button().
    void click(EmployeeFingerprintsWindow &window, const QString &name) { QTest::mouseClick(window.button(name), Qt::LeftButton); }
    // Selection is made on the staff-number column of the given row, which the window's buttons
    // then act on.
    void selectRow(EmployeeFingerprintsWindow &window, int row)
    {
        window.grid()->setCurrentIndex(window.grid()->model()->index(row, EmployeeFingerprintsWindow::kStaffNoColumn));
    }
    static QString cell(const EmployeeFingerprintsWindow &window, int row, int column) { return window.model().cellText(row, column); }

    std::deque<QString> answers;
    QStringList asked;
    std::vector<cardwriter::CardWriterRequest> written;
};

// With no stored code, "300" is three digits and "0256" is over 255, so both are asked again.
// "0123" is accepted and saved, giving three prompts in all. Finger and Wiegand columns start
// hidden. The terminal header shows the name and keeps clock ID 1 under Qt::UserRole.
TEST_P(EmployeeFingerprintsWindowTest, OpeningAsksForASiteCodeUntilOneFits)
{
    answers = {QStringLiteral("300"), QStringLiteral("0256"), QStringLiteral("0123")};
    auto window = openWindow();
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(cardwriter::siteCode(site.context->settings()), QStringLiteral("0123"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 3);
    EXPECT_TRUE(window->grid()->isColumnHidden(EmployeeFingerprintsWindow::kFirstFingerColumn));
    EXPECT_TRUE(window->grid()->isColumnHidden(EmployeeFingerprintsWindow::kWiegandIdColumn));
    EXPECT_EQ(window->grid()->model()->headerData(EmployeeFingerprintsWindow::kFirstTerminalColumn, Qt::Horizontal), QStringLiteral("Gate"));
    EXPECT_EQ(window->grid()->model()->headerData(EmployeeFingerprintsWindow::kFirstTerminalColumn, Qt::Horizontal, Qt::UserRole), 1);
    EXPECT_EQ(cell(*window, 1, EmployeeFingerprintsWindow::kFirstTerminalColumn), QStringLiteral("Access Only"));
    EXPECT_EQ(cell(*window, 0, EmployeeFingerprintsWindow::kAdminColumn), QStringLiteral("Yes"));
    EXPECT_EQ(cell(*window, 0, EmployeeFingerprintsWindow::kFingerCountColumn), QStringLiteral("2"));
    // Finger columns are consecutive from kFirstFingerColumn, so +3 is finger3, seeded as "t3".
    EXPECT_EQ(cell(*window, 0, EmployeeFingerprintsWindow::kFirstFingerColumn + 3), QStringLiteral("t3"));

    // The button shows the finger columns at kFingerWidth and switches its caption to "Hide FPs".
    click(*window, QStringLiteral("cmdHideFPs"));
    EXPECT_FALSE(window->grid()->isColumnHidden(EmployeeFingerprintsWindow::kFirstFingerColumn));
    EXPECT_EQ(window->grid()->columnWidth(EmployeeFingerprintsWindow::kFirstFingerColumn), EmployeeFingerprintsWindow::kFingerWidth);
    EXPECT_EQ(window->button(QStringLiteral("cmdHideFPs"))->text(), QStringLiteral("Hide FPs"));
}

// With "1230" stored no prompt appears. "123456" is too long and "-3" is out of range. "2" pads to
// Bob's "00002" and is in use. Each message goes through the notifier and Ann keeps "00001" until
// "42" is stored and shown as "00042".
TEST_P(EmployeeFingerprintsWindowTest, SetBioIdShowsTheMessagesAndStoresTheNewIdentifier)
{
    ASSERT_TRUE(cardwriter::setSiteCode(site.context->settings(), QStringLiteral("1230")).ok());
    auto window = openWindow();
    EXPECT_TRUE(asked.isEmpty()); // a stored four-digit code is taken as it is
    selectRow(*window, 0);
    for (const QString &typed : {QStringLiteral("123456"), QStringLiteral("-3"), QStringLiteral("2")}) {
        answers = {typed};
        click(*window, QStringLiteral("cmdSetBioID"));
    }
    EXPECT_EQ(site.notifier.informed, (QStringList{kInvalidIdMessage, kIdRangeMessage, kIdInUseMessage}));
    EXPECT_EQ(storedBioId(QStringLiteral("100")), QStringLiteral("00001"));

    answers = {QStringLiteral("42")};
    click(*window, QStringLiteral("cmdSetBioID"));
    EXPECT_EQ(storedBioId(QStringLiteral("100")), QStringLiteral("00042"));
    EXPECT_EQ(cell(*window, 0, EmployeeFingerprintsWindow::kBioIdColumn), QStringLiteral("00042"));
}

// The empty answer queue cancels the opening prompt, so writing a card asks for the code. "0300"
// is refused and nothing reaches the writer. "0042" is accepted, the user is told to place the
// card, and Bob's identifier is handed over with that code.
TEST_P(EmployeeFingerprintsWindowTest, WriteCardHandsTheIdentifierAndSiteCodeToTheWriter)
{
    auto window = openWindow(); // no code stored, the opening prompt cancelled
    // The opening prompt is discarded so only prompts from the write-card clicks would remain.
    asked.clear();
    selectRow(*window, 1);
    answers = {QStringLiteral("0300")};
    click(*window, QStringLiteral("cmdWriteCard"));
    EXPECT_EQ(site.notifier.informed, QStringList{kSiteCodeRangeMessage});
    EXPECT_TRUE(written.empty());

    site.notifier.informed.clear();
    answers = {QStringLiteral("0042")};
    click(*window, QStringLiteral("cmdWriteCard"));
    EXPECT_EQ(site.notifier.informed, QStringList{QStringLiteral("Please place the card on the writer")});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.front().cardValue, QStringLiteral("00002"));
    EXPECT_EQ(written.front().siteCode, QStringLiteral("0042"));

    // With the quick-write box ticked, a further click sends no new request through the opener.
    window->quickWriteBox()->setChecked(true);
    click(*window, QStringLiteral("cmdWriteCard"));
    EXPECT_EQ(written.size(), 1u);
}

// The report window starts seven days before today. With "between" chosen for 1 to 7 March, the
// single 23:59 change on the last day is shown. Its type is in column 5 and its formatted time in
// column 6.
TEST_P(EmployeeFingerprintsWindowTest, ChangeReportWindowRunsOverTheChosenDays)
{
    run(prod(),
        SqlQuery(QStringLiteral("insert into BIOFINGERUPDATES (staffno, ATYPE, DCHANGED) values (?, ?, ?)"),
                 {QStringLiteral("100"), QStringLiteral("Deleted"), QDateTime(QDate(2026, 3, 7), QTime(23, 59))}));
    FingerprintUpdatesWindow report(*site.context, allCardHoldersQuery());
    EXPECT_EQ(report.startDate()->date(), QDate::currentDate().addDays(-7));
    report.betweenButton()->setChecked(true);
    report.startDate()->setDate(QDate(2026, 3, 1));
    report.endDate()->setDate(QDate(2026, 3, 7));
    report.show();
    QTest::mouseClick(report.button(QStringLiteral("cmdRun")), Qt::LeftButton);
    ASSERT_EQ(report.reportGrid()->rowCount(), 1);
    EXPECT_EQ(report.reportGrid()->item(0, 5)->text(), QStringLiteral("Deleted"));
    EXPECT_EQ(report.reportGrid()->item(0, 6)->text(), QStringLiteral("23:59 07/03/2026"));
}

// The window tests run on SQLite only.
INSTANTIATE_TEST_SUITE_P(Backends, EmployeeFingerprintsWindowTest, ::testing::Values(test::TestBackend::Sqlite),
                         [](const auto &info) { return test::backendName(info.param); });

} // namespace
} // namespace qorid
