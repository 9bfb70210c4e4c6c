#include "access/accesscompiler.h"

#include "access/accesssave.h"
#include "access/accessvalues.h"
#include "frame/userrights.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <map>
#include <optional>

namespace qorid {

size_t qHash(const UnitRightRow &row, size_t seed = 0)
{
    return qHashMulti(seed, row.templateName, row.unit, row.rights, row.accessType, row.accessName);
}

namespace {

// The statement that joins every template line with its rule lines.
const QString kTemplateLinesStatement =
    QStringLiteral("select agroupname,atype,atypename,iportnum,adayofweek,lallday,tstart,tend,lPinreq,iacctype,aaccName from "
                   "ACCGROUP,ACCRULE where ACCGROUP.iruleID = ACCRULE.irulenum");

// The same for multi-access units, one row per unit, rule line, access type
// and template, whose rights are the sum (bit set) of the chosen readers.
const QString kMultiAccessLinesStatement =
    QStringLiteral("select agroupname,atype,atypename,sum(iportnum),adayofweek,lallday,tstart,tend,lPinreq,iacctype,aaccName from "
                   "ACCGROUP,ACCRULE where ACCGROUP.iruleID = ACCRULE.irulenum\n"
                   "and upper(atype) = 'MAU'\n"
                   "group by 1,2,3,5,6,7,8,9,10,11");

// One row of either template-line statement, as text.
struct TemplateLine {
    QString templateName;
    QString type;
    QString typeName;
    QString rights;
    QString dayOfWeek;
    QString allDay;
    QString start;
    QString end;
    QString pinRequired;
    QString accessType;
    QString accessName;
};

// The lines of the templates stored under `templateNames` only, or of every
// template (nullopt).
using TemplateNames = std::optional<QStringList>;

// A template-line statement limited to some templates: the names bound, each
// compared as the database compares names (the rows are matched to cards by
// their upper-cased name afterwards, so a database that matches more, such
// as a name with trailing spaces, only reads rows no card of these uses).
SqlQuery templateLinesOf(const QString &statement, const TemplateNames &templateNames)
{
    if (!templateNames)
        return SqlQuery(statement);
    QStringList marks;
    QVariantList values;
    for (const QString &name : *templateNames) {
        marks << QStringLiteral("?");
        values << name;
    }
    const QString condition = QStringLiteral("\nand ACCGROUP.agroupname in (%1)").arg(marks.join(QStringLiteral(", ")));
    const qsizetype groupBy = statement.indexOf(QLatin1String("\ngroup by"));
    return SqlQuery(groupBy < 0 ? statement + condition : statement.left(groupBy) + condition + statement.mid(groupBy), values);
}

Result<std::vector<TemplateLine>> readTemplateLines(const Database &database, const QString &statement, const TemplateNames &templateNames)
{
    auto query = database.query(templateLinesOf(statement, templateNames));
    if (!query)
        return makeError(query.error());
    std::vector<TemplateLine> lines;
    QSqlQuery &q = query.value();
    while (q.next()) {
        const auto text = [&q](int column) { return compilationText(q.value(column)); };
        lines.push_back({text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8), text(9), text(10)});
    }
    return lines;
}

// The grids: each starts with one empty row, and a new row takes the place
// of a last row whose first column is empty.
class GridBuilder {
public:
    GridBuilder()
    {
        m_grids.grdGrpClock.emplace_back();
        m_grids.grdGrpRule.emplace_back();
        m_grids.grdGrpAcc.emplace_back();
        m_accRows.insert(m_grids.grdGrpAcc.back());
    }

    void addMember(GroupMemberRow row)
    {
        auto &grid = m_grids.grdGrpClock;
        if (grid.back().groupName.isEmpty())
            grid.back() = std::move(row);
        else
            grid.push_back(std::move(row));
    }

    void addTimedEntry(TimedEntryRow row)
    {
        auto &grid = m_grids.grdGrpRule;
        if (grid.back().templateName.isEmpty())
            grid.back() = std::move(row);
        else
            grid.push_back(std::move(row));
    }

    // Added unless an identical row (every column, letter case counting) is
    // already there.
    void addUnitRight(UnitRightRow row)
    {
        if (m_accRows.contains(row))
            return;
        auto &grid = m_grids.grdGrpAcc;
        m_accRows.insert(row);
        if (grid.back().templateName.isEmpty()) {
            m_accRows.remove(grid.back());
            grid.back() = std::move(row);
        } else {
            grid.push_back(std::move(row));
        }
    }

    // The members of a unit group, the name compared without regard to case.
    const std::vector<GroupMemberRow> &membersOf(const QString &groupName)
    {
        if (!m_membersIndexed) {
            for (const GroupMemberRow &member : m_grids.grdGrpClock)
                m_members[nameKey(member.groupName)].push_back(member);
            m_membersIndexed = true;
        }
        static const std::vector<GroupMemberRow> none;
        const auto found = m_members.constFind(nameKey(groupName));
        return found == m_members.constEnd() ? none : *found;
    }

    AccessGrids take() { return std::move(m_grids); }

private:
    AccessGrids m_grids;
    QSet<UnitRightRow> m_accRows;
    QHash<QString, std::vector<GroupMemberRow>> m_members;
    bool m_membersIndexed = false;
};

bool isSingleUnitType(const QString &type)
{
    const QString upper = type.toUpper();
    return upper == QLatin1String("CLOCK") || upper == QLatin1String("UNIT") || upper == QLatin1String("BIOMETRIC");
}

void addLineForUnit(GridBuilder &grids, const TemplateLine &line, const QString &unit, const QString &rights)
{
    grids.addTimedEntry({line.templateName, unit, rights, line.dayOfWeek, line.allDay, line.start, line.end, line.pinRequired});
    grids.addUnitRight({line.templateName, unit, rights, line.accessType, line.accessName});
}

Status readGroupMembers(const Database &database, GridBuilder &grids)
{
    auto query = database.query(SqlQuery(QStringLiteral("select * from clkGroup")));
    if (!query)
        return makeError(query.error());
    QSqlQuery &q = query.value();
    while (q.next())
        grids.addMember({compilationText(q.value(0)), compilationText(q.value(1)), compilationText(q.value(2))});
    return Status::success();
}

Status readSingleUnitsAndGroups(const Database &database, GridBuilder &grids, const TemplateNames &templateNames, ProgressSink &progress)
{
    const auto lines = readTemplateLines(database, kTemplateLinesStatement, templateNames);
    if (!lines)
        return makeError(lines.error());
    progress.setLabel(QStringLiteral("Updating Access Units"));
    progress.setCaption(QStringLiteral("Updating Access Control"));
    progress.restart(qint64(lines->size()));
    for (const TemplateLine &line : *lines) {
        progress.step();
        if (isSingleUnitType(line.type)) {
            addLineForUnit(grids, line, line.typeName, line.rights);
            continue;
        }
        // Unit groups; a multi-access line gets here too and contributes only
        // if a unit group is named after its unit number.
        for (const GroupMemberRow &member : grids.membersOf(line.typeName))
            addLineForUnit(grids, line, member.unit, member.side);
    }
    return Status::success();
}

Status readMultiAccessUnits(const Database &database, GridBuilder &grids, const TemplateNames &templateNames, ProgressSink &progress)
{
    const auto lines = readTemplateLines(database, kMultiAccessLinesStatement, templateNames);
    if (!lines)
        return makeError(lines.error());
    progress.setLabel(QStringLiteral("Updating Multi-Access Units"));
    progress.setCaption(QStringLiteral("Updating Multi-Access Control"));
    progress.restart(qint64(lines->size()));
    for (const TemplateLine &line : *lines) {
        progress.step();
        addLineForUnit(grids, line, line.typeName, line.rights);
    }
    return Status::success();
}

// ---------------------------------------------------------------------------
// Writing

Result<qint64> integerValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return makeError(QStringLiteral("conversion error from string \"%1\"").arg(text));
    return value;
}

// A grid row turned into the values it writes, or the error writing it
// raises. The error only counts when a card uses the row.
template <typename Values>
struct Prepared {
    std::optional<Values> values;
    QString error;
};

Prepared<UnitRightValues> prepareUnitRight(const UnitRightRow &row)
{
    const auto unit = integerValue(row.unit);
    if (!unit)
        return {std::nullopt, unit.error()};
    const auto level = integerValue(row.accessType);
    if (!level)
        return {std::nullopt, level.error()};
    return {UnitRightValues{*unit, BoundText(row.rights), *level, BoundText(row.accessName)}, {}};
}

Prepared<TimeWindowValues> prepareTimeWindow(const TimedEntryRow &row)
{
    const auto unit = integerValue(row.unit);
    if (!unit)
        return {std::nullopt, unit.error()};
    const auto start = compilationDateTime(row.start);
    if (!start)
        return {std::nullopt, start.error()};
    const auto end = compilationDateTime(row.end);
    if (!end)
        return {std::nullopt, end.error()};
    return {TimeWindowValues{*unit, BoundText(row.rights), BoundText(row.dayOfWeek), BoundText(row.allDay), BoundDateTime(*start),
                             BoundDateTime(*end), BoundText(row.pinRequired)},
            {}};
}

// The grid rows a card's template uses, in grid order, found by the
// upper-cased template name instead of scanning both grids for every card.
// A template's rows are turned into the values they write (texts to UTF-8,
// starts and ends read as dates) when a card first names it: done for every
// template up front, that took longer than writing one card's rows on a site
// of fifty templates, and a compilation of some cards needs only theirs.
class TemplateIndex {
public:
    explicit TemplateIndex(const AccessGrids &grids) : m_templates(rowsByTemplate(grids)) {}

    struct Rows {
        std::vector<Prepared<UnitRightValues>> unitRights;
        std::vector<Prepared<TimeWindowValues>> timeWindows;
    };

    const Rows *find(const QString &templateName) const
    {
        if (templateName.isEmpty())
            return nullptr;
        const QString key = nameKey(templateName);
        if (const auto prepared = m_prepared.find(key); prepared != m_prepared.end())
            return &prepared->second;
        const auto found = m_templates.constFind(key);
        if (found == m_templates.constEnd())
            return nullptr;
        Rows rows;
        for (const UnitRightRow &row : found->unitRights)
            rows.unitRights.push_back(prepareUnitRight(row));
        for (const TimedEntryRow &row : found->timeWindows)
            rows.timeWindows.push_back(prepareTimeWindow(row));
        return &m_prepared.emplace(key, std::move(rows)).first->second;
    }

    // The values a card naming `templateName` writes, gathered once per
    // template; the first row that cannot be written is the error.
    Result<const TemplateRows *> valuesOf(const QString &templateName) const
    {
        const Rows *rows = find(templateName);
        if (!rows)
            return static_cast<const TemplateRows *>(nullptr);
        const QString key = nameKey(templateName);
        if (const auto cached = m_values.find(key); cached != m_values.end())
            return &cached->second;
        TemplateRows values;
        for (const Prepared<UnitRightValues> &right : rows->unitRights) {
            if (!right.values)
                return makeError(right.error);
            values.unitRights.push_back(*right.values);
        }
        for (const Prepared<TimeWindowValues> &window : rows->timeWindows) {
            if (!window.values)
                return makeError(window.error);
            values.timeWindows.push_back(*window.values);
        }
        return &m_values.emplace(key, std::move(values)).first->second;
    }

private:
    QHash<QString, TemplateGridRows> m_templates;
    // Maps, as their entries are handed out (and the writer holds on to the
    // values it was given).
    mutable std::map<QString, Rows> m_prepared;
    mutable std::map<QString, TemplateRows> m_values;
};

// The rows of one card: its unit rights into CLKEMP, then its time windows
// into ACCCTL, each with the next IKEY.
Status writeCard(CompiledTablesWriter &writer, const TemplateIndex &index, const CardRow &card, qint64 &ikey, CompileCounts &counts)
{
    const TemplateIndex::Rows *rows = index.find(card.templateName);
    if (!rows)
        return Status::success();
    const CardValues values{BoundText(card.cardNumber), BoundText(card.staffNo)};
    for (const Prepared<UnitRightValues> &right : rows->unitRights) {
        if (!right.values)
            return makeError(right.error);
        if (Status inserted = writer.insertUnitRight(values, ++ikey, *right.values); !inserted)
            return inserted;
        ++counts.clkEmpRows;
    }
    for (const Prepared<TimeWindowValues> &window : rows->timeWindows) {
        if (!window.values)
            return makeError(window.error);
        if (Status inserted = writer.insertTimeWindow(values, ++ikey, *window.values); !inserted)
            return inserted;
        ++counts.accCtlRows;
    }
    return Status::success();
}

Status writeTables(CompiledTablesWriter &writer, const TemplateIndex &index, ProgressSink &progress, CompileCounts &counts)
{
    if (Status begun = writer.begin(); !begun)
        return begun;
    if (Status deleted = writer.deleteAll(); !deleted)
        return deleted;
    const auto cards = writer.cardCount();
    if (!cards)
        return makeError(cards.error());
    progress.setLabel(QStringLiteral("Updating Time Units"));
    progress.restart(*cards);
    qint64 ikey = 1;
    // Where the database can write the cards' rows itself, nothing per row
    // crosses the connection; else (or where a template a card names has a
    // row that cannot be written, which the loop below reports as always)
    // the cards come here one by one.
    const auto inDatabase = writer.writeCardsInDatabase([&index](const QString &name) { return index.valuesOf(name); }, ikey,
                                                        [&progress](qint64 cardsDone) {
                                                            for (qint64 i = 0; i < cardsDone; ++i)
                                                                progress.step();
                                                        });
    if (!inDatabase)
        return makeError(inDatabase.error());
    if (*inDatabase) {
        counts.cards = (*inDatabase)->cards;
        counts.clkEmpRows = (*inDatabase)->clkEmpRows;
        counts.accCtlRows = (*inDatabase)->accCtlRows;
        return writer.commit();
    }
    const Status written = writer.forEachCard([&](const CardRow &card) {
        progress.step();
        ++counts.cards;
        return writeCard(writer, index, card, ikey, counts);
    });
    if (!written)
        return written;
    return writer.commit();
}

// The template rows of the cards about to be written, given the upper-cased
// names of their templates.
using TemplateIndexLoader = std::function<Result<TemplateIndex>(const QSet<QString> &templateKeys)>;

// Only the rows of the cards numbered `cardNumbers`, replaced in one
// transaction; the IKEY values follow the highest of both tables. The cards
// are read first, under the transaction's lock, and the configuration then
// for their templates; `readFailed` is set where reading it failed.
Status writeSomeCards(CompiledTablesWriter &writer, const TemplateIndexLoader &loadIndex, const QStringList &cardNumbers, ProgressSink &progress,
                      CompileCounts &counts, bool &readFailed)
{
    if (Status begun = writer.begin(); !begun)
        return begun;
    const auto highest = writer.highestIkey();
    if (!highest)
        return makeError(highest.error());
    if (Status deleted = writer.deleteCards(cardNumbers); !deleted)
        return deleted;
    std::vector<CardRow> cards;
    if (Status read = writer.forEachCardNumbered(cardNumbers,
                                                 [&cards](const CardRow &card) {
                                                     cards.push_back(card);
                                                     return Status::success();
                                                 });
        !read)
        return read;
    QSet<QString> templateKeys;
    for (const CardRow &card : cards) {
        if (!card.templateName.isEmpty())
            templateKeys.insert(nameKey(card.templateName));
    }
    const auto index = loadIndex(templateKeys);
    if (!index) {
        readFailed = true;
        return makeError(index.error());
    }
    progress.setLabel(QStringLiteral("Updating Time Units"));
    progress.restart(qint64(cards.size()));
    qint64 ikey = *highest;
    for (const CardRow &card : cards) {
        progress.step();
        ++counts.cards;
        if (Status written = writeCard(writer, *index, card, ikey, counts); !written)
            return written;
    }
    return writer.commit();
}

// Each number once, in the order first given.
QStringList distinctNumbers(const QStringList &cardNumbers)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &number : cardNumbers) {
        if (!seen.contains(number)) {
            seen.insert(number);
            distinct << number;
        }
    }
    return distinct;
}

// The rows each template gives a card, by upper-cased name: what the cost of
// either way is counted with, card by card, without copying any rows.
QHash<QString, qint64> rowsPerCardByTemplate(const AccessGrids &grids)
{
    const QHash<QString, TemplateGridRows> templates = rowsByTemplate(grids);
    QHash<QString, qint64> rows;
    for (auto it = templates.cbegin(); it != templates.cend(); ++it)
        rows.insert(it.key(), it->rowsPerCard());
    return rows;
}

// Below this many cards a partial run does not count the cards first.
constexpr qsizetype kCardsWorthCounting = 64;

} // namespace

QHash<QString, TemplateGridRows> rowsByTemplate(const AccessGrids &grids)
{
    QHash<QString, TemplateGridRows> rows;
    for (const UnitRightRow &row : grids.grdGrpAcc) {
        if (writesUnitRight(row) && !row.templateName.isEmpty())
            rows[nameKey(row.templateName)].unitRights.push_back(row);
    }
    for (const TimedEntryRow &row : grids.grdGrpRule) {
        if (writesTimeWindow(row) && !row.templateName.isEmpty())
            rows[nameKey(row.templateName)].timeWindows.push_back(row);
    }
    return rows;
}

QSet<QString> changedTemplates(const AccessGrids &before, const AccessGrids &after)
{
    const QHash<QString, TemplateGridRows> old = rowsByTemplate(before);
    const QHash<QString, TemplateGridRows> now = rowsByTemplate(after);
    QSet<QString> changed;
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (now.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!old.contains(it.key()))
            changed.insert(it.key());
    }
    return changed;
}

QString compilationText(const QVariant &value)
{
    // A NULL of a typed column would otherwise read as 0 or the like.
    if (value.isNull())
        return QStringLiteral("");
    return value.toString();
}

Result<QDateTime> compilationDateTime(const QString &text)
{
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid()) {
        // Values written as statement text rather than bound.
        for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy HH:mm"}) {
            value = QDateTime::fromString(text, QLatin1String(format));
            if (value.isValid())
                break;
        }
    }
    if (!value.isValid())
        return makeError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    // Written to the minute, as the format "mm/dd/yyyy hh:nn" holds it.
    const QTime time = value.time();
    return QDateTime(value.date(), QTime(time.hour(), time.minute()));
}

namespace {

Result<AccessGrids> readGrids(const Database &globalProd, const TemplateNames &templateNames, ProgressSink &progress)
{
    GridBuilder grids;
    if (Status read = readGroupMembers(globalProd, grids); !read)
        return makeError(read.error());
    if (Status read = readSingleUnitsAndGroups(globalProd, grids, templateNames, progress); !read)
        return makeError(read.error());
    if (Status read = readMultiAccessUnits(globalProd, grids, templateNames, progress); !read)
        return makeError(read.error());
    return grids.take();
}

// Above this many names the lines of every template are read.
constexpr qsizetype kTemplatesWorthNaming = 100;

// The grids as they are for the templates whose upper-cased names are
// `templateKeys`: the same rows for those templates as the whole reading
// gives (each template's rows depend on its own lines and the unit groups
// alone), read from the lines of those templates only. A compilation of a
// few cards thus reads a few templates' lines, not every template's.
Result<AccessGrids> readGridsOf(const Database &globalProd, const QSet<QString> &templateKeys, ProgressSink &progress)
{
    auto stored = globalProd.query(SqlQuery(QStringLiteral("select distinct aGroupName from AccGroup")));
    if (!stored)
        return makeError(stored.error());
    QStringList names;
    while (stored->next()) {
        const QString name = compilationText(stored->value(0));
        if (templateKeys.contains(nameKey(name)))
            names << name;
    }
    if (names.isEmpty())
        return GridBuilder().take();
    if (names.size() > kTemplatesWorthNaming)
        return readGrids(globalProd, std::nullopt, progress);
    return readGrids(globalProd, names, progress);
}

} // namespace

Result<AccessGrids> readAccessGrids(const Database &globalProd, ProgressSink &progress) { return readGrids(globalProd, std::nullopt, progress); }

bool writesUnitRight(const UnitRightRow &row)
{
    return !row.unit.isEmpty() && !row.rights.isEmpty() && !row.accessName.isEmpty() && !row.accessType.isEmpty();
}

bool writesTimeWindow(const TimedEntryRow &row) { return !row.unit.isEmpty() && !row.rights.isEmpty() && !row.dayOfWeek.isEmpty(); }

AccessCompiler::AccessCompiler(AppContext &context, CompileOptions options)
    : m_context(&context), m_globalProd(controllerDatabase(context)), m_options(std::move(options))
{
}

AccessCompiler::AccessCompiler(const Database &globalProd, CompileOptions options) : m_globalProd(globalProd), m_options(std::move(options)) {}

// Every run enters here.
CompileOutcome AccessCompiler::guarded(const std::function<CompileOutcome()> &work)
{
    if (m_running)
        return {CompileStatus::Ignored, {}, {}};
    if (m_context) {
        if (Status allowed = mayConfigureAccess(*m_context); !allowed)
            return {CompileStatus::Refused, {}, allowed.error()};
    }
    m_running = true;
    CompileOutcome outcome = work();
    m_running = false;
    return outcome;
}

CompileOutcome AccessCompiler::compile(ProgressSink &progress)
{
    return guarded([&] { return run(progress); });
}

Result<const Database *> AccessCompiler::writingConnection()
{
    // The tables are written on a connection of their own. The transaction
    // stays open while the progress window lets events through, and a
    // statement another window runs meanwhile on Global-Prod (a door
    // override, say) must neither commit nor roll back with the compilation.
    if (!m_writing || !m_writing->isOpen()) {
        auto writing = std::make_unique<Database>(m_globalProd.name());
        if (Status opened = writing->open(m_globalProd.spec()); !opened)
            return makeError(opened.error());
        m_writing = std::move(writing);
    }
    return m_writing.get();
}

CompileOutcome AccessCompiler::run(ProgressSink &progress)
{
    const auto grids = readAccessGrids(m_globalProd, progress);
    if (!grids)
        return {CompileStatus::ReadFailed, {}, grids.error()};
    const TemplateIndex index(*grids);

    const auto writing = writingConnection();
    if (!writing)
        return {CompileStatus::WriteFailed, {}, writing.error()};
    CompileOutcome outcome;
    const auto writer = createCompiledTablesWriter(**writing, m_options.writer, m_options.writerOptions);
    if (Status written = writeTables(*writer, index, progress, outcome.counts); !written) {
        writer->rollback();
        m_writing.reset();
        return {CompileStatus::WriteFailed, {}, written.error()};
    }
    return outcome;
}

CompileOutcome AccessCompiler::runOnCards(const AccessGrids *grids, const QStringList &cardNumbers, ProgressSink &progress)
{
    CompileOutcome outcome;
    outcome.scope = CompileScope::SomeCards;
    if (cardNumbers.isEmpty())
        return outcome;
    const TemplateIndexLoader loadIndex = [&](const QSet<QString> &templateKeys) -> Result<TemplateIndex> {
        if (grids)
            return TemplateIndex(*grids);
        auto read = readGridsOf(m_globalProd, templateKeys, progress);
        if (!read)
            return makeError(read.error());
        return TemplateIndex(*read);
    };
    const auto writing = writingConnection();
    if (!writing)
        return {CompileStatus::WriteFailed, {}, writing.error(), CompileScope::SomeCards};
    // A few cards' rows are written one by one: the server's own writing of
    // every card's rows (writeCardsInDatabase) is for the whole run.
    WriterOptions options = m_options.writerOptions;
    options.rowsInDatabase = false;
    // Preparing a statement of many rows costs the server more than a few
    // cards' rows sent one by one save.
    if (cardNumbers.size() < kCardsWorthCounting)
        options.batchRows = 1;
    const auto writer = createCompiledTablesWriter(**writing, m_options.writer, options);
    bool readFailed = false;
    if (Status written = writeSomeCards(*writer, loadIndex, cardNumbers, progress, outcome.counts, readFailed); !written) {
        writer->rollback();
        if (readFailed)
            return {CompileStatus::ReadFailed, {}, written.error(), CompileScope::SomeCards};
        m_writing.reset();
        return {CompileStatus::WriteFailed, {}, written.error(), CompileScope::SomeCards};
    }
    return outcome;
}

CompileOutcome AccessCompiler::compileCards(const QStringList &cardNumbers, ProgressSink &progress)
{
    return guarded([&]() -> CompileOutcome {
        const QStringList numbers = distinctNumbers(cardNumbers);
        if (numbers.size() >= kCardsWorthCounting) {
            const auto all = m_globalProd.scalar(SqlQuery(QStringLiteral("select count(*) from CONTROLLER_EMP_INFO")));
            if (!all)
                return {CompileStatus::ReadFailed, {}, all.error()};
            if (2 * qint64(numbers.size()) >= all->toLongLong())
                return run(progress);
        }
        return runOnCards(nullptr, numbers, progress);
    });
}

Result<QStringList> AccessCompiler::cardNumbersOf(const QString &staffNo) const
{
    auto q = m_globalProd.query(SqlQuery(QStringLiteral("select EMP_NUM from CONTROLLER_EMP_INFO where STAFFNO = ? order by EMP_NUM"), {staffNo}));
    if (!q)
        return makeError(q.error());
    QStringList numbers;
    while (q->next())
        numbers << compilationText(q->value(0));
    return numbers;
}

CompileOutcome AccessCompiler::compileChangedConfiguration(const AccessSnapshot &before, ProgressSink &progress)
{
    return guarded([&]() -> CompileOutcome {
        const auto after = readAccessSnapshot(m_globalProd, progress);
        if (!after)
            return {CompileStatus::ReadFailed, {}, after.error()};
        const QSet<QString> changed = changedTemplates(before.grids, after->grids);

        // The cards concerned, and what each way costs: the partial run
        // deletes the old rows of those cards and writes their new ones; the
        // whole run writes every card's rows.
        const QHash<QString, qint64> oldRows = rowsPerCardByTemplate(before.grids);
        const QHash<QString, qint64> newRows = rowsPerCardByTemplate(after->grids);
        QStringList numbers;
        qint64 partialRows = 0;
        qint64 wholeRows = 0;
        for (auto card = after->cardTemplates.cbegin(); card != after->cardTemplates.cend(); ++card) {
            const auto was = before.cardTemplates.constFind(card.key());
            const QString oldKey = was == before.cardTemplates.cend() ? QString() : *was;
            const qint64 rowsNow = newRows.value(*card);
            wholeRows += rowsNow;
            if (changed.contains(*card) || changed.contains(oldKey) || oldKey != *card) {
                numbers << card.key();
                partialRows += oldRows.value(oldKey) + rowsNow;
            }
        }
        // Cards gone meanwhile lose their rows.
        for (auto card = before.cardTemplates.cbegin(); card != before.cardTemplates.cend(); ++card) {
            if (!after->cardTemplates.contains(card.key())) {
                numbers << card.key();
                partialRows += oldRows.value(*card);
            }
        }
        if (numbers.isEmpty())
            return {CompileStatus::Done, {}, {}, CompileScope::SomeCards};
        if (partialRows >= wholeRows)
            return run(progress);
        return runOnCards(&after->grids, numbers, progress);
    });
}

Result<AccessSnapshot> readAccessSnapshot(const Database &globalProd, ProgressSink &progress)
{
    auto grids = readAccessGrids(globalProd, progress);
    if (!grids)
        return makeError(grids.error());
    AccessSnapshot snapshot{std::move(grids).value(), {}};
    auto cards = globalProd.query(SqlQuery(QStringLiteral("select emp_num, aAccGroup from CONTROLLER_EMP_INFO")));
    if (!cards)
        return makeError(cards.error());
    while (cards->next())
        snapshot.cardTemplates.insert(compilationText(cards->value(0)), nameKey(compilationText(cards->value(1))));
    return snapshot;
}

QString cardsNotCompiledMessage(const QString &error)
{
    return QStringLiteral("The change is saved, but the door controllers' access tables could not be updated at once: %1\n"
                          "They are brought up to date by the next Update of the access console.")
        .arg(error);
}

void AccessCompiler::report(const CompileOutcome &outcome, Notifier &notifier)
{
    switch (outcome.status) {
    case CompileStatus::Done:
    case CompileStatus::Ignored: return;
    case CompileStatus::WriteFailed:
    case CompileStatus::Refused: notifier.inform(outcome.error); return;
    case CompileStatus::ReadFailed: notifier.reportError(outcome.error); return;
    }
}

} // namespace qorid
