// The export form "Excel" driven by clicks: a grid cell "0042" written from
// C5, a failed Write that keeps the form open, and Cancel that leaves the
// settings untouched.

#include "frame/ui/spreadsheetexportdialog.h"
#include "platform/xlsxworkbook.h"
#include "support/recordingnotifier.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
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

QPushButton *buttonOf(QWidget &dialog, const char *name) { return dialog.findChild<QPushButton *>(QString::fromLatin1(name)); }

} // namespace

TEST(SpreadsheetExportForm, WriteFromC5PutsTheFirstVisibleCellThereAsText)
{
    QTemporaryDir dir;
    const auto grid = reportGrid();
    RecordingNotifier notifier;
    SpreadsheetExportDialog dialog(exportGridFromView(*grid), notifier);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Excel"));
    EXPECT_EQ(dialog.columnBox()->count(), 702);
    const QString file = dir.filePath(QStringLiteral("report.xlsx"));
    QTest::keyClicks(dialog.fileEdit(), file);
    dialog.columnBox()->setCurrentIndex(2);
    dialog.rowBox()->setValue(5);
    QTest::mouseClick(buttonOf(dialog, "cmdwrite"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(notifier.informed.isEmpty()) << qPrintable(notifier.informed.join(QLatin1Char('\n')));
    const auto book = readWorkbook(file);
    ASSERT_TRUE(book) << qPrintable(book.error());
    const WorkbookCell *c5 = book->sheets[0].cell(4, 2);
    ASSERT_NE(c5, nullptr);
    EXPECT_EQ(c5->text, QStringLiteral("0042"));
    EXPECT_EQ(c5->numberFormat, QStringLiteral("@"));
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
    const IniFile ini(dir.filePath(QStringLiteral("GlobalPrint.ini")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("grdRep"), QStringLiteral("filename"), notWorkbook).ok());
    const auto grid = reportGrid();
    RecordingNotifier notifier;
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<SpreadsheetExportDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->fileEdit()->text(), notWorkbook);
        EXPECT_EQ(form->rowBox()->value(), 1);
        QTest::mouseClick(buttonOf(*form, "cmdwrite"), Qt::LeftButton);
        stayedOpen = form->isVisible();
        form->fileEdit()->setText(dir.filePath(QStringLiteral("other.xlsx")));
        QTest::mouseClick(buttonOf(*form, "cmdCancel"), Qt::LeftButton);
    });
    runSpreadsheetExport(exportGridFromView(*grid), {ini, QStringLiteral("grdRep"), QString()}, notifier, nullptr);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(notifier.informed.size(), 1);
    EXPECT_TRUE(notifier.informed[0].contains(QStringLiteral("is not an .xlsx workbook")));
    EXPECT_EQ(ini.readString(QStringLiteral("grdRep"), QStringLiteral("filename")), notWorkbook);
    EXPECT_FALSE(ini.valueExists(QStringLiteral("grdRep"), QStringLiteral("row")));
}
