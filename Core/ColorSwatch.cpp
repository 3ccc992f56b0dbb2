/*
 * Converts the swatch list to and from ACO data. save() builds both sections in memory, bare
 * colours first and then the same colours with names, and hands the finished bytes to a SaveFile.
 * load() gathers swatches in a separate vector and touches the list only after the whole input was
 * read, so an EndOfData part way leaves it as it was. The fields carry no padding or markers, so
 * the record and name helpers must consume exactly what belongs to them or every later field is
 * misread. Writing uses RGB only, while reading also converts HSB, CMYK and grey.
 */
#include "Core/ColorSwatch.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/FileSystem.h"
#include "Base/StringUtils.h"
#include "Base/SaveFile.h"
#include "Core/Guid.h"
#include "Core/Utf16.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// ACO layout constants.
constexpr G3D::uint16 acoVersionColors = 1;
constexpr G3D::uint16 acoVersionNamed = 2;
constexpr G3D::uint16 acoSpaceRGB = 0;
constexpr G3D::uint16 acoSpaceHSB = 1;
constexpr G3D::uint16 acoSpaceCMYK = 2;
constexpr G3D::uint16 acoSpaceGray = 8;
// Space and four values of 2 bytes each.
constexpr G3D::int64 acoColorRecordSize = 10;
constexpr float acoChannelMax = 65535.0f;
constexpr float acoGrayMax = 10000.0f;

// floor(component x 65535) in single precision, kept as its low 16 bits;
// a value outside what an int64 holds (or a NaN) is stored as 0.
G3D::uint16 channelValue(float component) {
    // 1.0 gives 65535, and 0.5 gives 32767 because 32767.5 is floored.
    const float scaled = std::floor(component * acoChannelMax);
    if (!(scaled > -9.2e18f && scaled < 9.2e18f))
        return 0;
    // The step through a signed type matters: converting a negative float straight to an unsigned
    // type is undefined, while signed to unsigned wraps.
    return static_cast<G3D::uint16>(static_cast<std::uint64_t>(static_cast<G3D::int64>(scaled)));
}

// One colour as stored, still unconverted; what w to z mean depends on space, so recordColor()
// must interpret them.
struct AcoRecord {
    G3D::uint16 space = 0;
    G3D::uint16 w = 0, x = 0, y = 0, z = 0;
};

// RGB fills three of the four value fields; the trailing zero keeps the record at its fixed 10
// bytes.
void writeColorRecord(G3D::BinaryOutput& output, const G3D::Color3& color) {
    output.writeUInt16(acoSpaceRGB);
    output.writeUInt16(channelValue(color.r));
    output.writeUInt16(channelValue(color.g));
    output.writeUInt16(channelValue(color.b));
    output.writeUInt16(0);
}

// Requests the whole record up front, then reads the fields in file order.
AcoRecord readColorRecord(G3D::BinaryInput& input) {
    input.prepareToRead(acoColorRecordSize);
    AcoRecord record;
    record.space = input.readUInt16();
    record.w = input.readUInt16();
    record.x = input.readUInt16();
    record.y = input.readUInt16();
    record.z = input.readUInt16();
    return record;
}

// False for a colour space this reader does not support.
bool recordColor(const AcoRecord& record, G3D::Color3& color) {
    const float w = record.w / acoChannelMax;
    const float x = record.x / acoChannelMax;
    const float y = record.y / acoChannelMax;
    switch (record.space) {
    case acoSpaceRGB: color = G3D::Color3(w, x, y); return true;
    case acoSpaceHSB: {
        // Hue 0 ... 65535 around the whole circle, saturation and brightness
        // 0 ... 65535; the usual six-sector conversion.
        const float sector = w * 6.0f;
        // Hue 65535 gives sector 6.0, one past the table, so the index is held at 5. Then f is 1
        // and q equals p, which yields the same red as hue 0.
        const int index = std::min(5, static_cast<int>(std::floor(sector)));
        const float f = sector - static_cast<float>(index);
        const float v = y;
        const float p = v * (1.0f - x);
        const float q = v * (1.0f - x * f);
        const float t = v * (1.0f - x * (1.0f - f));
        // Example: hue 21845 is a third of the circle, so sector is 2 and f is 0; with full
        // saturation and brightness, p and t are 0 and entry 2 gives (0, 1, 0), pure green.
        const G3D::Color3 sectors[6] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        color = sectors[index];
        return true;
    }
    case acoSpaceCMYK: {
        // The stored values count down from no ink: 65535 in all four fields gives white, and z =
        // 0 gives black whatever the others hold.
        const float k = record.z / acoChannelMax;
        color = G3D::Color3(w * k, x * k, y * k);
        return true;
    }
    case acoSpaceGray: {
        // Grey has its own scale of 0 to 10000, running from white to black: 0 gives 1.0, 2500
        // gives 0.75 and 10000 gives 0.
        const float gray = record.w / -acoGrayMax + 1.0f;
        color = G3D::Color3(gray, gray, gray);
        return true;
    }
    default: return false;
    }
}

// Names are UTF-16 code units with a terminating zero unit; the stored text
// is UTF-8.
void writeName(G3D::BinaryOutput& output, const std::string& name) {
    const std::u16string units = Utf16::fromUtf8(name);
    // The length counts the terminating zero, so "Red" is written as 4 and an empty name as 1.
    // readName() relies on this.
    output.writeUInt32(static_cast<G3D::uint32>(units.size() + 1));
    for (char16_t unit : units)
        output.writeUInt16(unit);
    output.writeUInt16(0);
}

std::string readName(G3D::BinaryInput& input) {
    const G3D::uint32 units = input.readUInt32();
    // Checked against the data before anything is allocated from it.
    input.prepareToRead(static_cast<G3D::int64>(units) * 2);
    std::u16string name;
    // A length of 0 has not even a terminator; without this test, units - 1 would wrap to a huge
    // reservation.
    if (units > 0)
        name.reserve(units - 1);
    for (G3D::uint32 i = 0; i < units; ++i) {
        const G3D::uint16 unit = input.readUInt16();
        // The last unit is the terminator: it is read to move past it but not kept.
        if (i + 1 < units)
            name.push_back(static_cast<char16_t>(unit));
    }
    return Utf16::toUtf8(name);
}

} // namespace

ColorSwatch::ColorSwatch(const std::string& name, const G3D::Color3& color) : m_name(name), m_color(color) {
    Guid::create(m_uuid, true);
}

bool ColorSwatches::save(const std::string& path) const {
    if (path.empty())
        return false;
    // The count must fit its 16-bit field, and both sections use this same value so that they
    // describe the same swatches.
    const size_t count = size() < maxSwatchesPerFile ? size() : maxSwatchesPerFile;
    G3D::BinaryOutput output;
    // Must come before the first write, since load() opens the file as big-endian.
    output.setEndian(G3D::G3D_BIG_ENDIAN);

    output.writeUInt16(acoVersionColors);
    output.writeUInt16(static_cast<G3D::uint16>(count));
    // The list must hold no null pointers, as the entries are dereferenced unchecked here and
    // below.
    for (size_t i = 0; i < count; ++i)
        writeColorRecord(output, (*this)[i]->color());

    output.writeUInt16(acoVersionNamed);
    output.writeUInt16(static_cast<G3D::uint16>(count));
    for (size_t i = 0; i < count; ++i) {
        writeColorRecord(output, (*this)[i]->color());
        writeName(output, (*this)[i]->name());
    }

    G3D::SaveFile file(path);
    file.write(output);
    return file.commit() == G3D::SaveFile::Result::Saved;
}

bool ColorSwatches::load(const std::string& path, bool append) {
    std::string errors;
    return load(path, append, errors);
}

bool ColorSwatches::load(const std::string& path, bool append, std::string& errors) {
    if (path.empty())
        return false;
    G3D::BinaryInput input(path, G3D::G3D_BIG_ENDIAN, false);
    if (!input.ok())
        return false;

    std::vector<std::shared_ptr<ColorSwatch>> loaded;
    std::string skipped;
    try {
        while (input.hasMore()) {
            const G3D::uint16 version = input.readUInt16();
            // An unknown word is stepped over two bytes at a time until a 1 or a 2 turns up, which
            // is then taken as the start of a section.
            if (version != acoVersionColors && version != acoVersionNamed)
                continue;
            const G3D::uint16 count = input.readUInt16();
            // An empty section is passed over before the clearing below, so it does not discard
            // what an earlier section gave.
            if (count == 0)
                continue;
            // A later section replaces an earlier one, its refusals too.
            loaded.clear();
            skipped.clear();
            for (G3D::uint16 i = 0; i < count; ++i) {
                const AcoRecord record = readColorRecord(input);
                G3D::Color3 color;
                const bool supported = recordColor(record, color);
                std::string name;
                // The name has to be read even for an unsupported colour, or the next record would
                // start in the middle of it.
                if (version == acoVersionNamed)
                    name = readName(input);
                if (!supported) {
                    skipped += G3D::format("Colour swatch %s uses colour space %u, which cannot be read.\n",
                                           name.empty() ? G3D::format("%u", i + 1u).c_str()
                                                        : ("\"" + name + "\"").c_str(),
                                           unsigned(record.space));
                    continue;
                }
                // Version 1 swatches and unnamed version 2 ones get a name made from their colour,
                // such as "Red: 1.00, Green: 0.50, Blue: 0.00".
                if (name.empty())
                    name = G3D::format("Red: %.2f, Green: %.2f, Blue: %.2f", color.r, color.g, color.b);
                loaded.push_back(std::make_shared<ColorSwatch>(name, color));
            }
        }
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }

    // Reached only after a complete read, so a truncated file adds nothing to errors. The refusals
    // are reported even when no swatch was usable.
    errors += skipped;
    if (loaded.empty())
        return true;
    // Clearing waits until there is something to put in place of the old list.
    if (!append)
        clear();
    insert(end(), loaded.begin(), loaded.end());
    return true;
}
