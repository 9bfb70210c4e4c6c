#pragma once
// The issued-cards report: the issue records of tidExpire (who got a card,
// when, from whom, with which number and template, and until when) with the
// card-holders' names from t_HRLnk, filtered by expiry or issue date.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorid {

// The filters of the report, in the order of its drop-down list.
enum class IssuedFilter {
    All,
    ExpiredSince,
    ExpiredBefore,
    SoonToExpire,
    IssuedSince,
    IssuedBefore,
    RecentlyIssued
};

// "All", "Expired since", ... in the order of IssuedFilter.
QStringList issuedFilterCaptions();
// The eight column headers, "Emp. No." to "Type".
QStringList issuedReportHeaders();

// One listed issue record. A date missing or stored as zero is invalid.
struct IssuedCard {
    QString staffNumber;
    QString forenames;
    QString surname;
    QDateTime issued;
    QString issuedBy;
    QDateTime expires;
    int issueNumber = 0;
    QString cardType;
};

enum IssuedColumn {
    kIssuedStaffColumn,
    kIssuedForenamesColumn,
    kIssuedSurnameColumn,
    kIssuedOnColumn,
    kIssuedByColumn,
    kIssuedExpiresColumn,
    kIssuedNumberColumn,
    kIssuedTypeColumn,
    kIssuedColumnCount
};

// The eight cells of a row as the grid shows them: dates "dd/mm/yyyy",
// empty when missing.
QStringList issuedCells(const IssuedCard &card);

// Whether a record with these dates passes `filter`. `date` is the picker's
// date (used by the four dated filters), `now` the moment of the run; the
// stored moments are compared whole, time of day included.
bool passesIssuedFilter(IssuedFilter filter, const QDateTime &issued, const QDateTime &expires, const QDate &date, const QDateTime &now);

// The records in expiry order that pass `filter` and whose staff number is
// in t_HRLnk (matched exactly; others are left out).
Result<std::vector<IssuedCard>> readIssuedCards(const Database &system, IssuedFilter filter, const QDate &date, const QDateTime &now);

// The records issued on the days `from` to `to`, both included (either end
// open when not given); without either end every record, as "All" lists them.
Result<std::vector<IssuedCard>> readCardsIssuedBetween(const Database &system, const std::optional<QDate> &from, const std::optional<QDate> &to);

// A grid as one HTML page named `title`: a table with a header row, every
// value escaped.
QString htmlTable(const QString &title, const QStringList &headers, const std::vector<QStringList> &rows);
// Writes `html` to `path` through a temporary file renamed into place, so a
// failed write leaves any earlier file as it was.
Status writeHtmlFile(const QString &path, const QString &html);

} // namespace qorid
