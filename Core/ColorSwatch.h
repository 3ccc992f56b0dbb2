#pragma once
// Named colours and the ordered swatch list, read from and written to ACO
// colour swatch files (big-endian; a version 1 section of bare colours
// followed by a version 2 section that repeats them with names).

#include "Base/Color3.h"

#include <deque>
#include <memory>
#include <string>

class ColorSwatch {
public:
    // A swatch with a new braced uuid.
    ColorSwatch(const std::string& name, const G3D::Color3& color);
    // Copies all members, the uuid included.
    ColorSwatch(const ColorSwatch& other) = default;

    const std::string& name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& uuid() const { return m_uuid; }
    const G3D::Color3& color() const { return m_color; }
    void setColor(const G3D::Color3& color) { m_color = color; }

private:
    // Bytes as stored, normally UTF-8.
    std::string m_name;
    std::string m_uuid;
    G3D::Color3 m_color;
};

// Swatches in display order; the palette edits the list with the queue's own
// operations.
class ColorSwatches : public std::deque<std::shared_ptr<ColorSwatch>> {
public:
    // The count fields of the file are 16 bits; a longer list is saved with
    // its first maxSwatchesPerFile swatches.
    static constexpr size_t maxSwatchesPerFile = 65535;

    // Writes the list as an ACO file through path + ".temp", moved over path
    // only when the whole file was written. An empty path does nothing.
    // False when nothing was written.
    bool save(const std::string& path) const;
    // Reads an ACO file. When it yields at least one swatch they are added
    // after the list (append) or replace it; otherwise, and whenever the file
    // is missing, truncated or malformed, the list stays as it was. An empty
    // path does nothing. False when the file could not be read whole.
    bool load(const std::string& path, bool append);
    // As above; each swatch of a colour space that cannot be converted (Lab,
    // wide CMYK, unknown ones) is left out and named on its own line in
    // errors, and the others are kept.
    bool load(const std::string& path, bool append, std::string& errors);
};
