// mdbtools' headers pull in glib; they come before Qt's so that no Qt macro
// meets a glib name. glib goes first, outside the C linkage block in which
// mdbsql.h includes it (glib brings C++ templates when compiled as C++).
#include <glib.h>
#include <mdbsql.h>
#include <mdbtools.h>

#include "platform/accessdatabase.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace qorid {

namespace {

// mdbtools reports its errors and warnings on stderr, where qoridctl's
// callers expect one line per failure. While a call into mdbtools runs,
// stderr goes to a temporary file; what mdbtools said becomes part of the
// message shown to the operator.
class CapturedStderr {
public:
    // stderr is flushed before the swap so earlier buffered output reaches the real stream. If
    // tmpfile fails, m_saved stays -1 and nothing is redirected; if dup2 fails, the saved
    // descriptor is closed and reset, so restore() later does nothing.
    CapturedStderr()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        if (m_file)
            m_saved = ::dup(STDERR_FILENO);
        if (m_saved >= 0 && ::dup2(::fileno(m_file), STDERR_FILENO) < 0) {
            ::close(m_saved);
            m_saved = -1;
        }
    }
    // Puts stderr back before closing the temporary file; the C library removes a tmpfile when it
    // is closed.
    ~CapturedStderr()
    {
        restore();
        if (m_file)
            std::fclose(m_file);
    }
    // A copy would restore the same descriptor and close the same FILE twice.
    CapturedStderr(const CapturedStderr &) = delete;
    CapturedStderr &operator=(const CapturedStderr &) = delete;

    // The lines written meanwhile; stderr is its own again afterwards.
    QStringList lines()
    {
        // restore() comes first so the file is read with stderr already back in place. Reading
        // starts over from the beginning and stops appending once 65536 bytes are held; lines are
        // trimmed, and blank or repeated lines are dropped in order of first appearance.
        restore();
        if (!m_file)
            return {};
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0 && bytes.size() < 65536)
            bytes.append(buffer, qsizetype(got));
        QStringList result;
        for (const QByteArray &line : bytes.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (!text.isEmpty() && !result.contains(text))
                result << text;
        }
        return result;
    }

private:
    // The flush before dup2 sends what mdbtools buffered into the file; setting m_saved to -1
    // makes a second call a no-op.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    std::FILE *m_file = nullptr;
    int m_saved = -1;
};

// Values mdbtools writes into bound buffers; long memos fit.
constexpr size_t kBindSize = 256 * 1024;
// Used for long and short dates alike; value() parses the same layout written in Qt's notation, so
// the two must change together.
const char *const kDateFormat = "%Y-%m-%d %H:%M:%S";

// Types not listed become Other, which value() returns as plain text.
AccessColumnKind kindOf(int type)
{
    switch (type) {
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID: return AccessColumnKind::Text;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return AccessColumnKind::Number;
    case MDB_BOOL: return AccessColumnKind::Boolean;
    case MDB_DATETIME: return AccessColumnKind::DateTime;
    case MDB_OLE:
    case MDB_BINARY: return AccessColumnKind::Picture;
    default: return AccessColumnKind::Other;
    }
}

// The file's first page says what it is: "Standard Jet DB" (Jet 3 = 0,
// Jet 4 = 1) or "Standard ACE DB" (Access 2007 = 2 ... 2019 = 6), the
// version in byte 0x14.
Status checkAccessHeader(const QString &path)
{
    // Runs before mdbtools sees the file, so a wrong file gets a specific message instead of
    // mdbtools' output.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray head = file.read(0x20);
    static const QByteArray compoundFile = QByteArray::fromHex("d0cf11e0a1b11ae1");
    if (head.startsWith(compoundFile))
        return makeError(QStringLiteral("%1 cannot be read: it is an encrypted (password-protected) Access database or another Office "
                                        "file. Remove the database password in Access, or export the table to an unencrypted database.")
                             .arg(path));
    // The 15 bytes from offset 4; a head shorter than that can match neither name.
    const QByteArray magic = head.mid(4, 15);
    const bool jet = magic == "Standard Jet DB";
    const bool ace = magic == "Standard ACE DB";
    // The size test also guarantees that byte 0x14, read next, exists.
    if (head.size() < 0x15 || (!jet && !ace))
        return makeError(QStringLiteral("%1 is not an Access database").arg(path));
    const int version = static_cast<unsigned char>(head.at(0x14));
    // A Jet file passes with any version up to MDB_VER_JET4, an ACE file with any version from
    // MDB_VER_ACCDB_2007 to MDB_VER_ACCDB_2019 inclusive.
    const bool known = jet ? version <= MDB_VER_JET4 : version >= MDB_VER_ACCDB_2007 && version <= MDB_VER_ACCDB_2019;
    if (!known)
        return makeError(QStringLiteral("%1 is an Access database of a format (version %2) that mdbtools cannot read").arg(path).arg(version));
    // At least two pages are needed: an ACE file under 8192 bytes, or a Jet 3 file under 4096, is
    // refused as damaged.
    const qint64 pageSize = version == MDB_VER_JET3 ? 2048 : 4096;
    if (file.size() < 2 * pageSize)
        return makeError(QStringLiteral("%1 is damaged: it is shorter than an Access database can be").arg(path));
    return Status::success();
}

// Only TEXT and MEMO count here, although kindOf also treats REPID as text.
bool isTextColumn(int type) { return type == MDB_TEXT || type == MDB_MEMO; }
bool isNumberColumn(int type) { return kindOf(type) == AccessColumnKind::Number; }

// What mdbtools 1.0 answers wrongly in a WHERE clause, as words for the
// operator; collected by walking the condition tree.
int collectWrongComparison(MdbSargNode *node, gpointer data)
{
    // Only relational nodes that name a column are looked at, and each gives at most one message.
    // Null tests are checked first, then date columns, then mismatched types; WHERE Age = '30' on
    // a number column gives "the number column Age compared with a text".
    auto *problems = static_cast<QStringList *>(data);
    if (!mdb_is_relational_op(node->op) || !node->col)
        return 0;
    const QString column = QString::fromUtf8(node->col->name);
    if (node->op == MDB_ISNULL || node->op == MDB_NOTNULL)
        *problems << QStringLiteral("IS NULL and IS NOT NULL (on %1)").arg(column);
    else if (node->col->col_type == MDB_DATETIME)
        *problems << QStringLiteral("comparisons with the date column %1").arg(column);
    else if (isTextColumn(node->col->col_type) && node->val_type != MDB_TEXT)
        *problems << QStringLiteral("the text column %1 compared with a number (write the value in single quotes)").arg(column);
    else if (isNumberColumn(node->col->col_type) && node->val_type == MDB_TEXT)
        *problems << QStringLiteral("the number column %1 compared with a text (write the number without quotes)").arg(column);
    return 0;
}

// Whether a line mdbtools wrote only repeats the statement back (it quotes
// a statement it cannot parse, line by line) or says nothing of its own.
bool echoesStatement(const QString &line, const QString &statement)
{
    // Lines starting with "Got no result" or "Error at" always count as echoes. Otherwise the
    // quoting is stripped: "Couldn't parse 'SELECT * FRM t' command" becomes "SELECT * FRM t",
    // which the statement contains, so the line is dropped.
    static const QLatin1String kQuoted("Couldn't parse '");
    static const QLatin1String kQuotedEnd("' command");
    if (line.startsWith(QLatin1String("Got no result")) || line.startsWith(QLatin1String("Error at")))
        return true;
    QString echoed = line;
    if (echoed.startsWith(kQuoted))
        echoed.remove(0, kQuoted.size());
    if (const qsizetype end = echoed.lastIndexOf(kQuotedEnd); end >= 0)
        echoed.truncate(end);
    echoed = echoed.trimmed();
    return echoed.isEmpty() || statement.contains(echoed);
}

// Ends every message execute gives when mdbtools cannot run the text.
const QString kWhatMdbtoolsReads =
    QStringLiteral("mdbtools reads one table: SELECT the columns or * FROM the table, optionally WHERE simple comparisons joined by AND, OR "
                   "and NOT, with texts in single quotes, and TOP n or LIMIT n. Names with spaces go in brackets: [Order Details].");

} // namespace

// buffers and lengths are indexed by table column, while resultColumns and resultBuffers are
// indexed by result column. statementOpen tells finishStatement that the engine needs
// mdb_sql_reset.
struct AccessDatabase::State {
    MdbSQL *sql = nullptr;
    // One buffer per bound column of the table, and for each result column
    // the table column it shows (a column listed twice shares its buffer).
    std::vector<std::vector<char>> buffers;
    std::vector<int> lengths;
    std::vector<MdbColumn *> resultColumns;
    std::vector<int> resultBuffers;
    bool statementOpen = false;
};

AccessDatabase::AccessDatabase() : m_state(std::make_unique<State>()) {}

AccessDatabase::~AccessDatabase() { close(); }

// Both the engine and its handle are needed; after a failed open, close() has cleared sql, so this
// is false.
bool AccessDatabase::isOpen() const { return m_state->sql && m_state->sql->mdb; }

// Closing first means a second open drops the first file.
Status AccessDatabase::open(const QString &path)
{
    close();
    if (Status header = checkAccessHeader(path); !header)
        return header;
    CapturedStderr capture;
    m_state->sql = mdb_sql_init();
    QByteArray name = QFile::encodeName(path);
    MdbHandle *mdb = mdb_sql_open(m_state->sql, name.data());
    // A damaged or encrypted file shows when its catalogue is read.
    GPtrArray *catalogue = mdb ? mdb_read_catalog(mdb, MDB_ANY) : nullptr;
    // Read before the failure branch, so what mdbtools said can go into the message.
    const QStringList said = capture.lines();
    if (!catalogue || catalogue->len == 0) {
        close();
        return makeError(QStringLiteral("The tables of %1 cannot be read: the file is damaged or encrypted%2")
                             .arg(path, said.isEmpty() ? QString() : QStringLiteral(" (") + said.join(QStringLiteral("; ")) + QLatin1Char(')')));
    }
    // The settings are made only once the catalogue has been read. The boolean words let value()
    // compare against boolean_true_value.
    mdb_set_bind_size(mdb, kBindSize);
    mdb_set_date_fmt(mdb, kDateFormat);
    mdb_set_shortdate_fmt(mdb, kDateFormat);
    mdb_set_boolean_fmt_words(mdb);
    // Set last, so a failed open leaves the path cleared by close().
    m_path = path;
    return Status::success();
}

// The statement is finished before mdb_sql_exit releases the engine it belongs to; anything the
// exit prints is captured and dropped.
void AccessDatabase::close()
{
    finishStatement();
    if (m_state->sql) {
        CapturedStderr capture;
        mdb_sql_exit(m_state->sql);
        m_state->sql = nullptr;
    }
    m_path.clear();
}

// Gives an empty list when nothing is open; catalogue entries that are not user tables are
// skipped.
QStringList AccessDatabase::tableNames() const
{
    QStringList names;
    if (!isOpen())
        return names;
    MdbHandle *mdb = m_state->sql->mdb;
    for (guint i = 0; i < mdb->catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

// The engine is reset before the buffers are freed, because mdb_bind_column handed it pointers
// into them.
void AccessDatabase::finishStatement()
{
    if (m_state->statementOpen && m_state->sql) {
        CapturedStderr capture;
        mdb_sql_reset(m_state->sql);
    }
    m_state->statementOpen = false;
    m_state->buffers.clear();
    m_state->lengths.clear();
    m_state->resultColumns.clear();
    m_state->resultBuffers.clear();
    m_columns.clear();
}

Status AccessDatabase::execute(const QString &sql)
{
    // The previous statement is always finished first, even when no database is open.
    finishStatement();
    if (!isOpen())
        return makeError(QStringLiteral("No Access database is open"));
    QString text = sql.trimmed();
    // Access accepts a closing semicolon; mdbtools does not.
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    if (text.isEmpty())
        return makeError(QStringLiteral("There is no SQL text to run on %1").arg(m_path));
    const QByteArray utf8 = text.toUtf8();
    MdbSQL *engine = m_state->sql;
    CapturedStderr capture;
    MdbSQL *ran = mdb_sql_run_query(engine, utf8.constData());
    QStringList said = capture.lines();
    // Set even on failure, so the finishStatement below also resets the engine.
    m_state->statementOpen = true;
    // The message lists what mdbtools said (minus lines that only echo the statement), then the
    // constructs it rejects, then what it can read.
    if (!ran || mdb_sql_has_error(engine) || !engine->cur_table) {
        said.removeIf([&text](const QString &line) { return echoesStatement(line, text); });
        QString message = QStringLiteral("mdbtools cannot run the SQL text on %1").arg(m_path);
        if (!said.isEmpty())
            message += QStringLiteral(": ") + said.join(QStringLiteral("; "));
        message += QLatin1Char('.');
        if (const QStringList unsupported = unsupportedAccessSql(text); !unsupported.isEmpty())
            message += QStringLiteral(" It does not accept ") + unsupported.join(QStringLiteral(", ")) + QLatin1Char('.');
        finishStatement();
        return makeError(message + QLatin1Char(' ') + kWhatMdbtoolsReads);
    }
    MdbTableDef *table = engine->cur_table;
    // A condition mdbtools would get wrong makes the statement fail, instead of returning the
    // wrong rows.
    if (table->sarg_tree) {
        QStringList wrong;
        mdb_sql_walk_tree(table->sarg_tree, collectWrongComparison, &wrong);
        if (!wrong.isEmpty()) {
            finishStatement();
            return makeError(QStringLiteral("mdbtools would choose the wrong rows of %1 for this WHERE clause: it cannot evaluate %2. Leave these "
                                            "conditions out and tick the rows on the import page instead.")
                                 .arg(m_path, wrong.join(QStringLiteral(", "))));
        }
    }

    // Each table column starts with an empty buffer, and only selected columns get one.
    m_state->buffers.resize(table->num_cols);
    m_state->lengths.assign(table->num_cols, 0);
    for (guint i = 0; i < engine->num_columns; ++i) {
        auto *wanted = static_cast<MdbSQLColumn *>(g_ptr_array_index(engine->columns, i));
        int found = -1;
        // Names match ignoring ASCII case; mdb_bind_column counts columns from 1, hence found + 1
        // below.
        for (guint j = 0; j < table->num_cols; ++j) {
            auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, j));
            if (g_ascii_strcasecmp(column->name, wanted->name) == 0) {
                found = int(j);
                break;
            }
        }
        if (found < 0) {
            const QString name = QString::fromUtf8(wanted->name);
            finishStatement();
            return makeError(QStringLiteral("mdbtools cannot read the column %1 of %2").arg(name, m_path));
        }
        auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, found));
        // A column selected twice is bound once: in SELECT Name, Name both result columns read the
        // same buffer. Each buffer is one byte longer than the bind size set at open, and starts
        // as all zeros.
        if (m_state->buffers[found].empty()) {
            m_state->buffers[found].assign(kBindSize + 1, '\0');
            mdb_bind_column(table, found + 1, m_state->buffers[found].data(), &m_state->lengths[found]);
        }
        m_state->resultColumns.push_back(column);
        m_state->resultBuffers.push_back(found);
        m_columns.push_back({QString::fromUtf8(column->name), kindOf(column->col_type)});
    }
    return Status::success();
}

// False when no statement is open; each true result leaves the row's values in the bound buffers.
bool AccessDatabase::fetch()
{
    if (!m_state->statementOpen || !m_state->sql || !m_state->sql->cur_table)
        return false;
    CapturedStderr capture;
    return mdb_sql_fetch_row(m_state->sql, m_state->sql->cur_table) != 0;
}

// An out-of-range column, a picture and an empty text all give an invalid QVariant, so an empty
// text and a null read the same.
QVariant AccessDatabase::value(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return {};
    const AccessColumnKind kind = m_columns[column].kind;
    if (kind == AccessColumnKind::Picture)
        return {};
    const std::vector<char> &buffer = m_state->buffers[m_state->resultBuffers[column]];
    const QString text = QString::fromUtf8(buffer.data());
    if (text.isEmpty())
        return {};
    switch (kind) {
    // A boolean is true only when it equals the engine's own word for true, in any case.
    case AccessColumnKind::Boolean: return text.compare(QString::fromUtf8(m_state->sql->mdb->boolean_true_value), Qt::CaseInsensitive) == 0;
    case AccessColumnKind::DateTime: {
        const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A date that does not parse is returned as the text mdbtools wrote.
        return when.isValid() ? QVariant(when) : QVariant(text);
    }
    default: return text;
    }
}

// Only Picture columns give bytes, and a length of zero or less gives none.
QByteArray AccessDatabase::pictureBytes(int column) const
{
    if (column < 0 || column >= int(m_columns.size()) || m_columns[column].kind != AccessColumnKind::Picture)
        return {};
    const int buffer = m_state->resultBuffers[column];
    if (m_state->lengths[buffer] <= 0)
        return {};
    MdbColumn *source = m_state->resultColumns[column];
    // A binary value is copied from its buffer, at most kBindSize bytes. An OLE value is read
    // whole by mdb_ole_read_full, and its block is released with std::free after it has been
    // copied.
    if (source->col_type == MDB_BINARY)
        return QByteArray(m_state->buffers[buffer].data(), std::min<qsizetype>(m_state->lengths[buffer], qsizetype(kBindSize)));
    CapturedStderr capture;
    size_t size = 0;
    void *bytes = mdb_ole_read_full(m_state->sql->mdb, source, &size);
    if (!bytes)
        return {};
    QByteArray result(static_cast<const char *>(bytes), qsizetype(size));
    std::free(bytes);
    return result;
}

namespace {

struct SqlToken {
    enum Kind {
        Word,
        Name,
        SingleQuoted,
        DoubleQuoted,
        Symbol
    } kind;
    QString text;
};

// Words, bracketed names, quoted strings and single symbols, in order.
std::vector<SqlToken> tokenise(const QString &sql)
{
    // Words are upper-cased. Bracketed and quoted contents lose their delimiters, and an unclosed
    // one runs to the end of the text; in 'O''Brien' the doubled apostrophe yields two
    // SingleQuoted tokens in a row.
    std::vector<SqlToken> tokens;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            qsizetype end = i;
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
                ++end;
            tokens.push_back({SqlToken::Word, sql.mid(i, end - i).toUpper()});
            i = end;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0)
                end = sql.size();
            const auto kind = c == QLatin1Char('[') ? SqlToken::Name : c == QLatin1Char('"') ? SqlToken::DoubleQuoted : SqlToken::SingleQuoted;
            tokens.push_back({kind, sql.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else {
            tokens.push_back({SqlToken::Symbol, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// The bounds test lets callers look one token past the end.
bool isWord(const std::vector<SqlToken> &tokens, size_t at, const char *word)
{
    return at < tokens.size() && tokens[at].kind == SqlToken::Word && tokens[at].text == QLatin1String(word);
}

bool isSymbol(const std::vector<SqlToken> &tokens, size_t at, char symbol)
{
    return at < tokens.size() && tokens[at].kind == SqlToken::Symbol && tokens[at].text == QLatin1Char(symbol);
}

} // namespace

// Each construct is noted once, in the order it is first met.
QStringList unsupportedAccessSql(const QString &sql)
{
    const std::vector<SqlToken> tokens = tokenise(sql);
    QStringList found;
    const auto note = [&found](const QString &what) {
        if (!found.contains(what))
            found << what;
    };
    bool inFrom = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken &token = tokens[i];
        if (isWord(tokens, i, "ORDER") && isWord(tokens, i + 1, "BY"))
            note(QStringLiteral("ORDER BY"));
        else if (isWord(tokens, i, "GROUP") && isWord(tokens, i + 1, "BY"))
            note(QStringLiteral("GROUP BY"));
        // The word before "(" decides: IN gives "IN (...)", any other word except a keyword or
        // COUNT names a function ("UCASE(Name)" gives "functions such as UCASE()"), and a keyword
        // or symbol gives "parentheses"; COUNT( adds nothing.
        if (isSymbol(tokens, i, '(') && i > 0) {
            const SqlToken &before = tokens[i - 1];
            static const QSet<QString> keywords{QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                                QStringLiteral("SELECT")};
            if (before.kind == SqlToken::Word && before.text == QLatin1String("IN"))
                note(QStringLiteral("IN (...)"));
            else if (before.kind == SqlToken::Word && !keywords.contains(before.text) && before.text != QLatin1String("COUNT"))
                note(QStringLiteral("functions such as %1()").arg(before.text));
            else if (before.kind != SqlToken::Word || keywords.contains(before.text))
                note(QStringLiteral("parentheses"));
        }
        for (const char *word : {"JOIN", "UNION", "DISTINCT", "DISTINCTROW", "HAVING", "AS", "BETWEEN", "INTO"}) {
            if (isWord(tokens, i, word))
                note(QString::fromLatin1(word));
        }
        // Only a double-quoted text after a symbol, such as = "x", is treated as a text value.
        if (token.kind == SqlToken::DoubleQuoted && i > 0 && tokens[i - 1].kind == SqlToken::Symbol)
            note(QStringLiteral("texts in double quotes (use single quotes)"));
        if (token.kind == SqlToken::SingleQuoted && i > 0 && tokens[i - 1].kind == SqlToken::SingleQuoted)
            note(QStringLiteral("an apostrophe inside a text"));
        if (isSymbol(tokens, i, '#'))
            note(QStringLiteral("#dates#"));
        if (isSymbol(tokens, i, ';'))
            note(QStringLiteral("more than one statement"));
        // A dot after a word or name means Table.Column; after a symbol or a quoted text it is not
        // noted.
        if (isSymbol(tokens, i, '.') && i > 0 && tokens[i - 1].kind != SqlToken::Symbol && tokens[i - 1].kind != SqlToken::SingleQuoted)
            note(QStringLiteral("names with a table in front (Table.Column)"));
        // inFrom lasts from FROM until WHERE or LIMIT, so a comma within that span means a second
        // table.
        if (isWord(tokens, i, "FROM"))
            inFrom = true;
        else if (isWord(tokens, i, "WHERE") || isWord(tokens, i, "LIMIT"))
            inFrom = false;
        else if (inFrom && isSymbol(tokens, i, ','))
            note(QStringLiteral("more than one table"));
    }
    return found;
}

} // namespace qorid
