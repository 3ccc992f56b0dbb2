/*
 * Turns one colour swatch into drag bytes and back; write and read must keep the same field order
 * and byte order, and the QMimeData overload of read checks accepts before it hands the bytes to
 * the byte parser.
 */
#include "UI/Palettes/ColorDragPayload.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"

#include <QMimeData>

namespace ColorDragPayload {

QByteArray write(const std::string& uuid, const std::string& name, const G3D::Color3& color) {
    G3D::BinaryOutput out;
    out.setEndian(G3D::G3D_LITTLE_ENDIAN);
    out.writeString(uuid.c_str());
    out.writeString(name.c_str());
    out.writeFloat32(color.r);
    out.writeFloat32(color.g);
    out.writeFloat32(color.b);
    return QByteArray(reinterpret_cast<const char*>(out.getCArray()), qsizetype(out.size()));
}

bool read(const QByteArray& payload, Swatch& swatch) {
    G3D::BinaryInput in(reinterpret_cast<const G3D::uint8*>(payload.constData()), G3D::int64(payload.size()),
                        G3D::G3D_LITTLE_ENDIAN, false, false);
    // Fields go into a local first, so bytes that run out halfway cannot leave the caller's swatch
    // partly overwritten.
    Swatch parsed;
    try {
        parsed.uuid = in.readString();
        parsed.name = in.readString();
        parsed.color.r = in.readFloat32();
        parsed.color.g = in.readFloat32();
        parsed.color.b = in.readFloat32();
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
    // Uuid "ab" and name "c" take 3 + 2 + 12 = 17 bytes; an 18th byte fails here.
    if (in.hasMore())
        return false;
    swatch = std::move(parsed);
    return true;
}

bool accepts(const QMimeData* data, const QObject* source) {
    return data && source && data->hasFormat(QString::fromLatin1(kMimeType));
}

bool read(const QMimeData* data, const QObject* source, Swatch& swatch) {
    if (!accepts(data, source))
        return false;
    return read(data->data(QString::fromLatin1(kMimeType)), swatch);
}

} // namespace ColorDragPayload
