#pragma once
// Counts rows on a connection and a thread of its own, so that a window can
// show the first row of a long list at once and its number of rows when the
// count is done: a count reads every row that matches, which on a database
// server with a million rows takes seconds.
//
// Only the latest request is answered; an older one still waiting is left
// out, and one still running is answered to nobody. Destroying the counter
// cancels a count running on Firebird and waits for the thread, so that it
// never outlives the window that asked.

#include "platform/db/backgroundreader.h"
#include "platform/db/sqlquery.h"
#include "platform/result.h"

#include <functional>

namespace qorid {

class BackgroundCounter {
public:
    // Called on the thread that made the counter.
    using Delivery = std::function<void(const Result<int> &count)>;

    explicit BackgroundCounter(Delivery delivery);
    BackgroundCounter(const BackgroundCounter &) = delete;
    BackgroundCounter &operator=(const BackgroundCounter &) = delete;

    // Runs `statement` (answering one number) on a connection opened like
    // `spec`, kept open for the next request on the same database.
    void start(const ConnectionSpec &spec, const SqlQuery &statement);
    // No answer is delivered for any request made so far.
    void forget() { m_reader.forget(); }

private:
    Delivery m_delivery;
    BackgroundReader m_reader; // goes first, waiting for its thread
};

} // namespace qorid
