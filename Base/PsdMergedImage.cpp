#include "Base/PsdMergedImage.h"

#include <FreeImage.h>
#include <FreeImagePlus.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace G3D {

namespace {

constexpr uint16_t kResourceAlphaIdentifiers = 1053;
// Read in steps of this many bytes, never the whole file.
constexpr size_t kChunk = size_t(64) << 10;

const char* modeName(unsigned mode) {
    switch (mode) {
    case 0: return "bitmap";
    case 1: return "greyscale";
    case 2: return "indexed";
    case 3: return "RGB";
    case 4: return "CMYK";
    case 7: return "multichannel";
    case 8: return "duotone";
    case 9: return "Lab";
    default: return nullptr;
    }
}

uint32_t be32(const unsigned char* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

uint16_t be16(const unsigned char* b) { return uint16_t((b[0] << 8) | b[1]); }

// A regular file read through a small buffer; opened so that a FIFO or a
// device never blocks the open.
class FileSource : public PsdMergedImage::Source {
public:
    explicit FileSource(const std::string& path) : FileSource(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY), true) {}
    // A file opened elsewhere, read at offsets of its own: the descriptor
    // is left as it is.
    FileSource(int fd, bool owned) {
        m_fd = owned || fd < 0 ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
            close();
            return;
        }
        m_size = uint64_t(info.st_size);
    }
    ~FileSource() override { close(); }
    bool ok() const { return m_fd >= 0; }

    bool read(unsigned char* to, size_t count) override {
        if (count > remaining())
            return false;
        while (count > 0) {
            if (m_at == m_filled && !fill())
                return false;
            const size_t take = std::min(count, m_filled - m_at);
            std::memcpy(to, m_buffer.data() + m_at, take);
            m_at += take;
            to += take;
            count -= take;
            m_position += take;
        }
        return true;
    }

    bool skip(uint64_t count) override {
        if (count > remaining())
            return false;
        const uint64_t buffered = m_filled - m_at;
        if (count <= buffered) {
            m_at += size_t(count);
        } else {
            m_at = m_filled = 0;
        }
        m_position += count;
        return true;
    }

    uint64_t remaining() const override { return m_size - std::min(m_position, m_size); }

private:
    bool fill() {
        m_at = m_filled = 0;
        for (;;) {
            const ssize_t got = ::pread(m_fd, m_buffer.data(), m_buffer.size(), off_t(m_position));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            m_filled = size_t(got);
            return true;
        }
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    uint64_t m_size = 0;
    // The file position of the next byte handed out.
    uint64_t m_position = 0;
    std::vector<unsigned char> m_buffer = std::vector<unsigned char>(kChunk);
    size_t m_at = 0;
    size_t m_filled = 0;
};

// The least PackBits bytes that can make a row of width samples: runs of
// 128 repeated bytes, two bytes each.
uint64_t leastPackedRow(unsigned width) { return 2 * ((uint64_t(width) + 127) / 128); }

// Decodes one PackBits row into row (width bytes); a row that falls short
// keeps zeros, runs past its end are cut, as the layered reader reads.
void unpackRow(const unsigned char* in, size_t length, unsigned char* row, size_t width) {
    std::fill(row, row + width, 0);
    size_t at = 0;
    size_t made = 0;
    while (at < length && made < width) {
        const int header = int(int8_t(in[at++]));
        if (header >= 0) {
            const size_t run = std::min({size_t(header) + 1, length - at, width - made});
            std::memcpy(row + made, in + at, run);
            at += size_t(header) + 1;
            made += run;
        } else if (header != -128) {
            if (at >= length)
                break;
            const size_t run = std::min(size_t(1 - header), width - made);
            std::memset(row + made, in[at++], run);
            made += run;
        }
    }
}

} // namespace

bool PsdMergedImage::Rgba::make(unsigned w, unsigned h) {
    try {
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

int PsdMergedImage::transparencyChannel(const Layout& layout, bool& unblend) {
    unblend = false;
    const unsigned colours = layout.mode == kModeRGB ? 3 : 1;
    if (layout.channels <= colours)
        return -1;
    if (layout.layerCount < 0) {
        unblend = true;
        return int(colours);
    }
    if (layout.identifiersGiven) {
        // The identifiers name the alpha channels, the last channels of the file.
        const size_t count = layout.identifiers.size();
        for (size_t i = 0; i < count; ++i) {
            if (layout.identifiers[i] != 0)
                continue;
            const long long at = (long long)(layout.channels) - (long long)(count) + (long long)(i);
            if (at >= (long long)(colours) && at < (long long)(layout.channels))
                return int(at);
        }
        return -1;
    }
    return int(colours);
}

bool PsdMergedImage::readImageData(Source& source, const Layout& layout, Target& out, std::string& error) {
    const unsigned colours = layout.mode == kModeRGB ? 3 : 1;
    if ((layout.mode != kModeRGB && layout.mode != kModeGrey) || layout.channels < colours ||
        layout.channels > kMaxChannels || layout.width == 0 || layout.height == 0 || layout.width > kMaxSide ||
        layout.height > kMaxSide) {
        error = "its header is damaged";
        return false;
    }
    bool unblend = false;
    const int transparency = transparencyChannel(layout, unblend);
    // Only the planes up to the last one used are read.
    const unsigned planes = transparency >= 0 ? unsigned(transparency) + 1 : colours;
    const unsigned w = layout.width;
    const unsigned h = layout.height;
    const uint64_t needed = uint64_t(planes) * w * h;
    auto offsetOf = [&](unsigned plane) {
        if (plane < colours)
            return colours == 1 ? out.red : (plane == 0 ? out.red : plane == 1 ? out.green : out.blue);
        return int(plane) == transparency ? out.alpha : -1;
    };
    auto place = [&](unsigned plane, unsigned y, const unsigned char* row) {
        const int offset = offsetOf(plane);
        if (offset < 0)
            return;
        unsigned char* line = out.line(y) + offset;
        for (unsigned x = 0; x < w; ++x)
            line[4 * size_t(x)] = row[x];
    };
    const auto cut = [&] {
        error = "its merged picture is cut short";
        return false;
    };
    const auto noRoom = [&] {
        error = "there is not enough memory for its merged picture";
        return false;
    };
    unsigned char code[2];
    if (!source.read(code, 2))
        return cut();
    const unsigned compression = be16(code);
    std::vector<unsigned char> row(w);

    if (compression == 0) {
        if (source.remaining() < needed)
            return cut();
        if (!out.make(w, h))
            return noRoom();
        for (unsigned p = 0; p < planes; ++p)
            for (unsigned y = 0; y < h; ++y) {
                if (!source.read(row.data(), w))
                    return cut();
                place(p, y, row.data());
            }
    } else if (compression == 1) {
        // A byte count for every row of every channel, then the rows.
        const uint64_t rows = uint64_t(layout.channels) * h;
        if (source.remaining() < rows * 2)
            return cut();
        std::vector<unsigned char> table(size_t(rows) * 2);
        if (!source.read(table.data(), table.size()))
            return cut();
        uint64_t packed = 0;
        for (uint64_t r = 0; r < uint64_t(planes) * h; ++r) {
            const uint16_t count = be16(&table[size_t(r) * 2]);
            if (count < leastPackedRow(w)) {
                error = "its merged picture is damaged";
                return false;
            }
            packed += count;
        }
        if (source.remaining() < packed)
            return cut();
        if (!out.make(w, h))
            return noRoom();
        std::vector<unsigned char> in(65535);
        for (unsigned p = 0; p < planes; ++p)
            for (unsigned y = 0; y < h; ++y) {
                const uint16_t count = be16(&table[(size_t(p) * h + y) * 2]);
                if (!source.read(in.data(), count))
                    return cut();
                unpackRow(in.data(), count, row.data(), w);
                place(p, y, row.data());
            }
    } else if (compression == 2 || compression == 3) {
        // One zlib stream of every channel's rows; with prediction each row
        // holds differences to the sample before.
        const uint64_t length = source.remaining();
        if (length == 0 || needed / kMaxInflateRatio > length)
            return cut();
        if (!out.make(w, h))
            return noRoom();
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK)
            return noRoom();
        std::vector<unsigned char> in(kChunk);
        unsigned p = 0;
        unsigned y = 0;
        bool ended = false;
        bool damaged = false;
        while (p < planes && !damaged) {
            stream.next_out = row.data();
            stream.avail_out = uInt(w);
            while (stream.avail_out > 0) {
                if (stream.avail_in == 0) {
                    const size_t take = size_t(std::min<uint64_t>(in.size(), source.remaining()));
                    if (ended || take == 0 || !source.read(in.data(), take)) {
                        damaged = true;
                        break;
                    }
                    stream.next_in = in.data();
                    stream.avail_in = uInt(take);
                }
                const int result = inflate(&stream, Z_NO_FLUSH);
                if (result == Z_STREAM_END)
                    ended = true;
                else if (result != Z_OK) {
                    damaged = true;
                    break;
                }
                if (ended && stream.avail_out > 0) {
                    damaged = true;
                    break;
                }
            }
            if (damaged)
                break;
            if (compression == 3)
                for (unsigned x = 1; x < w; ++x)
                    row[x] = static_cast<unsigned char>(row[x] + row[x - 1]);
            place(p, y, row.data());
            if (++y == h) {
                y = 0;
                ++p;
            }
        }
        inflateEnd(&stream);
        if (damaged) {
            error = "its merged picture is damaged or cut short";
            return false;
        }
    } else {
        error = "its merged picture is of compression " + std::to_string(compression) + ", which is not read";
        return false;
    }

    // Grey to its three colours, an opaque picture opaque, and the colours of
    // the transparent form taken back from the white they were blended with.
    for (unsigned y = 0; y < h; ++y) {
        unsigned char* line = out.line(y);
        for (unsigned x = 0; x < w; ++x) {
            unsigned char* pixel = line + 4 * size_t(x);
            if (colours == 1)
                pixel[out.green] = pixel[out.blue] = pixel[out.red];
            if (transparency < 0) {
                pixel[out.alpha] = 255;
                continue;
            }
            const int a = pixel[out.alpha];
            if (!unblend || a == 0 || a == 255)
                continue;
            for (int offset : {out.red, out.green, out.blue}) {
                const int c = (pixel[offset] + a - 255) * 255;
                pixel[offset] = static_cast<unsigned char>(std::clamp((c + a / 2) / a, 0, 255));
            }
        }
    }
    return true;
}

namespace {
bool declaredSizeOf(FileSource& file, unsigned long long& width, unsigned long long& height);
bool readFrom(FileSource& file, const std::string& path, unsigned long long maxPixels, PsdMergedImage::Target& out,
              std::string& error);
} // namespace

bool PsdMergedImage::declaredSize(const std::string& path, unsigned long long& width, unsigned long long& height) {
    FileSource file(path);
    return declaredSizeOf(file, width, height);
}

bool PsdMergedImage::declaredSize(int fd, unsigned long long& width, unsigned long long& height) {
    FileSource file(fd, false);
    return declaredSizeOf(file, width, height);
}

namespace {

bool declaredSizeOf(FileSource& file, unsigned long long& width, unsigned long long& height) {
    unsigned char header[26];
    if (!file.ok() || !file.read(header, sizeof header) || std::memcmp(header, "8BPS", 4) != 0)
        return false;
    height = be32(header + 14);
    width = be32(header + 18);
    return true;
}

} // namespace

bool PsdMergedImage::read(const std::string& path, unsigned long long maxPixels, Target& out, std::string& error) {
    FileSource file(path);
    return readFrom(file, path, maxPixels, out, error);
}

bool PsdMergedImage::read(int fd, const std::string& path, unsigned long long maxPixels, Target& out,
                          std::string& error) {
    FileSource file(fd, false);
    return readFrom(file, path, maxPixels, out, error);
}

namespace {

bool readFrom(FileSource& file, const std::string& path, unsigned long long maxPixels, PsdMergedImage::Target& out,
              std::string& error) {
    using Layout = PsdMergedImage::Layout;
    const auto refuse = [&](const std::string& why) {
        error = path + ": " + why + "; it was not read.";
        return false;
    };
    if (!file.ok())
        return refuse("it is not a file that can be read");
    unsigned char header[26];
    if (!file.read(header, sizeof header) || std::memcmp(header, "8BPS", 4) != 0)
        return refuse("it is not a PSD picture");
    const unsigned version = be16(header + 4);
    Layout layout;
    layout.channels = be16(header + 12);
    layout.height = be32(header + 14);
    layout.width = be32(header + 18);
    const unsigned depth = be16(header + 22);
    layout.mode = be16(header + 24);
    if (version != 1)
        return refuse("it is a PSD picture of version " + std::to_string(version) + "; only version 1 is read");
    if (depth != 8)
        return refuse("it is a PSD picture of " + std::to_string(depth) +
                      " bits per channel; only 8-bit PSD pictures are read");
    if (layout.mode != PsdMergedImage::kModeRGB && layout.mode != PsdMergedImage::kModeGrey) {
        const char* name = modeName(layout.mode);
        return refuse(std::string("it is a PSD picture in ") +
                      (name ? std::string(name) : "colour mode " + std::to_string(layout.mode)) +
                      " colour; only RGB and greyscale PSD pictures are read");
    }
    if (layout.width == 0 || layout.height == 0 || layout.width > PsdMergedImage::kMaxSide || layout.height > PsdMergedImage::kMaxSide ||
        uint64_t(layout.width) * layout.height > maxPixels) {
        error = "Image has an unsupported size: " + path;
        return false;
    }
    const unsigned colours = layout.mode == PsdMergedImage::kModeRGB ? 3 : 1;
    if (layout.channels < colours || layout.channels > PsdMergedImage::kMaxChannels)
        return refuse("its header is damaged");

    unsigned char field[4];
    // The colour mode data.
    if (!file.read(field, 4) || !file.skip(be32(field)))
        return refuse("it is cut short");
    // The image resources: only the alpha identifiers are of use here.
    if (!file.read(field, 4) || be32(field) > file.remaining())
        return refuse("it is cut short");
    uint64_t resources = be32(field);
    while (resources >= 12) {
        unsigned char head[7];
        if (!file.read(head, 7))
            return refuse("it is cut short");
        resources -= 7;
        const uint16_t id = be16(head + 4);
        // The name: its length byte and text, padded to an even count.
        const uint64_t name = (uint64_t(head[6]) + 2) & ~uint64_t(1);
        if (name - 1 + 4 > resources || !file.skip(name - 1) || !file.read(field, 4))
            break;
        resources -= name - 1 + 4;
        const uint64_t size = be32(field);
        const uint64_t padded = (size + 1) & ~uint64_t(1);
        if (padded > resources)
            break;
        if (id == kResourceAlphaIdentifiers) {
            const uint64_t count = std::min<uint64_t>(size / 4, PsdMergedImage::kMaxChannels);
            layout.identifiersGiven = true;
            layout.identifiers.clear();
            for (uint64_t i = 0; i < count; ++i) {
                if (!file.read(field, 4))
                    return refuse("it is cut short");
                layout.identifiers.push_back(be32(field));
            }
            if (!file.skip(padded - count * 4))
                return refuse("it is cut short");
        } else if (!file.skip(padded)) {
            return refuse("it is cut short");
        }
        resources -= padded;
    }
    if (!file.skip(resources))
        return refuse("it is cut short");
    // The layers: only their count's sign is of use here.
    if (!file.read(field, 4) || be32(field) > file.remaining())
        return refuse("it is cut short");
    uint64_t layers = be32(field);
    if (layers >= 6) {
        unsigned char info[6];
        if (!file.read(info, 6))
            return refuse("it is cut short");
        layers -= 6;
        if (be32(info) >= 2)
            layout.layerCount = int16_t(be16(info + 4));
    }
    if (!file.skip(layers))
        return refuse("it is cut short");
    std::string why;
    if (!PsdMergedImage::readImageData(file, layout, out, why))
        return refuse(why);
    return true;
}

// Made straight into a 32-bit picture, in FreeImage's byte order and bottom
// row first.
class FreeImageTarget : public PsdMergedImage::Target {
public:
    explicit FreeImageTarget(fipImage& image) : m_image(image) {
        red = FI_RGBA_RED;
        green = FI_RGBA_GREEN;
        blue = FI_RGBA_BLUE;
        alpha = FI_RGBA_ALPHA;
    }
    bool make(unsigned width, unsigned height) override {
        return m_image.setSize(FIT_BITMAP, width, height, 32) && m_image.isValid();
    }
    unsigned char* line(unsigned y) override { return m_image.getScanLine(m_image.getHeight() - 1 - y); }

private:
    fipImage& m_image;
};

} // namespace

bool PsdMergedImage::readImage(const std::string& path, unsigned long long maxPixels, fipImage& image,
                               std::string& error) {
    FreeImageTarget target(image);
    return read(path, maxPixels, target, error);
}

bool PsdMergedImage::readImage(int fd, const std::string& path, unsigned long long maxPixels, fipImage& image,
                               std::string& error) {
    FreeImageTarget target(image);
    return read(fd, path, maxPixels, target, error);
}

} // namespace G3D
