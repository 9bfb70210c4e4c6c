#pragma once
// The card-holder list narrowed by what the operator types, read a page at a
// time in list order.
//
// Each word typed is the start of the staff number, the surname or the
// forenames, whatever the case; every word must match ("hug mar" finds
// Margaret Hughes). The words narrow the list the navigator browses (its
// classification, group, hidden card-holders and view restriction, see
// cardholderlistsql.h), in its order, and a page follows the previous one
// from its last row's key, so a page costs the same wherever it lies.
//
// How a page is found depends on how many card-holders a word or the list
// itself picks: a few are picked through their own index and sorted into
// list order; many are met soon enough by walking the order's index and
// testing each row. Which, a count that stops after kPickLimit rows tells at
// the first page, and the later pages keep that choice.
//
// The functions take the connection to read on, so that a window can run
// them on a thread of its own (see cardholderlistloader.h).

#include "cardholders/cardholderlistsql.h"

#include <QSqlRecord>

#include <vector>

namespace qorid {

// The words of a filter: the text split at white space.
QStringList filterWords(const QString &typed);

// The rows of one page and whether the list goes on after them.
struct ListPage {
    std::vector<QSqlRecord> rows;
    bool complete = false; // no row follows the last one
};

// Where a row of master stands in `list`'s order.
ListKey listKeyOf(const QSqlRecord &row, const CardHolderListSql &list);

class CardHolderListFilter {
public:
    // Up to this many card-holders picked through an index are sorted; more
    // are found by walking the order's index.
    static constexpr int kPickLimit = 2000;

    CardHolderListFilter(CardHolderListSql list, const QString &typed, BackendKind kind);

    const CardHolderListSql &list() const { return m_list; }
    const QStringList &words() const { return m_words; }

    // How the pages are read.
    struct Plan {
        enum class Kind {
            WalkOrder, // the order's index, each row tested
            ListPicks, // the list's own conditions pick few rows (a group)
            WordPicks, // one word's index picks few rows
        };
        Kind kind = Kind::WalkOrder;
        int word = -1; // with WordPicks
    };
    // Chooses the plan from counts that stop at kPickLimit.
    Result<Plan> plan(const Database &db) const;
    // Up to `rows` rows after `after` (from the start without it).
    Result<ListPage> page(const Database &db, const Plan &plan, const std::optional<ListKey> &after, int rows) const;
    // The statements page() runs in turn (for a look at their plans).
    std::vector<SqlQuery> pageStatements(const Plan &plan, const std::optional<ListKey> &after, int rows) const;
    // The statement counting every row listed; slow on a long list, for a
    // background count.
    SqlQuery count() const;

    // The conditions of the words (every word must match), and the one of a
    // word that its index answers (empty where none can).
    SqlQuery matching() const;
    SqlQuery indexed(int word) const;

private:
    SqlQuery wordCandidates(int word) const;
    Result<int> countOf(const Database &db, const SqlQuery &statement) const;

    CardHolderListSql m_list;
    QStringList m_words;
    BackendKind m_kind;
};

} // namespace qorid
