// libFuzzer target for the typed XML reader, which reads documents from
// outside (Edit XML imports). Built by tests/fuzz/run-xml-reader-fuzz.
//
// Every start element is read by one of the typed readers, chosen by the
// first letter of its name, so one input drives booleans, numbers and
// matrices at every depth.

#include "UI/QXmlStreamReaderPlus.h"

#include "Base/Matrix4.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool isIdentity(const G3D::Matrix4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QXmlStreamReaderPlus reader(bytes);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        const char16_t first = name.isEmpty() ? u'\0' : name[0].unicode();
        if (first == u'b') {
            const bool value = reader.readTextBoolElement();
            // A failed read never answers true.
            if (reader.hasError() && value)
                std::abort();
        } else if (first == u'n') {
            const double value = reader.readTextNumberElement();
            if (!std::isfinite(value) || (reader.hasError() && value != 0.0))
                std::abort();
        } else if (first == u'm') {
            const G3D::Matrix4 m = reader.readTextMatrixElement();
            if (reader.hasError() && !isIdentity(m))
                std::abort();
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    if (!std::isfinite(m[r][c]))
                        std::abort();
        }
    }
    return 0;
}
