#include "design/cardmodel.h"

namespace qorid {

CardText *CardModel::findText(const QString &name)
{
    for (CardText &text : texts) {
        if (text.name.compare(name, Qt::CaseInsensitive) == 0)
            return &text;
    }
    return nullptr;
}

const CardText *CardModel::findText(const QString &name) const { return const_cast<CardModel *>(this)->findText(name); }

} // namespace qorid
