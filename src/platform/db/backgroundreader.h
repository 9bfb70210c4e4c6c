#pragma once
// Runs reads on a connection and a thread of their own, so that a window
// never waits for the database: a count of a long list, a page of a filtered
// list while the operator goes on typing.
//
// Only the latest request is answered; an older one still waiting is left
// out, and one still running is answered to nobody (on Firebird its
// statement is cancelled). Destroying the reader cancels what runs and waits
// for the thread, so that it never outlives the window that asked.

#include "platform/db/backend.h"
#include "platform/result.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace qorid {

class Database;

class BackgroundReader {
public:
    // What to do with a read's answer, called on the thread that made the
    // reader and only while the read is the latest one.
    using Delivery = std::function<void()>;
    // The read itself, on the reader's thread and connection (or the reason
    // that connection could not be opened); it answers its delivery.
    using Job = std::function<Delivery(const Result<const Database *> &connection)>;

    BackgroundReader();
    ~BackgroundReader();
    BackgroundReader(const BackgroundReader &) = delete;
    BackgroundReader &operator=(const BackgroundReader &) = delete;

    // Runs `job` on a connection opened like `spec`, kept open for the next
    // request on the same database. Answers the request's number.
    quint64 start(const ConnectionSpec &spec, Job job);
    // No answer is delivered for any request made so far.
    void forget();
    // The number of the latest request.
    quint64 latest() const { return m_latest; }

private:
    struct Worker;
    void run(quint64 ticket, const ConnectionSpec &spec, const Job &job);

    QObject m_receiver; // lives on the thread that made the reader
    QThread m_thread;
    std::unique_ptr<Worker> m_worker;
    // The number of the latest request; forgetting moves it on too.
    std::atomic<quint64> m_latest{0};
};

} // namespace qorid
