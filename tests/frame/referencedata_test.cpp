/*
 * Checks the reference rows a new site is seeded with, as given by referenceData(), against each
 * other and against the site table catalogue. seedOf, valueOf and rowsWhere look up tables,
 * columns and rows by name regardless of case, and throw when a name is absent, so a renamed table
 * or column fails the test instead of passing on no rows. The tests cover row shape, column types
 * and sizes, message numbers, caption labels, the default card template, counters and label sheet
 * sizes.
 */
#include "frame/site/referencedata.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace qorid {
namespace {

// Returns the first seed whose table name matches regardless of case; a missing table throws
// std::runtime_error, which gtest reports as a failure of the running test.
const SeedRows &seedOf(const QString &table)
{
    const auto &data = referenceData();
    const auto found =
        std::find_if(data.begin(), data.end(), [&](const SeedRows &seed) { return seed.table.compare(table, Qt::CaseInsensitive) == 0; });
    if (found == data.end())
        throw std::runtime_error(("no reference data for " + table).toStdString());
    return *found;
}

// Finds the column's position in the seed's column list, matching regardless of case, and returns
// the value at that position in the row; a row shorter than the columns is not guarded against
// here.
QVariant valueOf(const SeedRows &seed, const QVariantList &row, const QString &column)
{
    for (int i = 0; i < seed.columns.size(); ++i) {
        if (seed.columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return row.at(i);
    }
    throw std::runtime_error(("no column " + column + " in " + seed.table).toStdString());
}

// Compares the value's text form regardless of case and returns copies of the matching rows in
// seed order; no match gives an empty vector.
std::vector<QVariantList> rowsWhere(const SeedRows &seed, const QString &column, const QString &value)
{
    std::vector<QVariantList> rows;
    for (const QVariantList &row : seed.rows) {
        if (valueOf(seed, row, column).toString().compare(value, Qt::CaseInsensitive) == 0)
            rows.push_back(row);
    }
    return rows;
}

TEST(ReferenceData, EveryRowHasOneValuePerColumnAndEveryTableIsSeededOnce)
{
    QSet<QString> tables;
    for (const SeedRows &seed : referenceData()) {
        // Table names are compared in upper case, so "Label" and "LABEL" would count as the same
        // table seeded twice.
        EXPECT_FALSE(tables.contains(seed.table.toUpper())) << seed.table.toStdString();
        tables.insert(seed.table.toUpper());
        EXPECT_FALSE(seed.rows.empty()) << seed.table.toStdString();
        for (const QVariantList &row : seed.rows)
            EXPECT_EQ(row.size(), seed.columns.size()) << seed.table.toStdString();
    }
}

// Every seeded table must exist in the catalogue of its own database, and every seeded column in
// that table. Null values are skipped. Text must fit the column's size, integer columns must hold
// genuine int values, and float columns accept double or int. Other column types are not checked.
TEST(ReferenceData, SeedsFitTheTableCatalogue)
{
    for (const SeedRows &seed : referenceData()) {
        const TableDef *table = findSiteTable(seed.database, seed.table);
        ASSERT_NE(table, nullptr) << seed.table.toStdString();
        for (int i = 0; i < seed.columns.size(); ++i) {
            const ColumnDef *column = table->column(seed.columns[i]);
            ASSERT_NE(column, nullptr) << (seed.table + "." + seed.columns[i]).toStdString();
            for (const QVariantList &row : seed.rows) {
                const QVariant &value = row.at(i);
                if (value.isNull())
                    continue;
                const std::string where = (seed.table + "." + seed.columns[i] + " = " + value.toString()).toStdString();
                switch (column->type) {
                case ColumnType::Text: EXPECT_LE(value.toString().size(), column->size) << where; break;
                case ColumnType::Integer: EXPECT_EQ(value.typeId(), QMetaType::Int) << where; break;
                case ColumnType::Float: EXPECT_TRUE(value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int) << where; break;
                default: break;
                }
            }
        }
    }
}

TEST(ReferenceData, EveryNumberedMessageIsDeliveredOnceWithText)
{
    // Every message number the program shows.
    const int used[] = {10,  201, 202, 203, 241, 242, 569, 573, 586, 589, 591, 596, 644, 645, 646,
                        672, 749, 750, 778, 779, 812, 813, 819, 820, 821, 822, 823, 837, 851, 940};
    // Missing keys read as zero from counts.value, so a used number without a row fails as 0, not
    // 1.
    const SeedRows &messages = seedOf("messages");
    QMap<int, int> counts;
    for (const QVariantList &row : messages.rows) {
        // The key's integer form is counted, so two rows with the same ikey show up as a count of
        // 2 below.
        ++counts[valueOf(messages, row, "ikey").toInt()];
        EXPECT_FALSE(valueOf(messages, row, "MessageEN").toString().trimmed().isEmpty());
    }
    for (int number : used)
        EXPECT_EQ(counts.value(number), 1) << "message " << number;
    // Also catches duplicates among numbers outside the used list.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        EXPECT_EQ(it.value(), 1) << "message " << it.key() << " delivered twice";
}

TEST(ReferenceData, MasterCaptionsCoverEveryColumnWithUniqueNumbersAndCaptions)
{
    const SeedRows &labels = seedOf("label");
    // The master labels are taken in seed order, so front and back are the first and last rows of
    // that order.
    const auto master = rowsWhere(labels, "TABLENAME", "master");
    ASSERT_EQ(master.size(), 78u);
    EXPECT_EQ(valueOf(labels, master.front(), "FIELDNAME").toString(), "StaffNo");
    EXPECT_EQ(valueOf(labels, master.back(), "FIELDNAME").toString(), "NServiceDays");

    QSet<int> fields;
    for (const QVariantList &row : labels.rows)
        fields.insert(valueOf(labels, row, "AFIELD").toInt());
    EXPECT_EQ(fields.size(), int(labels.rows.size())) << "AFIELD numbers must be unique";

    // Data labels and barcodes find a field by its caption, ignoring case;
    // the captions the program fills itself must not be taken by a field.
    QSet<QString> captions{"CARD NUMBER", "ID EXPIRE DATE", "ID ISSUE DATE", "ID ISSUE NO"};
    QSet<QString> columns;
    for (const QVariantList &row : master) {
        const QString caption = valueOf(labels, row, "CAPTION").toString().toUpper();
        EXPECT_FALSE(captions.contains(caption)) << caption.toStdString();
        captions.insert(caption);
        const QString column = valueOf(labels, row, "FIELDNAME").toString().toUpper();
        EXPECT_FALSE(columns.contains(column)) << column.toStdString();
        columns.insert(column);
        // Each master field type must be one of these six letters, compared with case.
        EXPECT_TRUE(QStringList({"A", "D", "N", "I", "L", "M"}).contains(valueOf(labels, row, "ATYPE").toString()));
    }
}

TEST(ReferenceData, CardHolderListFindsItsCaptionTable)
{
    // The card-holder list looks up its captions through this row, so master must appear exactly
    // once in the tables seed.
    const SeedRows &tables = seedOf("tables");
    const auto master = rowsWhere(tables, "TABLENAME", "master");
    ASSERT_EQ(master.size(), 1u);
    EXPECT_EQ(valueOf(tables, master.front(), "Dataset").toString().toUpper(), "QRYEMPDTS");
    EXPECT_EQ(rowsWhere(tables, "TABLENAME", "Visitors").size(), 1u);
    EXPECT_EQ(rowsWhere(seedOf("label"), "TABLENAME", "Visitors").size(), 9u);
}

TEST(ReferenceData, DefaultTemplateMainHasThirteenElementsThatAllResolve)
{
    // Exactly one template is seeded: Main, 321 by 202.
    const SeedRows &templates = seedOf("tid");
    ASSERT_EQ(templates.rows.size(), 1u);
    EXPECT_EQ(valueOf(templates, templates.rows.front(), "IDNAME").toString(), "Main");
    EXPECT_EQ(valueOf(templates, templates.rows.front(), "ILENGTH").toInt(), 321);
    EXPECT_EQ(valueOf(templates, templates.rows.front(), "IHEIGHT").toInt(), 202);

    const SeedRows &elements = seedOf("tidLabels");
    // Main must have 13 elements in tidLabels.
    ASSERT_EQ(rowsWhere(elements, "IDNAME", "Main").size(), 13u);

    const SeedRows &labels = seedOf("label");
    QSet<QString> knownCaptions{"CARD NUMBER", "ID EXPIRE DATE", "ID ISSUE DATE", "ID ISSUE NO"};
    // A data element's caption may name any master caption or one of the four captions the program
    // fills.
    for (const QVariantList &row : rowsWhere(labels, "TABLENAME", "master"))
        knownCaptions.insert(valueOf(labels, row, "CAPTION").toString().toUpper());

    QSet<QString> names;
    int highestKey = 0;
    // Element names must be unique regardless of case, and the highest IKEY is taken over every
    // element row.
    for (const QVariantList &row : elements.rows) {
        const QString name = valueOf(elements, row, "ACOMNAME").toString();
        EXPECT_FALSE(names.contains(name.toUpper())) << name.toStdString();
        names.insert(name.toUpper());
        highestKey = std::max(highestKey, valueOf(elements, row, "IKEY").toInt());
        if (name.startsWith("LBLDATA", Qt::CaseInsensitive)) {
            const QString caption = valueOf(elements, row, "ACAPTION").toString();
            // The caption's first and last characters are stripped before lookup, so a caption
            // "xABCy" is looked up as "ABC".
            EXPECT_TRUE(knownCaptions.contains(caption.mid(1, caption.size() - 2).toUpper())) << caption.toStdString();
        }
    }
    // New keys are drawn from the counter and must not repeat the template's.
    const SeedRows &counters = seedOf("SYSNO");
    ASSERT_EQ(counters.rows.size(), 1u);
    // The SYSNO counter must start at or above the highest element key, so numbers drawn later do
    // not reuse one.
    EXPECT_GE(valueOf(counters, counters.rows.front(), "iUnique").toInt(), highestKey);
}

// A unit of "MM" in any case is divided by 25.4; every other unit is taken as inches already, so
// 210 mm gives about 8.268.
double toInches(double value, const QString &unit) { return unit.toUpper() == "MM" ? value / 25.4 : value; }

TEST(ReferenceData, EveryLabelSheetFitsItsPaper)
{
    const SeedRows &papers = seedOf("tidPaperTypes");
    const SeedRows &sheets = seedOf("srwLabel");
    QSet<QString> descriptions;
    // Sheet descriptions must be unique regardless of case, and each sheet's paper must match
    // exactly one paper row.
    for (const QVariantList &sheet : sheets.rows) {
        const QString description = valueOf(sheets, sheet, "ADESC").toString();
        SCOPED_TRACE(description.toStdString());
        EXPECT_FALSE(descriptions.contains(description.toUpper()));
        descriptions.insert(description.toUpper());

        const auto paper = rowsWhere(papers, "APAPERNAME", valueOf(sheets, sheet, "APAPER").toString());
        ASSERT_EQ(paper.size(), 1u);
        const QString unit = valueOf(papers, paper.front(), "AUNITS").toString();
        const double paperWidth = toInches(valueOf(papers, paper.front(), "IWIDTH").toDouble(), unit);
        const double paperHeight = toInches(valueOf(papers, paper.front(), "IHEIGHT").toDouble(), unit);

        const auto measure = [&](const char *column) { return valueOf(sheets, sheet, column).toDouble(); };
        const int across = valueOf(sheets, sheet, "ILABELACROSS").toInt();
        const int down = valueOf(sheets, sheet, "ILABELDOWN").toInt();
        ASSERT_GT(across, 0);
        ASSERT_GT(down, 0);
        EXPECT_GE(measure("ILABELLEFT"), 0.0);
        EXPECT_GE(measure("ILABELTOP"), 0.0);
        // The right edge is the left margin plus every label's width plus the gaps between them:
        // with 2 across, left 0.5, width 3.35 and gap 0.2 it is 0.5 + 6.7 + 0.2 = 7.4 inches.
        const double right = measure("ILABELLEFT") + across * measure("ILABELWIDTH") + (across - 1) * measure("ILABELHGAP");
        const double bottom = measure("ILABELTOP") + down * measure("ILABELHEIGHT") + (down - 1) * measure("ILABELVGAP");
        // Edges may pass the paper by at most 0.002 inch.
        const double tolerance = 0.002; // the catalogue's rounding, about 0.05 mm
        EXPECT_LE(right, paperWidth + tolerance);
        EXPECT_LE(bottom, paperHeight + tolerance);
    }
}

TEST(ReferenceData, MetricLabelSizesSurviveTheWayBackToWholeMillimetres)
{
    // The page editor converts catalogue inches to millimetres and truncates:
    // a 85 x 54 mm card label must come back as 85 x 54, not 84 x 53.
    const SeedRows &sheets = seedOf("srwLabel");
    const auto cards = rowsWhere(sheets, "ADESC", "2 x 5 labels 85 x 54 mm (business cards)");
    ASSERT_EQ(cards.size(), 1u);
    // int() truncates, so the stored inch width must not fall below 85 / 25.4: 3.346 gives 84.99
    // and fails as 84, while 3.3465 gives 85.001 and passes.
    EXPECT_EQ(int(valueOf(sheets, cards.front(), "ILABELWIDTH").toDouble() * 25.4), 85);
    EXPECT_EQ(int(valueOf(sheets, cards.front(), "ILABELHEIGHT").toDouble() * 25.4), 54);
}

} // namespace
} // namespace qorid
