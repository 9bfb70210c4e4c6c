/*
 * Keeps the HR feed run log as tab-separated lines of eight fields, written from the values of
 * HrSyncSummary::items() in order and read back by position. append() rewrites the whole file with
 * the new line at the end through QSaveFile. last() scans from the end for the newest line that
 * parses. The field order of items() and the indexes summaryOf reads must stay in step.
 */
#include "cardholders/hrsynclog.h"

#include <QFile>
#include <QSaveFile>

namespace qorid {

namespace {

// Must equal the number of pairs items() returns, which is eight; a line with any other count is
// skipped when reading.
constexpr int kFieldCount = 8;

// Tabs and line breaks of a file name would break the line's fields.
QString oneField(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString lineOf(const HrSyncSummary &summary)
{
    QStringList fields;
    // Only the values go into the line; a field is found again by its position alone.
    for (const auto &item : summary.items())
        fields << oneField(item.second);
    return fields.join(QLatin1Char('\t'));
}

std::optional<HrSyncSummary> summaryOf(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != kFieldCount)
        return std::nullopt;
    HrSyncSummary summary;
    summary.time = QDateTime::fromString(fields[0], Qt::ISODate);
    summary.outcome = fields[1];
    summary.file = fields[2];
    // toInt gives 0 for a count that is not a number, so such a line still parses, with that count
    // as 0.
    summary.rows = fields[3].toInt();
    summary.added = fields[4].toInt();
    summary.updated = fields[5].toInt();
    summary.leavers = fields[6].toInt();
    summary.user = fields[7];
    return summary;
}

} // namespace

std::vector<std::pair<QString, QString>> HrSyncSummary::items() const
{
    return {{QStringLiteral("time"), time.toString(Qt::ISODate)},
            {QStringLiteral("outcome"), outcome},
            {QStringLiteral("file"), file},
            {QStringLiteral("rows"), QString::number(rows)},
            {QStringLiteral("added"), QString::number(added)},
            {QStringLiteral("updated"), QString::number(updated)},
            {QStringLiteral("leavers"), QString::number(leavers)},
            {QStringLiteral("user"), user}};
}

HrSyncLog::HrSyncLog(const Settings &settings) : m_path(settings.globalSystemDirectory() + QStringLiteral("hrsync.log")) {}

Status HrSyncLog::append(const HrSyncSummary &summary) const
{
    QByteArray content;
    if (QFile existing(m_path); existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return makeError(QStringLiteral("Cannot read %1: %2").arg(m_path, existing.errorString()));
        content = existing.readAll();
        // Without this, a last line lacking its newline would run into the new one, giving one
        // line of fifteen fields that last() would skip.
        if (!content.isEmpty() && !content.endsWith('\n'))
            content += '\n';
    }
    content += lineOf(summary).toUtf8() + '\n';
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    return Status::success();
}

Result<std::optional<HrSyncSummary>> HrSyncLog::last() const
{
    QFile file(m_path);
    if (!file.exists())
        return std::optional<HrSyncSummary>();
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Walks from the end so the newest readable line wins; lines with the wrong field count are
    // passed over, and a file with none gives nullopt rather than an error.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (auto summary = summaryOf(*it))
            return std::optional<HrSyncSummary>(std::move(summary));
    }
    return std::optional<HrSyncSummary>();
}

} // namespace qorid
