/*
 * Checks the Any value built in code, without any text parsing. Arrays keep a name and their
 * elements in order, and a wrong type, size, name or index raises ParseError.
 */
#include "Base/Any.h"

#include <gtest/gtest.h>

namespace AnyTestCases {

using G3D::Any;

TEST(Any, ArrayHoldsNamedElementsInOrder) {
    Any array(Any::ARRAY, "Point");
    array.append(1.5);
    array.append(-2.0);
    EXPECT_EQ(array.type(), Any::ARRAY);
    EXPECT_EQ(array.name(), "Point");
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].number(), 1.5);
    EXPECT_EQ(array[1].number(), -2.0);
    EXPECT_EQ(Any().type(), Any::NIL);
    // A number has no elements, so its size is 0 and not an error.
    EXPECT_EQ(Any(3.0).size(), 0);
}

TEST(Any, ChecksRaiseParseErrors) {
    Any array(Any::ARRAY, "Matrix2D");
    array.append(1.0);
    Any number(2.0);
    EXPECT_NO_THROW(array.verifyNameBeginsWith("Matrix"));
    EXPECT_NO_THROW(array.verifySize(1));
    EXPECT_NO_THROW(number.verifyType(Any::NUMBER));
    EXPECT_THROW(array.verifyNameBeginsWith("Vector"), Any::ParseError);
    EXPECT_THROW(array.verifySize(9), Any::ParseError);
    EXPECT_THROW(array.verifyType(Any::NUMBER), Any::ParseError);
    // The array holds one element, so index 1 is the first past the end.
    EXPECT_THROW(array[1], Any::ParseError);
    EXPECT_THROW(array[-1], Any::ParseError);
    EXPECT_THROW(array.number(), Any::ParseError);
    EXPECT_THROW(number.append(1.0), Any::ParseError);
    EXPECT_THROW(number[0], Any::ParseError);
    try {
        array.verify(false, "the message");
        // Reached just when verify() fails to throw; without it the test would pass silently.
        ADD_FAILURE();
    } catch (const Any::ParseError& e) {
        EXPECT_STREQ(e.what(), "the message");
    }
}

} // namespace AnyTestCases
