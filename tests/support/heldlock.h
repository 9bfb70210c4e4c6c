#pragma once
// Another workstation holding the audit file: an open of its own with an
// exclusive lock on the whole file, released when it goes out of scope.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace qorid::test {

class HeldLock {
public:
    explicit HeldLock(const QString &path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0666))
    {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        m_locked = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    bool locked() const { return m_locked; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    bool m_locked = false;
};

} // namespace qorid::test
