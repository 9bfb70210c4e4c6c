/*
 * Exports card-holders' cards into a new portable card folder. run checks the right to print cards
 * and reads the template and its back once for the whole export. For each row, run asks the
 * progress whether to go on and hands the row to exportCard. exportCard looks the holder up,
 * composes the front on a fresh canvas, writes it with its stripe data, and writes the back into
 * the folder of backs. A failing card is listed and the next one follows, so only a rights,
 * template or back-lookup error fails the whole run.
 */
#include "printing/cardexport.h"

#include "design/cardfolder.h"
#include "design/templatestore.h"
#include "frame/userrights.h"
#include "platform/pathutil.h"
#include "printing/cardbacks.h"

#include <QDir>
#include <QFileInfo>

namespace qorid {

namespace {
const QString kExportSection = QStringLiteral("Export");
}

ExportContacts readExportContacts(const Settings &settings)
{
    // Each key falls back to its default text when the Export section does not give it.
    const IniFile ini = settings.qoridIni();
    return {ini.readString(kExportSection, QStringLiteral("SupportAddress"), kDefaultSupportAddress),
            ini.readString(kExportSection, QStringLiteral("UploadSite"), kDefaultUploadSite)};
}

QString exportFinishedText(const QString &folder, const ExportContacts &contacts)
{
    return QStringLiteral("QorID has finished Exporting.Please email the contents of ") + folder + QStringLiteral(" to ") + contacts.supportAddress
        + QStringLiteral(" or upload the files to ") + contacts.uploadSite;
}

QString exportBaseFolder(const Settings &settings) { return withTrailingSeparator(settings.localDataDirectory()); }

Result<QString> createExportFolder(const QString &base, const QDate &day)
{
    const QString dated = withTrailingSeparator(base) + day.toString(QStringLiteral("yyyyMMdd"));
    QString folder = dated;
    // Numbers are appended straight after the date with no separator: when the dated folder and
    // the one ending in 1 both exist, the one ending in 2 is made.
    for (int number = 1; QFileInfo::exists(folder); ++number)
        folder = dated + QString::number(number);
    if (!QDir().mkpath(folder))
        return makeError(QStringLiteral("Cannot create the folder %1").arg(folder));
    return withTrailingSeparator(folder);
}

CardExporter::CardExporter(AppContext &context, CardComposer &composer, BatchRecords &records)
    : m_context(context), m_composer(composer), m_records(records)
{
}

Result<ExportReport> CardExporter::run(const QString &folder, const ExportRequest &request, BatchProgress &progress)
{
    // A card folder is printed elsewhere as it stands: exporting one is
    // printing cards.
    if (Status allowed = mayPrintCards(m_context); !allowed)
        return makeError(allowed.error());
    auto tmpl = readCardTemplate(TemplateStore(m_context), request.templateName);
    if (!tmpl)
        return makeError(tmpl.error());
    // The back is looked up once per export and its problem told once rather than per card; m_back
    // keeps it for exportCard.
    const auto back = findPrintBack(m_context, *tmpl);
    if (!back)
        return makeError(back.error());
    if (!back->problem.isEmpty())
        m_context.notifier().inform(back->problem);
    m_back = back->back;
    ExportReport report;
    const int total = int(request.rows.size());
    for (int index = 0; index < total; ++index) {
        const BatchRow &row = request.rows[size_t(index)];
        // Cancelling stops before this row; nothing already written is undone, and the report
        // keeps what was done so far.
        if (!progress.cardStarting(index, total, row.name)) {
            report.cancelled = true;
            break;
        }
        auto result = exportCard(folder, *tmpl, row, request);
        // A card's error is recorded under its name and the export goes on with the next row.
        if (!result) {
            report.failed << row.name + QStringLiteral(": ") + result.error();
            continue;
        }
        switch (*result) {
        case CardResult::Exported: report.exported << row.staffNumber; break;
        case CardResult::NotFound: report.notFound << row.name; break;
        case CardResult::Skipped: report.skipped << row.name; break;
        }
    }
    return report;
}

Result<CardExporter::CardResult> CardExporter::exportCard(const QString &folder, const CardTemplate &tmpl, const BatchRow &row,
                                                          const ExportRequest &request)
{
    // A lookup error goes back to run, which lists the row as failed; an absent holder is told to
    // the operator and counted as not found.
    auto found = m_records.find(row.staffNumber);
    if (!found)
        return makeError(found.error());
    if (!found->has_value()) {
        m_context.notifier().inform(unableToLocateText(row.name));
        return CardResult::NotFound;
    }
    const CardRecord &record = **found;
    // A fresh canvas per card: the QR code is drawn by the loader from the
    // card-holder's record, and nothing of the previous card may stay.
    CardModel card = newCardCanvas(CanvasKind::Print);
    m_composer.loadTemplate(card, tmpl, &record.values);
    // A Skip from filling means the card is not to be printed, so nothing is written for it.
    if (m_composer.fillRecord(card, tmpl, record, FillForm::BatchPrint) == FillOutcome::Skip)
        return CardResult::Skipped;

    CardFolderHolder holder;
    holder.staffNumber = row.staffNumber;
    holder.forename = row.forename;
    holder.surname = row.surname;
    // With the stripe box shown, the stripe carries the composer's card number for this staff
    // number; with it hidden, the staff number itself. It prints only when the box is both shown
    // and ticked.
    holder.magStripeData = request.magneticVisible ? m_composer.cardNumberOf(row.staffNumber) : row.staffNumber;
    holder.magStripePrint = request.magneticVisible && request.magneticTicked;
    if (Status written = writeCardToFolder(folder, card, holder); !written)
        return makeError(written.error());
    // The back goes into the folder's own folder of backs, filled from the
    // same card-holder.
    if (m_back) {
        PrintCanvas sides;
        composePrintBack(m_composer, sides, *m_back, record);
        if (Status written = writeCardToFolder(cardBackFolder(folder), *sides.back, holder); !written)
            return makeError(written.error());
    }
    return CardResult::Exported;
}

} // namespace qorid
