#pragma once
// Translated texts of a form from the lang table: keys such as
// "frmGroups.Caption" or "cboType.2", one text column per language code.

#include "platform/db/database.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qorid {

class FormTranslations {
public:
    // Reads the rows of `form` (compared without case) in `language`
    // ("SP", "EN", "IT", "DE", "FR", "PO", "GA").
    static Result<FormTranslations> load(const Database &system, const QString &form, const QString &language);

    // The text of the first row whose key begins with `key` (compared with
    // case); nothing when no row matches or the translation is empty.
    // Character 21 becomes a line feed and 22 a carriage return.
    std::optional<QString> text(const QString &key) const;

private:
    std::vector<std::pair<QString, QString>> m_rows; // key, translation, in table order
};

} // namespace qorid
