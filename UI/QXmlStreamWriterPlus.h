#pragma once
// Qt's XML writer with one-call writers for the engine's value types, so
// every XML file the system writes spells booleans, colours, vectors and
// matrices the same way. It never changes the base writer's settings
// (auto-formatting, indentation): the caller sets them before the document.

#include <QXmlStreamWriter>

class QByteArray;
class QIODevice;
class QString;

namespace G3D {
class Color3;
class Matrix4;
class Vector2;
class Vector3;
class Vector4;
} // namespace G3D

class QXmlStreamWriterPlus : public QXmlStreamWriter {
public:
    QXmlStreamWriterPlus() = default;
    // The device, array or string stays the caller's.
    explicit QXmlStreamWriterPlus(QIODevice* device) : QXmlStreamWriter(device) {}
    explicit QXmlStreamWriterPlus(QByteArray* array) : QXmlStreamWriter(array) {}
    explicit QXmlStreamWriterPlus(QString* string) : QXmlStreamWriter(string) {}
    virtual ~QXmlStreamWriterPlus() = default;

    static constexpr const char* kTrue = "TRUE";
    static constexpr const char* kFalse = "FALSE";

    // The text of one component: widened to double, 'g' with 6 significant
    // digits in the C locale ("1e+06", "100000", "0.0001", "1e-05").
    static QString numberText(float value);
    // "eRC" for row R and column C.
    static QString matrixElementName(int row, int column);

    void writeTextBoolElement(const QString& name, bool value);
    // Children "red", "green", "blue".
    void writeTextColorElement(const QString& name, const G3D::Color3& colour);
    // Children "red", "green", "blue", "alpha" (x, y, z, w).
    void writeTextColorElement(const QString& name, const G3D::Vector4& colour);
    // Children "x", "y", "z" / "x", "y".
    void writeTextVectorElement(const QString& name, const G3D::Vector3& v);
    void writeTextVectorElement(const QString& name, const G3D::Vector2& v);
    // Sixteen children "eRC", column by column: e00, e10, e20, e30, e01 ...
    void writeTextMatrixElement(const QString& name, const G3D::Matrix4& m);
};
