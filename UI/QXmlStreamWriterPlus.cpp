/*
 * Writes booleans, colours, vectors and matrices as XML elements in one fixed spelling. A boolean
 * becomes a single text element; the other types become a parent element with one child per
 * component, its text made by numberText. Each method closes the element it opens, so calls can
 * follow one another at the same level.
 */
#include "UI/QXmlStreamWriterPlus.h"

#include "Base/Color3.h"
#include "Base/Matrix4.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Base/Vector4.h"

#include <QString>

QString QXmlStreamWriterPlus::numberText(float value) {
    // Six digits do not keep every float exactly: 0.1234567 is written as "0.123457".
    return QString::number(static_cast<double>(value), 'g', 6);
}

QString QXmlStreamWriterPlus::matrixElementName(int row, int column) {
    // Each arg() fills the lowest marker left, so the row must be given first: row 2, column 1 is
    // "e21".
    return QStringLiteral("e%1%2").arg(row).arg(column);
}

void QXmlStreamWriterPlus::writeTextBoolElement(const QString& name, bool value) {
    // readTextBoolElement compares with these same constants, case included.
    writeTextElement(name, QLatin1String(value ? kTrue : kFalse));
}

void QXmlStreamWriterPlus::writeTextColorElement(const QString& name, const G3D::Color3& colour) {
    writeStartElement(name);
    writeTextElement(QStringLiteral("red"), numberText(colour.r));
    writeTextElement(QStringLiteral("green"), numberText(colour.g));
    writeTextElement(QStringLiteral("blue"), numberText(colour.b));
    writeEndElement();
}

void QXmlStreamWriterPlus::writeTextColorElement(const QString& name, const G3D::Vector4& colour) {
    writeStartElement(name);
    writeTextElement(QStringLiteral("red"), numberText(colour.x));
    writeTextElement(QStringLiteral("green"), numberText(colour.y));
    writeTextElement(QStringLiteral("blue"), numberText(colour.z));
    writeTextElement(QStringLiteral("alpha"), numberText(colour.w));
    writeEndElement();
}

void QXmlStreamWriterPlus::writeTextVectorElement(const QString& name, const G3D::Vector3& v) {
    writeStartElement(name);
    writeTextElement(QStringLiteral("x"), numberText(v.x));
    writeTextElement(QStringLiteral("y"), numberText(v.y));
    writeTextElement(QStringLiteral("z"), numberText(v.z));
    writeEndElement();
}

void QXmlStreamWriterPlus::writeTextVectorElement(const QString& name, const G3D::Vector2& v) {
    writeStartElement(name);
    writeTextElement(QStringLiteral("x"), numberText(v.x));
    writeTextElement(QStringLiteral("y"), numberText(v.y));
    writeEndElement();
}

void QXmlStreamWriterPlus::writeTextMatrixElement(const QString& name, const G3D::Matrix4& m) {
    writeStartElement(name);
    // The names carry the position, so readTextMatrixElement does not depend on this column-first
    // order.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            writeTextElement(matrixElementName(row, column), numberText(m[row][column]));
    writeEndElement();
}
