/*
 * Gives master.absClass the default kNewCardHolderClassification only when readColumnDefault
 * reports none, and answers setColumnDefault's statements. An MSSQL database or an existing
 * default answers an empty list.
 */
#include "frame/classificationdefault.h"

#include "frame/site/catalogue.h"
#include "platform/db/columndefault.h"

namespace qorid {

Result<QStringList> giveClassificationDefault(const Database &cardHolders)
{
    if (cardHolders.kind() == BackendKind::MsSql)
        return QStringList();
    const QString table = QStringLiteral("master");
    const QString column = QStringLiteral("absClass");
    const auto state = readColumnDefault(cardHolders, table, column);
    if (!state)
        return makeError(state.error());
    if (*state != ColumnDefault::None)
        return QStringList();
    return setColumnDefault(cardHolders, table, column, kNewCardHolderClassification);
}

} // namespace qorid
