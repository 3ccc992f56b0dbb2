/*
 * Both constructors end in check(), which inspects the descriptor itself rather than the path, so
 * the file judged is the one read. A refusal leaves m_fd at -1 and m_size at 0, which makes the
 * reads return nothing. Reads use pread and share no file offset.
 */
#include "Base/BoundedFile.h"

#include "Base/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace G3D {

BoundedFile::BoundedFile(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        m_refusal = FilePath::baseExt(path) + " cannot be opened (" + std::strerror(errno) + "); it was not read.";
        return;
    }
    check(path);
}

BoundedFile::BoundedFile(int fd, const std::string& path) : m_fd(fd), m_owned(false) { check(path); }

BoundedFile::~BoundedFile() {
    if (m_fd >= 0 && m_owned)
        ::close(m_fd);
}

void BoundedFile::check(const std::string& path) {
    struct stat status {};
    const bool opened = ::fstat(m_fd, &status) == 0;
    if (!opened || !S_ISREG(status.st_mode) || status.st_size < 0) {
        m_notRegular = opened && !S_ISREG(status.st_mode);
        m_refusal = FilePath::baseExt(path) + " is not a regular file; it was not read.";
        // A borrowed descriptor stays open for its owner even when refused.
        if (m_owned)
            ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = uint64_t(status.st_size);
}

int BoundedFile::release() {
    const int fd = m_fd;
    // With -1 here the destructor no longer closes what the caller now owns.
    m_fd = -1;
    return fd;
}

bool BoundedFile::changedSinceOpened() const {
    struct stat status {};
    return m_fd >= 0 && (::fstat(m_fd, &status) != 0 || uint64_t(status.st_size) != m_size);
}

std::vector<unsigned char> BoundedFile::readAt(uint64_t at, size_t count) const {
    std::vector<unsigned char> bytes;
    if (at >= m_size)
        return bytes;
    // Clipping before allocating keeps a huge count from reserving more than the file holds: 50
    // bytes from 90 in a 100-byte file become 10.
    bytes.resize(size_t(std::min<uint64_t>(count, m_size - at)));
    bytes.resize(readInto(at, bytes.data(), bytes.size()));
    return bytes;
}

size_t BoundedFile::readInto(uint64_t at, void* out, size_t count) const {
    if (m_fd < 0 || at >= m_size)
        return 0;
    count = size_t(std::min<uint64_t>(count, m_size - at));
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(m_fd, static_cast<char*>(out) + got, count - got, off_t(at + got));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file has shrunk since; as with an error, the bytes read so far are still
        // reported.
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

} // namespace G3D
