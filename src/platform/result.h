#pragma once
// A value or an error text that can be shown to the operator.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace qorid {

struct Error {
    QString message;
};

// Both are [[nodiscard]]: a failure that nobody looks at is a failure the
// operator never hears of.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error.message)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Reading the value of a failed result is a programming error: stop with
    // the error text instead of reading an empty optional.
    const T &value() const & { return checked(); }
    T &value() & { return checked(); }
    T &&value() && { return std::move(checked()); }
    const T &operator*() const & { return checked(); }
    const T *operator->() const { return &checked(); }
    T *operator->() { return &checked(); }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const QString &error() const { return m_error; }

private:
    const T &checked() const
    {
        if (!m_value)
            qFatal("Result::value() on a failed result: %s", qUtf8Printable(m_error));
        return *m_value;
    }
    T &checked()
    {
        if (!m_value)
            qFatal("Result::value() on a failed result: %s", qUtf8Printable(m_error));
        return *m_value;
    }

    std::optional<T> m_value;
    QString m_error;
};

// Success or an error text.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : m_failed(true), m_error(std::move(error.message)) {}

    static Status success() { return {}; }
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

inline Error makeError(const QString &message) { return Error{message}; }

} // namespace qorid
