/*
 * Builds the issued-cards report. Each row of tidExpire, read in order of expiry, is kept when its
 * dates pass a filter and its staff number has a name in t_hrlnk. Kept rows become cells and then
 * an HTML table written to a file. Stored dates that are null, invalid or the old zero day all
 * read as no date, which every date filter rejects. The holder names are read in one pass into a
 * map before the card rows are walked.
 */
#include "printing/issuedreport.h"

#include <QSaveFile>
#include <QSqlQuery>

#include <functional>
#include <unordered_map>

namespace qorid {

namespace {

// Dates in cells read day first: two-digit day and month, four-digit year.
const QString kShortDate = QStringLiteral("dd/MM/yyyy");
// Day 0 of the date arithmetic older clients wrote for "no date".
const QDate kZeroDate(1899, 12, 30);

struct HolderName {
    QString forenames;
    QString surname;
};

// A value on the zero day reads as invalid, just as a null does, so it shows as an empty cell and
// fails every date filter.
QDateTime storedMoment(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QDateTime moment = value.toDateTime();
    if (!moment.isValid() || moment.date() == kZeroDate)
        return {};
    return moment;
}

QDateTime startOf(const QDate &day) { return QDateTime(day, QTime(0, 0)); }

// An invalid moment gives an empty cell.
QString shortDate(const QDateTime &moment) { return moment.isValid() ? moment.toString(kShortDate) : QString(); }

// The names of t_HRLnk by staff number, read once per run. The first row of
// a staff number wins, as a search from the top of the table finds it.
Result<std::unordered_map<QString, HolderName>> readHolderNames(const Database &system)
{
    auto query = system.query(SqlQuery(QStringLiteral("select staffno,AFORENAMES,ASURNAME from t_hrlnk")));
    if (!query)
        return makeError(query.error());
    std::unordered_map<QString, HolderName> names;
    // try_emplace leaves an existing entry alone, which is what keeps the first row of a staff
    // number.
    while (query->next())
        names.try_emplace(query->value(0).toString(), HolderName{query->value(1).toString(), query->value(2).toString()});
    return names;
}

using RecordTest = std::function<bool(const QDateTime &issued, const QDateTime &expires)>;

Result<std::vector<IssuedCard>> readListedCards(const Database &system, const RecordTest &listed)
{
    // A failure reading the names fails the whole report.
    const auto names = readHolderNames(system);
    if (!names)
        return makeError(names.error());
    auto query =
        system.query(SqlQuery(QStringLiteral("select staffno, dIssued, dexpires, aIssuedby, iIssueNo, acardtype from tidExpire\norder by DEXPIRES")));
    if (!query)
        return makeError(query.error());
    std::vector<IssuedCard> cards;
    while (query->next()) {
        IssuedCard card;
        card.issued = storedMoment(query->value(1));
        card.expires = storedMoment(query->value(2));
        // The date filter runs before the name lookup.
        if (!listed(card.issued, card.expires))
            continue;
        card.staffNumber = query->value(0).toString();
        const auto name = names->find(card.staffNumber);
        // Cards whose staff number has no t_hrlnk row are left out of the report.
        if (name == names->end())
            continue;
        card.forenames = name->second.forenames;
        card.surname = name->second.surname;
        card.issuedBy = query->value(3).toString();
        card.issueNumber = query->value(4).toInt();
        card.cardType = query->value(5).toString();
        cards.push_back(std::move(card));
    }
    return cards;
}

} // namespace

QStringList issuedFilterCaptions()
{
    return {QStringLiteral("All"),          QStringLiteral("Expired since"), QStringLiteral("Expired before"), QStringLiteral("Soon to expire"),
            QStringLiteral("Issued since"), QStringLiteral("Issued before"), QStringLiteral("Recently Issued")};
}

QStringList issuedReportHeaders()
{
    return {QStringLiteral("Emp. No."), QStringLiteral("Forenames"), QStringLiteral("Surname"),  QStringLiteral("Issued on"),
            QStringLiteral("By"),       QStringLiteral("Expires"),   QStringLiteral("Issue No"), QStringLiteral("Type")};
}

QStringList issuedCells(const IssuedCard &card)
{
    return {card.staffNumber,
            card.forenames,
            card.surname,
            shortDate(card.issued),
            card.issuedBy,
            shortDate(card.expires),
            QString::number(card.issueNumber),
            card.cardType};
}

bool passesIssuedFilter(IssuedFilter filter, const QDateTime &issued, const QDateTime &expires, const QDate &date, const QDateTime &now)
{
    const QDateTime day = startOf(date);
    const QDateTime today = startOf(now.date());
    switch (filter) {
    case IssuedFilter::All: return true;
    // Both expiry filters include a card expiring exactly at the chosen day's midnight, so such a
    // card appears under either.
    case IssuedFilter::ExpiredSince: return expires.isValid() && expires >= day;
    case IssuedFilter::ExpiredBefore: return expires.isValid() && expires <= day;
    // The window opens just after the start of today and ends at the start of the day 30 days on,
    // inclusive: with now at 14:00 on day D, a card expiring at midnight of D+30 is listed, but
    // not one at 08:00 that day nor one at midnight of D.
    case IssuedFilter::SoonToExpire: return expires.isValid() && today < expires && expires <= startOf(now.addDays(30).date());
    case IssuedFilter::IssuedSince: return issued.isValid() && issued >= day;
    case IssuedFilter::IssuedBefore: return issued.isValid() && issued <= day;
    // The window opens at the start of the day 30 days back, inclusive, so a card issued at
    // midnight of that day is listed.
    case IssuedFilter::RecentlyIssued:
        // Up to the start of today: a card issued today is not yet listed.
        return issued.isValid() && startOf(now.addDays(-30).date()) <= issued && issued <= today;
    }
    // Reached only for a value outside the enum.
    return false;
}

Result<std::vector<IssuedCard>> readIssuedCards(const Database &system, IssuedFilter filter, const QDate &date, const QDateTime &now)
{
    return readListedCards(system,
                           [&](const QDateTime &issued, const QDateTime &expires) { return passesIssuedFilter(filter, issued, expires, date, now); });
}

Result<std::vector<IssuedCard>> readCardsIssuedBetween(const Database &system, const std::optional<QDate> &from, const std::optional<QDate> &to)
{
    // Without bounds every card is listed, including those with no issue date.
    if (!from && !to)
        return readListedCards(system, [](const QDateTime &, const QDateTime &) { return true; });
    // Example: with to set to day D, an issue at 23:59 on D is listed and one at midnight of D+1
    // is not.
    return readListedCards(system, [&](const QDateTime &issued, const QDateTime &) {
        // With either bound set, cards without an issue date are left out.
        if (!issued.isValid())
            return false;
        // The last day counts whole: anything before the next day's start.
        return (!from || issued >= startOf(*from)) && (!to || issued < startOf(to->addDays(1)));
    });
}

QString htmlTable(const QString &title, const QStringList &headers, const std::vector<QStringList> &rows)
{
    // The title, headers and cells are all HTML-escaped, so a name containing < or & shows as
    // text.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + title.toHtmlEscaped()
        + QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString &header : headers)
        html += QStringLiteral("<th>") + header.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (const QStringList &row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : row)
            html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n</body>\n</html>\n");
}

Status writeHtmlFile(const QString &path, const QString &html)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file at path unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = html.toUtf8();
    // A short write fails just as a failed commit does.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return Status::success();
}

} // namespace qorid
