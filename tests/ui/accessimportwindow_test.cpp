// "Import from MSAccess" driven through its buttons, lists and dialogs:
// Northwind's employees into a demonstration site, from the main window.

#include "access/restrictedusers.h"
#include "app/mainwindow.h"
#include "cardholders/cardholderdata.h"
#include "cardholders/fieldselection.h"
#include "cardholders/ui/accessimportdialogs.h"
#include "cardholders/ui/accessimportwindow.h"
#include "cardholders/ui/importlistmodel.h"
#include "cardholders/visitordatabase.h"
#include "design/designtestsupport.h"
#include "design/templatebackdesign.h"
#include "design/templatebacks.h"
#include "design/templatedesign.h"
#include "frame/auditlog.h"
#include "frame/ui/messageboxnotifier.h"
#include "frame/usermaintenance.h"
#include "frame/userrights.h"
#include "printing/pagelayout.h"
#include "printing/printeracquisition.h"
#include "support/loggedinsite.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// Builds a path under the directory named by the environment variable QORID_FIXTURES_DIR.
QString fixture(const char *name) { return qEnvironmentVariable("QORID_FIXTURES_DIR") + QLatin1Char('/') + QString::fromUtf8(name); }

// Three lines of SQL selecting six columns, which is why six translation rows appear after
// loading. loadAndMap expects the window to show these lines joined by newlines.
const QStringList kSql{QStringLiteral("select EmployeeID, LastName, FirstName,"), QStringLiteral("  Title, BirthDate, Photo"),
                       QStringLiteral("from [Employees]")};

class AccessImportWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    AccessImportWindowTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    // The SQL and three saved translations go into the site settings before any window is built,
    // so every window opens with them. Each translation gives the source column, whether it is
    // ticked, the name chosen in the mapping dialog and the stored field name.
    void SetUp() override
    {
        ASSERT_TRUE(ok()) << error().toStdString();
        const AccessImportSettings settings(site.settings());
        ASSERT_TRUE(settings.setSqlLines(kSql).ok());
        // Three columns were mapped at an earlier import.
        ASSERT_TRUE(settings
                        .saveTranslations({{QStringLiteral("EmployeeID"), true, QStringLiteral("Employee Number"), QStringLiteral("StaffNo")},
                                           {QStringLiteral("LastName"), true, QStringLiteral("Surname"), QStringLiteral("Surname")},
                                           {QStringLiteral("FirstName"), true, QStringLiteral("Forenames"), QStringLiteral("Forenames")}})
                        .ok());
    }
    // Runs the query as a scalar on the EmployeeID connection and reads the result as an int.
    int count(const QString &sql) { return connection(ConnectionId::EmployeeID).scalar(SqlQuery(sql)).value().toInt(); }
    static void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Finds the translation row whose column 1 exactly matches the source column name; null when
    // no row does.
    static QTreeWidgetItem *translation(AccessImportWindow &window, const QString &column)
    {
        const auto found = window.translations()->findItems(column, Qt::MatchExactly, 1);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Loads Northwind and maps Title to "Job Title" through the mapping dialog.
    void loadAndMap(AccessImportWindow &window)
    {
        // The chooser is replaced by a lambda returning the fixture database, so loading opens no
        // file dialog.
        window.setFileChooser([](QWidget *, const QString &) { return fixture("nwind.mdb"); });
        EXPECT_EQ(window.sqlBox()->toPlainText(), kSql.join(QLatin1Char('\n')));
        click(window.findChild<QPushButton *>(QStringLiteral("cmdLoad")));
        // One row per selected column: the six columns of kSql.
        ASSERT_EQ(window.translations()->topLevelItemCount(), 6);
        EXPECT_EQ(window.pathBox()->text(), fixture("nwind.mdb"));
        EXPECT_EQ(translation(window, QStringLiteral("LastName"))->checkState(0), Qt::Checked);
        // LastName is ticked because of the translation saved in SetUp, while Title has none yet
        // and stays unticked.
        EXPECT_EQ(translation(window, QStringLiteral("Title"))->checkState(0), Qt::Unchecked);
        // ModalScript handles the modal dialog that editTranslation opens. The field box starts
        // with an empty entry, and choosing "Job Title" maps Title to the field JobTitle and ticks
        // it.
        ModalScript script({[](QWidget *modal) {
            auto *mapping = qobject_cast<AccessMappingDialog *>(modal);
            ASSERT_NE(mapping, nullptr);
            EXPECT_EQ(mapping->fieldBox()->itemText(0), QString());
            mapping->fieldBox()->setCurrentText(QStringLiteral("Job Title"));
            mapping->accept();
        }});
        window.editTranslation(translation(window, QStringLiteral("Title")));
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(translation(window, QStringLiteral("Title"))->text(3), QStringLiteral("JobTitle"));
        EXPECT_EQ(translation(window, QStringLiteral("Title"))->checkState(0), Qt::Checked);
    }
};

TEST_F(AccessImportWindowTest, LoadMapNextFilterAndImportWithPhotographs)
{
    AccessImportWindow window(*context);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Import from MSAccess"));
    // Tab 2, the row list, stays hidden until Next is pressed; after it the first tab is hidden
    // instead.
    EXPECT_FALSE(window.pages()->isTabVisible(2));
    loadAndMap(window);
    click(window.findChild<QPushButton *>(QStringLiteral("cmdNext")));
    EXPECT_TRUE(window.pages()->isTabVisible(2));
    EXPECT_FALSE(window.pages()->isTabVisible(0));
    EXPECT_EQ(window.pages()->currentIndex(), 2);
    ImportListModel *model = window.importModel();
    // Nine employees. The five columns are the tick plus the four ticked source columns, so the
    // unticked BirthDate and Photo are not listed, though Photo is still offered as the photograph
    // column.
    ASSERT_EQ(model->rowCount(), 9);
    EXPECT_EQ(model->columnCount(), 5); // tick, EmployeeID, LastName, FirstName, Title
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Title"));
    EXPECT_EQ(model->tickedCount(), 0);
    EXPECT_TRUE(window.emptyTableBox()->isChecked());
    EXPECT_TRUE(window.photoBox()->isVisibleTo(&window));
    EXPECT_EQ(window.photoColumnBox()->currentText(), QStringLiteral("Photo"));
    // The mapping made in the dialog is already in the site settings by this point.
    EXPECT_EQ(AccessImportSettings(site.settings()).translationFor(QStringLiteral("Title")).fieldName, QStringLiteral("JobTitle"));

    // A lower-case value ticks the rows holding it in any case.
    ModalScript filter({[](QWidget *modal) {
        auto *dialog = qobject_cast<AccessFilterDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->columnBox()->setCurrentText(QStringLiteral("Title"));
        // Four distinct Title values are offered.
        EXPECT_EQ(dialog->valueBox()->count(), 4);
        dialog->valueBox()->setCurrentText(QStringLiteral("sales representative"));
        dialog->accept();
    }});
    window.filterRows();
    EXPECT_TRUE(filter.finished());
    // The filter matches without regard to case, so the six "Sales Representative" rows are ticked
    // from a lower-case value.
    EXPECT_EQ(model->tickedCount(), 6);
    // Ticking by a click on the tick box of the second row (Fuller, Vice President).
    const QRect tick = window.importList()->visualRect(model->index(1, 0));
    QTest::mouseClick(window.importList()->viewport(), Qt::LeftButton, {}, tick.center());
    EXPECT_EQ(model->tickedCount(), 7);

    // The Empty Table box was checked, so this click clears it. The import then adds rows to
    // master instead of emptying it first, which is why the count ends at before + 7.
    click(window.emptyTableBox());
    window.photoBox()->setChecked(true);
    const int before = count(QStringLiteral("select count(*) from master"));
    click(window.importButton());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The notifier records the question asked before importing; the import went ahead after it.
    EXPECT_EQ(notifier.asked.value(0), QStringLiteral("Are you sure you wish to continue?"));
    // The seven ticked rows are inserted, and each gets a photograph from the Photo column because
    // the photo box is checked.
    EXPECT_EQ(window.outcome().inserted, 7);
    EXPECT_EQ(window.outcome().photographs, 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) from master")), before + 7);
    // The imported first and last names appear together in PostName, and Title lands in JobTitle
    // through the mapping made in loadAndMap.
    EXPECT_EQ(count(QStringLiteral("select count(*) from master where PostName = 'Andrew Fuller' and JobTitle = 'Vice President, Sales'")), 1);
    EXPECT_EQ(AccessImportSettings(site.settings()).photoColumn(), QStringLiteral("Photo"));
}

// The question before emptying the table is answered No by Return alone.
TEST_F(AccessImportWindowTest, ReturnAtTheEmptyTableQuestionRemovesNothing)
{
    // The earlier tests record messages through a RecordingNotifier. Logging in here with a
    // MessageBoxNotifier shows real message boxes, so the question before emptying is a
    // QMessageBox that ModalScript can reach.
    MessageBoxNotifier boxes;
    auto shown = logInAsAdministrator(site, boxes);
    ASSERT_TRUE(shown.ok()) << shown.error().toStdString();
    AccessImportWindow window(**shown);
    window.show();
    loadAndMap(window);
    click(window.findChild<QPushButton *>(QStringLiteral("cmdNext")));
    window.selectAll();
    // With the box still checked, the import asks before emptying master.
    ASSERT_TRUE(window.emptyTableBox()->isChecked());
    const int before = count(QStringLiteral("select count(*) from master"));
    ASSERT_GT(before, 0);
    // A missing or unreadable audit file yields an empty list, so the before-and-after comparison
    // still works.
    const auto auditRecords = [this] {
        const auto file = readAuditFile(auditFilePath(site.settings()));
        return file ? file->records : QStringList();
    };
    const QStringList auditBefore = auditRecords();

    bool defaultWasNo = false;
    ModalScript question({[&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        // Return presses the default button, so this records whether that default is No.
        defaultWasNo = box->defaultButton() == box->button(QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Return);
    }});
    click(window.importButton());
    EXPECT_TRUE(question.finished());
    EXPECT_TRUE(defaultWasNo);
    // After the No answer the window stays open, master keeps every row, and the audit file gains
    // no record.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from master")), before);
    EXPECT_EQ(auditRecords(), auditBefore);
}

// A query with ORDER BY is refused when loading. The test expects exactly one error naming the
// clause, no translation rows, and the window still open.
TEST_F(AccessImportWindowTest, SqlMdbtoolsRefusesIsReportedAndTheFormStaysOpen)
{
    AccessImportWindow window(*context);
    window.show();
    window.sqlBox()->setPlainText(QStringLiteral("select * from Employees\norder by LastName"));
    window.setFileChooser([](QWidget *, const QString &) { return fixture("nwind.mdb"); });
    click(window.findChild<QPushButton *>(QStringLiteral("cmdLoad")));
    ASSERT_EQ(notifier.errors.size(), 1);
    EXPECT_TRUE(notifier.errors.front().contains(QStringLiteral("ORDER BY")));
    EXPECT_EQ(window.translations()->topLevelItemCount(), 0);
    EXPECT_TRUE(window.isVisible());
    // The text was kept for the next opening all the same.
    EXPECT_EQ(AccessImportSettings(site.settings()).sqlLines().size(), 2);
}

// Triggering the menu entry shows the import window as a modal dialog, and the script drives it
// from inside. Without emptying, the nine employees are added, and the main list's count rises at
// once.
TEST_F(AccessImportWindowTest, ImportedCardHoldersAppearInTheMainListAtOnce)
{
    MainWindow main(*context);
    main.show();
    const int listed = main.browser().count().value();
    ModalScript script({[this](QWidget *modal) {
        auto *window = qobject_cast<AccessImportWindow *>(modal);
        ASSERT_NE(window, nullptr);
        loadAndMap(*window);
        click(window->findChild<QPushButton *>(QStringLiteral("cmdNext")));
        window->selectAll();
        window->emptyTableBox()->setChecked(false);
        click(window->importButton());
    }});
    main.menuAction(QStringLiteral("Import from Access"))->trigger();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(main.browser().count(), listed + 9);
    // EmployeeID is mapped to StaffNo, so staff number 9 is the Northwind employee with ID 9.
    ASSERT_TRUE(main.browser().moveToStaffNumber(QStringLiteral("9")).ok());
    EXPECT_EQ(main.browser().currentRecord().value(QStringLiteral("PostName")).toString(), QStringLiteral("Anne Dodsworth"));
}

// The windows offer what the role allows: the badge office imports through
// the window without ever seeing "Empty Table"; the security desk is not
// offered the import at all.
TEST_F(AccessImportWindowTest, TheBadgeOfficeSeesNoEmptyTableAndTheSecurityDeskNoImport)
{
    // Both users are added through the administrator's context, with role constants and the
    // password "pw", and are then logged in with their own notifiers so each session's messages
    // stay apart.
    UserMaintenance users(connection(ConnectionId::CentralGlobalID), context->user());
    UserRecord badge;
    badge.code = QStringLiteral("BADGE");
    badge.role = kBadgeOfficeRole;
    UserRecord desk;
    desk.code = QStringLiteral("DESK");
    desk.role = kSecurityDeskRole;
    ASSERT_TRUE(users.addUser(badge, QStringLiteral("pw")).ok());
    ASSERT_TRUE(users.addUser(desk, QStringLiteral("pw")).ok());

    RecordingNotifier deskNotifier;
    const auto deskContext = logIn(site, deskNotifier, desk.code, QStringLiteral("pw"));
    ASSERT_TRUE(deskContext.ok()) << deskContext.error().toStdString();
    {
        MainWindow deskWindow(**deskContext);
        deskWindow.show();
        EXPECT_FALSE(deskWindow.menuAction(QStringLiteral("Import from Access"))->isVisible());
        EXPECT_FALSE(deskWindow.menuAction(QStringLiteral("Restore Defaults"))->isVisible());
        EXPECT_FALSE(deskWindow.menuAction(QStringLiteral("&User Maintenance"))->isVisible());
        EXPECT_FALSE(deskWindow.menuAction(QStringLiteral("New &Visitors Database"))->isVisible());
        // Group membership and the print set-up, pages and imports need
        // rights the security desk has not.
        for (const QString &entry :
             {QStringLiteral("&Add Employee"), QStringLiteral("&Remove"), QStringLiteral("Print &Setup"), QStringLiteral("&Load Import"),
              QStringLiteral("&New Page"), QStringLiteral("&Edit Page"), QStringLiteral("&Delete Page")})
            EXPECT_FALSE(deskWindow.menuAction(entry)->isVisible()) << entry.toStdString();
        EXPECT_TRUE(deskWindow.menuAction(QStringLiteral("&Search"))->isVisible());
        for (const QString &button : {QStringLiteral("Print"), QStringLiteral("Card Design"), QStringLiteral("Get Photo")})
            EXPECT_TRUE(deskWindow.sideButton(button)->isHidden()) << button.toStdString();
        EXPECT_FALSE(deskWindow.sideButton(QStringLiteral("Access"))->isHidden());
        EXPECT_FALSE(deskWindow.findChild<QAction *>(QStringLiteral("cmdSelectImage"))->isVisible());
    }
    // Behind the hidden entries the logic refuses too, and changes nothing.
    const QString visitorsFolder = site.dataDir() + QStringLiteral("/visitors-desk");
    // Refused with an error naming the role, and no folder is created.
    const Status visitors = createVisitorDatabase(**deskContext, QStringLiteral("Desk Visitors"), visitorsFolder);
    ASSERT_FALSE(visitors.ok());
    EXPECT_TRUE(visitors.error().contains(kSecurityDeskRole)) << visitors.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(visitorsFolder));
    PageDefinitionStore deskPages(**deskContext);
    const Status removed = deskPages.remove(QStringLiteral("A4 2 x 5 cards"));
    ASSERT_FALSE(removed.ok());
    EXPECT_TRUE(removed.error().contains(kSecurityDeskRole)) << removed.error().toStdString();
    // Read through the administrator's context, the page still exists after the refused removal.
    EXPECT_TRUE(PageDefinitionStore(*context).page(QStringLiteral("A4 2 x 5 cards")).value().has_value());
    // Nor open the card editor or pair a back with a front.
    const QString mayNotDesign = QStringLiteral("Your role (Security desk) does not allow designing templates.");
    const TemplateBacks backs(connection(ConnectionId::GlobalIDHR));
    // Whether Main has a back is recorded first, so the refused pairing can be shown to leave it
    // unchanged.
    const auto backBefore = backs.backOf(QStringLiteral("Main")).value();
    EXPECT_EQ(TemplateDesign(**deskContext).open(QStringLiteral("Main")).error(), mayNotDesign);
    EXPECT_EQ(changePairing(**deskContext, QStringLiteral("Main"), QStringLiteral("Main Back"), PairingChange::Pair).error(), mayNotDesign);
    EXPECT_EQ(backs.backOf(QStringLiteral("Main")).value().has_value(), backBefore.has_value());
    // Nor choose a card-holder's photograph or store a signature.
    CardHolderData deskData(**deskContext);
    const QString mayNotPhotograph = QStringLiteral("Your role (Security desk) does not allow taking photos.");
    const auto photographs = deskData.photographsOf(QStringLiteral("1001")).value();
    // Guards the front() call below.
    ASSERT_FALSE(photographs.empty());
    EXPECT_EQ(deskData.choosePhotograph(QStringLiteral("1001"), photographs.front().key).error(), mayNotPhotograph);
    EXPECT_EQ(
        deskData
            .storeSignature(QStringLiteral("1001"), PictureBytes{QByteArrayLiteral("GIF89a"), QByteArrayLiteral("bmp")}, QDateTime::currentDateTime())
            .error(),
        mayNotPhotograph);
    // The desk's view of the signatures is compared with the administrator's.
    EXPECT_EQ(deskData.signaturesOf(QStringLiteral("1001")).value().size(),
              CardHolderData(*context).signaturesOf(QStringLiteral("1001")).value().size());
    // The administrators' options refuse too: unit restrictions and the
    // field selection.
    const QString mayNotManageUsers = QStringLiteral("Your role (Security desk) does not allow managing users.");
    const RestrictedUsers restrictions(**deskContext);
    // The table is read with the administrator's context, so only the desk's save is refused.
    const auto table = RestrictedUsers(*context).read();
    ASSERT_TRUE(table.ok()) << table.error().toStdString();
    EXPECT_EQ(restrictions.save(*table).error(), mayNotManageUsers);
    FieldSelection deskFields(**deskContext);
    EXPECT_EQ(deskFields.save({}).error(), mayNotManageUsers);
    EXPECT_EQ(deskFields.changeCaption(1, QStringLiteral("Surname"), QStringLiteral("Family name")).error(), mayNotManageUsers);
    // Nor may the desk choose the printer cards print on.
    PrinterConfig pdfPrinter;
    // One PDF printer configuration serves both roles: the desk is refused and no configuration
    // file appears, while the badge office then saves it and the file exists.
    pdfPrinter.deviceName = kPdfFileOutput;
    pdfPrinter.settings.insert(QStringLiteral("OutputFile"), site.dataDir() + QStringLiteral("/cards.pdf"));
    const Status printerSaved = saveCardPrinter(**deskContext, pdfPrinter);
    ASSERT_FALSE(printerSaved.ok());
    EXPECT_EQ(printerSaved.error(), QStringLiteral("Your role (Security desk) does not allow printing cards."));
    EXPECT_FALSE(QFileInfo::exists(site.settings().printerConfigFile()));

    RecordingNotifier badgeNotifier;
    const auto badgeContext = logIn(site, badgeNotifier, badge.code, QStringLiteral("pw"));
    ASSERT_TRUE(badgeContext.ok()) << badgeContext.error().toStdString();
    ASSERT_TRUE(saveCardPrinter(**badgeContext, pdfPrinter).ok());
    EXPECT_TRUE(QFileInfo::exists(site.settings().printerConfigFile()));
    MainWindow main(**badgeContext);
    main.show();
    QAction *import = main.menuAction(QStringLiteral("Import from Access"));
    ASSERT_TRUE(import->isVisible());
    for (const QString &entry :
         {QStringLiteral("&Add Employee"), QStringLiteral("&Remove"), QStringLiteral("Print &Setup"), QStringLiteral("&New Page")})
        EXPECT_TRUE(main.menuAction(entry)->isVisible()) << entry.toStdString();
    const int listed = main.browser().count().value();
    ModalScript script({[this](QWidget *modal) {
        auto *window = qobject_cast<AccessImportWindow *>(modal);
        ASSERT_NE(window, nullptr);
        loadAndMap(*window);
        click(window->findChild<QPushButton *>(QStringLiteral("cmdNext")));
        // For the badge office the Empty Table box is hidden and unchecked, so the import only
        // adds to the card-holders already there.
        EXPECT_FALSE(window->emptyTableBox()->isVisibleTo(window));
        EXPECT_FALSE(window->emptyTableBox()->isChecked());
        window->selectAll();
        click(window->importButton());
    }});
    import->trigger();
    EXPECT_TRUE(script.finished());
    // The card-holders already there stay; the nine are added.
    EXPECT_EQ(main.browser().count(), listed + 9);
}

TEST_F(AccessImportWindowTest, CancelDuringALongImportKeepsTheRowsImportedAndSaysHowMany)
{
    const AccessImportSettings settings(site.settings());
    // Orders gives 830 rows. Mapping OrderID to the staff number and ShipName to the surname makes
    // each order a card-holder.
    ASSERT_TRUE(settings.setSqlLines({QStringLiteral("select OrderID, ShipName from Orders")}).ok());
    ASSERT_TRUE(settings
                    .saveTranslations({{QStringLiteral("OrderID"), true, QStringLiteral("Employee Number"), QStringLiteral("StaffNo")},
                                       {QStringLiteral("ShipName"), true, QStringLiteral("Surname"), QStringLiteral("Surname")}})
                    .ok());
    AccessImportWindow window(*context);
    window.show();
    window.setFileChooser([](QWidget *, const QString &) { return fixture("nwind.mdb"); });
    click(window.findChild<QPushButton *>(QStringLiteral("cmdLoad")));
    click(window.findChild<QPushButton *>(QStringLiteral("cmdNext")));
    ASSERT_EQ(window.importModel()->rowCount(), 830);
    window.selectAll();
    click(window.emptyTableBox());
    const int before = count(QStringLiteral("select count(*) from master"));

    // The operator presses Cancel while the bar moves past row 200.
    bool stopSeen = false;
    QTimer watcher;
    watcher.setInterval(0);
    // With an interval of 0 the watcher runs on every pass of the event loop, which the import
    // keeps turning. Once the bar passes 200, it checks that Stop is shown and Import is disabled,
    // then stops itself so that Stop is clicked only once.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (window.progressBar()->isVisible() && window.progressBar()->value() >= 200) {
            stopSeen = window.stopButton()->isVisible() && !window.importButton()->isEnabled();
            watcher.stop();
            click(window.stopButton());
        }
    });
    watcher.start();
    click(window.importButton());
    EXPECT_TRUE(stopSeen);
    const ImportOutcome &outcome = window.outcome();
    EXPECT_TRUE(outcome.cancelled);
    // Cancelling stops part-way: at least the 200 rows already passed are in, and not all 830.
    EXPECT_GE(outcome.inserted, 200);
    EXPECT_LT(outcome.inserted, 830);
    // The rows imported before Cancel are kept: master grows by exactly the number reported.
    EXPECT_EQ(count(QStringLiteral("select count(*) from master")), before + outcome.inserted);
    ASSERT_FALSE(notifier.informed.isEmpty());
    EXPECT_TRUE(notifier.informed.back().contains(QStringLiteral("cancelled"))) << notifier.informed.back().toStdString();
    // The closing message says it was cancelled and gives the number of card-holders added.
    EXPECT_TRUE(notifier.informed.back().contains(QStringLiteral("%1 card-holders were added").arg(outcome.inserted)));
}

} // namespace
