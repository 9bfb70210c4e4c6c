/*
 * Uses a BackgroundReader whose job runs one scalar statement and hands the number, or the reason
 * the connection or statement failed, to the counter's delivery.
 */
#include "platform/db/backgroundcounter.h"

#include "platform/db/database.h"

namespace qorid {

BackgroundCounter::BackgroundCounter(Delivery delivery) : m_delivery(std::move(delivery)) {}

void BackgroundCounter::start(const ConnectionSpec &spec, const SqlQuery &statement)
{
    m_reader.start(spec, [this, statement](const Result<const Database *> &connection) -> BackgroundReader::Delivery {
        Result<int> count = makeError(QString());
        if (!connection) {
            count = makeError(connection.error());
        } else if (const auto counted = (*connection)->scalar(statement); counted) {
            // A statement that answers no row gives a null QVariant, which counts as 0.
            count = counted->toInt();
        } else {
            count = makeError(counted.error());
        }
        // The count is worked out on the reader's thread; the returned delivery only passes it on,
        // so m_delivery runs on the owner's thread.
        return [this, count] { m_delivery(count); };
    });
}

} // namespace qorid
