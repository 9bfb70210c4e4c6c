#include "printing/batchjournal.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace qorid {

namespace {

QString journalPath(const Settings &settings, const QString &name) { return QDir(settings.localDataDirectory()).filePath(name); }

// The outcome names of the progress file; the order is CardOutcome's.
const QStringList kOutcomeNames{QStringLiteral("printed"), QStringLiteral("failed"), QStringLiteral("skipped"), QStringLiteral("notfound"),
                                QStringLiteral("notreached")};

QString outcomeName(CardOutcome outcome) { return kOutcomeNames.at(static_cast<int>(outcome)); }

std::optional<CardOutcome> outcomeFromName(const QString &name)
{
    const qsizetype index = kOutcomeNames.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return static_cast<CardOutcome>(index);
}

// The measures of a page row by their column names.
struct PageMeasure {
    const char *key;
    double PageDefinition::*member;
};
const PageMeasure kPageMeasures[] = {
    {"IPAGEWIDTH", &PageDefinition::pageWidth},     {"IPAGEHEIGHT", &PageDefinition::pageHeight}, {"IPAGETOP", &PageDefinition::pageTop},
    {"IPAGELEFT", &PageDefinition::pageLeft},       {"IPAGERIGHT", &PageDefinition::pageRight},   {"IPAGEBOTTOM", &PageDefinition::pageBottom},
    {"ILABELTOP", &PageDefinition::labelTop},       {"ILABELLEFT", &PageDefinition::labelLeft},   {"ILABELWIDTH", &PageDefinition::labelWidth},
    {"ILABELHEIGHT", &PageDefinition::labelHeight}, {"ILABELHGAP", &PageDefinition::labelHGap},   {"ILABELVGAP", &PageDefinition::labelVGap},
};

QJsonObject pageToJson(const PageDefinition &page)
{
    QJsonObject json{{QStringLiteral("APAGENAME"), page.name},
                     {QStringLiteral("APAGESETUP"), page.paper},
                     {QStringLiteral("AUNITS"), page.units},
                     {QStringLiteral("ILABELACROSS"), page.across},
                     {QStringLiteral("ILABELDOWN"), page.down}};
    for (const PageMeasure &measure : kPageMeasures)
        json.insert(QLatin1String(measure.key), page.*measure.member);
    return json;
}

PageDefinition pageFromJson(const QJsonObject &json)
{
    PageDefinition page;
    page.name = json.value(QStringLiteral("APAGENAME")).toString();
    page.paper = json.value(QStringLiteral("APAGESETUP")).toString();
    page.units = json.value(QStringLiteral("AUNITS")).toString();
    page.across = json.value(QStringLiteral("ILABELACROSS")).toInt();
    page.down = json.value(QStringLiteral("ILABELDOWN")).toInt();
    for (const PageMeasure &measure : kPageMeasures)
        page.*measure.member = json.value(QLatin1String(measure.key)).toDouble();
    return page;
}

QByteArray requestToJson(const BatchRequest &request)
{
    QJsonArray cards;
    for (const BatchCard &card : request.cards)
        cards.append(QJsonArray{card.staffNumber, card.name});
    QJsonObject json{{QStringLiteral("source"), request.source == BatchSource::Folder ? QStringLiteral("folder") : QStringLiteral("database")},
                     {QStringLiteral("folder"), request.folder},
                     {QStringLiteral("template"), request.templateName},
                     {QStringLiteral("magneticStripe"), request.magneticStripe},
                     {QStringLiteral("askMissingPhoto"), request.missingPhoto == MissingPhoto::Ask},
                     {QStringLiteral("cards"), cards}};
    if (request.page)
        json.insert(QStringLiteral("page"), pageToJson(*request.page));
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

std::optional<BatchRequest> requestFromJson(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    BatchRequest request;
    request.source = json.value(QStringLiteral("source")).toString() == QStringLiteral("folder") ? BatchSource::Folder : BatchSource::Database;
    request.folder = json.value(QStringLiteral("folder")).toString();
    request.templateName = json.value(QStringLiteral("template")).toString();
    request.magneticStripe = json.value(QStringLiteral("magneticStripe")).toBool();
    request.missingPhoto = json.value(QStringLiteral("askMissingPhoto")).toBool(true) ? MissingPhoto::Ask : MissingPhoto::PrintWithout;
    if (json.value(QStringLiteral("page")).isObject())
        request.page = pageFromJson(json.value(QStringLiteral("page")).toObject());
    for (const QJsonValue &card : json.value(QStringLiteral("cards")).toArray()) {
        const QJsonArray pair = card.toArray();
        request.cards.push_back(BatchCard{pair.at(0).toString(), pair.at(1).toString()});
    }
    return request;
}

} // namespace

bool isSettled(CardOutcome outcome) { return outcome == CardOutcome::Printed || outcome == CardOutcome::Skipped || outcome == CardOutcome::NotFound; }

BatchJournal::BatchJournal(const Settings &settings)
    : m_requestPath(journalPath(settings, kBatchJournalFile)), m_progress(journalPath(settings, kBatchProgressFile))
{
}

Status BatchJournal::start(const BatchRequest &request)
{
    // The old outcomes go first: a request without outcomes is a batch that
    // printed nothing, which is true until the first line is written.
    m_progress.close();
    if (m_progress.exists() && !m_progress.remove())
        return makeError(QStringLiteral("Cannot remove %1: %2").arg(m_progress.fileName(), m_progress.errorString()));
    QSaveFile file(m_requestPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(requestToJson(request)) < 0 || !file.commit())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_requestPath, file.errorString()));
    if (!m_progress.open(QIODevice::WriteOnly | QIODevice::Append))
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_progress.fileName(), m_progress.errorString()));
    return Status::success();
}

Status BatchJournal::record(std::size_t index, const BatchCardResult &result)
{
    if (!m_progress.isOpen())
        return makeError(QStringLiteral("Cannot write %1").arg(m_progress.fileName()));
    const QJsonObject line{{QStringLiteral("card"), static_cast<qint64>(index)},
                           {QStringLiteral("outcome"), outcomeName(result.outcome)},
                           {QStringLiteral("sheet"), result.sheet},
                           {QStringLiteral("reason"), result.reason}};
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    if (m_progress.write(bytes) != bytes.size() || !m_progress.flush())
        return makeError(QStringLiteral("Cannot write %1: %2").arg(m_progress.fileName(), m_progress.errorString()));
    return Status::success();
}

void BatchJournal::remove()
{
    m_progress.close();
    QFile::remove(m_progress.fileName());
    QFile::remove(m_requestPath);
}

std::optional<PendingBatch> BatchJournal::read(const Settings &settings)
{
    QFile requestFile(journalPath(settings, kBatchJournalFile));
    if (!requestFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto request = requestFromJson(requestFile.readAll());
    if (!request)
        return std::nullopt;
    PendingBatch pending;
    pending.request = std::move(*request);
    for (const BatchCard &card : pending.request.cards)
        pending.done.push_back(BatchCardResult{card.staffNumber, card.name, CardOutcome::NotReached, QString(), 0});

    QFile progress(journalPath(settings, kBatchProgressFile));
    if (progress.open(QIODevice::ReadOnly)) {
        while (!progress.atEnd()) {
            const QJsonObject line = QJsonDocument::fromJson(progress.readLine()).object();
            const qint64 index = line.value(QStringLiteral("card")).toInteger(-1);
            const auto outcome = outcomeFromName(line.value(QStringLiteral("outcome")).toString());
            if (!outcome || index < 0 || index >= static_cast<qint64>(pending.done.size()))
                continue;
            BatchCardResult &done = pending.done[static_cast<std::size_t>(index)];
            done.outcome = *outcome;
            done.sheet = line.value(QStringLiteral("sheet")).toInt();
            done.reason = line.value(QStringLiteral("reason")).toString();
        }
    }
    return pending;
}

std::vector<BatchCard> PendingBatch::remainingCards() const
{
    std::vector<BatchCard> remaining;
    for (std::size_t i = 0; i < request.cards.size(); ++i) {
        if (i >= done.size() || !isSettled(done[i].outcome))
            remaining.push_back(request.cards[i]);
    }
    return remaining;
}

std::optional<PendingBatch> pendingBatch(const Settings &settings) { return BatchJournal::read(settings); }

void discardPendingBatch(const Settings &settings) { BatchJournal(settings).remove(); }

} // namespace qorid
