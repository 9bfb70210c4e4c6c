#pragma once
// "Export IDs": the ticked card-holders' cards, composed as a batch print
// composes them, written to a new dated portable card folder in the local
// data folder, for printing elsewhere without the database. A template with
// a back exports the backs too (design/cardfolder.h).

#include "design/composer.h"
#include "printing/batchlist.h"
#include "printing/batchprint.h"
#include "printing/cardbacks.h"

#include <QDate>
#include <QStringList>

namespace qorid {

// Who receives exported cards: named in the message that ends an export.
// Kept in section "Export" of QorID.Ini.
struct ExportContacts {
    QString supportAddress; // key "SupportAddress"
    QString uploadSite;     // key "UploadSite"
};
inline const QString kDefaultSupportAddress = QStringLiteral("your card supplier");
inline const QString kDefaultUploadSite = QStringLiteral("your card supplier's upload site");
ExportContacts readExportContacts(const Settings &settings);
// "QorID has finished Exporting.Please email the contents of ..."
QString exportFinishedText(const QString &folder, const ExportContacts &contacts);

// LocalDataDirectory of [PROGRAM] in QorID.Ini, ending in "/".
QString exportBaseFolder(const Settings &settings);
// Creates the folder of an export on `day`: `base` + "yyyymmdd", or, while
// that exists, the date followed by 1, 2, 3 ...; missing parents are created.
// The folder is returned with a trailing "/".
Result<QString> createExportFolder(const QString &base, const QDate &day);

struct ExportRequest {
    QString templateName;
    std::vector<BatchRow> rows;  // the ticked rows, in list order
    bool magneticVisible = true; // the "Print Magnetic strip" box is shown
    bool magneticTicked = true;  // ... and ticked
};

struct ExportReport {
    QStringList exported; // staff numbers
    QStringList failed;   // "<name>: <why>"
    QStringList notFound; // names
    QStringList skipped;  // names, the operator said not to print them
    bool cancelled = false;
};

class CardExporter {
public:
    CardExporter(AppContext &context, CardComposer &composer, BatchRecords &records);

    // Writes the cards of `request` into `folder`, each card on its own
    // fresh canvas. A card that cannot be found, composed or written is
    // reported and the export goes on with the next one; "unabled to
    // locate " + name is told to the operator.
    Result<ExportReport> run(const QString &folder, const ExportRequest &request, BatchProgress &progress);

private:
    enum class CardResult {
        Exported,
        NotFound,
        Skipped
    };
    Result<CardResult> exportCard(const QString &folder, const CardTemplate &tmpl, const BatchRow &row, const ExportRequest &request);

    AppContext &m_context;
    CardComposer &m_composer;
    BatchRecords &m_records;
    std::optional<PrintBack> m_back; // the back of the template being exported
};

} // namespace qorid
