// The batch list's rows, group selection and sort; exporting cards to a
// dated card folder and reading them back.

#include "design/cardfolder.h"
#include "design/composer.h"
#include "printing/batchlist.h"
#include "printing/batchpreview.h"
#include "printing/cardexport.h"
#include "printing/issuecaptions.h"

#include "support/loggedinsite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Tests the batch list read from the employee database, its group ticking and sort, and the export
// of cards to a card folder, most suites once per backend. MasterRecords does the card-holder
// lookup by querying master directly, and NoCancel lets every card start, so CardExporter,
// BatchPrinter and the preview functions run without a window. The exported folders are then read
// back through readCardFromFolder, readFolderRows and listFolderCards. tickedStaff reduces a list
// to the staff numbers of its ticked rows, in list order, which is how most expectations compare
// ticks.
QStringList tickedStaff(const std::vector<BatchRow> &rows)
{
    QStringList ticked;
    for (const BatchRow &row : rows) {
        if (row.ticked)
            ticked << row.staffNumber;
    }
    return ticked;
}

// Finds card-holders in master by staff number, ignoring case.
class MasterRecords : public BatchRecords {
public:
    // Only a reference is kept, so the Database must outlive this object.
    explicit MasterRecords(const Database &db) : m_db(db) {}
    Result<std::optional<CardRecord>> find(const QString &staffNumber) override
    {
        // Both sides go through upper(), so a staff number matches whatever its case, and the
        // number is bound as a value rather than put into the statement text.
        auto rows = m_db.query(SqlQuery(QStringLiteral("select * from master where upper(staffno) = upper(?)"), {staffNumber}));
        // A failed query is passed on as an error, while no matching row is an empty optional, not
        // an error.
        if (!rows)
            return makeError(rows.error());
        if (!rows->next())
            return std::optional<CardRecord>();
        // Only the first matching row is used; the record carries the whole row together with its
        // staffno and postname.
        CardRecord record{rows->record(), rows->value(QStringLiteral("staffno")).toString(), rows->value(QStringLiteral("postname")).toString()};
        return std::optional<CardRecord>(record);
    }

private:
    const Database &m_db;
};

class NoCancel : public BatchProgress {
public:
    // Returning true lets each card go ahead; the count, index and name are ignored.
    bool cardStarting(int, int, const QString &) override { return true; }
};

class BatchListTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    // Every instance builds a fresh demonstration site on the backend under test.
    BatchListTest() : LoggedInSite(GetParam(), SiteContent::Demo) {}
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }
    const Database &cardHolders() const { return connection(ConnectionId::EmployeeID); }
    std::vector<BatchRow> rows() const
    {
        // A read failure fails the test and yields an empty list.
        auto read = readDatabaseRows(cardHolders());
        EXPECT_TRUE(read.ok()) << read.error().toStdString();
        return read.valueOr({});
    }
    void addMember(const QString &group, const QString &staffNumber) const
    {
        // Group name and staff number are bound parameters, so quotes in either need no escaping.
        ASSERT_TRUE(cardHolders().execute(SqlQuery(QStringLiteral("insert into Groups (GroupName, StaffNo) values (?, ?)"), {group, staffNumber})));
    }
};

TEST_P(BatchListTest, TheListHoldsTheEmployeeDatabasesAndTheirCardHoldersByStaffNumber)
{
    const auto databases = readBatchDatabases(context->settings());
    ASSERT_TRUE(databases.ok()) << databases.error().toStdString();
    ASSERT_FALSE(databases->empty());
    // The current database named in the settings must be among those read, and it must have a
    // location.
    const BatchDatabase *current = findBatchDatabase(*databases, context->settings().currentDatabaseName());
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(current->location.isEmpty());
    EXPECT_EQ(findBatchDatabase(*databases, QStringLiteral("no such database")), nullptr);

    const std::vector<BatchRow> list = rows();
    // The demonstration site holds at least 20 card-holders, and the list starts with staff number
    // 1001.
    ASSERT_GE(list.size(), 20u);
    EXPECT_EQ(list.front().staffNumber, QStringLiteral("1001"));
    EXPECT_EQ(list.front().forename, QStringLiteral("Margaret"));
    EXPECT_EQ(list.front().surname, QStringLiteral("Hughes"));
    EXPECT_FALSE(list.front().name.isEmpty()); // postname, for the messages
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1].staffNumber, list[i].staffNumber);
    // A freshly read list has nothing ticked.
    EXPECT_TRUE(tickedStaff(list).isEmpty());
}

TEST_P(BatchListTest, SelectingAGroupTicksExactlyItsMembers)
{
    std::vector<BatchRow> list = rows();
    // 1001 and 1005 are ticked beforehand to show that ticking a group clears every tick outside
    // it.
    for (BatchRow &row : list)
        row.ticked = row.staffNumber == QLatin1String("1001") || row.staffNumber == QLatin1String("1005");
    // Group names are compared ignoring case.
    ASSERT_TRUE(tickGroupMembers(list, cardHolders(), QStringLiteral("fire WARDENS")));
    EXPECT_EQ(tickedStaff(list), (QStringList{"1002", "1011", "1014", "1019"}));

    // An unknown group is not an error, and it leaves nothing ticked.
    ASSERT_TRUE(tickGroupMembers(list, cardHolders(), QStringLiteral("no such group")));
    EXPECT_TRUE(tickedStaff(list).isEmpty());
}

TEST_P(BatchListTest, GroupNamesAndStaffNumbersAreValuesNotStatementText)
{
    // A name with quotes, and a member stored in another case than the row.
    const QString group = QStringLiteral("Say \"Hi\" O'Neil");
    // The membership is stored as ab7 while master holds AB7, so the match must ignore case.
    addMember(group, QStringLiteral("ab7"));
    ASSERT_TRUE(cardHolders().execute(SqlQuery(QStringLiteral("insert into master (StaffNo, Forenames, Surname) values ('AB7', 'A', 'B')"))));
    std::vector<BatchRow> list = rows();
    ASSERT_TRUE(tickGroupMembers(list, cardHolders(), group));
    EXPECT_EQ(tickedStaff(list), QStringList{"AB7"});
}

// One instance per available backend, each named after its backend.
INSTANTIATE_TEST_SUITE_P(Backends, BatchListTest, ::testing::ValuesIn(availableBackends()), [](const auto &info) { return backendName(info.param); });

TEST(BatchSort, TheDirectionAlternatesOnEveryClickWhicheverColumn)
{
    const auto row = [](const char *staff, const char *surname) {
        // Only staff number and surname are set; the other fields stay empty and the row unticked.
        return BatchRow{QString::fromUtf8(staff), {}, {}, QString::fromUtf8(surname), false};
    };
    std::vector<BatchRow> rows{row("2", "b"), row("10", "Ä"), row("1", "B"), row("3", "a")};
    const auto column = [&](int c) {
        QStringList texts;
        for (const BatchRow &r : rows)
            texts << r.columnText(c);
        return texts;
    };
    BatchSort sort;
    struct Click {
        int column;
        Qt::SortOrder order;
        QStringList texts;
    };
    // Byte by byte: capitals before small letters, "10" before "2", "Ä" last.
    const Click clicks[] = {
        {1, Qt::AscendingOrder, {"1", "10", "2", "3"}}, {1, Qt::DescendingOrder, {"3", "2", "10", "1"}},
        {4, Qt::AscendingOrder, {"B", "a", "b", "Ä"}},  {1, Qt::DescendingOrder, {"3", "2", "10", "1"}},
        {4, Qt::AscendingOrder, {"B", "a", "b", "Ä"}},
    };
    for (const Click &click : clicks) {
        EXPECT_EQ(sort.sort(rows, click.column), click.order) << click.column;
        EXPECT_EQ(column(click.column), click.texts) << click.column;
    }
    // The check box's column has no text: a click keeps the order (stable).
    const QStringList before = column(1);
    // Every row's text in column 0 compares equal, so a stable sort leaves column 1 as it was.
    sort.sort(rows, 0);
    EXPECT_EQ(column(1), before);
}

// ---------------------------------------------------------------------------
// Export IDs

TEST(ExportFolder, ExportingTwiceADayGivesTheDateThenTheDateFollowedByOne)
{
    QTemporaryDir root;
    // The base does not exist yet, so creating the day's folder also creates its parents.
    const QString base = root.path() + QStringLiteral("/local/not/yet");
    const QDate day(2026, 5, 10);
    const auto first = createExportFolder(base, day);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    // The folder is named after the day's date in digits, and the returned path ends with a slash.
    EXPECT_EQ(*first, base + QStringLiteral("/20260510/"));
    EXPECT_TRUE(QFileInfo(*first).isDir());
    // A trailing slash on the base gives the same folders. When the day's name is taken, 1 is
    // appended, then 2.
    const auto second = createExportFolder(base + QLatin1Char('/'), day);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, base + QStringLiteral("/202605101/"));
    EXPECT_EQ(*createExportFolder(base, day), base + QStringLiteral("/202605102/"));
    // A new day starts again without a suffix.
    EXPECT_EQ(*createExportFolder(base, day.addDays(1)), base + QStringLiteral("/20260511/"));

    // A file in the way cannot become the folder.
    QFile blocker(root.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path below a plain file cannot be created, and that is returned as an error.
    EXPECT_FALSE(createExportFolder(blocker.fileName() + QStringLiteral("/under"), day).ok());
}

TEST(ExportFolder, TheFinishingMessageNamesTheConfiguredContacts)
{
    QTemporaryDir root;
    const Settings settings(root.path());
    // With nothing in the ini, both contacts take their defaults.
    ExportContacts contacts = readExportContacts(settings);
    EXPECT_EQ(contacts.supportAddress, kDefaultSupportAddress);
    EXPECT_EQ(contacts.uploadSite, kDefaultUploadSite);
    // Keys in the Export section of the ini replace the defaults.
    ASSERT_TRUE(settings.qoridIni().writeString(QStringLiteral("Export"), QStringLiteral("SupportAddress"), QStringLiteral("cards@example.org")));
    ASSERT_TRUE(
        settings.qoridIni().writeString(QStringLiteral("Export"), QStringLiteral("UploadSite"), QStringLiteral("https://upload.example.org")));
    contacts = readExportContacts(settings);
    // The folder path is inserted as given, followed by the support address and then the upload
    // site.
    EXPECT_EQ(exportFinishedText(QStringLiteral("/data/20260510/"), contacts),
              QStringLiteral("QorID has finished Exporting.Please email the contents of /data/20260510/ to cards@example.org or upload the files to "
                             "https://upload.example.org"));
}

class CardExportTest : public ::testing::TestWithParam<TestBackend>, protected LoggedInSite {
protected:
    CardExportTest() : LoggedInSite(GetParam(), SiteContent::Demo) {}
    void SetUp() override { ASSERT_TRUE(ok()) << error().toStdString(); }

    // Each call builds its own composer, master lookup and never-cancelling progress, and exports
    // rows for the Main template into folder; magneticVisible is passed into the request as given.
    Result<ExportReport> exportRows(const QString &folder, const std::vector<BatchRow> &rows, bool magneticVisible)
    {
        const TemplateIssueCaptions issues(context->settings());
        CardComposer composer(*context, issues);
        MasterRecords records(connection(ConnectionId::EmployeeID));
        NoCancel progress;
        ExportRequest request{QStringLiteral("Main"), rows, magneticVisible, true};
        return CardExporter(*context, composer, records).run(folder, request, progress);
    }
    QTemporaryDir out;
};

TEST_P(CardExportTest, TickedCardsAreWrittenAndReadBackFromTheFolder)
{
    const std::vector<BatchRow> rows{
        {QStringLiteral("1001"), QStringLiteral("Managing Director"), QStringLiteral("Maggie"), QStringLiteral("Hughes-Smith"), true},
        {QStringLiteral("9999"), QStringLiteral("Nobody"), QStringLiteral("No"), QStringLiteral("Body"), true},
        {QStringLiteral("1003"), QStringLiteral("Finance Manager"), QStringLiteral("Priya"), QStringLiteral("Sharma"), true},
    };
    // Notices left from the site's setup are cleared, so only this export's notices are checked.
    notifier.informed.clear();
    const auto report = exportRows(out.path(), rows, false);
    ASSERT_TRUE(report.ok()) << report.error().toStdString();
    // 9999 is not in master. It is reported by the row's name (its second field) and told to the
    // user, and no ini file is written for it.
    EXPECT_EQ(report->exported, (QStringList{"1001", "1003"}));
    EXPECT_EQ(report->notFound, QStringList{"Nobody"});
    EXPECT_TRUE(report->failed.isEmpty());
    EXPECT_TRUE(notifier.informed.contains(QStringLiteral("unabled to locate Nobody")));
    EXPECT_FALSE(QFileInfo::exists(out.path() + QStringLiteral("/9999.ini")));

    // Forename and surname are the list's sub-items; without the magnetic
    // box the stripe carries the staff number.
    const auto read = readCardFromFolder(out.path(), QStringLiteral("1001"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read->holder.forename, QStringLiteral("Maggie"));
    EXPECT_EQ(read->holder.surname, QStringLiteral("Hughes-Smith"));
    EXPECT_EQ(read->holder.magStripeData, QStringLiteral("1001"));
    EXPECT_FALSE(read->holder.magStripePrint);
    // The card is read back at the size it was composed with, 321 by 202.
    EXPECT_EQ(read->card.size, QSize(321, 202));

    // readFolderRows lists the two exported cards, ticked, with forename and surname joined as the
    // name.
    const auto loaded = readFolderRows(out.path());
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ(loaded->front().staffNumber, QStringLiteral("1001"));
    EXPECT_EQ(loaded->front().name, QStringLiteral("Maggie Hughes-Smith"));
    EXPECT_TRUE(loaded->front().ticked);
}

TEST_P(CardExportTest, TwoSidedCardsCarryTheirBacksAndPrintBothSidesFromTheFolder)
{
    // "Main" is printed with "Main Back" on the demonstration site.
    const std::vector<BatchRow> rows{
        {QStringLiteral("1001"), QStringLiteral("Managing Director"), QStringLiteral("Margaret"), QStringLiteral("Hughes"), true},
        {QStringLiteral("1003"), QStringLiteral("Finance Manager"), QStringLiteral("Priya"), QStringLiteral("Sharma"), true},
    };
    const auto report = exportRows(out.path(), rows, false);
    ASSERT_TRUE(report.ok()) << report.error().toStdString();
    EXPECT_EQ(report->exported, (QStringList{"1001", "1003"}));

    // The fronts' files are as before: a reader that knows nothing of backs
    // lists the same two cards.
    const auto listed = listFolderCards(out.path());
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 2u);
    for (const BatchRow &row : rows) {
        // Each card has a back, read from cardBackFolder under the same staff number.
        EXPECT_TRUE(folderCardHasBack(out.path(), row.staffNumber)) << row.staffNumber.toStdString();
        const auto back = readCardFromFolder(cardBackFolder(out.path()), row.staffNumber);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        QStringList texts;
        for (const CardText &text : back->card.texts)
            texts << text.text;
        // Filled from the same card-holder.
        EXPECT_TRUE(texts.contains(row.staffNumber)) << texts.join('|').toStdString();
        // The back's fixed text is there as well as the holder's data.
        EXPECT_TRUE(texts.contains(QStringLiteral("If found, please return to:")));
    }

    // The previews of both modes give the card its back.
    {
        const TemplateIssueCaptions issues(context->settings());
        CardComposer composer(*context, issues);
        MasterRecords records(connection(ConnectionId::EmployeeID));
        // The database preview's back fills LblData1 with the first row's staff number.
        const auto fromDatabase = databasePreviewCanvas(*context, composer, records, QStringLiteral("Main"), rows.front(), false);
        ASSERT_TRUE(fromDatabase.ok() && fromDatabase->has_value());
        ASSERT_TRUE((*fromDatabase)->back.has_value());
        EXPECT_NE((*fromDatabase)->back->findText(QStringLiteral("LblData1")), nullptr);
        EXPECT_EQ((*fromDatabase)->back->findText(QStringLiteral("LblData1"))->text, QStringLiteral("1001"));
        // The folder preview reads the back that was just exported.
        const auto fromFolder = folderPreviewCanvas(composer, out.path(), rows.back(), false);
        ASSERT_TRUE(fromFolder.ok()) << fromFolder.error().toStdString();
        EXPECT_TRUE(fromFolder->back.has_value());
    }

    // Printing from the folder must print both cards.
    const QString pdf = out.filePath(QStringLiteral("cards.pdf"));
    {
        BatchRequest request;
        request.source = BatchSource::Folder;
        request.folder = out.path();
        request.cards = {{QStringLiteral("1001"), QStringLiteral("Margaret Hughes")}, {QStringLiteral("1003"), QStringLiteral("Priya Sharma")}};
        const auto output = pdfBatchOutput(pdf);
        const TemplateIssueCaptions issues(context->settings());
        CardComposer composer(*context, issues);
        MasterRecords records(connection(ConnectionId::EmployeeID));
        NoCancel progress;
        const BatchReport printed = BatchPrinter(*context, composer, *output, records).run(request, progress);
        EXPECT_EQ(printed.count(CardOutcome::Printed), 2);
    }
    ASSERT_TRUE(QFile::exists(pdf));
    // Two cards with two sides each give four pages; the count can be checked only when pdfinfo is
    // installed, otherwise the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // Allows up to 30 seconds for pdfinfo to finish.
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
}

TEST_P(CardExportTest, WithTheMagneticBoxTheStripeCarriesTheControllerCardNumber)
{
    const TemplateIssueCaptions issues(context->settings());
    CardComposer composer(*context, issues);
    // The expected stripe value is taken from the composer before the export runs.
    const QString cardNumber = composer.cardNumberOf(QStringLiteral("1002"));
    const auto report =
        exportRows(out.path(), {{QStringLiteral("1002"), QStringLiteral("x"), QStringLiteral("David"), QStringLiteral("Okafor"), true}}, true);
    ASSERT_TRUE(report.ok());
    const auto read = readCardFromFolder(out.path(), QStringLiteral("1002"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->holder.magStripeData, cardNumber);
    EXPECT_TRUE(read->holder.magStripePrint);
}

TEST_P(CardExportTest, AFolderCardWithoutStripeDataIsNotEncoded)
{
    // Exported with the magnetic box, so the ini has a MagStripe section whose Data key the cases
    // edit.
    ASSERT_TRUE(exportRows(out.path(), {{QStringLiteral("1001"), QStringLiteral("x"), QStringLiteral("M"), QStringLiteral("H"), true}}, true).ok());
    const TemplateIssueCaptions issues(context->settings());
    CardComposer composer(*context, issues);
    const BatchRow row{QStringLiteral("1001"), QStringLiteral("M H"), QStringLiteral("M"), QStringLiteral("H"), true};
    const IniFile card(out.path() + QStringLiteral("/1001.ini"));
    struct Case {
        const char *what;
        std::optional<QString> data; // nothing: the key is removed
        StripeEncoding encode;
        QString cardData;
    };
    // An empty Data key turns encoding off and leaves no card data. A missing key falls back to
    // the staff number with encoding on, and data of its own is used as written.
    const Case cases[] = {
        {"empty data", QString(), StripeEncoding::Off, QString()},
        {"no data key", std::nullopt, StripeEncoding::On, QStringLiteral("1001")},
        {"own data", QStringLiteral("778899"), StripeEncoding::On, QStringLiteral("778899")},
    };
    // The cases run in order on the same ini file, each first rewriting or removing the key.
    for (const Case &c : cases) {
        if (c.data)
            ASSERT_TRUE(card.writeString(QStringLiteral("MagStripe"), QStringLiteral("Data"), *c.data));
        else
            ASSERT_TRUE(card.deleteKey(QStringLiteral("MagStripe"), QStringLiteral("Data")));
        const auto canvas = folderPreviewCanvas(composer, out.path(), row, true);
        ASSERT_TRUE(canvas.ok()) << c.what;
        EXPECT_EQ(canvas->encode, c.encode) << c.what;
        EXPECT_EQ(canvas->cardData, c.cardData) << c.what;
    }
}

TEST_P(CardExportTest, ABrokenPictureIsNamedAndTheCardStillComposed)
{
    ASSERT_TRUE(exportRows(out.path(), {{QStringLiteral("1001"), QStringLiteral("x"), QStringLiteral("M"), QStringLiteral("H"), true}}, false).ok());
    // The exported picture is overwritten with bytes that are not an image.
    QFile photo(out.path() + QStringLiteral("/1001.bmp"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("not a bitmap");
    photo.close();
    notifier.informed.clear();
    const TemplateIssueCaptions issues(context->settings());
    CardComposer composer(*context, issues);
    const BatchRow row{QStringLiteral("1001"), QStringLiteral("M H"), QStringLiteral("M"), QStringLiteral("H"), true};
    const auto canvas = folderPreviewCanvas(composer, out.path(), row, false);
    ASSERT_TRUE(canvas.ok());
    // Exactly one notice names the broken file, and the card still has its texts.
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed.front().contains(QStringLiteral("1001.bmp is not a picture"))) << notifier.informed.front().toStdString();
    EXPECT_FALSE(canvas->card.texts.empty());

    // A folder that is gone is an error, not an empty card.
    EXPECT_FALSE(folderPreviewCanvas(composer, out.path() + QStringLiteral("/gone"), row, false).ok());
}

// Only SQLite and embedded Firebird here, not every available backend.
INSTANTIATE_TEST_SUITE_P(Backends, CardExportTest, ::testing::Values(TestBackend::Sqlite, TestBackend::FirebirdEmbedded),
                         [](const auto &info) { return backendName(info.param); });

// The codes of a card travel in its own file and are drawn again.
TEST(CardFolderCodes, TheBarcodeAndQrCodeOfEachCardComeBackFromTheFolder)
{
    QTemporaryDir out;
    CardModel card = newCardCanvas(CanvasKind::Print);
    card.size = QSize(321, 202);
    LinearBarcodeMark barcode;
    barcode.settings.symbology = 3;
    barcode.settings.position = QPoint(10, 150);
    barcode.settings.height = 30;
    barcode.settings.textMode = BarcodeTextMode::Code;
    barcode.value = QStringLiteral("1001");
    card.codes.barcode = barcode;
    QrMark qr;
    qr.box = QRect(250, 10, 60, 60);
    qr.value = QStringLiteral("Margaret Hughes");
    card.codes.qr = qr;
    // The same card is written twice, first with both codes for 1001, then with a changed barcode
    // and no QR code for 1002, so each file must hold its own codes.
    ASSERT_TRUE(writeCardToFolder(out.path(), card, {QStringLiteral("1001"), QStringLiteral("M"), QStringLiteral("H"), {}, false}));
    card.codes.barcode->value = QStringLiteral("1002");
    card.codes.qr.reset();
    ASSERT_TRUE(writeCardToFolder(out.path(), card, {QStringLiteral("1002"), QStringLiteral("D"), QStringLiteral("O"), {}, false}));

    const auto first = readCardFromFolder(out.path(), QStringLiteral("1001"));
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first->problems.isEmpty()) << first->problems.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(first->card.codes.barcode.has_value());
    EXPECT_EQ(first->card.codes.barcode->value, QStringLiteral("1001"));
    EXPECT_EQ(first->card.codes.barcode->settings.position, QPoint(10, 150));
    EXPECT_EQ(first->card.codes.barcode->settings.textMode, BarcodeTextMode::Code);
    // The bars are drawn again from the stored value when the card is read, not just restored from
    // settings.
    EXPECT_FALSE(first->card.codes.barcode->symbol.bars.empty());
    ASSERT_TRUE(first->card.codes.qr.has_value());
    EXPECT_EQ(first->card.codes.qr->box, QRect(250, 10, 60, 60));
    EXPECT_FALSE(first->card.codes.qr->symbol.bars.empty());

    const auto second = readCardFromFolder(out.path(), QStringLiteral("1002"));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->card.codes.barcode->value, QStringLiteral("1002"));
    EXPECT_FALSE(second->card.codes.qr.has_value());

    // A value the symbology refuses is named; the card goes on without it.
    const IniFile file(out.path() + QStringLiteral("/1002.ini"));
    ASSERT_TRUE(file.writeInteger(QStringLiteral("Barcode"), QStringLiteral("Symbology"), 0)); // digits only
    ASSERT_TRUE(file.writeString(QStringLiteral("Barcode"), QStringLiteral("Value"), QStringLiteral("letters")));
    // Reading still succeeds: the refused barcode is left off the card, and exactly one problem is
    // listed.
    const auto refused = readCardFromFolder(out.path(), QStringLiteral("1002"));
    ASSERT_TRUE(refused.ok());
    EXPECT_FALSE(refused->card.codes.barcode.has_value());
    EXPECT_EQ(refused->problems.size(), 1);
}

} // namespace
