/*
 * Turns the text of single XML elements into a bool, a finite double or a 4 x 4 matrix. Each
 * reader notes the element's name first, since reading the text moves the stream on to the end
 * tag, then checks and converts what it read. A bad value raises the stream's own error, while an
 * error the parser has already raised is left as it is.
 */
#include "UI/QXmlStreamReaderPlus.h"

#include "Base/Matrix4.h"
#include "UI/QXmlStreamWriterPlus.h"

#include <QByteArray>
#include <QString>

#include <cmath>

namespace {

// The value of an "eRC" name as row * 4 + column, or -1.
int matrixIndex(QStringView name) {
    // "e21" has row 2 and column 1 and gives 2 * 4 + 1 = 9; "e40" gives -1.
    if (name.size() != 3 || name[0] != QLatin1Char('e'))
        return -1;
    const int row = name[1].unicode() - '0';
    const int column = name[2].unicode() - '0';
    if (row < 0 || row > 3 || column < 0 || column > 3)
        return -1;
    return row * 4 + column;
}

bool parseNumber(const QString& text, double& value) {
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace

QXmlStreamReaderPlus::QXmlStreamReaderPlus(const char* data)
    : QXmlStreamReader(data ? QByteArray(data) : QByteArray()) {}

bool QXmlStreamReaderPlus::readTextBoolElement() {
    const QString element = name().toString();
    const QString text = readElementText();
    if (hasError())
        return false;
    if (text == QLatin1String(QXmlStreamWriterPlus::kTrue))
        return true;
    if (text != QLatin1String(QXmlStreamWriterPlus::kFalse))
        raiseError(QStringLiteral("Element \"%1\" holds no boolean (TRUE or FALSE).").arg(element));
    return false;
}

double QXmlStreamReaderPlus::readTextNumberElement() {
    const QString element = name().toString();
    const QString text = readElementText();
    if (hasError())
        return 0.0;
    double value = 0.0;
    if (!parseNumber(text, value)) {
        raiseError(QStringLiteral("Element \"%1\" holds no number.").arg(element));
        return 0.0;
    }
    return value;
}

G3D::Matrix4 QXmlStreamReaderPlus::readTextMatrixElement() {
    const QString element = name().toString();
    float values[16] = {};
    bool seen[16] = {};
    int count = 0;
    bool malformed = false;
    while (readNextStartElement()) {
        const int index = matrixIndex(QXmlStreamReader::name());
        // The test for a negative index must come first, as it guards seen[index]. Skipping the
        // child lets the loop go on to the matrix's end tag.
        if (index < 0 || seen[index]) {
            malformed = true;
            skipCurrentElement();
            continue;
        }
        const QString text = readElementText();
        double value = 0.0;
        if (hasError())
            break;
        // A component must also fit the float it is stored in.
        if (!parseNumber(text, value) || std::fabs(value) > 3.4028234663852886e38) {
            malformed = true;
            continue;
        }
        seen[index] = true;
        values[index] = static_cast<float>(value);
        ++count;
    }
    if (hasError())
        return G3D::Matrix4();
    // Repeated names are refused above, so a count of 16 means that each component was read once.
    if (malformed || count != 16) {
        raiseError(QStringLiteral("Element \"%1\" holds no 4 x 4 matrix.").arg(element));
        return G3D::Matrix4();
    }
    G3D::Matrix4 m;
    // Index 9 goes back to row 9 / 4 = 2 and column 9 % 4 = 1.
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = values[i];
    return m;
}
