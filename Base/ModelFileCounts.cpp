#include "Base/ModelFileCounts.h"

#include "Base/ArticulatedModel.h"
#include "Base/BoundedFile.h"
#include "Base/FileSystem.h"
#include "Base/ReaderProcess.h"
#include "Base/StringUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace G3D {

namespace {

uint64_t saturatingSum(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// A file opened for the count without waiting: a pipe with no writer, a
// device or a socket would hold an ordinary open, or the reads after it,
// for ever. The path is looked at first, so that nothing but a regular
// file is opened, then the open file itself, which is what is read.
class RegularFile {
public:
    explicit RegularFile(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            return;
        m_exists = true;
        if (S_ISREG(info.st_mode))
            m_file.emplace(path);
    }

    bool exists() const { return m_exists; }
    bool isRegular() const { return m_file && m_file->isOpen(); }
    const BoundedFile& file() const { return *m_file; }
    uint64_t size() const { return isRegular() ? m_file->size() : 0; }
    int release() { return isRegular() ? m_file->release() : -1; }
    bool changedSinceOpened() const { return isRegular() && m_file->changedSinceOpened(); }

private:
    bool m_exists = false;
    std::optional<BoundedFile> m_file;
};

// An input stream's buffer over an open file, with the seeks the 3DS walk
// makes; it reads what the file held when it was opened.
class FileInput : public std::streambuf {
public:
    explicit FileInput(const BoundedFile& file) : m_file(file) { setg(m_buffer, m_buffer, m_buffer); }

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const size_t got = m_file.readInto(m_at, m_buffer, sizeof m_buffer);
        if (got == 0)
            return traits_type::eof();
        m_at += got;
        setg(m_buffer, m_buffer, m_buffer + got);
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode) override {
        off_type target;
        if (way == std::ios_base::beg)
            target = offset;
        else if (way == std::ios_base::cur)
            target = off_type(m_at) - off_type(egptr() - gptr()) + offset;
        else
            return pos_type(off_type(-1));
        return seekpos(pos_type(target), std::ios_base::in);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode) override {
        const off_type target = off_type(position);
        if (target < 0)
            return pos_type(off_type(-1));
        m_at = uint64_t(target);
        setg(m_buffer, m_buffer, m_buffer);
        return position;
    }

private:
    const BoundedFile& m_file;
    uint64_t m_at = 0;
    char m_buffer[1 << 16];
};

bool isLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0' || c == '\f'; }
bool isSpace(char c) { return c == ' ' || c == '\t'; }
// The bytes the OBJ line cutter looks at: the line ends and the backslash.
constexpr std::array<bool, 256> kCutsLine = [] {
    std::array<bool, 256> cuts{};
    for (const unsigned char b : {'\n', '\r', '\0', '\f', '\\'})
        cuts[b] = true;
    return cuts;
}();
bool cutsLine(char c) { return kCutsLine[static_cast<unsigned char>(c)]; }

// The importer's atoi over a face's indices: an optional sign and digits,
// saturated to a long and cut to an int as the C library does. Each call
// scans to the end of its digits, and the importer steps by the digits of
// the value alone: a long run of digits is scanned again from each step.
// The run's end and its first digit past leading zeros are kept, so that
// the count walks it once.
class FaceNumbers {
public:
    explicit FaceNumbers(std::string_view text) : m_text(text) {}

    int at(size_t at, uint64_t& scanned) {
        bool negative = false;
        size_t digits = at;
        // atoi skips white space first: a vertical tab, which the importer
        // takes for the start of a number, and any spaces after it. The
        // calls go forward, so a run of white space is walked once.
        if (digits < m_spaceEnd) {
            digits = m_spaceEnd;
        } else {
            while (digits < m_text.size() && (isSpace(m_text[digits]) || m_text[digits] == '\v'))
                ++digits;
            m_spaceEnd = digits;
        }
        if (digits < m_text.size() && (m_text[digits] == '+' || m_text[digits] == '-')) {
            negative = m_text[digits] == '-';
            ++digits;
        }
        if (digits >= m_runEnd) {
            m_runEnd = digits;
            while (m_runEnd < m_text.size() && isDigit(m_text[m_runEnd]))
                ++m_runEnd;
            m_nonZero = digits;
        } else {
            // Scanned again: the first scan of a run is the file's length.
            scanned += m_runEnd - at;
        }
        m_nonZero = std::max(m_nonZero, digits);
        while (m_nonZero < m_runEnd && m_text[m_nonZero] == '0')
            ++m_nonZero;
        long value;
        if (m_runEnd - m_nonZero > 19) {
            value = negative ? LONG_MIN : LONG_MAX;
        } else {
            unsigned long long magnitude = 0;
            for (size_t i = m_nonZero; i < m_runEnd; ++i)
                magnitude = magnitude * 10 + unsigned(m_text[i] - '0');
            if (!negative)
                value = magnitude > (unsigned long long)LONG_MAX ? LONG_MAX : long(magnitude);
            else
                value = magnitude > (unsigned long long)LONG_MAX ? LONG_MIN : -long(magnitude);
        }
        return int(uint32_t(uint64_t(value)));
    }

    // A number of one to nine digits, the first not 0, that starts past
    // every run scanned: the importer takes its digits for its value and
    // steps over them all. False for any other, which at() reads.
    bool plain(size_t at, int& value, size_t& digits) const {
        if (at < m_runEnd)
            return false;
        unsigned magnitude = 0;
        size_t end = at;
        while (end < m_text.size() && end - at < 10 && isDigit(m_text[end]))
            magnitude = magnitude * 10 + unsigned(m_text[end++] - '0');
        if (end == at || end - at > 9 || m_text[at] == '0')
            return false;
        value = int(magnitude);
        digits = end - at;
        return true;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view m_text;
    size_t m_spaceEnd = 0;
    size_t m_runEnd = 0;
    size_t m_nonZero = 0;
};

// The primitive kinds a mesh is split into, by the corners of a face.
constexpr unsigned kPoints = 1, kLines = 2, kTriangles = 4;

class ObjCounter {
public:
    ObjCounter(const std::string& folder, const std::string& path, ModelFiles* files)
        : m_folder(folder), m_path(path), m_files(files) {
        // The importer's own default material comes first in its list.
        m_materials.emplace(std::string("\x01" "default"), 0);
    }

    void feed(const char* data, size_t size) {
        for (size_t i = 0; i < size;) {
            // The bytes of a line up to its end or a backslash are taken in
            // one step, a line whole in the block where it lies; line ends
            // and backslashes go byte by byte through the line cutter.
            if (m_state == State::Normal) {
                size_t end = i;
                while (end < size && !cutsLine(data[end]))
                    ++end;
                if (end < size && m_lineBytes == 0 && isLineEnd(data[end])) {
                    line(std::string_view(data + i, end - i), end - i);
                    m_offset += end + 1 - i;
                    i = end + 1;
                    continue;
                }
                if (end > i) {
                    m_lineBytes += end - i;
                    if (!m_lineDone)
                        m_line.append(data + i, end - i);
                    m_offset += end - i;
                    i = end;
                    continue;
                }
            }
            byte(data[i]);
            ++i;
            ++m_offset;
        }
    }

    // What the text read so far counts at the least: every count only
    // grows as the text goes on, so a bound this passes the whole text
    // passes too. The object being read adds its corners as one mesh.
    ModelFileCounts sofar() const {
        ModelFileCounts counts = m_counts;
        counts.vertices += m_meshVertices;
        counts.materials = m_materials.size() - 1;
        counts.placedVertices = counts.vertices;
        counts.placedIndices = m_indices;
        return counts;
    }

    ModelFileCounts finish() {
        // A joined line whose line feed never comes: the importer looks for
        // it past its block.
        if (m_state == State::SkipToLineFeed)
            m_counts.continuationPastBlock = true;
        // A backslash at the very end joins nothing: the importer drops it.
        if (m_state != State::Normal || !m_line.empty() || m_lineBytes > 0)
            endLine();
        closeObject();
        // No object at all: the importer makes one mesh of every position.
        if (m_counts.objects == 0 && m_positions > 0) {
            m_counts.meshes = 1;
            m_counts.vertices = m_positions;
        }
        m_counts.materials = m_materials.size() - 1;
        m_counts.placedVertices = m_counts.vertices;
        m_counts.placedIndices = m_indices;
        return m_counts;
    }

private:
    enum class State { Normal, AfterBackslash, SkipToLineFeed, TakeNext };

    // Lines as the importer's stream buffer cuts them: a backslash before a
    // line end drops itself and all up to the next LF, and the byte after
    // that LF is kept whatever it is.
    void byte(char c) {
        switch (m_state) {
        case State::Normal:
            if (c == '\\')
                m_state = State::AfterBackslash;
            else if (isLineEnd(c))
                endLine();
            else
                keep(c);
            return;
        case State::AfterBackslash:
            if (isLineEnd(c)) {
                m_state = c == '\n' ? State::TakeNext : State::SkipToLineFeed;
                m_continuationBlock = m_offset / kReadBlock;
                return;
            }
            m_state = State::Normal;
            keep('\\');
            byte(c);
            return;
        case State::SkipToLineFeed:
            if (c == '\n') {
                m_state = State::TakeNext;
                // The importer looks for this line feed in the block it
                // holds, and reads past the block's end when it is not there.
                if (m_offset / kReadBlock != m_continuationBlock)
                    m_counts.continuationPastBlock = true;
            }
            return;
        case State::TakeNext:
            m_state = State::Normal;
            keep(c);
            return;
        }
    }

    void keep(char c) {
        ++m_lineBytes;
        // A line end kept inside a line ends what every statement reads.
        if (m_lineDone)
            return;
        if (isLineEnd(c)) {
            m_lineDone = true;
            return;
        }
        m_line.push_back(c);
    }

    void endLine() {
        m_state = State::Normal;
        line(m_line, m_lineBytes);
        m_line.clear();
        m_lineBytes = 0;
        m_lineDone = false;
    }

    // A line cut, what the statements read of it and all the bytes it took.
    void line(std::string_view text, size_t bytes) {
        m_longestLine = std::max(m_longestLine, bytes);
        // A byte order mark is skipped on the first line only.
        if (m_firstLine && text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        m_firstLine = false;
        if (!text.empty())
            statement(text);
    }

    // The statement word, then what follows its spaces.
    static std::string_view afterWord(std::string_view line) {
        size_t at = 0;
        while (at < line.size() && !isSpace(line[at]))
            ++at;
        while (at < line.size() && isSpace(line[at]))
            ++at;
        return line.substr(at);
    }

    static std::string_view firstWord(std::string_view line) {
        size_t at = 0;
        while (at < line.size() && !isSpace(line[at]))
            ++at;
        return line.substr(0, at);
    }

    void statement(std::string_view line) {
        switch (line[0]) {
        case 'v':
            if (line.size() > 1 && isSpace(line[1])) {
                ++m_positions;
                keepPosition(line.substr(1));
            }
            return;
        case 'f':
            face(line, kTriangles);
            return;
        case 'l':
            face(line, kLines);
            return;
        case 'p':
            face(line, kPoints);
            return;
        case 'o': {
            std::string_view rest = afterWord(line);
            const std::string_view name = firstWord(rest);
            if (!name.empty())
                objectNamed(std::string(name));
            return;
        }
        case 'g': {
            // The whole rest of the line names the group, compared as it
            // stands: any change of name makes an object.
            const std::string name(afterWord(line));
            if (name != m_activeGroup) {
                createObject(name);
                m_activeGroup = name;
            }
            return;
        }
        case 'u':
            if (firstWord(line) == "usemtl")
                useMaterial(std::string(afterWord(line)));
            return;
        case 'm':
            if (firstWord(line) == "mtllib")
                materialLibrary(std::string(afterWord(line)));
            return;
        default:
            return;
        }
    }

    void face(std::string_view line, unsigned kind) {
        const std::string_view rest = afterWord(line);
        // The importer walks the indices one atoi at a time: a slash moves
        // to the next slot, a space back to the first; a number in the first
        // slot is a corner.
        uint64_t corners = 0;
        int slot = 0;
        FaceNumbers numbers(rest);
        // The corners' positions, while the count knows them.
        bool shapeKnown = kind == kTriangles;
        // The first of them are kept on the stack, where the text's bytes
        // alias nothing: a face of a few corners, nearly every face, then
        // writes to no member in its walk. Only a larger polygon needs its
        // shape, and moves them into the member.
        constexpr size_t kHeldCorners = 32;
        int held[kHeldCorners];
        for (size_t at = 0; at < rest.size();) {
            const char c = rest[at];
            if (c == '#')
                break;
            if (c == '/') {
                ++slot;
                ++at;
                continue;
            }
            if (isSpace(c)) {
                slot = 0;
                ++at;
                continue;
            }
            int value = 0;
            size_t plainDigits = 0;
            const bool plain = numbers.plain(at, value, plainDigits);
            if (!plain)
                value = numbers.at(at, m_counts.indexDigits);
            if (value == 0)
                return; // the importer stops the whole file here
            if (slot == 0) {
                ++corners;
                if (shapeKnown && corners <= kHeldCorners) {
                    held[corners - 1] = value;
                } else if (shapeKnown) {
                    if (corners == kHeldCorners + 1)
                        m_corners.assign(held, held + kHeldCorners);
                    // Past the square's own bound no shape can save the
                    // polygon.
                    if (m_corners.size() >= kMaxShapeCorners)
                        shapeKnown = false;
                    else
                        m_corners.push_back(value);
                }
            } else if (slot > 2) {
                // The importer skips to the line end and reads on in what
                // its line buffer kept of longer lines before: at most a
                // corner a byte of the longest line.
                corners += m_longestLine;
                shapeKnown = false;
                break;
            }
            if (plain) {
                at += plainDigits;
                continue;
            }
            int step = value < 0 ? 2 : 1;
            for (int t = value; (t /= 10) != 0;)
                ++step;
            // A step past the line's end (an index cut to a negative int is
            // a character longer than its digits) reads on in what the
            // importer's line buffer kept of longer lines before, up to the
            // line end kept there: at most a corner a byte of the longest.
            if (at + size_t(step) > rest.size()) {
                corners += m_longestLine;
                shapeKnown = false;
                break;
            }
            at += size_t(step);
        }
        if (corners == 0)
            return;
        if (!m_hasObject)
            createObject("defaultobject");
        m_meshKinds |= kind == kTriangles ? (corners >= 3 ? kTriangles : corners == 2 ? kLines : kPoints) : kind;
        // Quads the importer splits at once; larger polygons are cut ear by
        // ear.
        if (kind == kTriangles && corners > 4) {
            // A polygon the count sees to be convex has every corner an
            // ear: the importer finds each at the first try.
            const uint64_t work = corners > kHeldCorners && shapeKnown && convex(m_corners)
                                      ? corners * corners
                                      : polygonCuttingWork(corners);
            m_counts.polygonWork = work > UINT64_MAX - m_counts.polygonWork ? UINT64_MAX : m_counts.polygonWork + work;
        }
        m_indices += kind == kLines    ? 2 * (corners - 1)
                     : kind == kPoints ? corners
                     : corners >= 3    ? 3 * (corners - 2)
                                       : corners;
        if (kind == kLines) {
            m_meshVertices += 2 * (corners - 1);
            m_splitVertices += 2 * (corners - 1);
        } else {
            m_meshVertices += corners;
            // Split by kind, a polygon's triangles get three corners each.
            m_splitVertices += kind == kTriangles && corners > 3 ? 3 * (corners - 2) : corners;
        }
    }

    // A position as the importer reads it, kept for the shape of the
    // polygons: three numbers written plainly (or six, with a colour). Any
    // other form the importer might read otherwise than the count is kept
    // as unknown.
    void keepPosition(std::string_view rest) {
        if (m_points.size() >= 3 * kMaxKeptPositions)
            return;
        float xyz[3] = {std::nanf(""), std::nanf(""), std::nanf("")};
        size_t tokens = 0;
        bool plain = true;
        for (size_t at = 0; at < rest.size();) {
            if (isSpace(rest[at])) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < rest.size() && !isSpace(rest[end]))
                ++end;
            const std::string_view token = rest.substr(at, end - at);
            if (tokens < 3) {
                double value = 0;
                if (!plainNumber(token, value))
                    plain = false;
                else
                    xyz[tokens] = float(value);
            }
            ++tokens;
            at = end;
        }
        if (!plain || (tokens != 3 && tokens != 6))
            xyz[0] = xyz[1] = xyz[2] = std::nanf("");
        m_points.insert(m_points.end(), xyz, xyz + 3);
    }

    // [+-]digits[.digits][e[+-]digits], of no more digits than a 64-bit
    // integer holds, which every reader of numbers reads alike up to its
    // rounding.
    static bool plainNumber(std::string_view token, double& value) {
        size_t at = 0;
        const auto digits = [&] {
            const size_t from = at;
            while (at < token.size() && token[at] >= '0' && token[at] <= '9')
                ++at;
            return at - from;
        };
        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        size_t mantissa = digits();
        if (at < token.size() && token[at] == '.') {
            ++at;
            mantissa += digits();
        }
        if (mantissa == 0 || mantissa > 15)
            return false;
        if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
            ++at;
            if (at < token.size() && (token[at] == '+' || token[at] == '-'))
                ++at;
            const size_t exponent = digits();
            if (exponent == 0 || exponent > 2)
                return false;
        }
        if (at != token.size())
            return false;
        if (token[0] == '+')
            token.remove_prefix(1);
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        return error == std::errc() && end == token.data() + token.size() && std::fabs(value) < 1e30;
    }

    // Whether the polygon of these corners (the importer's index values)
    // is strictly convex and simple in every plane the importer may project
    // it on: any corner the count does not know, a repeated or collinear
    // corner, or a turn the wrong way makes it not.
    bool convex(const std::vector<int>& corners) const {
        const size_t n = corners.size();
        const uint64_t known = m_points.size() / 3;
        std::vector<double> p(3 * n);
        for (size_t i = 0; i < n; ++i) {
            // Negative values count back from the positions read so far.
            const int64_t value = corners[i];
            const int64_t index = value > 0 ? value - 1 : int64_t(m_positions) + value;
            if (index < 0 || uint64_t(index) >= known || uint64_t(index) >= m_positions)
                return false;
            for (int k = 0; k < 3; ++k) {
                p[3 * i + k] = m_points[3 * size_t(index) + k];
                if (!std::isfinite(p[3 * i + k]))
                    return false;
            }
        }
        // Twice the area of the polygon projected along each axis (the
        // plane's normal, as the importer works it out).
        double area[3] = {0, 0, 0};
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            for (int k = 0; k < 3; ++k) {
                const int a = (k + 1) % 3, b = (k + 2) % 3;
                area[k] += p[3 * i + a] * p[3 * j + b] - p[3 * j + a] * p[3 * i + b];
            }
        }
        const double largest = std::max({std::fabs(area[0]), std::fabs(area[1]), std::fabs(area[2])});
        if (!(largest > 0))
            return false;
        for (int k = 0; k < 3; ++k) {
            // A plane the importer might take, within its rounding.
            if (std::fabs(area[k]) < 0.5 * largest)
                continue;
            const int a = (k + 1) % 3, b = (k + 2) % 3;
            const double sign = area[k] > 0 ? 1.0 : -1.0;
            double turning = 0;
            for (size_t i = 0; i < n; ++i) {
                const size_t before = (i + n - 1) % n, after = (i + 1) % n;
                const double ux = p[3 * i + a] - p[3 * before + a], uy = p[3 * i + b] - p[3 * before + b];
                const double vx = p[3 * after + a] - p[3 * i + a], vy = p[3 * after + b] - p[3 * i + b];
                const double cross = ux * vy - uy * vx;
                const double lengths = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
                // Each turn clearly the polygon's own way.
                if (!(sign * cross > 1e-4 * lengths))
                    return false;
                turning += std::atan2(sign * cross, ux * vx + uy * vy);
            }
            // Once round, not a star that winds twice.
            if (std::fabs(turning - 2 * M_PI) > 0.5)
                return false;
        }
        return true;
    }

    // Faces of more than one kind in one mesh are split into a mesh a kind,
    // a vertex for each corner of the triangles. A "usemtl" line may or may
    // not start a mesh: the count starts one (more meshes) and weighs the
    // kinds over all faces since the last object (no fewer vertices).
    void addComparisons(uint64_t comparisons) {
        m_counts.nameComparisons = saturatingSum(m_counts.nameComparisons, comparisons);
    }

    void closeMesh() {
        m_counts.meshes += size_t(std::popcount(m_meshKinds));
        m_objectKinds |= m_meshKinds;
        m_meshKinds = 0;
    }

    void closeObject() {
        closeMesh();
        m_counts.vertices += std::popcount(m_objectKinds) > 1 ? m_splitVertices : m_meshVertices;
        m_objectKinds = 0;
        m_meshVertices = m_splitVertices = 0;
    }

    void createObject(const std::string& name) {
        ++m_counts.objects;
        m_hasObject = true;
        m_objectIndex.emplace(name, m_counts.objects - 1);
        closeObject();
        if (m_currentMaterial != 0)
            addComparisons(weighedComparisons(m_currentMaterial + 1, m_currentMaterialName.size()));
    }

    void objectNamed(const std::string& name) {
        // The importer looks each name up among all objects, in order.
        const auto found = m_objectIndex.find(name);
        if (found != m_objectIndex.end()) {
            addComparisons(weighedComparisons(found->second + 1, name.size()));
            m_hasObject = true;
            return;
        }
        addComparisons(weighedComparisons(m_counts.objects, name.size()));
        ++m_counts.namedObjects;
        createObject(name);
    }

    size_t materialIndex(const std::string& name) {
        const auto found = m_materials.emplace(name, m_materials.size());
        return found.first->second;
    }

    void useMaterial(const std::string& name) {
        if (name.empty() || name == m_currentMaterialName)
            return;
        const size_t index = materialIndex(name);
        // Looked up in the material list twice, then a new mesh when the
        // current one holds faces.
        addComparisons(weighedComparisons(2 * (index + 1), name.size()));
        m_currentMaterial = index;
        m_currentMaterialName = name;
        closeMesh();
    }

    // A material file is read whole each time a line names it; its
    // materials join the list.
    void materialLibrary(const std::string& name) {
        // Each line costs the importer its look-ups, found or not; past the
        // bound the file is refused whatever the lines name.
        ++m_counts.materialLibraries;
        if (name.empty() || m_folder.empty() || m_counts.materialLibraries > ArticulatedModel::kMaxObjMaterialLibraries)
            return;
        namespace fs = std::filesystem;
        std::error_code error;
        // The importer joins the names as text: an absolute name stays
        // inside the folder.
        fs::path file = m_folder + (m_folder.back() == '/' ? "" : "/") + name;
        // The importer opens each place it looks in, and a pipe or a device
        // there may hold it for ever: the file is refused.
        const auto regular = [&](const fs::path& candidate) {
            const fs::file_type type = fs::status(candidate, error).type();
            if (type != fs::file_type::regular && type != fs::file_type::not_found &&
                type != fs::file_type::directory && type != fs::file_type::none &&
                m_counts.notRegularMaterialFile.empty())
                m_counts.notRegularMaterialFile = candidate.string();
            return type == fs::file_type::regular;
        };
        if (!regular(file)) {
            if (m_path.size() < 3)
                return;
            file = m_path.substr(0, m_path.size() - 3) + "mtl";
            if (!regular(file))
                return;
        }
        // Opened without waiting, and read only when it is still a regular
        // file once open.
        RegularFile opened(file.string());
        if (!opened.isRegular()) {
            if (opened.exists() && m_counts.notRegularMaterialFile.empty())
                m_counts.notRegularMaterialFile = file.string();
            return;
        }
        const uint64_t size = opened.size();
        m_counts.materialFileBytes += size;
        const std::string key = file.string();
        const auto known = m_readLibraries.find(key);
        if (known != m_readLibraries.end()) {
            setCurrentMaterial(known->second);
            return;
        }
        // Past the bound the file is refused whatever the library holds.
        if (m_counts.materialFileBytes > ArticulatedModel::kMaxObjMaterialFileBytes)
            return;
        m_lastLibraryMaterial.clear();
        FileInput input(opened.file());
        std::istream in(&input);
        std::string text;
        std::vector<char> buffer(size_t(1) << 16);
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
            for (std::streamsize i = 0; i < in.gcount(); ++i) {
                const char c = buffer[size_t(i)];
                if (isLineEnd(c)) {
                    materialLine(text);
                    text.clear();
                } else {
                    text.push_back(c);
                }
            }
            if (!in)
                break;
        }
        materialLine(text);
        // The reader reads what was counted here, under the name the
        // importer asks for.
        if (m_files) {
            m_files->names.push_back(key);
            m_files->descriptors.emplace_back(opened.release());
        }
        // Reading a library leaves its last material the current one.
        m_readLibraries.emplace(key, m_lastLibraryMaterial);
        setCurrentMaterial(m_lastLibraryMaterial);
    }

    void setCurrentMaterial(const std::string& name) {
        if (name.empty())
            return;
        m_currentMaterial = materialIndex(name);
        m_currentMaterialName = name;
    }

    // A material file's "newmtl": the reader knows it by "n" or "N" and
    // "e" after leading spaces.
    void materialLine(std::string_view line) {
        size_t at = 0;
        while (at < line.size() && isSpace(line[at]))
            ++at;
        line.remove_prefix(at);
        if (line.size() < 2 || (line[0] != 'n' && line[0] != 'N') || line[1] != 'e')
            return;
        std::string name(afterWord(line));
        if (name.empty())
            name = "DefaultMaterial";
        materialIndex(name);
        m_lastLibraryMaterial = name;
    }

    // The importer reads the file in blocks of this many bytes.
    static constexpr uint64_t kReadBlock = uint64_t(16) << 20;
    std::string m_folder, m_path;
    ModelFiles* m_files;
    ModelFileCounts m_counts;
    State m_state = State::Normal;
    uint64_t m_offset = 0;
    uint64_t m_continuationBlock = 0;
    std::string m_line;
    size_t m_lineBytes = 0;
    size_t m_longestLine = 0;
    bool m_lineDone = false;
    bool m_firstLine = true;
    uint64_t m_positions = 0;
    bool m_hasObject = false;
    unsigned m_meshKinds = 0, m_objectKinds = 0;
    uint64_t m_meshVertices = 0, m_splitVertices = 0;
    uint64_t m_indices = 0;
    // Positions, three floats each (not a number where unknown), up to a
    // bound past which a polygon's shape is taken as unknown.
    static constexpr uint64_t kMaxKeptPositions = uint64_t(4) << 20;
    std::vector<float> m_points;
    // The corners of the face being read, while its shape may matter.
    static constexpr size_t kMaxShapeCorners = 16384;
    std::vector<int> m_corners;
    std::string m_activeGroup;
    std::unordered_map<std::string, size_t> m_objectIndex;
    std::unordered_map<std::string, size_t> m_materials;
    // Each material file read, and the last material it names.
    std::unordered_map<std::string, std::string> m_readLibraries;
    std::string m_lastLibraryMaterial;
    size_t m_currentMaterial = 0;
    std::string m_currentMaterialName;
};

// 3DS chunk identifiers the importer builds from.
enum : uint16_t {
    kMain = 0x4D4D,
    kProject = 0xC23D,
    kEditor = 0x3D3D,
    kObject = 0x4000,
    kTriangleMesh = 0x4100,
    kLight = 0x4600,
    kCamera = 0x4700,
    kVertexList = 0x4110,
    kFaceList = 0x4120,
    kFaceMaterial = 0x4130,
    kMaterial = 0xAFFF,
    kKeyframer = 0xB000,
    kFirstNode = 0xB001,
    kLastNode = 0xB007,
    kNodeName = 0xB010,
};

class ThreeDsCounter {
public:
    ThreeDsCounter(std::istream& in, uint64_t size) : m_in(in), m_size(size) {}

    ModelFileCounts count() {
        walk(0, m_size, Level::Top);
        closeMesh();
        // The importer places a node's meshes by the name the node gives;
        // a mesh no node names is placed once. The count places every mesh
        // once, and once again for each node that names it.
        for (const auto& [name, vertices] : m_objectVertices) {
            const auto naming = m_nodesNaming.find(name);
            const uint64_t placements = 1 + (naming == m_nodesNaming.end() ? 0 : naming->second);
            m_counts.placedVertices += vertices * placements;
            // Three corners a face, each a vertex of its own.
            m_counts.placedIndices += vertices * placements;
        }
        // Each node is looked for by name in the tree so far, then among the
        // meshes; each face material among the materials.
        // Names of one kind weigh as long as their mean.
        const auto mean = [](uint64_t bytes, uint64_t names) { return names ? bytes / names : 0; };
        m_counts.nameComparisons = saturatingSum(
            m_counts.nameComparisons,
            saturatingSum(weighedComparisons(m_counts.nodes * (m_counts.nodes + 1) / 2 + m_counts.nodes * m_trimeshes,
                                             mean(m_nodeNameBytes, m_counts.nodes)),
                          weighedComparisons(m_faceMaterials * m_counts.materials,
                                             mean(m_faceMaterialNameBytes, m_faceMaterials))));
        return m_counts;
    }

private:
    enum class Level { Top, Main, Editor, Object, Mesh, Faces, Keyframer, Node };

    // Reads through a window of the file: the walk goes forward, mostly.
    bool read(uint64_t at, void* out, size_t size) {
        if (at > m_size || size > m_size - at)
            return false;
        if (at < m_windowAt || at + size > m_windowAt + m_window.size()) {
            m_window.resize(size_t(std::min<uint64_t>(kWindow, m_size - at)));
            m_in.clear();
            m_in.seekg(std::streamoff(at));
            m_in.read(m_window.data(), std::streamsize(m_window.size()));
            if (size_t(m_in.gcount()) != m_window.size()) {
                m_window.clear();
                return false;
            }
            m_windowAt = at;
        }
        std::copy_n(m_window.data() + (at - m_windowAt), size, static_cast<char*>(out));
        return true;
    }

    bool readU16(uint64_t at, uint16_t& value) {
        unsigned char b[2];
        if (!read(at, b, 2))
            return false;
        value = uint16_t(b[0] | (b[1] << 8));
        return true;
    }

    // Where the NUL that ends a name at `at` lies, before end.
    bool nameEnd(uint64_t at, uint64_t end, uint64_t& after) {
        char c;
        for (; at < end; ++at) {
            if (!read(at, &c, 1))
                return false;
            if (c == '\0') {
                after = at + 1;
                return true;
            }
        }
        return false;
    }

    // A name as the count keys it: cut, in lower case, so that two names
    // the importer might take for one are one to the count too.
    std::string nameKey(uint64_t at, uint64_t end) {
        std::string key;
        const uint64_t cut = std::min<uint64_t>(end, at + kMaxNameKey);
        for (char c; at < cut && read(at, &c, 1); ++at)
            key.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        return key;
    }

    void closeMesh() {
        if (!m_inMesh)
            return;
        // One mesh a material the faces use, the faces without one apart.
        m_counts.meshes += std::max<uint64_t>(1, std::min<uint64_t>(m_meshFaces, m_meshMaterialGroups + 1));
        m_inMesh = false;
    }

    // The chunks from `at` to `end`, one level of the tree.
    void walk(uint64_t at, uint64_t end, Level level) {
        while (!m_counts.damaged && at < end && end - at >= 6) {
            unsigned char header[6];
            if (!read(at, header, 6)) {
                m_counts.damaged = true;
                return;
            }
            const uint16_t id = uint16_t(header[0] | (header[1] << 8));
            const uint32_t length = uint32_t(header[2]) | (uint32_t(header[3]) << 8) | (uint32_t(header[4]) << 16) |
                                    (uint32_t(header[5]) << 24);
            const uint64_t body = at + 6;
            // Shorter than its header or past the file: the importer stops.
            if (length < 6 || length - 6 > m_size - body) {
                m_counts.damaged = true;
                return;
            }
            uint64_t chunkEnd = body + (length - 6);
            // Past what holds it, the importer reads on to the file's end at
            // every level: so does the count.
            if (chunkEnd > end)
                end = m_size;
            chunk(id, body, chunkEnd, level);
            at = chunkEnd;
        }
    }

    void chunk(uint16_t id, uint64_t body, uint64_t end, Level level) {
        switch (level) {
        case Level::Top:
            if (id == kMain || id == kProject)
                walk(body, end, Level::Main);
            return;
        case Level::Main:
            if (id == kEditor)
                walk(body, end, Level::Editor);
            else if (id == kKeyframer)
                walk(body, end, Level::Keyframer);
            return;
        case Level::Editor:
            if (id == kObject) {
                ++m_counts.objects;
                uint64_t after = 0;
                if (!nameEnd(body, end, after)) {
                    m_counts.damaged = true;
                    return;
                }
                m_objectName = nameKey(body, after - 1);
                walk(after, end, Level::Object);
            } else if (id == kMaterial) {
                ++m_counts.materials;
            }
            return;
        case Level::Object:
            // Each light and camera becomes a node of the scene.
            if (id == kLight || id == kCamera)
                ++m_counts.objects;
            if (id == kTriangleMesh) {
                closeMesh();
                ++m_trimeshes;
                m_inMesh = true;
                m_meshFaces = 0;
                m_meshMaterialGroups = 0;
                walk(body, end, Level::Mesh);
            }
            return;
        case Level::Mesh:
            if (id == kFaceList) {
                uint16_t faces = 0;
                if (end - body < 2 || !readU16(body, faces) || uint64_t(faces) * 8 > end - body - 2) {
                    m_counts.damaged = true;
                    return;
                }
                m_meshFaces += faces;
                // Each corner becomes a vertex of its own.
                m_counts.vertices += uint64_t(faces) * 3;
                // Past the mesh bound the file is refused whatever it places.
                if (m_objectVertices.size() <= ArticulatedModel::kMaxMeshes ||
                    m_objectVertices.count(m_objectName) != 0)
                    m_objectVertices[m_objectName] += uint64_t(faces) * 3;
                walk(body + 2 + uint64_t(faces) * 8, end, Level::Faces);
            }
            return;
        case Level::Faces:
            if (id == kFaceMaterial) {
                ++m_meshMaterialGroups;
                ++m_faceMaterials;
                uint64_t after = end;
                m_faceMaterialNameBytes += (nameEnd(body, end, after) ? after - 1 : end) - body;
            }
            return;
        case Level::Keyframer:
            if (id >= kFirstNode && id <= kLastNode)
                walk(body, end, Level::Node);
            return;
        case Level::Node:
            // Each name makes a node (or finds one made before).
            if (id == kNodeName) {
                ++m_counts.nodes;
                ++m_counts.objects;
                // Past the node bound the file is refused whatever they place.
                if (m_counts.nodes <= ArticulatedModel::kMax3dsNodes) {
                    uint64_t after = end;
                    const bool ended = nameEnd(body, end, after);
                    m_nodeNameBytes += (ended ? after - 1 : end) - body;
                    ++m_nodesNaming[nameKey(body, ended ? after - 1 : end)];
                }
            }
            return;
        }
    }

    static constexpr uint64_t kWindow = uint64_t(1) << 16;
    std::istream& m_in;
    uint64_t m_size;
    std::vector<char> m_window;
    uint64_t m_windowAt = 0;
    ModelFileCounts m_counts;
    bool m_inMesh = false;
    uint64_t m_meshFaces = 0;
    uint64_t m_meshMaterialGroups = 0;
    uint64_t m_trimeshes = 0;
    uint64_t m_faceMaterials = 0;
    // The bytes of the names of the nodes and of the face groups' materials.
    uint64_t m_nodeNameBytes = 0;
    uint64_t m_faceMaterialNameBytes = 0;
    static constexpr uint64_t kMaxNameKey = 256;
    std::string m_objectName;
    std::unordered_map<std::string, uint64_t> m_objectVertices;
    std::unordered_map<std::string, uint64_t> m_nodesNaming;
};

} // namespace

uint64_t placedBytes(const ModelFileCounts& counts) {
    const uint64_t most = UINT64_MAX / 2 / sizeof(ArticulatedModel::Vertex);
    return std::min(counts.placedVertices, most) * sizeof(ArticulatedModel::Vertex) +
           std::min(counts.placedIndices, most) * sizeof(int);
}

uint64_t weighedComparisons(uint64_t comparisons, uint64_t nameBytes) {
    const uint64_t weight = 1 + nameBytes / kNameBytesAComparison;
    return comparisons != 0 && weight > UINT64_MAX / comparisons ? UINT64_MAX : comparisons * weight;
}

uint64_t placedGeometryBudget(uint64_t fileBytes) {
    const uint64_t ceiling = uint64_t(8) << 30;
    const uint64_t floor = uint64_t(512) << 20;
    return fileBytes > (ceiling - floor) / 48 ? ceiling : floor + 48 * fileBytes;
}

std::string placedGeometryRefusal(uint64_t fileBytes) {
    return "places more than " + std::to_string(placedGeometryBudget(fileBytes) >> 20) +
           " MB of geometry (its meshes as often as its nodes place them), more than a file of its size may build";
}

uint64_t polygonCuttingWork(uint64_t corners) {
    // Past this the cube is beyond any bound, and would overflow.
    if (corners > (uint64_t(1) << 20))
        return UINT64_MAX;
    return std::max(corners * corners, corners * corners * corners / 32);
}

ModelFileCounts countObj(std::istream& in, const std::string& folder, const std::string& path, ModelFiles* files,
                         uint64_t limitBytes, const std::function<bool(const ModelFileCounts&)>& passesBound) {
    ObjCounter counter(folder, path, files);
    std::vector<char> buffer(size_t(1) << 16);
    uint64_t counted = 0;
    while (counted < limitBytes) {
        const uint64_t want = std::min<uint64_t>(buffer.size(), limitBytes - counted);
        in.read(buffer.data(), std::streamsize(want));
        const size_t got = size_t(in.gcount());
        if (got == 0)
            break;
        counter.feed(buffer.data(), got);
        counted += got;
        // At the text's end the whole count says which bound comes first.
        if (passesBound && counted < limitBytes && got == want) {
            ModelFileCounts sofar = counter.sofar();
            if (passesBound(sofar)) {
                sofar.bytesCounted = counted;
                return sofar;
            }
        }
        if (!in)
            break;
    }
    ModelFileCounts counts = counter.finish();
    counts.bytesCounted = counted;
    return counts;
}

ModelFileCounts count3ds(std::istream& in, uint64_t size) { return ThreeDsCounter(in, size).count(); }

std::string boundPassed(const ModelFileCounts& counts, const std::string& ext, uint64_t fileBytes) {
    using AM = ArticulatedModel;
    const auto n = [](uint64_t value) { return std::to_string(value); };
    if (!counts.notRegularMaterialFile.empty())
        return "names a material file, " + counts.notRegularMaterialFile +
               ", that is not a regular file (a pipe, socket or device, whose reading may never end)";
    if (counts.damaged)
        return "is damaged (a chunk runs past the file or is cut short), where the 3DS reader stops";
    if (counts.continuationPastBlock)
        return "joins a line with a backslash before a carriage return, NUL or form feed whose line feed is "
               "not within the same 16 MB, where the OBJ reader cannot follow it";
    if (counts.materialLibraries > AM::kMaxObjMaterialLibraries)
        return "names more than " + n(AM::kMaxObjMaterialLibraries) +
               " material files (\"mtllib\" lines), more than the OBJ reader takes in";
    if (counts.namedObjects > AM::kMaxObjObjects)
        return "names more than " + n(AM::kMaxObjObjects) + " objects (\"o\" lines), more than the OBJ reader takes in";
    if (counts.meshes > AM::kMaxMeshes)
        return "makes more than " + n(AM::kMaxMeshes) +
               (ext == "obj" ? " meshes (runs of faces after \"o\", \"g\" and \"usemtl\" lines)"
                             : " meshes (one a material of each object)") +
               ", more than a model may hold";
    if (counts.objects > AM::kMaxMeshes)
        return "makes more than " + n(AM::kMaxMeshes) +
               (ext == "obj" ? " objects and groups (\"o\" and \"g\" lines)" : " objects, nodes, lights and cameras") +
               ", more than a model may hold";
    if (counts.nodes > AM::kMax3dsNodes)
        return "holds more than " + n(AM::kMax3dsNodes) + " keyframe nodes, more than the 3DS reader takes in";
    if (counts.vertices > AM::kMaxVertices)
        return "makes more than " + n(AM::kMaxVertices) +
               " vertices (one a corner of each face), more than a model may hold";
    if (counts.materials > AM::kMaxMaterials)
        return "names more than " + n(AM::kMaxMaterials) + " materials, more than a model may hold";
    if (counts.materialFileBytes > AM::kMaxObjMaterialFileBytes)
        return "reads more than " + n(AM::kMaxObjMaterialFileBytes >> 20) +
               " MB of material files (\"mtllib\" lines), more than the OBJ reader takes in";
    if (counts.indexDigits > AM::kMaxObjIndexRescans)
        return "has face indices whose reading would scan more than " + n(AM::kMaxObjIndexRescans) +
               " characters again (a run of digits is read anew from each number taken out of it)";
    if (counts.polygonWork > AM::kMaxObjPolygonWork)
        return "has polygons of so many corners that cutting them into triangles would take more than " +
               n(AM::kMaxObjPolygonWork) +
               " steps (a polygon is cut ear by ear: up to the cube of its corners over 32)";
    if (placedBytes(counts) > placedGeometryBudget(fileBytes))
        return placedGeometryRefusal(fileBytes);
    if (counts.nameComparisons > AM::kMaxNameComparisons)
        return "names its objects and materials so often among so many that the reader would compare names "
               "more than " +
               n(AM::kMaxNameComparisons) + " times (a long name counting once more for every " +
               n(kNameBytesAComparison) + " characters)";
    return std::string();
}

namespace {

// Opens and counts the model file, keeping what it opened in files; false,
// with the line, for a file that is not regular. A file that cannot be
// opened is counted as empty: the importer says why it cannot read it.
// With bounded, the count reads what the file held when it was opened and
// stops at the first bound that what it read so far passes (a file that
// refuses itself early is not read on to its end, nor one that grows for
// ever), and a file whose size changed meanwhile is refused: what the
// reader reads must be what was counted.
bool countModelFile(const std::string& filename, ModelFileCounts& counts, uint64_t& size, ModelFiles* files,
                    bool bounded, std::string& errors) {
    const auto refuse = [&](const std::string& what) {
        errors += "Model file " + filename + " " + what + "; it was not read.\n";
        return false;
    };
    RegularFile opened(filename);
    if (opened.exists() && !opened.isRegular())
        return refuse("is not a regular file (a pipe, socket or device, whose reading may never end)");
    size = opened.size();
    if (files)
        *files = ModelFiles();
    if (!opened.isRegular())
        return true;
    FileInput input(opened.file());
    std::istream file(&input);
    ModelFiles materials;
    const std::string ext = toLower(FilePath::ext(filename));
    if (ext == "obj") {
        const auto passes = [&](const ModelFileCounts& sofar) {
            return ReaderProcess::cancelled() || !boundPassed(sofar, ext, size).empty();
        };
        counts = countObj(file, FilePath::parent(filename), filename, files ? &materials : nullptr,
                          bounded ? size : UINT64_MAX,
                          bounded ? std::function<bool(const ModelFileCounts&)>(passes) : nullptr);
    } else {
        counts = count3ds(file, size);
    }
    if (bounded && opened.changedSinceOpened())
        return refuse("changed while it was counted (its size is no longer what it was when it was opened)");
    if (files) {
        files->names = {filename};
        files->descriptors.emplace_back(opened.release());
        files->modelBytes = size;
        for (size_t i = 0; i < materials.names.size(); ++i) {
            files->names.push_back(materials.names[i]);
            files->descriptors.push_back(std::move(materials.descriptors[i]));
        }
    }
    return true;
}

} // namespace

bool openModelFiles(const std::string& filename, ModelFiles& files, std::string& errors) {
    ModelFileCounts counts;
    uint64_t size = 0;
    return countModelFile(filename, counts, size, &files, false, errors);
}

bool modelFileWithinBounds(const std::string& filename, std::string& errors, ModelFileCounts* counted,
                           ModelFiles* files) {
    const std::string ext = toLower(FilePath::ext(filename));
    const auto refuse = [&](const std::string& what) {
        errors += "Model file " + filename + " " + what + "; it was not read.\n";
        return false;
    };
    ModelFileCounts counts;
    uint64_t size = 0;
    if (!countModelFile(filename, counts, size, files, true, errors))
        return false;
    if (counted)
        *counted = counts;
    if (ReaderProcess::cancelled())
        return refuse("was not counted to its end: the read was cancelled");
    const std::string passed = boundPassed(counts, ext, size);
    if (!passed.empty())
        return refuse(passed);
    return true;
}

} // namespace G3D
