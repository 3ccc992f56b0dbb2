/*
 * Checks the exact XML text that the typed write calls produce for numbers, booleans, colours,
 * vectors and matrices. The helper runs one write into a string without line breaks or
 * indentation, so a test can compare the whole element at once. Numbers inside the larger types
 * are expected in the same short notation that the first test pins down.
 */
#include "UI/QXmlStreamWriterPlus.h"

#include "Base/Color3.h"
#include "Base/Matrix4.h"
#include "Base/Vector2.h"
#include "Base/Vector3.h"
#include "Base/Vector4.h"

#include <gtest/gtest.h>

#include <QString>

namespace QXmlStreamWriterPlusTestCases {

namespace {

// Writes through one typed writer into a string, without formatting.
template <typename Write>
QString written(Write write) {
    QString text;
    QXmlStreamWriterPlus writer(&text);
    write(writer);
    return text;
}

} // namespace

TEST(QXmlStreamWriterPlusTest, NumbersUseSixSignificantDigitsAndTheShorterNotation) {
    // Six significant digits turn 1234567 into 1.23457e+06. The exponent form starts at 1000000
    // and at 0.00001, while 100000 and 0.0001 stay plain.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1"},          {0.5f, "0.5"},         {0.1f, "0.1"},         {-2.25f, "-2.25"},
        {1234567.0f, "1.23457e+06"}, {1000000.0f, "1e+06"}, {100000.0f, "100000"}, {0.0001f, "0.0001"},
        {0.00001f, "1e-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXmlStreamWriterPlus::numberText(c.value), QLatin1String(c.text)) << c.text;
}

TEST(QXmlStreamWriterPlusTest, BooleansAreUpperCaseWords) {
    EXPECT_EQ(written([](QXmlStreamWriterPlus& w) { w.writeTextBoolElement("on", true); }), "<on>TRUE</on>");
    EXPECT_EQ(written([](QXmlStreamWriterPlus& w) { w.writeTextBoolElement("off", false); }), "<off>FALSE</off>");
}

TEST(QXmlStreamWriterPlusTest, ColoursAndVectorsWriteTheirComponentsInOrder) {
    EXPECT_EQ(written([](QXmlStreamWriterPlus& w) { w.writeTextColorElement("c", G3D::Color3(1, 0.5f, 0)); }),
              "<c><red>1</red><green>0.5</green><blue>0</blue></c>");
    // Four components go through the colour call as well and add an alpha element after blue.
    EXPECT_EQ(
        written([](QXmlStreamWriterPlus& w) { w.writeTextColorElement("c", G3D::Vector4(0.25f, 0, 1, 0.75f)); }),
        "<c><red>0.25</red><green>0</green><blue>1</blue><alpha>0.75</alpha></c>");
    EXPECT_EQ(written([](QXmlStreamWriterPlus& w) { w.writeTextVectorElement("v", G3D::Vector3(1, -2, 3)); }),
              "<v><x>1</x><y>-2</y><z>3</z></v>");
    EXPECT_EQ(written([](QXmlStreamWriterPlus& w) { w.writeTextVectorElement("v", G3D::Vector2(7, 8)); }),
              "<v><x>7</x><y>8</y></v>");
}

TEST(QXmlStreamWriterPlusTest, MatrixIsWrittenColumnByColumn) {
    G3D::Matrix4 m;
    // The three values sit in column 3 and come out as e03, e13 and e23: the first digit is the
    // row, and rows run fastest.
    m[0][3] = 5;
    m[1][3] = 6;
    m[2][3] = 7;
    const QString text = written([&m](QXmlStreamWriterPlus& w) { w.writeTextMatrixElement("m", m); });
    EXPECT_EQ(text, "<m><e00>1</e00><e10>0</e10><e20>0</e20><e30>0</e30>"
                    "<e01>0</e01><e11>1</e11><e21>0</e21><e31>0</e31>"
                    "<e02>0</e02><e12>0</e12><e22>1</e22><e32>0</e32>"
                    "<e03>5</e03><e13>6</e13><e23>7</e23><e33>1</e33></m>");
}

} // namespace QXmlStreamWriterPlusTestCases
