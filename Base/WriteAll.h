#pragma once
// Writing a whole buffer to a descriptor, whatever the system takes at once.

#include <cstddef>

namespace G3D {

// Writes size bytes of data to fd, again after each short write and each
// signal that cut one short (EINTR). 0 once every byte is written, else the
// system's error number; a write that takes nothing gives ENOSPC, so the
// loop never spins. written, when given, is the count that went out.
int writeAll(int fd, const void* data, size_t size, size_t* written = nullptr);

} // namespace G3D
