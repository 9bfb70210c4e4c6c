/*
 * Turns the bytes of a CSV file into a CsvTable one record at a time. CsvScanner splits a record
 * into raw byte fields, then decodeRecord turns each field into UTF-8 text. parseCsv drives both:
 * it skips a byte-order mark, picks the separator from the header row alone, takes record 1 as the
 * header (trimmed and checked for duplicate names), and requires every later record to have the
 * header's field count. The first failure stops the parse and returns one message naming the file
 * and, where known, the row and column; readCsvFile only adds reading the file.
 */
#include "cardholders/csvtable.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace qorid {

namespace {

constexpr char kQuote = '"';

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

// One record's fields as raw bytes, with the row they belong to.
struct RawRecord {
    // Counted in records from 1, the header being 1, and set before any field is read so that
    // errors can name it.
    int row = 0;
    std::vector<QByteArray> fields;
};

// The byte-level reader: UTF-8 keeps every byte of a multi-byte character
// above 0x7F, so separators, quotes and line breaks are found byte by byte
// and the fields decoded afterwards.
class CsvScanner {
public:
    // Keeps a reference to `bytes`, which must outlive the scanner; `start` already lies past any
    // byte-order mark.
    CsvScanner(const QByteArray &bytes, qsizetype start, char separator) : m_bytes(bytes), m_pos(start), m_separator(separator) {}

    // Skips only lines that are wholly empty, so blank lines between records and at the end yield
    // no record; a line holding only spaces becomes a one-field record.
    bool atEnd()
    {
        skipEmptyLines();
        return m_pos >= m_bytes.size();
    }

    // The next record; an error text (without the file's name) when it
    // is malformed.
    Result<RawRecord> next()
    {
        RawRecord record;
        record.row = ++m_row;
        for (;;) {
            const int column = int(record.fields.size()) + 1;
            // A field counts as quoted only when its first byte is a quote; a quote later in a
            // plain field is kept as an ordinary byte.
            auto field = m_pos < m_bytes.size() && m_bytes.at(m_pos) == kQuote ? quotedField(column) : Result<QByteArray>(plainField());
            if (!field)
                return makeError(field.error());
            record.fields.push_back(std::move(field).value());
            // The end of input after a field ends the record, so a last row without a line break
            // is still read, and "a,b," gives three fields, the last one empty.
            if (m_pos >= m_bytes.size())
                return record;
            const char c = m_bytes.at(m_pos);
            if (c == m_separator) {
                ++m_pos;
                continue;
            }
            if (isLineBreak(c)) {
                skipLineBreak();
                return record;
            }
            // Reached only after a quoted field, since a plain field stops only at a separator, a
            // line break or the end.
            return makeError(QStringLiteral("row %1, column %2: text after the closing quote of a quoted field").arg(record.row).arg(column));
        }
    }

private:
    void skipLineBreak()
    {
        // CRLF counts as one break; a lone CR or a lone LF also ends a line.
        if (m_bytes.at(m_pos) == '\r' && m_pos + 1 < m_bytes.size() && m_bytes.at(m_pos + 1) == '\n')
            ++m_pos;
        ++m_pos;
    }

    void skipEmptyLines()
    {
        while (m_pos < m_bytes.size() && isLineBreak(m_bytes.at(m_pos)))
            skipLineBreak();
    }

    QByteArray plainField()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_bytes.size() && m_bytes.at(m_pos) != m_separator && !isLineBreak(m_bytes.at(m_pos)))
            ++m_pos;
        return m_bytes.mid(start, m_pos - start);
    }

    Result<QByteArray> quotedField(int column)
    {
        // The record's number is kept for the message because the field may run over several
        // lines.
        const int openedOnRow = m_row;
        ++m_pos;
        QByteArray value;
        while (m_pos < m_bytes.size()) {
            const char c = m_bytes.at(m_pos++);
            if (c != kQuote) {
                value += c;
                continue;
            }
            // Two quotes in a row stand for one quote in the value and do not close the field.
            if (m_pos < m_bytes.size() && m_bytes.at(m_pos) == kQuote) {
                value += kQuote;
                ++m_pos;
                continue;
            }
            return value;
        }
        return makeError(QStringLiteral("row %1, column %2: the quote that opens the field is never closed").arg(openedOnRow).arg(column));
    }

    const QByteArray &m_bytes;
    qsizetype m_pos;
    char m_separator;
    int m_row = 0;
};

// The separator the header row uses more: ";" or ",", "," when neither.
char detectSeparator(const QByteArray &bytes, qsizetype start)
{
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // Separators inside quotes are not counted, and counting stops at the first line break
        // outside quotes, which ends the header row.
        if (c == kQuote)
            quoted = !quoted;
        else if (!quoted && isLineBreak(c))
            break;
        else if (!quoted && c == ';')
            ++semicolons;
        else if (!quoted && c == ',')
            ++commas;
    }
    // Ties, including a header with neither separator, give a comma: "Name;Dept,Code" has one of
    // each and is read with ",".
    return semicolons > commas ? ';' : ',';
}

// A field's text; binary data and bytes that are not UTF-8 are refused.
Result<QString> decodeField(const QByteArray &bytes)
{
    // A zero byte is valid UTF-8, so it has to be checked for separately.
    if (bytes.contains('\0'))
        return makeError(QStringLiteral("binary data (a zero byte): this is not a CSV text file"));
    // Each field is decoded on its own, which works because the scanner splits only at ASCII
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return makeError(QStringLiteral("bytes that are not UTF-8 text: this is not a CSV text file in UTF-8"));
    return text;
}

Result<QStringList> decodeRecord(const RawRecord &record, const CsvTable &table)
{
    QStringList cells;
    for (size_t i = 0; i < record.fields.size(); ++i) {
        auto text = decodeField(record.fields[i]);
        // While the header row is being decoded the header list is still empty, so the place names
        // no column.
        if (!text)
            return makeError(QStringLiteral("%1, %2: %3").arg(table.fileName, table.place(record.row, int(i)), text.error()));
        cells << std::move(text).value();
    }
    return cells;
}

Status checkHeader(const CsvTable &table)
{
    QSet<QString> seen;
    for (int i = 0; i < int(table.header.size()); ++i) {
        // The names are already trimmed; lowering them makes "Dept" and "DEPT" a duplicate.
        const QString key = table.header.at(i).toLower();
        if (seen.contains(key))
            return makeError(QStringLiteral("%1, %2: the header row names this column twice").arg(table.fileName, table.place(1, i)));
        seen.insert(key);
    }
    return Status::success();
}

} // namespace

int CsvTable::columnIndex(const QString &name) const
{
    for (int i = 0; i < int(header.size()); ++i) {
        if (header.at(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString CsvTable::place(int row, int column) const
{
    // `column` is 0-based and is printed one higher; an index outside the header drops the name,
    // so place(3, 5) on a three-column header gives "row 3, column 6".
    const QString name = column >= 0 && column < int(header.size()) ? QStringLiteral(" (%1)").arg(header.at(column)) : QString();
    return QStringLiteral("row %1, column %2%3").arg(row).arg(column + 1).arg(name);
}

Result<CsvTable> parseCsv(const QByteArray &bytes, const QString &fileName)
{
    CsvTable table;
    table.fileName = fileName;
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char separator = detectSeparator(bytes, start);
    table.separator = QLatin1Char(separator);
    CsvScanner scanner(bytes, start, separator);
    // A file that holds only line breaks, or only a byte-order mark, counts as empty.
    if (scanner.atEnd())
        return makeError(QStringLiteral("%1 is empty: a header row naming the columns is needed").arg(fileName));
    while (!scanner.atEnd()) {
        auto record = scanner.next();
        if (!record)
            return makeError(QStringLiteral("%1, %2").arg(fileName, record.error()));
        auto cells = decodeRecord(*record, table);
        if (!cells)
            return makeError(cells.error());
        if (record->row == 1) {
            for (const QString &name : *cells)
                table.header << name.trimmed();
            if (Status checked = checkHeader(table); !checked)
                return makeError(checked.error());
            continue;
        }
        // The column named is the first missing or first extra one: with a three-column header, a
        // two-field row points at column 3 and a four-field row at column 4.
        if (cells->size() != table.header.size())
            return makeError(QStringLiteral("%1, row %2, column %3: the row has %4 columns where the header row has %5")
                                 .arg(fileName)
                                 .arg(record->row)
                                 .arg(std::min(cells->size(), table.header.size()) + 1)
                                 .arg(cells->size())
                                 .arg(table.header.size()));
        table.rows.push_back({record->row, std::move(cells).value()});
    }
    return table;
}

Result<CsvTable> readCsvFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so the device error is checked after it.
    if (file.error() != QFileDevice::NoError)
        return makeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // Parse messages name only the file's name, while read failures name the full path.
    return parseCsv(bytes, QFileInfo(path).fileName());
}

} // namespace qorid
