// The batch print window driven as an operator drives it: ticking rows,
// choosing a group, sorting, the list menu, the preview, Export IDs, the
// print indent, resuming unfinished batches, and the main window's two
// commands that open it.

#include "app/mainwindow.h"
#include "frame/sitedatabases.h"
#include "platform/db/backend.h"
#include "printing/batchjournal.h"
#include "printing/cardexport.h"
#include "printing/printindent.h"
#include "printing/ui/batchlistmodel.h"
#include "printing/ui/batchprintwindow.h"
#include "printing/ui/batchprogressdialog.h"
#include "printing/ui/cardpreviewdialog.h"
#include "printing/ui/printindentdialog.h"

#include "support/cliharness.h"
#include "support/loggedinsite.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace qorid;
using namespace qorid::test;

namespace {

// Runs `act` on the next modal window as soon as it is shown.
void whenModal(std::function<void(QWidget *)> act)
{
    // Polls every 20 ms rather than waiting on a signal, because the caller's next click opens the
    // modal with exec(), which blocks; the timer then fires inside that dialog's event loop. Call
    // it before the action that opens the modal. The timer has no parent and deletes itself
    // through deleteLater. It stops before calling act, so act's own clicks and nested loops
    // cannot trigger a second run on the same dialog.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// Closes the list of printed and failed cards as soon as it is shown; the
// progress window, modal too, is left alone.
void closeResultList()
{
    // Unlike whenModal, ticks that find some other modal, such as the progress window, fail the
    // qobject_cast and are ignored. Polling goes on until the result list itself becomes the
    // active modal.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto *result = qobject_cast<BatchResultDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            QTest::mouseClick(result->cmdClose(), Qt::LeftButton);
        }
    });
    timer->start();
}

// The one printer of the computer: a PDF file.
class PdfPrinter final : public PrinterCatalogue {
public:
    // Lookup by name finds nothing for any name, so systemDefault is the only way a window gets a
    // printer here.
    std::unique_ptr<QPrinter> installed(const QString &) const override { return nullptr; }
    std::unique_ptr<QPrinter> systemDefault() const override
    {
        // Each call builds a fresh printer from the current value of file, so a test can point
        // later batches at a new PDF between windows.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        printer->setResolution(150);
        return printer;
    }
    // Tests set this to a path inside a folder that is never created, so that a batch fails to
    // print, or to a plain path in the temporary folder.
    QString file;
};

// Staff numbers come out in the model's current row order, so comparing against a fixed list
// depends on how the rows are sorted at that moment.
QStringList tickedStaff(const BatchListModel &model)
{
    QStringList ticked;
    for (const BatchRow &row : model.rows()) {
        if (row.ticked)
            ticked << row.staffNumber;
    }
    return ticked;
}

// Each test gets a SQLite site with the demo content, logged in, plus a database-mode window on
// the "Main" template that is shown before the test body runs.
class BatchWindowTest : public ::testing::Test, protected LoggedInSite {
protected:
    BatchWindowTest() : LoggedInSite(TestBackend::Sqlite, SiteContent::Demo) {}
    void SetUp() override
    {
        // An assertion in SetUp stops the test before the window is built, and prints the site's
        // error text.
        ASSERT_TRUE(ok()) << error().toStdString();
        window = std::make_unique<BatchPrintWindow>(*context, BatchWindowMode::Database, QStringLiteral("Main"));
        // The folder opener is replaced, so Export IDs only records each folder in opened instead
        // of opening it on the desktop.
        window->setFolderOpener([this](const QString &folder) { opened << folder; });
        window->show();
        // The clicks below rely on visualRect and header geometry, which are only meaningful once
        // the window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QTreeView *list() const { return window->list(); }
    QModelIndex cell(int row, int column) const { return window->model().index(row, column); }
    // Returns the index of the row in the model's current order, or -1 when no row has that staff
    // number.
    int rowOf(const QString &staffNumber) const
    {
        const auto &rows = window->model().rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].staffNumber == staffNumber)
                return int(i);
        }
        return -1;
    }
    // Asks the view's style where it draws the check indicator inside the cell in column 0. The
    // click then lands on the box and toggles the tick instead of only highlighting the row.
    void clickCheckBox(int row)
    {
        QStyleOptionViewItem option;
        option.initFrom(list());
        option.rect = list()->visualRect(cell(row, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    }
    void clickHeader(int column)
    {
        QHeaderView *header = list()->header();
        // Clicks the middle of the section. sectionViewportPosition already allows for horizontal
        // scrolling.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    QAction *menuEntry(const QString &caption) const
    {
        // The match is on the exact caption, including the & mnemonic marker, and gives nullptr
        // when no entry has that text.
        for (QAction *action : window->listMenu()->actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    }

    // Destroyed with the fixture. BatchResumeTest resets it in SetUp so that it can build its own
    // windows.
    std::unique_ptr<BatchPrintWindow> window;
    // Folders from Export IDs, in the order they were passed to the folder opener.
    QStringList opened;
};

TEST_F(BatchWindowTest, DatabaseModeListsTheCardHoldersAndFolderModeTheImportBox)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("frmPrintEmployees"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Print Employee"));
    EXPECT_GE(window->model().rowCount(), 20);
    EXPECT_TRUE(tickedStaff(window->model()).isEmpty());
    EXPECT_EQ(window->databaseBox()->currentText().toUpper(), context->settings().currentDatabaseName().toUpper());
    EXPECT_EQ(window->templateBox()->currentText(), QStringLiteral("Main"));
    // isVisible is only a fair check here because SetUp showed the window; the folder window below
    // is shown for the same reason.
    EXPECT_TRUE(window->databaseBox()->isVisible());
    EXPECT_FALSE(window->importBox()->isVisible());
    EXPECT_TRUE(window->button(QStringLiteral("Export IDs"))->isVisible());
    for (const char *caption : {"Preview Page", "Indent", "Print IDs", "Print Page", "Printer Setup", "Exit", "Select a Group"})
        EXPECT_NE(window->button(QString::fromUtf8(caption)), nullptr) << caption;
    EXPECT_TRUE(window->magneticBox()->isVisible());
    EXPECT_TRUE(window->magneticBox()->isChecked());

    BatchPrintWindow folder(*context, BatchWindowMode::Folder, QStringLiteral("Main"));
    folder.show();
    EXPECT_FALSE(folder.databaseBox()->isVisible());
    EXPECT_TRUE(folder.importBox()->isVisible());
    EXPECT_FALSE(folder.button(QStringLiteral("Export IDs"))->isVisible());
    // Folder mode lists nothing until a folder is loaded; see the export test's Load step.
    EXPECT_EQ(folder.model().rowCount(), 0);
}

TEST_F(BatchWindowTest, TheMagneticBoxFollowsGlobalIni)
{
    const IniFile global = context->settings().globalFile(QStringLiteral("global.ini"));
    // With MagStripe off, the box stays visible but unticked.
    ASSERT_TRUE(global.writeBool(QStringLiteral("Settings"), QStringLiteral("MagStripe"), false));
    BatchPrintWindow unticked(*context, BatchWindowMode::Database, QStringLiteral("Main"));
    // isHidden is used because these windows are never shown; isVisible would be false for them
    // whatever the setting.
    EXPECT_FALSE(unticked.magneticBox()->isHidden());
    EXPECT_FALSE(unticked.magneticBox()->isChecked());
    ASSERT_TRUE(global.writeBool(QStringLiteral("Settings"), QStringLiteral("MagStripe"), true));
    // MagStripeVis off hides the box and also leaves it unticked, even though MagStripe is on.
    ASSERT_TRUE(global.writeBool(QStringLiteral("Settings"), QStringLiteral("MagStripeVis"), false));
    BatchPrintWindow hidden(*context, BatchWindowMode::Database, QStringLiteral("Main"));
    EXPECT_TRUE(hidden.magneticBox()->isHidden());
    EXPECT_FALSE(hidden.magneticBox()->isChecked());
}

TEST_F(BatchWindowTest, ClickingCheckBoxesAndTheListMenuTickRows)
{
    clickCheckBox(0);
    clickCheckBox(2);
    EXPECT_EQ(tickedStaff(window->model()).size(), 2);
    // A second click on row 0 unticks it, leaving only row 2.
    clickCheckBox(0);
    EXPECT_EQ(tickedStaff(window->model()), QStringList{window->model().rows()[2].staffNumber});

    menuEntry(QStringLiteral("&Select all"))->trigger();
    EXPECT_EQ(tickedStaff(window->model()).size(), window->model().rowCount());
    menuEntry(QStringLiteral("&Deselect all"))->trigger();
    EXPECT_TRUE(tickedStaff(window->model()).isEmpty());

    // Highlight rows 3 and 4 by clicking, then tick them from the menu.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(cell(3, 1)).center());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, list()->visualRect(cell(4, 1)).center());
    menuEntry(QStringLiteral("Select &Highlighted"))->trigger();
    // The ticks follow the highlighted rows in row order.
    EXPECT_EQ(tickedStaff(window->model()), (QStringList{window->model().rows()[3].staffNumber, window->model().rows()[4].staffNumber}));
}

TEST_F(BatchWindowTest, SelectAGroupTicksExactlyItsMembers)
{
    // Row 0 is ticked first, so the exact match below shows that choosing a group clears ticks
    // outside it.
    clickCheckBox(0);
    QString prompt;
    // Registered before the button click, because the group chooser runs modally inside that
    // click.
    whenModal([&](QWidget *dialog) {
        prompt = dialog->findChild<QLabel *>(QStringLiteral("lblPlease"))->text();
        auto *names = dialog->findChild<QComboBox *>();
        names->setCurrentIndex(names->findText(QStringLiteral("First Aiders")));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QTest::mouseClick(window->button(QStringLiteral("Select a Group")), Qt::LeftButton);
    EXPECT_EQ(prompt, QStringLiteral("Please select a group"));
    // First Aiders in the demo content are staff 1005, 1007 and 1009.
    EXPECT_EQ(tickedStaff(window->model()), (QStringList{"1005", "1007", "1009"}));
}

TEST_F(BatchWindowTest, ClickingAHeaderTwiceSortsUpThenDown)
{
    clickHeader(4); // Surname
    const auto surnames = [&] {
        QStringList texts;
        for (const BatchRow &row : window->model().rows())
            texts << row.surname;
        return texts;
    };
    QStringList ascending = surnames();
    // Order is checked on UTF-8 bytes, so the model's sort must agree with a plain byte
    // comparison.
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); }));
    EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(4);
    QStringList descending = surnames();
    std::reverse(descending.begin(), descending.end());
    // Reversing the descending list must give back the ascending one. Rows with equal surnames do
    // not upset this, because only the surname texts are compared.
    EXPECT_EQ(descending, ascending);
    EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The ticks travel with their rows.
    window->tickGroup(QStringLiteral("Night Shift"));
    clickHeader(1);
    // The sort on column 1 reorders the rows. The ticked set is sorted here because tickedStaff
    // reports row order.
    QStringList ticked = tickedStaff(window->model());
    ticked.sort();
    EXPECT_EQ(ticked, (QStringList{"1004", "1014", "1016"}));
}

TEST_F(BatchWindowTest, PreviewShowsTheHighlightedCardOnAPrintCanvas)
{
    const int row = rowOf(QStringLiteral("1003"));
    ASSERT_GE(row, 0);
    // Setting the current index highlights the row without ticking it; Preview uses the
    // highlighted row.
    list()->setCurrentIndex(cell(row, 1));
    QString staffNumber;
    QString title;
    whenModal([&](QWidget *dialog) {
        auto *preview = qobject_cast<CardPreviewDialog *>(dialog);
        ASSERT_NE(preview, nullptr);
        staffNumber = preview->canvas().staffNumber;
        title = preview->printAction()->text();
        // Closing through the exit action ends the preview's modal loop, so trigger below returns.
        preview->exitAction()->trigger();
    });
    menuEntry(QStringLiteral("&Preview"))->trigger();
    EXPECT_EQ(staffNumber, QStringLiteral("1003"));
    EXPECT_EQ(title, QStringLiteral("&Print"));
}

TEST_F(BatchWindowTest, ExportIdsWritesTheTickedCardsToADatedFolderEachTime)
{
    QTemporaryDir local;
    // Points LocalDataDirectory at a temporary folder, so the dated export folders are created
    // there and removed with it.
    ASSERT_TRUE(context->settings().qoridIni().writeString(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), local.path()));
    window->tickGroup(QStringLiteral("First Aiders"));
    // Cleared so that back() below can only be a message from these two exports.
    notifier.informed.clear();
    QTest::mouseClick(window->button(QStringLiteral("Export IDs")), Qt::LeftButton);
    QTest::mouseClick(window->button(QStringLiteral("Export IDs")), Qt::LeftButton);

    // The first export goes to a folder named by today's date in yyyyMMdd form. The second finds
    // that name taken and uses the same name with "1" appended. Both are reported with a trailing
    // slash.
    const QString dated = local.path() + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    ASSERT_EQ(opened, (QStringList{dated + QLatin1Char('/'), dated + QStringLiteral("1/")}));
    for (const QString &folder : opened) {
        QStringList files = QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
        // Each folder holds one ini per ticked card plus wImages.ini. entryList is sorted by name,
        // so the order is fixed.
        EXPECT_EQ(files, (QStringList{"1005.ini", "1007.ini", "1009.ini", "wImages.ini"})) << folder.toStdString();
    }
    EXPECT_EQ(notifier.informed.back(), exportFinishedText(opened.back(), readExportContacts(context->settings())));

    // Loading the folder back in folder mode lists its cards, ticked.
    BatchPrintWindow folder(*context, BatchWindowMode::Folder, QStringLiteral("Main"));
    folder.show();
    folder.folderEdit()->setText(opened.front());
    QTest::mouseClick(folder.button(QStringLiteral("Load")), Qt::LeftButton);
    // Loaded cards come in already ticked, in the same staff order as the export.
    EXPECT_EQ(tickedStaff(folder.model()), (QStringList{"1005", "1007", "1009"}));
}

TEST_F(BatchWindowTest, IndentRefusesTextThatIsNotANumber)
{
    bool stillOpen = false;
    QStringList toldFirst;
    whenModal([&](QWidget *dialog) {
        auto *indent = qobject_cast<PrintIndentDialog *>(dialog);
        ASSERT_NE(indent, nullptr);
        // The top indent starts at 0 on this site.
        EXPECT_EQ(indent->edtTop()->text(), QStringLiteral("0"));
        indent->edtTop()->clear();
        QTest::keyClicks(indent->edtTop(), QStringLiteral("abc"));
        QTest::mouseClick(indent->cmdOK(), Qt::LeftButton);
        // Read right after the invalid OK: the dialog must still be open so the operator can
        // correct the value.
        stillOpen = indent->isVisible();
        // Copied at this point, so toldFirst holds only what the invalid OK produced.
        toldFirst = notifier.informed;
        indent->edtTop()->clear();
        QTest::keyClicks(indent->edtTop(), QStringLiteral("5"));
        indent->edtLeft()->clear();
        QTest::keyClicks(indent->edtLeft(), QStringLiteral("2.5"));
        // Valid values close the dialog, which ends the Indent click below.
        QTest::mouseClick(indent->cmdOK(), Qt::LeftButton);
    });
    // Cleared before the click, and so before the lambda runs inside the dialog's loop.
    notifier.informed.clear();
    QTest::mouseClick(window->button(QStringLiteral("Indent")), Qt::LeftButton);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(toldFirst, QStringList{kInvalidNumberText}); // once, not once per way out of the box
    const IniFile ini = context->settings().qoridIni();
    EXPECT_EQ(ini.readString(QStringLiteral("Printer"), QStringLiteral("IndentTopMM")), QStringLiteral("5"));
    // The key is spelled IndentleftMM, with a lower-case l, in the ini.
    EXPECT_EQ(ini.readString(QStringLiteral("Printer"), QStringLiteral("IndentleftMM")), QStringLiteral("2.5"));
    // The pixel values are stored next to the mm values. At 18.9 pixels per 5 mm, 2.5 mm gives
    // about 9.45, stored as 9.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Printer"), QStringLiteral("IndentTop"), -1), 19); // 5 mm = 18.9 pixels
    EXPECT_EQ(ini.readInteger(QStringLiteral("Printer"), QStringLiteral("Indentleft"), -1), 9);
    // readPrintIndent returns the pixel value, not the mm text.
    EXPECT_EQ(readPrintIndent(context->settings()).top, 19);
}

TEST_F(BatchWindowTest, TheMainWindowOpensItAndGetsItsDatabaseBack)
{
    // The fixture's window is dropped, so the only print window is the one the main window opens.
    window.reset();
    MainWindow main(*context);
    // Taken before either command runs, to check that closing the print window restores the
    // card-holder connection.
    const QString location = connection(ConnectionId::EmployeeID).location();
    for (const char *caption : {"&Print Group", "&Load Import"}) {
        QAction *action = main.menuAction(QString::fromUtf8(caption));
        ASSERT_NE(action, nullptr) << caption;
        EXPECT_TRUE(action->isEnabled()) << caption;
        QString opened;
        bool exportShown = false;
        // Registered afresh on each pass, before trigger, because each command opens its window
        // modally.
        whenModal([&](QWidget *dialog) {
            opened = dialog->objectName();
            exportShown = dialog->findChild<QPushButton *>(QStringLiteral("cmdExportIDs"))->isVisible();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdExit")), Qt::LeftButton);
        });
        action->trigger();
        EXPECT_EQ(opened, QStringLiteral("frmPrintEmployees")) << caption;
        // The export button shows only for Print Group; Load Import opens the window in folder
        // mode, where it is hidden.
        EXPECT_EQ(exportShown, QByteArray(caption) == "&Print Group") << caption;
        EXPECT_EQ(connection(ConnectionId::EmployeeID).location(), location) << caption;
    }
}

class BatchResumeTest : public BatchWindowTest {
protected:
    // Drops the fixture's window so each test builds its own window with the PDF printer.
    void SetUp() override
    {
        BatchWindowTest::SetUp();
        window.reset();
        ASSERT_TRUE(out.isValid());
    }
    // Counts tidExpire rows for one staff number through the GlobalIDHR connection. The tests
    // expect one row per printed card.
    int issueRecords(const QString &staffNumber) const
    {
        return connection(ConnectionId::GlobalIDHR)
            .scalar(SqlQuery(QStringLiteral("select count(*) from tidExpire where STAFFNO = ?"), {staffNumber}))
            ->toInt();
    }
    // A copy of the card-holder database, "OTHER" in the list, in which the
    // staff numbers `missing` belong to nobody.
    QString addOtherDatabase(const QStringList &missing)
    {
        // Makes a copy of the local tables file under the site root and registers it as OTHER in
        // dblist. It then points the card-holder connection at the copy, deletes the `missing`
        // staff there, and points the connection back. The deletes must run while connected to the
        // copy, or the shown database would lose the rows. Returns the copy's folder path.
        const QString here = connection(ConnectionId::EmployeeID).location();
        const QString other = site.root() + QStringLiteral("/other/");
        EXPECT_TRUE(QDir().mkpath(other));
        EXPECT_TRUE(QFile::copy(QDir(here).filePath(kLocalTablesFileName), other + kLocalTablesFileName));
        auto list = openDatabaseList(context->settings());
        EXPECT_TRUE(list.ok());
        EXPECT_TRUE(list.value()
                        ->execute(SqlQuery(QStringLiteral("insert into dblist (Name, Type, Location) values (?, ?, ?)"),
                                           {QStringLiteral("OTHER"), QStringLiteral("Employee"), other}))
                        .ok());
        EXPECT_TRUE(context->global().connectCardHolderTo(other));
        for (const QString &staffNumber : missing)
            EXPECT_TRUE(
                connection(ConnectionId::EmployeeID).execute(SqlQuery(QStringLiteral("delete from master where StaffNo = ?"), {staffNumber})).ok());
        EXPECT_TRUE(context->global().connectCardHolderTo(here));
        return other;
    }

    QTemporaryDir out;
    PdfPrinter printer;
};

TEST_F(BatchResumeTest, AnUnfinishedBatchOutlivesACommandLineBatchAndResumesInItsOwnDatabase)
{
    // These staff are deleted from OTHER, so a resume could only print them from the database the
    // batch started on.
    const QStringList cards{"1001", "1002", "1003"};
    const QString other = addOtherDatabase(cards);
    QString employees;

    // The window's batch: the printer takes no sheet.
    printer.file = out.filePath(QStringLiteral("missing/cards.pdf"));
    {
        BatchPrintWindow first(*context, BatchWindowMode::Database, QStringLiteral("Main"), nullptr, printer);
        first.show();
        // Name of the database the batch starts on; the resume question must mention it.
        employees = first.databaseBox()->currentText();
        for (const QString &staffNumber : cards) {
            const auto &rows = first.model().rows();
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const BatchRow &r) { return r.staffNumber == staffNumber; });
            ASSERT_NE(row, rows.end());
            first.model().setTicked(int(row - rows.begin()), true);
        }
        // Armed before Print IDs, because printing blocks in modal windows until the result list
        // is closed.
        closeResultList();
        QTest::mouseClick(first.button(QStringLiteral("Print IDs")), Qt::LeftButton);
    }
    ASSERT_EQ(claimUnfinishedBatches(context->settings()).size(), 1u);

    // A command-line batch in between leaves it alone.
    const TestSite &files = site;
    // A separate batch from the command line, printing First Aiders to a PDF; each output line is
    // a staff number, a tab, and the outcome.
    const CliRun between =
        runQoridctl({"--config-dir", files.configDir(), "--user", kTestAdmin, "--password-file", files.passwordFile(), "print-batch", "--template",
                     "Main", "--group", "First Aiders", "--pdf", out.filePath(QStringLiteral("aiders.pdf"))});
    ASSERT_EQ(between.exitCode, 0) << between.err.toStdString();
    EXPECT_EQ(between.outLines(), (QStringList{"1005\tprinted", "1007\tprinted", "1009\tprinted"}));

    // The window opened on the other database offers it with its counts and
    // prints it from the database it was started on.
    printer.file = out.filePath(QStringLiteral("resumed.pdf"));
    BatchPrintWindow second(*context, BatchWindowMode::Database, QStringLiteral("Main"), nullptr, printer);
    second.show();
    // The combo box text is set and changeDatabase is called as well. This leaves the window on
    // OTHER, where staff 1001 to 1003 do not exist.
    second.databaseBox()->setCurrentText(QStringLiteral("OTHER"));
    second.changeDatabase(QStringLiteral("OTHER"));
    const int otherRows = second.model().rowCount();
    notifier.asked.clear();
    notifier.informed.clear();
    second.offerUnfinishedBatches();
    ASSERT_EQ(notifier.asked.size(), 1);
    // Only the start and end of the question are checked; the start time of the batch sits between
    // them.
    EXPECT_TRUE(notifier.asked[0].startsWith(QStringLiteral("A batch of 3 cards (ID Type \"Main\", database %1) started ").arg(employees)))
        << notifier.asked[0].toStdString();
    EXPECT_TRUE(notifier.asked[0].endsWith(
        QStringLiteral(" did not finish: 0 printed, 3 failed, 0 skipped, 0 not yet done. Do you wish to print the 3 cards not printed now?")))
        << notifier.asked[0].toStdString();
    EXPECT_EQ(notifier.informed, QStringList{kFinishedPrintingText});
    // One record each: 1001 to 1003 from the resumed batch, and 1005, 1007 and 1009 from the
    // command-line batch.
    for (const QString &staffNumber : cards + QStringList{"1005", "1007", "1009"})
        EXPECT_EQ(issueRecords(staffNumber), 1) << staffNumber.toStdString();
    EXPECT_TRUE(claimUnfinishedBatches(context->settings()).empty());
    // The window is back on the database it shows.
    EXPECT_EQ(connection(ConnectionId::EmployeeID).location(), other);
    EXPECT_EQ(second.model().rowCount(), otherRows);

    // Nothing is left to offer.
    notifier.asked.clear();
    // The finished journal is gone, so a second offer asks nothing.
    second.offerUnfinishedBatches();
    EXPECT_TRUE(notifier.asked.isEmpty());
}

TEST_F(BatchResumeTest, TheOlderJournalIsOfferedOnce)
{
    const JournalFiles older = JournalFiles::older(context->settings());
    QFile request(older.request);
    ASSERT_TRUE(request.open(QIODevice::WriteOnly));
    // A hand-written request in the older journal with no database in it. The question therefore
    // says it prints from the window's database.
    request.write(R"({"source":"database","template":"Main","cards":[["1001","A"],["1002","B"]]})");
    request.close();
    // Declining here must still remove the file, so the second offer below asks nothing.
    notifier.answer = false;
    BatchPrintWindow window(*context, BatchWindowMode::Database, QStringLiteral("Main"), nullptr, printer);
    window.offerUnfinishedBatches();
    window.offerUnfinishedBatches();
    ASSERT_EQ(notifier.asked.size(), 1);
    EXPECT_TRUE(notifier.asked[0].contains(QStringLiteral("from the database this window shows"))) << notifier.asked[0].toStdString();
    EXPECT_FALSE(QFile::exists(older.request));
}

TEST_F(BatchResumeTest, ADeclinedBatchGivesWayToTheNextBatchAfterAskingAboutItsPrintedCards)
{
    // An unfinished batch of this database that printed 1001 and not 1002.
    const auto databases = readBatchDatabases(context->settings());
    ASSERT_TRUE(databases);
    // Finds the batch database entry for the current database, ignoring case, so the journal
    // records the database this window shows.
    const auto shown = std::find_if(databases->begin(), databases->end(), [&](const BatchDatabase &database) {
        return database.name.compare(context->settings().currentDatabaseName(), Qt::CaseInsensitive) == 0;
    });
    ASSERT_NE(shown, databases->end());
    BatchRequest earlier;
    earlier.database = *shown;
    earlier.templateName = QStringLiteral("Main");
    earlier.cards = {{"1001", "A"}, {"1002", "B"}};
    {
        // The journal is destroyed after recording card 0 as printed. The batch stays unfinished,
        // with 1002 not yet done.
        BatchJournal journal(context->settings());
        ASSERT_TRUE(journal.start(earlier).ok());
        ASSERT_TRUE(journal.record(0, BatchCardResult{"1001", "A", CardOutcome::Printed, {}, 1}).ok());
    }
    printer.file = out.filePath(QStringLiteral("cards.pdf"));
    BatchPrintWindow window(*context, BatchWindowMode::Database, QStringLiteral("Main"), nullptr, printer);
    window.show();
    // Declining the offered batch leaves it in place until the next print.
    notifier.answer = false;
    window.offerUnfinishedBatches();
    ASSERT_EQ(notifier.asked.size(), 1);

    // A new batch over 1001 and 1003: asked about 1001, which is left out.
    notifier.asked.clear();
    // Only 1001, already printed by the unfinished batch, and 1003 are ticked.
    window.model().setAllTicked(false);
    for (int row = 0; row < window.model().rowCount(); ++row) {
        const QString staffNumber = window.model().rows()[size_t(row)].staffNumber;
        if (staffNumber == QStringLiteral("1001") || staffNumber == QStringLiteral("1003"))
            window.model().setTicked(row, true);
    }
    QTest::mouseClick(window.button(QStringLiteral("Print IDs")), Qt::LeftButton);
    // The answer is still false, so 1001 is left out of the new batch and only 1003 gets an issue
    // record.
    EXPECT_EQ(notifier.asked,
              QStringList{QStringLiteral("1 of these cards were printed by a batch that did not finish. Do you wish to print them again?")});
    EXPECT_EQ(issueRecords(QStringLiteral("1001")), 0);
    EXPECT_EQ(issueRecords(QStringLiteral("1003")), 1);
    // The declined batch is gone with it.
    EXPECT_TRUE(claimUnfinishedBatches(context->settings()).empty());
}

TEST_F(BatchResumeTest, ABatchWhoseDatabaseCannotBeReachedStaysForLater)
{
    BatchRequest gone;
    // A folder that does not exist under the site root, so the batch's database cannot be opened.
    gone.database = BatchDatabase{QStringLiteral("ARCHIVE"), site.root() + QStringLiteral("/archive-gone/")};
    gone.templateName = QStringLiteral("Main");
    gone.cards = {{"1001", "A"}};
    QString runId;
    {
        BatchJournal journal(context->settings());
        ASSERT_TRUE(journal.start(gone).ok());
        // Kept so the journal can be looked up after the offer.
        runId = journal.runId();
    }
    BatchPrintWindow window(*context, BatchWindowMode::Database, QStringLiteral("Main"), nullptr, printer);
    const QString shown = connection(ConnectionId::EmployeeID).location();
    const int rows = window.model().rowCount();
    notifier.informed.clear();
    window.offerUnfinishedBatches();
    EXPECT_EQ(notifier.asked.size(), 1);
    // The operator is asked once and then told once that the database could not be opened. Nothing
    // is printed, and claimJournal still finds the journal for a later try.
    EXPECT_EQ(notifier.informed.size(), 1); // the database could not be opened
    EXPECT_EQ(issueRecords(QStringLiteral("1001")), 0);
    EXPECT_TRUE(claimJournal(context->settings(), runId));
    // The window is still on its own database.
    EXPECT_EQ(connection(ConnectionId::EmployeeID).location(), shown);
    EXPECT_EQ(window.model().rowCount(), rows);
}

} // namespace
