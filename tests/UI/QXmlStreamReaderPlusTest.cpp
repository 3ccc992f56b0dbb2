/*
 * Checks that a stream reader turns an element's text into a matrix, a boolean or a number, and
 * that malformed text yields a fixed fallback together with an error. A test builds a reader over
 * a short document, steps it onto the root with toRoot, then makes one typed read, which needs
 * that position. It looks at both the value and the error state, because a fallback such as false
 * or 0 can also be a proper value.
 */
#include "UI/QXmlStreamReaderPlus.h"

#include "Base/Matrix4.h"
#include "UI/QXmlStreamWriterPlus.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace QXmlStreamReaderPlusTestCases {

namespace {

// A reader standing on the start of the document's root element.
void toRoot(QXmlStreamReaderPlus& reader) {
    // A fatal assertion leaves this helper but not the test that called it, so the message carries
    // the parser's own error text.
    ASSERT_TRUE(reader.readNextStartElement()) << reader.errorString().toStdString();
}

bool isIdentity(const G3D::Matrix4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

} // namespace

TEST(QXmlStreamReaderPlusTest, WrittenMatrixReadsBack) {
    G3D::Matrix4 m;
    m[0][3] = 5;
    m[1][3] = 6;
    m[2][3] = 7;
    // A value off the diagonal and outside the last column shows swapped indexes: a transposed
    // read would put it at [1][2]. It is exact in a float, so plain equality works.
    m[2][1] = -0.25f;
    QByteArray bytes;
    {
        QXmlStreamWriterPlus writer(&bytes);
        writer.setAutoFormatting(true);
        writer.writeTextMatrixElement("worldMatrix", m);
    }
    QXmlStreamReaderPlus reader(bytes);
    toRoot(reader);
    const G3D::Matrix4 read = reader.readTextMatrixElement();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(read[0][3], 5.0f);
    EXPECT_EQ(read[1][3], 6.0f);
    EXPECT_EQ(read[2][3], 7.0f);
    EXPECT_EQ(read[3][3], 1.0f);
    EXPECT_EQ(read[2][1], -0.25f);
    EXPECT_TRUE(reader.isEndElement());
    EXPECT_EQ(reader.name(), QLatin1String("worldMatrix"));
}

TEST(QXmlStreamReaderPlusTest, MalformedMatricesGiveTheIdentityAndAnError) {
    // Fifteen of the sixteen elements, with 2 on the diagonal, so a half-filled matrix cannot pass
    // for the identity.
    const QString full = "<e00>2</e00><e10>0</e10><e20>0</e20><e30>0</e30><e01>0</e01><e11>2</e11><e21>0</e21>"
                         "<e31>0</e31><e02>0</e02><e12>0</e12><e22>2</e22><e32>0</e32><e03>0</e03><e13>0</e13>"
                         "<e23>0</e23>";
    // The repeated e23 makes sixteen children, so counting them would not be enough to notice that
    // e33 is missing.
    const QString cases[] = {
        full,                           // one missing
        full + "<e23>1</e23>",          // one repeated, e33 missing
        full + "<e33>x</e33>",          // not a number
        full + "<e33>nan</e33>",        // not finite
        full + "<e33>1e300</e33>",      // beyond a float
        full + "<e44>1</e44>",          // no such element
        full + "<e33>1</e33><f>1</f>",  // an unknown child
        full + "<e33>1",                // cut short
    };
    for (const QString& inner : cases) {
        QXmlStreamReaderPlus reader("<m>" + inner + "</m>");
        toRoot(reader);
        const G3D::Matrix4 read = reader.readTextMatrixElement();
        EXPECT_TRUE(reader.hasError()) << inner.toStdString();
        EXPECT_TRUE(isIdentity(read)) << inner.toStdString();
    }
    // The same fifteen elements with a proper e33 read well, so the errors above come from how
    // each case ends.
    QXmlStreamReaderPlus good("<m>" + full + "<e33>1</e33></m>");
    toRoot(good);
    EXPECT_EQ(good.readTextMatrixElement()[1][1], 2.0f);
    EXPECT_FALSE(good.hasError());
}

TEST(QXmlStreamReaderPlusTest, BooleansAndNumbersFallBackOnMalformedText) {
    // TRUE and FALSE are matched by case; true and 1 give false with an error.
    const struct {
        const char* xml;
        bool value;
        bool error;
    } booleans[] = {
        {"<b>TRUE</b>", true, false}, {"<b>FALSE</b>", false, false}, {"<b>true</b>", false, true},
        {"<b>1</b>", false, true},    {"<b></b>", false, true},       {"<b><c/></b>", false, true},
    };
    for (const auto& c : booleans) {
        QXmlStreamReaderPlus reader(c.xml);
        toRoot(reader);
        EXPECT_EQ(reader.readTextBoolElement(), c.value) << c.xml;
        EXPECT_EQ(reader.hasError(), c.error) << c.xml;
    }
    // Blanks around a number are accepted, while a decimal comma, infinity or trailing letters
    // give 0 and an error.
    const struct {
        const char* xml;
        double value;
        bool error;
    } numbers[] = {
        {"<n>1e-05</n>", 1e-05, false}, {"<n> -2.5 </n>", -2.5, false}, {"<n>1,5</n>", 0.0, true},
        {"<n>inf</n>", 0.0, true},      {"<n></n>", 0.0, true},         {"<n>12abc</n>", 0.0, true},
    };
    for (const auto& c : numbers) {
        QXmlStreamReaderPlus reader(c.xml);
        toRoot(reader);
        EXPECT_EQ(reader.readTextNumberElement(), c.value) << c.xml;
        EXPECT_EQ(reader.hasError(), c.error) << c.xml;
    }
}

TEST(QXmlStreamReaderPlusTest, NullTextReadsAnEmptyDocument) {
    QXmlStreamReaderPlus reader(static_cast<const char*>(nullptr));
    EXPECT_FALSE(reader.readNextStartElement());
    EXPECT_EQ(reader.error(), QXmlStreamReader::PrematureEndOfDocumentError);
    QXmlStreamReaderPlus empty("");
    EXPECT_FALSE(empty.readNextStartElement());
    EXPECT_EQ(empty.error(), reader.error());
}

} // namespace QXmlStreamReaderPlusTestCases
