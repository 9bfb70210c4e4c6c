#pragma once
// File-system paths written the Windows way by settings and stored data.

#include <QString>

namespace qorid {

// Turns backslashes into slashes, so that sub-paths such as "access\floor.ini"
// work as they are written in settings and data.
QString toNativeSeparators(const QString &path);

// Returns `path` with each component that does not exist as written replaced
// by an existing entry of its folder whose name differs only in letter case.
// Components with no such entry are kept as written, so the result can name a
// file that is about to be created.
QString resolveCaseInsensitive(const QString &path);

// Appends "/" unless the text already ends with a separator. An empty value
// becomes "/": a folder setting left empty names the root folder.
QString withTrailingSeparator(const QString &folder);

} // namespace qorid
