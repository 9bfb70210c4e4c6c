#pragma once
// The import of card-holders from an Access database into master: the
// settings in accimp.ini, the translation of Access columns to card-holder
// fields, the rows read for the import list, and the import itself (update
// by staff number or insert, post name, generated staff numbers, the HR
// link table, photographs), every row through the audited save.

#include "frame/appcontext.h"
#include "platform/accessdatabase.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace qorid {

// One column of the Access result and the card-holder field it feeds.
struct Translation {
    QString column; // the Access column name ("Import Field")
    bool import = false;
    QString caption;   // caption of the card-holder field ("QorID Field")
    QString fieldName; // that field's column of master
};

// accimp.ini in the global system directory: the last file, the SQL text
// line by line, and per Access column the caption and field it maps to.
// Each save is one edit of the file.
class AccessImportSettings {
public:
    explicit AccessImportSettings(const Settings &settings);

    QString fileName() const;
    Status setFileName(const QString &path) const;
    // The lines "0" ... Count - 1 of section SQL.
    QStringList sqlLines() const;
    Status setSqlLines(const QStringList &lines) const;
    // The file and its SQL text, saved together.
    Status setFileNameAndSqlLines(const QString &path, const QStringList &lines) const;
    // A column's saved translation, ticked when it has a caption.
    Translation translationFor(const QString &column) const;
    // A ticked row keeps its caption and field, an unticked one is written
    // empty.
    Status saveTranslations(const std::vector<Translation> &translations) const;
    // The picture column whose pictures were last imported as photographs
    // (empty: none).
    QString photoColumn() const;
    Status setPhotoColumn(const QString &column) const;

private:
    IniFile m_file;
};

// A column of the import list: the Access column and the field it feeds.
struct ImportColumn {
    QString column;
    QString caption;
    QString fieldName;
    int sourceColumn = -1; // its place in the Access result
};

// One row of the import list: the values of the import columns, in order.
struct ImportRow {
    int sourceRow = 0; // its place among the Access result's rows
    bool ticked = false;
    std::vector<QVariant> values;
};

// A value as the import list shows it: dates "dd/mm/yyyy" (with the time
// when there is one), yes/no as "True"/"False", text as it is.
QString importValueText(const QVariant &value);

// The translation list after "Load": one row per result column, with its
// saved translation.
std::vector<Translation> translationsFor(const std::vector<AccessColumn> &columns, const AccessImportSettings &settings);
// The import list's columns: the ticked translations, in list order.
std::vector<ImportColumn> importColumns(const std::vector<Translation> &translations, const std::vector<AccessColumn> &columns);
// The columns of the result that hold pictures (OLE objects, binary).
QStringList pictureColumns(const std::vector<AccessColumn> &columns);

// Reads every row of the statement running on `source` into import rows
// (unticked). `keepGoing` is asked after each row; false stops the reading.
std::vector<ImportRow> readImportRows(AccessDatabase &source, const std::vector<ImportColumn> &columns,
                                      const std::function<bool(int rowsRead)> &keepGoing = {});

// The distinct non-blank texts of one import column, in row order.
QStringList distinctValues(const std::vector<ImportRow> &rows, int column);
// Ticks every row whose text in `column` equals `value` ignoring case.
void tickMatching(std::vector<ImportRow> &rows, int column, const QString &value);

// A row left out and why; `row` counts from 1 in the import list.
struct SkippedRow {
    int row = 0;
    QString reason;
};

struct ImportOutcome {
    int inserted = 0;
    int updated = 0;
    int photographs = 0;
    std::vector<SkippedRow> skipped;
    QStringList notes; // what went wrong besides skipped rows (photographs, HR links)
    bool cancelled = false;
    int emptied = 0; // card-holders removed by "Empty Table"
};

// Gives the picture of an import row, read from the Access database (the
// import list does not keep pictures). Empty bytes: the row has none.
using PictureSource = std::function<Result<QByteArray>(const ImportRow &row)>;

// Reads pictures from a second run of the import's statement, walking
// forward through its rows; the mapped values of each row are compared with
// the import row's, so a database changed since the list was read is noticed.
class AccessPictureReader {
public:
    AccessPictureReader(QString path, QString sql, std::vector<ImportColumn> columns, QString pictureColumn);
    Result<QByteArray> pictureOf(const ImportRow &row);

private:
    Status start();

    QString m_path;
    QString m_sql;
    std::vector<ImportColumn> m_columns;
    QString m_pictureColumn;
    AccessDatabase m_source;
    int m_pictureIndex = -1;
    int m_position = -1;
    bool m_started = false;
};

struct ImportOptions {
    bool emptyTable = false;
    PictureSource pictures; // empty: no photographs
};

class CardHolderImport {
public:
    // The audit lines of imported rows name this form and data set.
    static inline const QString kOwner = QStringLiteral("frmAccImp");
    static inline const QString kDataSet = QStringLiteral("tblMaster");
    // Rows are saved in steps of this many, one transaction each.
    static constexpr int kBatchSize = 100;

    explicit CardHolderImport(AppContext &context);

    // Imports the ticked rows. `progress` hears (rows done, rows in the
    // list) after each row and answers false to stop: the rows prepared so
    // far are saved and the outcome says it was cancelled.
    Result<ImportOutcome> run(const std::vector<ImportColumn> &columns, const std::vector<ImportRow> &rows, const ImportOptions &options,
                              const std::function<bool(int done, int total)> &progress = {});

    // Number of card-holders in master (for the question before emptying).
    Result<int> cardHolderCount() const;

private:
    struct Field;
    struct Prepared;
    class Batch;
    class Run;

    // Removes every card-holder as one audited save, one RD line each, and
    // unlinks them; returns how many were removed.
    Result<int> emptyMaster(ImportOutcome &outcome);
    Result<std::vector<Field>> masterFields() const;

    AppContext &m_context;
};

} // namespace qorid
