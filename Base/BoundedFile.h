#pragma once
// A regular file of outside origin, read in bounded pieces at offsets of
// its own: opened without waiting (a FIFO, a device or a folder is refused
// before anything is read from it), its size fixed when it was opened, and
// no read past that size. The picture checks, the model count and the PSD
// reader read their files through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace G3D {

class BoundedFile {
public:
    // Opens path for reading without waiting, and keeps it only when it is
    // a regular file once open.
    explicit BoundedFile(const std::string& path);
    // A file opened elsewhere, checked the same way and read at offsets of
    // its own (its file offset is never moved); left open. path only names
    // it in the refusal's line.
    BoundedFile(int fd, const std::string& path);
    ~BoundedFile();
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The file's size when it was opened: the reads end there.
    uint64_t size() const { return m_size; }
    // Something was opened, but no regular file.
    bool notRegular() const { return m_notRegular; }
    // Why the file is not open, as the line that refuses it ("a.png is not
    // a regular file; it was not read."), without a line end; empty when
    // it is open.
    const std::string& refusal() const { return m_refusal; }
    // The descriptor, which the caller then owns (a file opened here that
    // is handed on); the file is no longer read through this.
    int release();
    // Whether the open file's size is no longer what it was when opened.
    bool changedSinceOpened() const;

    // count bytes of the file from at, or as many as it holds there.
    std::vector<unsigned char> readAt(uint64_t at, size_t count) const;
    // The same into out, which holds count bytes; how many were read.
    size_t readInto(uint64_t at, void* out, size_t count) const;

private:
    void check(const std::string& path);

    int m_fd = -1;
    bool m_owned = true;
    bool m_notRegular = false;
    uint64_t m_size = 0;
    std::string m_refusal;
};

} // namespace G3D
