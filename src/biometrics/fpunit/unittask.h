#pragma once
// Unit work written as straight-line code that waits without blocking.
//
// A UnitTask is a C++ coroutine: `co_await exchange(link, command)` sends a
// request and suspends until the link reports the exchange finished, so the
// work on several units, each over its own link, proceeds side by side on
// the user-interface thread while the event loop keeps the windows painted.
// Tasks are lazy: they start when awaited by another task or when
// runTasks() starts them.

#include "biometrics/fpunit/unitlink.h"

#include <QEventLoop>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qorid::fpunit {

template <typename T>
class UnitTask;

namespace detail {

struct TaskPromiseBase {
    std::coroutine_handle<> continuation;
    std::function<void()> whenDone; // for a task started by runTasks()

    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> finished) noexcept
        {
            TaskPromiseBase &promise = finished.promise();
            if (promise.continuation)
                return promise.continuation;
            if (promise.whenDone)
                promise.whenDone();
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    // The program is built without exceptions in its own code; one escaping a
    // task is a bug.
    void unhandled_exception() noexcept { std::terminate(); }
};

template <typename T>
struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;
    UnitTask<T> get_return_object();
    void return_value(T result) { value = std::move(result); }
    T take() { return std::move(*value); }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
    UnitTask<void> get_return_object();
    void return_void() {}
    void take() {}
};

} // namespace detail

template <typename T = void>
class [[nodiscard]] UnitTask {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit UnitTask(Handle handle) : m_handle(handle) {}
    UnitTask(UnitTask &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    UnitTask &operator=(UnitTask &&other) noexcept
    {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    UnitTask(const UnitTask &) = delete;
    UnitTask &operator=(const UnitTask &) = delete;
    // A task destroyed while it waits is abandoned at that point: the
    // awaiters disconnect from their links.
    ~UnitTask() { destroy(); }

    bool done() const { return !m_handle || m_handle.done(); }

    // Awaiting a task runs it and resumes the awaiting one when it is done.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_handle.promise().continuation = awaiting;
        return m_handle;
    }
    T await_resume() { return m_handle.promise().take(); }

    // Starts a task nobody awaits; `whenDone` runs when it finishes.
    void start(std::function<void()> whenDone)
    {
        m_handle.promise().whenDone = std::move(whenDone);
        m_handle.resume();
    }

private:
    void destroy()
    {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }

    Handle m_handle;
};

namespace detail {

template <typename T>
UnitTask<T> TaskPromise<T>::get_return_object()
{
    return UnitTask<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline UnitTask<void> TaskPromise<void>::get_return_object() { return UnitTask<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this)); }

// Waits for one signal of the link carrying the result. The link may report
// before the start call returns (a cancelled link, a connection already
// gone); then the task goes on without suspending.
template <typename Result, typename Signal, typename Start>
class LinkAwaiter {
public:
    LinkAwaiter(UnitLink &link, Signal signal, Start start) : m_link(link), m_signal(signal), m_start(std::move(start)) {}
    LinkAwaiter(const LinkAwaiter &) = delete;
    LinkAwaiter &operator=(const LinkAwaiter &) = delete;
    ~LinkAwaiter() { QObject::disconnect(m_connection); }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection = QObject::connect(&m_link, m_signal, &m_link, [this, waiting](Result result) {
            QObject::disconnect(m_connection);
            m_result = result;
            if (m_suspended)
                waiting.resume();
        });
        m_start();
        if (m_result)
            return false;
        m_suspended = true;
        return true;
    }
    Result await_resume() const { return *m_result; }

private:
    UnitLink &m_link;
    Signal m_signal;
    std::function<void()> m_start;
    QMetaObject::Connection m_connection;
    std::optional<Result> m_result;
    bool m_suspended = false;
};

} // namespace detail

// Connects the link to the unit at `address`: true once connected.
inline auto connectTo(UnitLink &link, const QString &address)
{
    return detail::LinkAwaiter<bool, decltype(&UnitLink::connectFinished), std::function<void()>>(
        link, &UnitLink::connectFinished, [&link, address] { link.startConnecting(address); });
}

// One request and the wait for its markers.
inline auto exchange(UnitLink &link, UnitCommand command)
{
    return detail::LinkAwaiter<UnitStatus, decltype(&UnitLink::exchangeFinished), std::function<void()>>(
        link, &UnitLink::exchangeFinished, [&link, command = std::move(command)] { link.startExchange(command); });
}

// Starts every task and runs the event loop until all of them have finished.
inline void runTasks(std::vector<UnitTask<void>> &tasks)
{
    QEventLoop loop;
    std::size_t running = tasks.size();
    for (UnitTask<void> &task : tasks) {
        task.start([&] {
            if (--running == 0)
                loop.quit();
        });
    }
    if (running > 0)
        loop.exec();
}

// Runs one task to its end.
template <typename T>
T runTask(UnitTask<T> task)
{
    std::optional<T> result;
    auto wrapper = [](UnitTask<T> inner, std::optional<T> &out) -> UnitTask<void> { out = co_await inner; };
    std::vector<UnitTask<void>> tasks;
    tasks.push_back(wrapper(std::move(task), result));
    runTasks(tasks);
    return std::move(*result);
}

} // namespace qorid::fpunit
