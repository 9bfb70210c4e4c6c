#pragma once
// The caption table `label`: the display captions of the card-holder fields
// through which data labels and the barcode are bound to a card-holder's
// record.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>

#include <optional>
#include <vector>

namespace qorid {

struct FieldCaption {
    int field = 0;     // AFIELD
    QString caption;   // what a data label shows in brackets
    QString fieldName; // the card-holder record's column
};

class CaptionTable {
public:
    // The card-holder rows ("MASTER"), by caption.
    static Result<CaptionTable> load(const Database &system);
    explicit CaptionTable(std::vector<FieldCaption> rows) : m_rows(std::move(rows)) {}

    const std::vector<FieldCaption> &rows() const { return m_rows; }
    // Looked up without regard to case.
    std::optional<FieldCaption> findByCaption(const QString &caption) const;

private:
    std::vector<FieldCaption> m_rows;
};

} // namespace qorid
