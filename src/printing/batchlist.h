#pragma once
// The rows of the batch print window's list: the card-holders of a
// card-holder database, or the cards of a portable card folder; which of
// them are ticked, and their order.

#include "frame/appcontext.h"
#include "platform/result.h"
#include "printing/batchdatabase.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qorid {

class Database;

inline const QString kBatchDatabaseType = QStringLiteral("Employee");

// One row of the list. The sub-items are numbered as the list's columns
// after the check box: 0 the staff number ("Employee No."), 1 the name the
// messages use ("Name"), 2 "Forename", 3 "Surname".
struct BatchRow {
    QString staffNumber;
    QString name;
    QString forename;
    QString surname;
    bool ticked = false;

    // The text of `column` of the list: 0 the check box's caption (empty),
    // 1 to 4 the sub-items 0 to 3.
    QString columnText(int column) const;
};
inline constexpr int kBatchColumnCount = 5;

// The "Employee" databases of the database list, by name.
Result<std::vector<BatchDatabase>> readBatchDatabases(const Settings &settings);
// The database of that exact name; nullptr when the list has none.
const BatchDatabase *findBatchDatabase(const std::vector<BatchDatabase> &databases, const QString &name);

// Database mode: every card-holder of master by staff number, unticked.
Result<std::vector<BatchRow>> readDatabaseRows(const Database &cardHolders);
// Folder mode: every card of the folder, ticked. The sub-item 1 is the
// forename and surname joined by a blank.
Result<std::vector<BatchRow>> readFolderRows(const QString &folder);

// Ticks exactly the members of `group`, as the group windows list them
// (readGroupMembers; staff numbers compared ignoring case), and unticks
// every other row.
Status tickGroupMembers(std::vector<BatchRow> &rows, const Database &cardHolders, const QString &group);

// The list's sort: a header click sorts by that column, comparing the texts
// byte by byte; the direction alternates with every click, whichever column
// is clicked, starting ascending. Equal texts keep their order.
class BatchSort {
public:
    // Sorts by `column` and returns the direction it used.
    Qt::SortOrder sort(std::vector<BatchRow> &rows, int column);

private:
    Qt::SortOrder m_next = Qt::AscendingOrder;
};

} // namespace qorid
