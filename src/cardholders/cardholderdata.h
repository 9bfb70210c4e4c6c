#pragma once
// The card-holder data module: the card-holder list and the photographs,
// signatures and attachments of card-holders, all on the card-holder
// database. Every row it writes goes through the audited save, which records
// an RI, RM or RD line with the owner "dmEmpdts" and the data set's name.

#include "cardholders/cardholderquery.h"
#include "cardholders/picturefile.h"
#include "frame/appcontext.h"

#include <QDateTime>
#include <QMap>

#include <vector>

namespace qorid {

// One row of images (photographs) or tempsig (signatures).
struct PictureRow {
    QString staffNumber;
    qint64 key = 0;
    QByteArray picture; // the bytes, or with "MSSQL" the name of the file
    QString description;
    bool current = false; // Stretch for photographs, LCURRENT for signatures
};

struct AttachmentRow {
    QString staffNumber;
    qint64 key = 0;
    QString fileName;
    QString fileType;
    QString comment;
    QByteArray content;
    QString path;
    QString dataSetName;
};

class CardHolderData {
public:
    static inline const QString kOwner = QStringLiteral("dmEmpdts");
    static inline const QString kCardHolderList = QStringLiteral("qryEmpDts");
    static inline const QString kPhotographs = QStringLiteral("qryEmpImg");
    static inline const QString kSignatures = QStringLiteral("qryEmpSig");
    static inline const QString kAllPhotographs = QStringLiteral("qryAllImg");
    static inline const QString kAllSignatures = QStringLiteral("qryAllSig");
    static inline const QString kAttachments = QStringLiteral("qryFiles");

    explicit CardHolderData(AppContext &context);

    // The card-holder list query, as last composed (or the starting text).
    const CardHolderQuery &cardHolderQuery() const { return m_query; }
    void setCardHolderQuery(CardHolderQuery query) { m_query = std::move(query); }
    // Recomposes the list query for the user's security code, the current
    // group and classification. An empty query text shows message 591 and
    // leaves the query as it was; a view restriction naming no column of
    // master is left out and the operator told once.
    Status applyFilter(const QString &securityCode, const QString &group, const QString &classification);

    // The columns of master, in table order.
    QStringList masterColumns() const;
    // Display captions of the card-holder fields: field name -> caption.
    Result<QMap<QString, QString>> displayCaptions() const;
    Result<bool> cardHolderExists(const QString &staffNumber) const;

    Result<std::vector<PictureRow>> photographsOf(const QString &staffNumber) const;
    Result<std::vector<PictureRow>> signaturesOf(const QString &staffNumber) const;
    Result<std::vector<PictureRow>> allPhotographs() const; // newest first
    Result<std::vector<PictureRow>> allSignatures() const;  // newest first
    Result<std::vector<AttachmentRow>> attachmentsOf(const QString &staffNumber, const QString &dataSetName) const;
    // Whether picture values are file names ("MSSQL" card-holder database).
    bool picturesAreFiles() const;

    // Stores a picture as the card-holder's new current photograph: earlier
    // photographs lose Stretch, the new row gets a key from iUnique,
    // "Imported from QorID at <hh:nn dd/mm/yyyy>" and Stretch "True", all in
    // one transaction; one RI line is logged for the new row.
    Result<qint64> storePhotograph(const QString &staffNumber, const PictureBytes &picture, const QDateTime &when = QDateTime::currentDateTime());
    // The same for a signature: earlier signatures lose LCURRENT, the new
    // row of tempsig keeps the bitmap itself on every back end.
    Result<qint64> storeSignature(const QString &staffNumber, const PictureBytes &picture, const QDateTime &when = QDateTime::currentDateTime());
    // Makes the photograph `key` the card-holder's current one and every
    // other photograph of theirs not current, in one transaction. A bulk
    // change: not audited.
    Status choosePhotograph(const QString &staffNumber, qint64 key);

private:
    const Database &cardHolders() const;
    Result<std::vector<PictureRow>> pictureRows(const SqlQuery &query, const QString &currentColumn) const;
    struct PictureTable {
        QString table;
        QString dataSet;
        QString currentColumn;
    };
    Result<qint64> storeCurrentPicture(const PictureTable &kind, const QString &staffNumber, const std::vector<PictureRow> &previous,
                                       const QVariant &stored, const QDateTime &when);

    AppContext &m_context;
    CardHolderQuery m_query = CardHolderQuery::initial();
    bool m_toldAboutViewField = false;
};

} // namespace qorid
