#include "platform/db/backgroundreader.h"

#include "platform/db/database.h"
#include "platform/db/firebirdapi.h"

#include <QMetaObject>

#include <mutex>

namespace qorid {

// The reading connection; used only on the reader's thread, but for the
// attachment, which the owner's thread cancels a running read through.
struct BackgroundReader::Worker {
    QObject context; // lives on the reader's thread
    std::unique_ptr<Database> database;
    QString openedFor;

    std::mutex attachmentLock;
    std::optional<isc_db_handle> attachment;
    quint64 running = 0;       // the request whose statements run now
    quint64 cancelsIssued = 0; // cancels sent to the attachment so far

    static QString key(const ConnectionSpec &spec) { return spec.driverName + QLatin1Char('\n') + spec.parameters.join(QLatin1Char('\n')); }

    Status openFor(const ConnectionSpec &spec)
    {
        if (database && database->isOpen() && openedFor == key(spec))
            return Status::success();
        close();
        database = std::make_unique<Database>(spec.name + QStringLiteral(" (background)"));
        if (Status opened = database->open(spec); !opened)
            return opened;
        openedFor = key(spec);
        if (spec.kind == BackendKind::InterBase) {
            if (const auto handle = firebird::attachmentOf(*database)) {
                const std::lock_guard lock(attachmentLock);
                attachment = *handle;
            }
        }
        return Status::success();
    }

    void close()
    {
        {
            const std::lock_guard lock(attachmentLock);
            attachment.reset();
        }
        database.reset();
        openedFor.clear();
    }

    // Ends the statement running on the attachment for a request older than
    // `latest`, from another thread: the Firebird client is made for this;
    // the other back ends' reads are short enough to wait for.
    void cancelBefore(quint64 latest)
    {
        const std::lock_guard lock(attachmentLock);
        if (!attachment || running == 0 || running >= latest)
            return;
        firebird::FbStatus status;
        isc_db_handle handle = *attachment;
        fb_cancel_operation(status.vector(), &handle, fb_cancel_raise);
        ++cancelsIssued;
    }

    // The read of `ticket`, run again when a cancel meant for an earlier
    // request may have reached this one.
    Delivery read(quint64 ticket, const Job &job, const std::atomic<quint64> &latest)
    {
        for (int attempt = 0;; ++attempt) {
            quint64 cancelsBefore = 0;
            {
                const std::lock_guard lock(attachmentLock);
                running = ticket;
                cancelsBefore = cancelsIssued;
            }
            Delivery delivery = job(static_cast<const Database *>(database.get()));
            bool cancelledMeanwhile = false;
            {
                const std::lock_guard lock(attachmentLock);
                running = 0;
                cancelledMeanwhile = cancelsIssued != cancelsBefore;
            }
            if (!cancelledMeanwhile || ticket != latest || attempt > 0)
                return delivery;
        }
    }
};

BackgroundReader::BackgroundReader() : m_worker(std::make_unique<Worker>())
{
    m_thread.setObjectName(QStringLiteral("BackgroundReader"));
    m_worker->context.moveToThread(&m_thread);
    // The connection belongs to the thread: it is closed there, as the
    // thread ends.
    Worker *worker = m_worker.get();
    QObject::connect(
        &m_thread, &QThread::finished, &m_worker->context, [worker] { worker->close(); }, Qt::DirectConnection);
}

BackgroundReader::~BackgroundReader()
{
    forget();
    m_worker->cancelBefore(m_latest);
    m_thread.quit();
    m_thread.wait();
}

void BackgroundReader::forget() { ++m_latest; }

quint64 BackgroundReader::start(const ConnectionSpec &spec, Job job)
{
    const quint64 ticket = ++m_latest;
    m_worker->cancelBefore(ticket);
    if (!m_thread.isRunning())
        m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(
        &m_worker->context, [this, ticket, spec, job = std::move(job)] { run(ticket, spec, job); }, Qt::QueuedConnection);
    return ticket;
}

// On the reader's thread.
void BackgroundReader::run(quint64 ticket, const ConnectionSpec &spec, const Job &job)
{
    if (ticket != m_latest)
        return; // a later request came before this one began
    Delivery delivery;
    if (Status opened = m_worker->openFor(spec); !opened)
        delivery = job(makeError(opened.error()));
    else
        delivery = m_worker->read(ticket, job, m_latest);
    // Delivered on the owner's thread, and only if still wanted there; the
    // call is dropped with m_receiver when the reader goes first.
    QMetaObject::invokeMethod(
        &m_receiver,
        [this, ticket, delivery = std::move(delivery)] {
            if (ticket == m_latest && delivery)
                delivery();
        },
        Qt::QueuedConnection);
}

} // namespace qorid
