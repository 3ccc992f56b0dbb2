/*
 * Builds points and curves entries from shared position and width attributes, then checks their
 * bounds, type codes, attribute sharing and refusal to stream. The last constructor argument
 * decides whether an entry keeps the caller's attribute or holds its own copy, which the pointer
 * comparisons on attribute("P") detect.
 */
#include "Core/StageEntryPrimitiveCurves.h"
#include "Core/StageEntryPrimitivePoints.h"

#include <gtest/gtest.h>

namespace StageEntryPrimitiveTestCases {

using G3D::Vector3;

TEST(StageEntryPrimitiveTest, PointsBoxIgnoresPlacement) {
    auto P = std::make_shared<StageEntryAttribute>(std::vector<Vector3>{Vector3(0, 0, 0), Vector3(1, 2, 3)});
    StageEntryPrimitivePoints points("p", P, nullptr, false);
    points.setTranslation(Vector3(10, 10, 10));
    G3D::AABox box;
    points.boundingBox(box, true, false, true);
    // The translation of 10 does not show up, because these bounds come from the stored positions
    // alone.
    EXPECT_EQ(box, G3D::AABox(Vector3(0, 0, 0), Vector3(1, 2, 3)));
    EXPECT_EQ(points.type(), 7);
    EXPECT_EQ(points.typeString(), "PrimitivePoints");
    EXPECT_FALSE(points.attribute("widths"));
    EXPECT_EQ(P->type(), 10);
}

TEST(StageEntryPrimitiveTest, CurvesBoxGrowsByWidths) {
    auto P = std::make_shared<StageEntryAttribute>(std::vector<Vector3>{Vector3(0, 0, 0)});
    auto W = std::make_shared<StageEntryAttribute>(std::vector<float>{0.5f});
    StageEntryPrimitiveCurves curves("c", 1, 2, P, W, true);
    G3D::AABox box;
    curves.boundingBox(box, false, false, false);
    // The width is added in full on each side, so one point at 0 with width 0.5 spans -0.5 to 0.5.
    EXPECT_EQ(box, G3D::AABox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(curves.type(), 7);
    EXPECT_EQ(curves.typeString(), "PrimitiveCurves");
    EXPECT_NE(curves.attribute("P"), P);
}

TEST(StageEntryPrimitiveTest, CopiesOwnTheirAttributesAndStreamsWriteNothing) {
    auto P = std::make_shared<StageEntryAttribute>(std::vector<Vector3>{Vector3(1, 1, 1)});
    StageEntryPrimitivePoints shared("p", P, nullptr, false);
    EXPECT_EQ(shared.attribute("P"), P);
    auto copy = std::static_pointer_cast<StageEntryPrimitivePoints>(shared.copy());
    EXPECT_NE(copy->attribute("P"), P);
    copy->attribute("P")->asVector3().push_back(Vector3());
    // Pushing into the copy must leave the source at one element; a shared vector would give 2
    // here.
    EXPECT_EQ(P->asVector3().size(), 1u);
    G3D::BinaryOutput o;
    std::string errors;
    EXPECT_FALSE(copy->streamOut(o, errors));
    EXPECT_EQ(o.size(), 0);
    EXPECT_FALSE(P->streamOut(o, errors));
}

} // namespace StageEntryPrimitiveTestCases
