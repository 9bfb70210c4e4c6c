// A result grid printed to PDF, read back with pdftotext: the title and the
// page numbers only when asked for, the table centred when asked for, and
// the print settings kept in printset.ini.

#include "frame/ui/gridprinting.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qorid;

namespace {

struct PdfText {
    double pageWidth = 0;
    int pages = 0;
    // Each word with its left and right edge, in points.
    std::vector<std::tuple<QString, double, double>> words;

    const std::tuple<QString, double, double> *find(const QString &text) const
    {
        for (const auto &word : words) {
            if (std::get<0>(word) == text)
                return &word;
        }
        return nullptr;
    }
};

PdfText readPdf(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    PdfText text;
    const QRegularExpression pageTag(QStringLiteral("<page width=\"([0-9.]+)\""));
    for (auto it = pageTag.globalMatch(html); it.hasNext(); ++text.pages)
        text.pageWidth = it.next().captured(1).toDouble();
    const QRegularExpression wordTag(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = wordTag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        text.words.emplace_back(match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return text;
}

class GridPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        grid.setHorizontalHeaderLabels({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("left")));
        grid.setItem(0, 1, new QTableWidgetItem(QStringLiteral("right")));
    }

    PdfText print(const GridPrintLayout &layout)
    {
        const QString path = dir.filePath(QStringLiteral("grid.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        paintGrid(printer, layout, grid);
        return readPdf(path);
    }

    QTableWidget grid{1, 2};
    QTemporaryDir dir;
};

TEST_F(GridPrinting, ACentredGridWithoutTitleOrPageNumbers)
{
    const PdfText text = print(GridPrintLayout{QString(), true, false});
    ASSERT_EQ(text.pages, 1);
    QStringList words;
    for (const auto &word : text.words)
        words << std::get<0>(word);
    EXPECT_EQ(words, (QStringList{"Alpha", "Beta", "left", "right"}));
    // The table's middle is the page's middle.
    const auto *alpha = text.find(QStringLiteral("Alpha"));
    const auto *right = text.find(QStringLiteral("right"));
    ASSERT_TRUE(alpha && right);
    EXPECT_NEAR((std::get<1>(*alpha) + std::get<2>(*right)) / 2, text.pageWidth / 2, 12);
}

TEST_F(GridPrinting, TheTitledLayoutOfTheResultGridsStays)
{
    const PdfText text = print(GridPrintLayout{QStringLiteral("Report")});
    ASSERT_EQ(text.pages, 1);
    ASSERT_FALSE(text.words.empty());
    EXPECT_EQ(std::get<0>(text.words.front()), "Report");
    EXPECT_NE(text.find(QStringLiteral("1")), nullptr); // the page number
    // Not centred: the table starts at the left margin.
    EXPECT_LT(std::get<1>(*text.find(QStringLiteral("Alpha"))), text.pageWidth / 4);
}

// A view over a model of its own (a large list is not a table widget) prints
// its headings and cells from the model, hidden columns left out.
TEST(GridHtml, AnyTableViewPrintsFromItsModel)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Emp No"), QStringLiteral("Finger 1"), QStringLiteral("Gate")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("1007")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("hidden")));
    model.setItem(1, 2, new QStandardItem(QStringLiteral("A & B")));
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(1, true);
    const QString html = gridHtml(QString(), view);
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Emp No</th><th>Gate</th>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td>1007</td><td></td>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td></td><td>A &amp; B</td>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("hidden")));

    // A table widget's column without a heading item prints no number.
    QTableWidget widget(1, 2);
    widget.setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Named")));
    EXPECT_TRUE(gridHtml(QString(), widget).contains(QStringLiteral("<th>Named</th><th></th>")));
}

TEST(GridPrintSettings, OrientationAndPaperComeFromPrintsetIni)
{
    QTemporaryDir dir;
    ASSERT_TRUE(IniFile(dir.filePath(QStringLiteral("QorID.Ini")))
                    .writeString(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), dir.path())
                    .ok());
    const Settings settings(dir.path());
    const IniFile file = settings.localFile(QStringLiteral("printset.ini"));
    ASSERT_EQ(file.path(), dir.filePath(QStringLiteral("printset.ini")));
    QPrinter printer;
    applyGridPrintSettings(settings, QStringLiteral("grdStaff"), printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    ASSERT_TRUE(file.writeString(QStringLiteral("grdStaff"), QStringLiteral("Orientation"), QStringLiteral("Landscape")).ok());
    ASSERT_TRUE(file.writeString(QStringLiteral("grdStaff"), QStringLiteral("PaperSize"), QStringLiteral("Letter")).ok());
    applyGridPrintSettings(settings, QStringLiteral("grdStaff"), printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    // Another grid's section is its own.
    QPrinter other;
    applyGridPrintSettings(settings, QStringLiteral("frmfpUpdates"), other);
    EXPECT_EQ(other.pageLayout().orientation(), QPageLayout::Portrait);
}

} // namespace
