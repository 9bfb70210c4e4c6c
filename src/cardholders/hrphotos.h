#pragma once
// Photographs that come with the HR feed: <staff number>.jpg or .png in a
// folder. A picture is stored as the card-holder's current photograph only
// when it differs from the one stored from the folder last time: the
// SHA-256 of each stored file is kept in "hrsync.photos" in the global
// system directory, so a nightly run does not pile up copies of the same
// picture.

#include "frame/appcontext.h"

#include <QStringList>

namespace qorid {

struct PhotoOutcome {
    int stored = 0;
    QStringList notes; // pictures that could not be read or stored
};

class HrPhotoFolder {
public:
    HrPhotoFolder(AppContext &context, QString folder);

    // The staff numbers whose picture in the folder is new or changed.
    Result<QStringList> changedPictures(const QStringList &staffNumbers) const;
    // Stores those pictures, each through the audited photograph save,
    // then keeps their hashes.
    Result<PhotoOutcome> storeChanged(const QStringList &staffNumbers) const;

private:
    QString pictureFileOf(const QString &staffNumber) const;

    AppContext &m_context;
    QString m_folder;
    QString m_hashFile;
};

} // namespace qorid
