/*
 * Builds the SQL that narrows the card-holder list by the typed words, chooses a reading plan from
 * capped counts, and reads pages. matching ors each word's exact condition over the three columns
 * and ands the words together; indexed gives the form of a word that the indexes answer. plan
 * compares a capped count of the list with a capped count for each indexable word. pageStatements
 * hands the chosen extra condition and its ConditionUse to the list's seek, and page runs those
 * statements in turn until the page is full.
 */
#include "cardholders/cardholderlistfilter.h"

#include "platform/db/database.h"
#include "platform/db/dialect.h"

#include <QRegularExpression>

namespace qorid {

namespace {

// The columns a word may start; each has an upper-cased index.
const char *const kWordColumns[] = {"StaffNo", "Surname", "Forenames"};

// Joins conditions with `glue`, each in brackets, with their bindings.
SqlQuery joined(const std::vector<SqlQuery> &parts, const QString &glue)
{
    SqlQuery all;
    QStringList texts;
    for (const SqlQuery &part : parts) {
        // Empty parts are dropped, so no "()" appears; bindings are appended in the same order as
        // the texts, so the placeholders line up with them.
        if (part.text.isEmpty())
            continue;
        texts << QStringLiteral("(%1)").arg(part.text);
        all.bindings += part.bindings;
    }
    all.text = texts.join(glue);
    return all;
}

SqlQuery both(const SqlQuery &first, const SqlQuery &second) { return joined({first, second}, QStringLiteral(" and ")); }

} // namespace

QStringList filterWords(const QString &typed)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Leading, trailing and repeated white space yields no empty words: "  hug  mar " gives "hug"
    // and "mar".
    return typed.split(space, Qt::SkipEmptyParts);
}

ListKey listKeyOf(const QSqlRecord &row, const CardHolderListSql &list)
{
    // StaffNo follows the sort column's value, so rows with equal sort values still have a
    // distinct key.
    return ListKey{row.value(list.sortColumn()), row.value(QStringLiteral("StaffNo")).toString()};
}

CardHolderListFilter::CardHolderListFilter(CardHolderListSql list, const QString &typed, BackendKind kind)
    : m_list(std::move(list)), m_words(filterWords(typed)), m_kind(kind)
{
}

SqlQuery CardHolderListFilter::matching() const
{
    std::vector<SqlQuery> words;
    for (const QString &word : m_words) {
        std::vector<SqlQuery> columns;
        for (const char *column : kWordColumns)
            columns.push_back(searchConditions(QLatin1String(column), word, true, true, m_kind).exact);
        words.push_back(joined(columns, QStringLiteral(" or ")));
    }
    return joined(words, QStringLiteral(" and "));
}

SqlQuery CardHolderListFilter::indexed(int word) const
{
    std::vector<SqlQuery> columns;
    for (const char *column : kWordColumns) {
        const SqlQuery condition = searchConditions(QLatin1String(column), m_words.at(word), true, true, m_kind).indexed;
        // All three columns must give an indexed form; otherwise the word cannot narrow the rows
        // through indexes alone.
        if (condition.text.isEmpty())
            return {}; // one column without an index: the word cannot pick
        columns.push_back(condition);
    }
    return joined(columns, QStringLiteral(" or "));
}

// The rows each column's index picks for the word, each counted up to the
// limit by walking that index from the word on and added up: never more
// than three short index walks, however many card-holders the word starts.
// (Counted as one "or", Firebird would first gather every row of the three
// ranges; the sum, at least the union, only errs towards walking the order.)
SqlQuery CardHolderListFilter::wordCandidates(int word) const
{
    const auto dialect = Dialect::create(m_kind);
    QStringList counts;
    QVariantList bindings;
    for (const char *column : kWordColumns) {
        const SqlQuery condition = searchConditions(QLatin1String(column), m_words.at(word), true, true, m_kind).indexed;
        // Each inner count is cut off at kPickLimit rows, so each term is at most 2000 and the sum
        // at most 6000.
        const SqlQuery window = dialect->rowWindow(0, kPickLimit);
        counts << QStringLiteral("(select count(*) from (select 1 as picked from master where %1 order by upper(%2)%3) picked)")
                      .arg(condition.text, QLatin1String(column), window.text);
        bindings += condition.bindings + window.bindings;
    }
    // For InterBase the bare select is given rdb$database as its from clause.
    const QString from = m_kind == BackendKind::InterBase ? QStringLiteral(" from rdb$database") : QString();
    return {QStringLiteral("select %1%2").arg(counts.join(QStringLiteral(" + ")), from), bindings};
}

Result<int> CardHolderListFilter::countOf(const Database &db, const SqlQuery &statement) const
{
    const auto counted = db.scalar(statement);
    if (!counted)
        return makeError(counted.error());
    return counted->toInt();
}

Result<CardHolderListFilter::Plan> CardHolderListFilter::plan(const Database &db) const
{
    Plan best;
    int fewest = kPickLimit;
    // A count must fall strictly below kPickLimit to win. For example, a list count of 2000
    // (capped) and word 0 counted as 300 + 0 + 12 = 312 give WordPicks for word 0.
    const auto listed = countOf(db, m_list.countUpTo(kPickLimit));
    if (!listed)
        return makeError(listed.error());
    if (*listed < fewest) {
        best.kind = Plan::Kind::ListPicks;
        fewest = *listed;
    }
    for (int word = 0; word < m_words.size(); ++word) {
        if (indexed(word).text.isEmpty())
            continue;
        const auto picked = countOf(db, wordCandidates(word));
        if (!picked)
            return makeError(picked.error());
        if (*picked < fewest) {
            best = Plan{Plan::Kind::WordPicks, word};
            fewest = *picked;
        }
    }
    return best;
}

std::vector<SqlQuery> CardHolderListFilter::pageStatements(const Plan &plan, const std::optional<ListKey> &after, int rows) const
{
    SqlQuery extra = matching();
    ConditionUse use = ConditionUse::RowTestOnly;
    if (plan.kind == Plan::Kind::ListPicks) {
        use = ConditionUse::AsWritten;
    } else if (plan.kind == Plan::Kind::WordPicks) {
        use = ConditionUse::SortPicked;
        // With WordPicks the word's indexed condition is added to the matching condition.
        extra = both(extra, indexed(plan.word));
    }
    return m_list.seek(ListDirection::Forward, after, extra, use, rows);
}

Result<ListPage> CardHolderListFilter::page(const Database &db, const Plan &plan, const std::optional<ListKey> &after, int rows) const
{
    ListPage page;
    for (const SqlQuery &statement : pageStatements(plan, after, rows)) {
        auto found = db.query(statement);
        if (!found)
            return makeError(found.error());
        // Rows accumulate across the statements; the loop stops as soon as the page is full.
        while (int(page.rows.size()) < rows && found->next())
            page.rows.push_back(found->record());
        if (int(page.rows.size()) == rows)
            return page;
    }
    // complete is set only when the statements ran out before the page was filled.
    page.complete = true;
    return page;
}

SqlQuery CardHolderListFilter::count() const
{
    // Words with no indexed form add an empty part, which joined drops.
    std::vector<SqlQuery> conditions{matching()};
    for (int word = 0; word < m_words.size(); ++word)
        conditions.push_back(indexed(word));
    return m_list.count(joined(conditions, QStringLiteral(" and ")));
}

} // namespace qorid
