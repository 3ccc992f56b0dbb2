#pragma once
// Qt's XML reader with readers for the typed texts that QXmlStreamWriterPlus
// writes. The input comes from outside: a malformed value gives the
// documented default and raises the reader's error (error(), errorString()),
// and nothing it reads can make it crash.

#include <QXmlStreamReader>

class QByteArray;
class QIODevice;
class QString;

namespace G3D {
class Matrix4;
} // namespace G3D

class QXmlStreamReaderPlus : public QXmlStreamReader {
public:
    QXmlStreamReaderPlus() = default;
    explicit QXmlStreamReaderPlus(QIODevice* device) : QXmlStreamReader(device) {}
    explicit QXmlStreamReaderPlus(const QByteArray& data) : QXmlStreamReader(data) {}
    explicit QXmlStreamReaderPlus(const QString& data) : QXmlStreamReader(data) {}
    // NUL-terminated UTF-8; a null pointer reads as an empty document.
    explicit QXmlStreamReaderPlus(const char* data);

    // Each reader is called on the element's start and leaves the reader on
    // its end, as readElementText does.

    // "TRUE" or "FALSE"; anything else gives false and raises the error.
    bool readTextBoolElement();
    // A finite decimal number; anything else gives 0 and raises the error.
    double readTextNumberElement();
    // The sixteen "eRC" children in any order; a missing, repeated, unknown
    // or malformed child gives the identity and raises the error.
    G3D::Matrix4 readTextMatrixElement();
};
