#pragma once
// The payload of every colour drag ("application/x-quarvel-color"): the
// dragged swatch's identifier and name, each ended by one NUL byte, then red,
// green and blue as little-endian 32-bit floats; nothing before or after.
//
// A drop is outside input: the payload is read only from a drag that started
// in this application (a non-null source), every field must lie within the
// bytes, and a payload that is short or carries anything after the blue
// component is refused whole.

#include "Base/Color3.h"

#include <QByteArray>

#include <string>

class QMimeData;
class QObject;

namespace ColorDragPayload {

inline constexpr const char* kMimeType = "application/x-quarvel-color";

struct Swatch {
    std::string uuid;
    std::string name;
    G3D::Color3 color;
};

// A string holding a NUL byte ends at it.
QByteArray write(const std::string& uuid, const std::string& name, const G3D::Color3& color);
// False, leaving swatch as it was, for a malformed payload.
bool read(const QByteArray& payload, Swatch& swatch);

// Whether the data is a colour drag from this application.
bool accepts(const QMimeData* data, const QObject* source);
// The payload of such a drag; false for any other data or a malformed payload.
bool read(const QMimeData* data, const QObject* source, Swatch& swatch);

} // namespace ColorDragPayload
