#include "Base/WriteAll.h"

#include <cerrno>

#include <unistd.h>

namespace G3D {

int writeAll(int fd, const void* data, size_t size, size_t* written) {
    const char* at = static_cast<const char*>(data);
    size_t done = 0;
    int error = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, at + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    if (written)
        *written = done;
    return error;
}

} // namespace G3D
