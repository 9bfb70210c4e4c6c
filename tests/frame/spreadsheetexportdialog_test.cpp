// The export form "Excel" driven by clicks: a grid cell "0042" written from
// C5, the sheet list and the question before values are overwritten, a
// failed Write that keeps the form open, and Cancel that leaves the settings
// untouched.

#include "frame/ui/spreadsheetexportdialog.h"
#include "platform/xlsxworkbook.h"
#include "support/recordingnotifier.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qorid;
using namespace qorid::test;

namespace {

// A report grid as the console shows it, with a hidden first column.
std::unique_ptr<QTableWidget> reportGrid()
{
    // Column 0 ("Key") is hidden, so the first exported column is "Emp. Num." and the values
    // "0042" and "Smith" land side by side.
    auto grid = std::make_unique<QTableWidget>(2, 3);
    grid->setObjectName(QStringLiteral("grdRep"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Emp. Num."), QStringLiteral("Surname")});
    const char *cells[2][3] = {{"k1", "0042", "Smith"}, {"k2", "0043", "Jones"}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c)
            grid->setItem(r, c, new QTableWidgetItem(QString::fromLatin1(cells[r][c])));
    }
    grid->setColumnHidden(0, true);
    return grid;
}

// Finds a button by object name, which is how the tests press Write ("cmdwrite") and Cancel
// ("cmdCancel").
QPushButton *buttonOf(QWidget &dialog, const char *name) { return dialog.findChild<QPushButton *>(QString::fromLatin1(name)); }

} // namespace

TEST(SpreadsheetExportForm, WriteFromC5PutsTheFirstVisibleCellThereAsText)
{
    QTemporaryDir dir;
    const auto grid = reportGrid();
    RecordingNotifier notifier;
    SpreadsheetExportDialog dialog(exportGridFromView(*grid), notifier);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Excel"));
    const QString file = dir.filePath(QStringLiteral("report.xlsx"));
    QTest::keyClicks(dialog.fileEdit(), file);
    // The file does not exist yet, so there is no workbook to list sheets from.
    EXPECT_EQ(dialog.sheetBox()->count(), 0) << "a workbook still to be made has no sheets";
    // The column box takes letters only, two at most.
    dialog.columnBox()->clear();
    QTest::keyClicks(dialog.columnBox(), QStringLiteral("c1x"));
    // The digit "1" is dropped as it is typed, so "c1x" becomes "cx".
    EXPECT_EQ(dialog.columnBox()->text(), QStringLiteral("cx"));
    dialog.columnBox()->clear();
    QTest::keyClicks(dialog.columnBox(), QStringLiteral("C"));
    dialog.rowBox()->setValue(5);
    // A successful Write accepts the dialog and passes a single message to the notifier.
    QTest::mouseClick(buttonOf(dialog, "cmdwrite"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // Two rows, not three: the header is not written, and "Sheet1" is the sheet a new workbook
    // gets.
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Wrote 2 rows to sheet Sheet1, C5:D6 of %1.").arg(QDir::toNativeSeparators(file))});
    // The typed "C" is kept in the options as the zero-based column 2.
    EXPECT_EQ(dialog.options().startColumn, 2);
    const auto book = readWorkbook(file);
    ASSERT_TRUE(book) << qPrintable(book.error());
    const WorkbookCell *c5 = book->sheets[0].cell(4, 2);
    ASSERT_NE(c5, nullptr);
    EXPECT_EQ(c5->text, QStringLiteral("0042"));
    EXPECT_EQ(c5->numberFormat, QStringLiteral("@"));
    // The hidden Key column takes no sheet column, so Smith sits right next to 0042, in D5.
    EXPECT_EQ(book->sheets[0].cell(4, 3)->text, QStringLiteral("Smith"));
}

TEST(SpreadsheetExportForm, FailedWriteKeepsTheFormOpenAndCancelWritesNoSettings)
{
    QTemporaryDir dir;
    const QString notWorkbook = dir.filePath(QStringLiteral("notes.xlsx"));
    QFile text(notWorkbook);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("text");
    text.close();
    // The form's settings come from the "grdRep" section of this ini file; only the file name is
    // stored, and no row.
    const IniFile ini(dir.filePath(QStringLiteral("GlobalPrint.ini")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("grdRep"), QStringLiteral("filename"), notWorkbook).ok());
    const auto grid = reportGrid();
    RecordingNotifier notifier;
    bool stayedOpen = false;
    // runSpreadsheetExport does not return until the form closes, so the clicks are queued to run
    // once its event loop starts. An ASSERT inside the lambda returns only from the lambda.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<SpreadsheetExportDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->fileEdit()->text(), notWorkbook);
        // No stored row means the form opens at row 1.
        EXPECT_EQ(form->rowBox()->value(), 1);
        QTest::mouseClick(buttonOf(*form, "cmdwrite"), Qt::LeftButton);
        // The Write failed on the text file, and the form is still shown afterwards.
        stayedOpen = form->isVisible();
        form->fileEdit()->setText(dir.filePath(QStringLiteral("other.xlsx")));
        // Cancel after editing the file name must leave the ini as it was: the old file name
        // stays, and no row key appears.
        QTest::mouseClick(buttonOf(*form, "cmdCancel"), Qt::LeftButton);
    });
    runSpreadsheetExport(exportGridFromView(*grid), {ini, QStringLiteral("grdRep"), QString()}, notifier, nullptr);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed[0].contains(QStringLiteral("is not an .xlsx workbook")));
    EXPECT_EQ(ini.readString(QStringLiteral("grdRep"), QStringLiteral("filename")), notWorkbook);
    EXPECT_FALSE(ini.valueExists(QStringLiteral("grdRep"), QStringLiteral("row")));
}

TEST(SpreadsheetExportForm, ExistingWorkbookOffersItsSheetsAndAsksBeforeOverwriting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("budget.xlsx"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QORID_FIXTURES_DIR") + QStringLiteral("/../xlsx/budget.xlsx"), file));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto checksum = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    const QByteArray before = checksum();
    const auto grid = reportGrid();
    RecordingNotifier notifier;
    // false makes the notifier decline the overwrite question.
    notifier.answer = false;
    SpreadsheetExportDialog dialog(exportGridFromView(*grid), notifier);
    // Setting an existing file fills the sheet box with the workbook's sheets and selects Budget,
    // its active sheet.
    dialog.setOptions({file, true, 1, 0, QString()});
    EXPECT_EQ(dialog.sheetBox()->count(), 2);
    EXPECT_EQ(dialog.sheetBox()->currentText(), QStringLiteral("Budget"));

    // A1 with the header: A1:B3 of Budget all hold values.
    QTest::mouseClick(buttonOf(dialog, "cmdwrite"), Qt::LeftButton);
    // From A1 with the header, three rows by two columns are A1:B3, and all six of those Budget
    // cells hold values.
    EXPECT_EQ(notifier.asked, QStringList{QStringLiteral("6 cells of sheet Budget already hold values. Overwrite them?")});
    EXPECT_TRUE(notifier.informed.isEmpty());
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(checksum(), before);
    // A declined question writes nothing, and the progress bar stays at 0.
    EXPECT_EQ(dialog.findChild<QProgressBar *>(QStringLiteral("pbRow"))->value(), 0) << "nothing written shows no progress";

    // The other sheet: its A1 holds a value.
    dialog.sheetBox()->setCurrentIndex(1);
    notifier.answer = true;
    QTest::mouseClick(buttonOf(dialog, "cmdwrite"), Qt::LeftButton);
    // On Notes only A1 holds a value, so the count is 1; this time the answer is yes.
    EXPECT_EQ(notifier.asked.last(), QStringLiteral("1 cells of sheet Notes already hold values. Overwrite them?"));
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("Wrote 3 rows to sheet Notes, A1:B3 of %1.").arg(QDir::toNativeSeparators(file))});
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    const auto notes = readWorkbookSheet(file, QStringLiteral("Notes"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->cell(0, 0)->text, QStringLiteral("Emp. Num."));
    EXPECT_EQ(notes->cell(1, 0)->text, QStringLiteral("0042"));
}

TEST(SpreadsheetExportForm, AnEmptyColumnIsRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const auto grid = reportGrid();
    RecordingNotifier notifier;
    SpreadsheetExportDialog dialog(exportGridFromView(*grid), notifier);
    dialog.fileEdit()->setText(dir.filePath(QStringLiteral("report.xlsx")));
    dialog.columnBox()->clear();
    // The empty column box is refused by Write; the message quotes the empty text, and the
    // workbook file is never created.
    QTest::mouseClick(buttonOf(dialog, "cmdwrite"), Qt::LeftButton);
    EXPECT_EQ(notifier.informed, QStringList{QStringLiteral("The start column \"\" is not a column from A to ZZ")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("report.xlsx"))));
}
