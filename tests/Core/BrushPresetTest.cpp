/*
 * Checks a brush preset's defaults, copying, texture adjustment and reset, and its two input
 * formats: the CBOR map written by save and an older binary record. Two helpers carry most tests:
 * one gives the fields values that differ from the defaults, the other flattens a preset into a
 * list of floats, so that one comparison covers the numeric state. Bad input is built by hand or
 * by cutting a good buffer short, and the tests then check both the result and where the reader
 * stopped. CBOR carries texture uuids without pixels, whereas the binary record can hold the tip
 * image itself and hands it to a BrushTextures store.
 */
#include "Core/BrushPreset.h"

#include "Base/BinaryOutput.h"
#include "Core/BrushTextures.h"
#include "Core/CBOR.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <sstream>
#include <vector>

namespace BrushPresetTestCases {

namespace {

// Has to be constructed before the call whose messages are wanted, because has() searches only the
// text logged since then.
struct LogCapture {
    std::ostringstream text;
    std::ostream* previous = out;
    LogCapture() { out = &text; }
    ~LogCapture() { out = previous; }
    bool has(const std::string& line) const { return text.str().find(line) != std::string::npos; }
};

// Pixels rise in steps of 9 and repeat every 16, so a 4x4 image has 16 different values. Seed 30
// gives 30 to 165, which stays within a byte.
std::shared_ptr<SimpleImage> greyImage(int width, int height, unsigned char seed) {
    std::vector<unsigned char> bytes(size_t(width) * size_t(height));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(seed + (i % 16) * 9);
    return std::make_shared<SimpleImage>(bytes.data(), bytes.size(), width, height);
}

// Copies the pixels out so that two images can be compared by content, where comparing the
// pointers would only tell whether they are the same object.
std::vector<unsigned char> bytesOf(const SimpleImage& image) {
    return std::vector<unsigned char>(image.data, image.data + image.size);
}

// Every stored value of a preset, for comparing two presets field by field.
std::vector<float> valuesOf(const BrushPreset& p) {
    // The order has to match the literal list in the defaults test. Labels, uuids and images are
    // not included, so tests that care about them check them separately.
    return {p.radius(),
            float(p.radiusDynamics()),
            p.radiusMin(),
            p.radiusJitter(),
            p.shape(),
            float(p.shapeDynamics()),
            p.shapeMin(),
            p.shapeJitter(),
            p.rotation(),
            float(p.rotationDynamics()),
            float(p.rotationFlipX()),
            float(p.rotationFlipY()),
            p.rotationJitter(),
            p.flow(),
            float(p.flowDynamics()),
            p.flowMin(),
            p.flowJitter(),
            float(p.positionDynamics()),
            p.positionXJitter(),
            p.positionYJitter(),
            p.fallOff(),
            p.fallOffMin(),
            p.fallOffJitter(),
            p.opacity(),
            p.spacing(),
            float(p.stabilisation()),
            float(p.lockTransparency()),
            float(p.behind()),
            float(p.smoothing()),
            float(p.sampleTextureActive()),
            float(p.sampleTextureInvert()),
            p.sampleTextureBrightness(),
            p.sampleTextureContrast(),
            p.patternTextureOpacity(),
            float(p.patternTextureMode()),
            float(p.patternTextureActive()),
            float(p.patternTextureInvert()),
            p.patternTextureScale(),
            p.patternTextureBrightness(),
            p.patternTextureContrast()};
}

// A preset whose every value differs from its default.
void setAllValues(BrushPreset& p) {
    // A field that save, load or a copy forgets would keep its default, and the mismatch shows up
    // only because the value here is a different one. The two texture uuids are set without
    // images.
    p.setLabel("Ink");
    p.setAbbreviatedLabel("In");
    p.setRadius(12.5f);
    p.setRadiusDynamics(BrushDynamicsPressure);
    p.setRadiusMin(0.1f);
    p.setRadiusJitter(0.2f);
    p.setShape(0.5f);
    p.setShapeDynamics(BrushDynamicsPressure);
    p.setShapeMin(0.3f);
    p.setShapeJitter(0.4f);
    p.setRotation(1.25f);
    p.setRotationDynamics(BrushDynamicsDirection);
    p.setRotationFlipX(true);
    p.setRotationFlipY(true);
    p.setRotationJitter(0.5f);
    p.setFlow(0.7f);
    p.setFlowDynamics(BrushDynamicsPressure);
    p.setFlowMin(0.15f);
    p.setFlowJitter(0.25f);
    p.setPositionDynamics(BrushDynamicsPressure);
    p.setPositionXJitter(0.35f);
    p.setPositionYJitter(0.45f);
    p.setFallOff(0.9f);
    p.setFallOffMin(0.05f);
    p.setFallOffJitter(0.06f);
    p.setOpacity(0.8f);
    p.setSpacing(0.05f);
    p.setStabilisation(-3);
    p.setLockTransparency(true);
    p.setBehind(true);
    p.setSmoothing(false);
    p.setSampleTextureUuid("tip-uuid");
    p.setSampleTextureActive(false);
    p.setSampleTextureInvert(true);
    p.setSampleTextureBrightness(0.1f);
    p.setSampleTextureContrast(-0.2f);
    p.setPatternTextureUuid("paper-uuid");
    p.setPatternTextureOpacity(0.4f);
    p.setPatternTextureMode(BrushPatternHardMix);
    p.setPatternTextureActive(false);
    p.setPatternTextureInvert(true);
    p.setPatternTextureScale(2.0f);
    p.setPatternTextureBrightness(0.3f);
    p.setPatternTextureContrast(0.6f);
}

// Also expects the whole buffer to be consumed, even when load refuses the item, so a caller could
// carry on with whatever follows it.
bool loadFrom(BrushPreset& preset, const CBOROutput& output) {
    CBORInput in(output.getCArray(), output.size(), G3D::G3D_LITTLE_ENDIAN);
    const bool ok = preset.load(in);
    EXPECT_FALSE(in.hasMore());
    return ok;
}

} // namespace

TEST(BrushPresetTest, DefaultsMatchTheBrushTable) {
    BrushPreset p;
    // Listed in the order of valuesOf: radius 3, shape 1, flow 0.6, fall-off 0.6, opacity 1,
    // spacing 0.2. The later ones stand for flags that start on and for the paper's opacity and
    // scale.
    const std::vector<float> expected = {3.0f, 0, 0, 0,    1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0.6f, 0, 0, 0, 0,    0, 0,
                                         0.6f, 0, 0, 1.0f, 0.2f, 0, 0, 0, 1, 1, 0, 0, 0, 1.0f, 0, 1, 0, 1.0f, 0, 0};
    EXPECT_EQ(valuesOf(p), expected);
    EXPECT_TRUE(p.label().empty());
    EXPECT_TRUE(p.abbreviatedLabel().empty());
    EXPECT_EQ(p.uuid().size(), 36u);
    EXPECT_EQ(p.sampleTexture(), nullptr);
    // 127 is the average reported until an adjusted tip has been computed.
    EXPECT_EQ(p.sampleTextureAdjustedAverage(), 127);
    EXPECT_NE(BrushPreset().uuid(), p.uuid());
    EXPECT_EQ(BrushPreset("Pen").label(), "Pen");
}

TEST(BrushPresetTest, SetRadiusLogsOldAndNewValue) {
    LogCapture log;
    BrushPreset p;
    p.setRadius(7.5f);
    EXPECT_EQ(p.radius(), 7.5f);
    EXPECT_TRUE(log.has("BrushPreset::setRadius 3 7.5\n")) << log.text.str();
}

TEST(BrushPresetTest, SaveThenLoadReproducesEveryValue) {
    BrushPreset source;
    setAllValues(source);
    // The image is here to show that it does not travel: after loading, the uuid is back but
    // sampleTexture() is null.
    source.setSampleTexture("tip-uuid", greyImage(4, 4, 1));
    CBOROutput output;
    source.save(output);
    // The outermost map is written without being announced by an enclosing container, which
    // accounts for the extra item.
    EXPECT_EQ(output.expectedItems() + 1, output.writtenItems());
    ASSERT_GT(output.size(), 0);
    // In CBOR the top three bits of 0xB1 are 5, a map, and the low five bits are 17, the number of
    // pairs. Adding or removing a top-level key changes this byte.
    EXPECT_EQ(output.getCArray()[0], 0xB1);

    BrushPreset loaded;
    ASSERT_TRUE(loadFrom(loaded, output));
    EXPECT_EQ(valuesOf(loaded), valuesOf(source));
    EXPECT_EQ(loaded.label(), "Ink");
    EXPECT_EQ(loaded.abbreviatedLabel(), "In");
    EXPECT_EQ(loaded.uuid(), source.uuid());
    EXPECT_EQ(loaded.sampleTextureUuid(), "tip-uuid");
    EXPECT_EQ(loaded.patternTextureUuid(), "paper-uuid");
    EXPECT_EQ(loaded.sampleTexture(), nullptr);
}

TEST(BrushPresetTest, MapWithOnlyLabelKeepsDefaultsAndOwnUuid) {
    CBOROutput output;
    output.writeMapStart(1);
    output.writeString("label");
    output.writeString("Soft");
    BrushPreset loaded;
    // Taken before loading, because a map without a uuid has to leave the preset's own one in
    // place.
    const std::string uuid = loaded.uuid();
    ASSERT_TRUE(loadFrom(loaded, output));
    EXPECT_EQ(loaded.label(), "Soft");
    EXPECT_EQ(loaded.uuid(), uuid);
    EXPECT_EQ(valuesOf(loaded), valuesOf(BrushPreset()));
}

TEST(BrushPresetTest, MistypedAndUnknownPairsAreSkippedWithTheirLine) {
    CBOROutput output;
    // The pairs are: text for a number, a bare number where radius needs a nested map, a shape map
    // with one unknown and one good key, a key that is not text, an integer for a flag, and a
    // valid spacing. The good pair comes last on purpose: it is read correctly only if the skipped
    // values, including the nested list, were consumed exactly.
    output.writeMapStart(6);
    output.writeString("opacity");
    output.writeString("half");
    output.writeString("radius");
    output.writeFloat(9.0f);
    output.writeString("shape");
    output.writeMapStart(2);
    output.writeString("size");
    output.writeListStart(2);
    output.writeFloat(1.0f);
    output.writeFloat(2.0f);
    output.writeString("value");
    output.writeFloat(0.25f);
    output.writeInt(5, CBORMajorUnsignedInt); // a key that is not text
    output.writeString("ignored");
    output.writeString("behind");
    output.writeInt(1, CBORMajorUnsignedInt);
    output.writeString("spacing");
    output.writeFloat(0.75f);
    LogCapture log;
    BrushPreset loaded;
    ASSERT_TRUE(loadFrom(loaded, output));
    EXPECT_EQ(loaded.opacity(), 1.0f);
    EXPECT_EQ(loaded.radius(), 3.0f);
    EXPECT_EQ(loaded.shape(), 0.25f);
    EXPECT_FALSE(loaded.behind());
    EXPECT_EQ(loaded.spacing(), 0.75f);
    EXPECT_TRUE(log.has("BrushPreset::load - Unknown Key: opacity\n"));
    EXPECT_TRUE(log.has("BrushPreset::load - Unknown Key: radius\n"));
    EXPECT_TRUE(log.has("BrushPreset::load::shape - Unknown Key: size\n"));
    EXPECT_TRUE(log.has("BrushPreset::load - Unknown Key: behind\n"));
}

TEST(BrushPresetTest, FloatFieldsTakeHalfSingleAndDoublePrecision) {
    CBOROutput output;
    output.writeMapStart(3);
    output.writeString("opacity");
    output.writeDouble(0.5);
    output.writeString("flow");
    output.writeMapStart(1);
    output.writeString("value");
    // 0xF9 marks a half-precision float. In 0x3400 the exponent bits are 13, less the bias of 15
    // gives -2, and the fraction is zero, so the value is 0.25. The bytes go out raw through the
    // base class.
    const G3D::uint8 quarterAsHalf[] = {0xF9, 0x34, 0x00};
    output.G3D::BinaryOutput::writeBytes(quarterAsHalf, 3);
    output.writeString("spacing");
    output.writeFloat(0.75f);
    LogCapture log;
    BrushPreset loaded;
    ASSERT_TRUE(loadFrom(loaded, output));
    EXPECT_EQ(loaded.opacity(), 0.5f);
    EXPECT_EQ(loaded.flow(), 0.25f);
    EXPECT_EQ(loaded.spacing(), 0.75f);
    EXPECT_FALSE(log.has("Unknown Key")) << log.text.str();
}

TEST(BrushPresetTest, ItemThatIsNotAMapIsSkippedAndRefused) {
    CBOROutput output;
    output.writeListStart(2);
    output.writeString("a");
    output.writeFloat(1.0f);
    LogCapture log;
    BrushPreset loaded("Kept");
    const std::string uuid = loaded.uuid();
    // A list is refused, but loadFrom still expects it to be read to its end. The preset keeps its
    // uuid.
    EXPECT_FALSE(loadFrom(loaded, output));
    EXPECT_EQ(loaded.uuid(), uuid);
    EXPECT_TRUE(log.has("BrushPreset::load Kept\n"));
}

TEST(BrushPresetTest, TruncatedMapIsRefusedWithoutReadingPastTheEnd) {
    BrushPreset source;
    setAllValues(source);
    CBOROutput output;
    source.save(output);
    // The cuts leave just the map's first byte, about a third of the data, and everything except
    // the last byte. The reader gets the shorter length over the same buffer.
    for (G3D::int64 cut : {G3D::int64(1), output.size() / 3, output.size() - 1}) {
        BrushPreset loaded;
        CBORInput in(output.getCArray(), cut, G3D::G3D_LITTLE_ENDIAN);
        EXPECT_FALSE(loaded.load(in)) << cut;
        EXPECT_FALSE(in.hasMore());
    }
}

TEST(BrushPresetTest, CopiesShareOrDuplicateTextures) {
    BrushPreset source;
    setAllValues(source);
    source.setSampleTexture("t", greyImage(4, 4, 10));
    source.setPatternTexture("p", greyImage(4, 4, 20));
    // Called for its side effect of computing the average. The check after it makes sure the
    // source is not at 127, since otherwise finding 127 in the copies would not prove that the
    // cached result is left behind.
    source.sampleTextureAdjusted();
    ASSERT_NE(source.sampleTextureAdjustedAverage(), 127);

    BrushPreset deep(source, true);
    EXPECT_NE(deep.sampleTexture(), source.sampleTexture());
    EXPECT_EQ(bytesOf(*deep.sampleTexture()), bytesOf(*source.sampleTexture()));
    EXPECT_NE(deep.patternTexture(), source.patternTexture());
    BrushPreset shallow(source, false);
    EXPECT_EQ(shallow.sampleTexture(), source.sampleTexture());
    EXPECT_EQ(shallow.patternTexture(), source.patternTexture());
    for (const BrushPreset* copy : {&deep, &shallow}) {
        EXPECT_EQ(copy->uuid(), source.uuid());
        EXPECT_EQ(copy->label(), source.label());
        EXPECT_EQ(valuesOf(*copy), valuesOf(source));
        EXPECT_EQ(copy->sampleTextureAdjustedAverage(), 127);
    }
    BrushPreset assigned;
    // Assignment acts like the deep copy: same uuid, but separate texture images.
    assigned = source;
    EXPECT_EQ(assigned.uuid(), source.uuid());
    EXPECT_NE(assigned.sampleTexture(), source.sampleTexture());
}

TEST(BrushPresetTest, TipAdjustmentUsesNegatedBrightness) {
    BrushPreset p;
    auto tip = greyImage(4, 4, 30);
    p.setSampleTexture("t", tip);
    // With nothing to adjust, the tip itself is returned and no copy is made.
    EXPECT_EQ(p.sampleTextureAdjusted(), tip);

    p.setSampleTextureBrightness(0.25f);
    const auto adjusted = p.sampleTextureAdjusted();
    ASSERT_NE(adjusted, nullptr);
    EXPECT_NE(adjusted, tip);
    SimpleImage expected(*tip);
    // Brightness 0.25 becomes -25, scaled by 100 with its sign turned. The work happens on a copy,
    // so the tip's own pixels must stay as they were.
    expected.greyBrightnessContrast(-25, 0);
    EXPECT_EQ(bytesOf(*adjusted), bytesOf(expected));
    EXPECT_EQ(p.sampleTextureAdjustedAverage(), expected.greyAverage());
    EXPECT_EQ(bytesOf(*tip), bytesOf(*greyImage(4, 4, 30)));
    // The cache stays until a setter drops it.
    EXPECT_EQ(p.sampleTextureAdjusted(), adjusted);
    // Switching the texture off does not affect the pixels, so the cached image survives.
    // Inverting does, and forces a new one.
    p.setSampleTextureActive(false);
    EXPECT_EQ(p.sampleTextureAdjusted(), adjusted);
    p.setSampleTextureInvert(true);
    const auto inverted = p.sampleTextureAdjusted();
    EXPECT_NE(inverted, adjusted);
    SimpleImage both(*tip);
    // Inversion comes before brightness; the expected image has to follow the same order.
    both.fastGreyInvert();
    both.greyBrightnessContrast(-25, 0);
    EXPECT_EQ(bytesOf(*inverted), bytesOf(both));
}

TEST(BrushPresetTest, PaperScaleResamplesOrLeavesNothing) {
    BrushPreset p;
    p.setPatternTexture("p", greyImage(100, 60, 0));
    p.setPatternTextureScale(0.5f);
    const auto half = p.patternTextureAdjusted();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width, 50);
    EXPECT_EQ(half->height, 30);
    // 100x60 scaled by 0.001 is less than a pixel each way, and by a million it would be 100
    // million pixels wide. Both give null, so users of the adjusted paper have to handle a missing
    // image.
    p.setPatternTextureScale(0.001f);
    EXPECT_EQ(p.patternTextureAdjusted(), nullptr);
    p.setPatternTextureScale(1.0e6f);
    EXPECT_EQ(p.patternTextureAdjusted(), nullptr);
    EXPECT_EQ(BrushPreset::updateAdjustedTexture(nullptr, true, 1.0f, 5, 5), nullptr);
}

TEST(BrushPresetTest, ResetKeepsLabelAndUuidOnly) {
    BrushPreset p;
    setAllValues(p);
    p.setSampleTexture("t", greyImage(2, 2, 0));
    const std::string uuid = p.uuid();
    // The abbreviated label and both texture uuids are cleared too, and the images are released
    // from the preset.
    p.resetToDefault();
    EXPECT_EQ(p.label(), "Ink");
    EXPECT_EQ(p.uuid(), uuid);
    EXPECT_TRUE(p.abbreviatedLabel().empty());
    EXPECT_TRUE(p.sampleTextureUuid().empty());
    EXPECT_TRUE(p.patternTextureUuid().empty());
    EXPECT_EQ(p.sampleTexture(), nullptr);
    EXPECT_EQ(valuesOf(p), valuesOf(BrushPreset()));
    p.generateNewUuid();
    EXPECT_NE(p.uuid(), uuid);
}

namespace {

// A version-200 legacy record, little-endian, with optional texture blocks.
void writeLegacyRecord(G3D::BinaryOutput& o, const std::string& label, const std::vector<unsigned char>* tip,
                       G3D::uint64 tipCount) {
    // Writes the float's bit pattern unchanged as a 32-bit integer.
    const auto word = [&](float v) { o.writeUInt32(std::bit_cast<G3D::uint32>(v)); };
    o.writeString(label);
    o.writeString("ab");
    o.writeString("ignored-uuid");
    word(8.0f);      // radius
    o.writeInt32(1); // radiusDynamics
    word(0.5f);      // radiusMin
    word(0.5f);      // radiusJitter
    word(0.5f);      // shape
    o.writeInt32(0); // shapeDynamics
    word(0.5f);      // shapeMin
    word(0.5f);      // shapeJitter
    word(0.5f);      // rotation
    // 4 is read back as BrushDynamicsDirection, and 1 in the other dynamics fields as
    // BrushDynamicsPressure.
    o.writeInt32(4); // rotationDynamics
    o.writeUInt8(1); // rotationFlipX
    o.writeUInt8(0); // rotationFlipY
    word(0.25f);     // rotationJitter
    word(0.25f);     // flow
    o.writeInt32(1); // flowDynamics
    word(0.25f);     // flowMin
    word(0.25f);     // flowJitter
    o.writeInt32(0); // positionDynamics
    for (int i = 0; i < 7; ++i)
        word(0.25f); // position jitters, fall-offs, opacity, spacing
    o.writeInt32(2); // stabilisation
    o.writeUInt8(1);
    o.writeUInt8(1);
    o.writeUInt8(0);
    // One byte tells whether a tip block follows. The size is fixed at 2x2, so a valid tip has 4
    // bytes. The count is a separate argument, which lets a test announce a length that differs
    // from the bytes written.
    o.writeUInt8(tip ? 1 : 0);
    if (tip) {
        o.writeUInt32(2);
        o.writeUInt32(2);
        o.writeUInt64(tipCount);
        o.writeBytes(tip->data(), static_cast<G3D::int64>(tip->size()));
    }
    o.writeUInt8(0);
    o.writeUInt8(1);
    word(0.1f);
    word(0.2f);
    o.writeUInt8(0); // no paper
    o.writeUInt8(1);
    word(0.9f);
    o.writeInt32(3);
    o.writeUInt8(1);
    word(1.5f);
    word(0.0f);
    word(0.0f);
}

} // namespace

TEST(BrushPresetTest, LegacyRecordReadsValuesAndStoresTip) {
    const std::vector<unsigned char> tip = {1, 2, 3, 4};
    G3D::BinaryOutput o;
    writeLegacyRecord(o, "Old", &tip, tip.size());
    G3D::BinaryInput in(o.getCArray(), o.size(), G3D::G3D_LITTLE_ENDIAN);
    auto textures = std::make_shared<BrushTextures>();
    BrushPreset p;
    const std::string uuid = p.uuid();
    ASSERT_TRUE(p.loadLegacy(in, textures));
    EXPECT_FALSE(in.hasMore());
    EXPECT_EQ(p.label(), "Old");
    EXPECT_EQ(p.abbreviatedLabel(), "ab");
    // The record's "ignored-uuid" is read past but not adopted.
    EXPECT_EQ(p.uuid(), uuid);
    EXPECT_EQ(p.radius(), 8.0f);
    EXPECT_EQ(p.radiusDynamics(), BrushDynamicsPressure);
    EXPECT_EQ(p.rotation(), 0.5f);
    EXPECT_EQ(p.rotationDynamics(), BrushDynamicsDirection);
    EXPECT_EQ(p.flowDynamics(), BrushDynamicsPressure);
    EXPECT_EQ(p.spacing(), 0.25f);
    EXPECT_TRUE(p.rotationFlipX());
    EXPECT_EQ(p.stabilisation(), 2);
    EXPECT_TRUE(p.lockTransparency());
    EXPECT_FALSE(p.smoothing());
    EXPECT_FALSE(p.sampleTextureActive());
    EXPECT_EQ(p.sampleTextureContrast(), 0.2f);
    EXPECT_EQ(p.patternTextureOpacity(), 0.9f);
    EXPECT_EQ(p.patternTextureMode(), BrushPatternOverlay);
    EXPECT_EQ(p.patternTextureScale(), 1.5f);
    ASSERT_NE(p.sampleTexture(), nullptr);
    // The tip is registered in the store under the uuid the preset now holds, and both share one
    // image. Its label is built from the record's label.
    EXPECT_EQ(p.sampleTexture(), textures->get(p.sampleTextureUuid()));
    EXPECT_EQ(bytesOf(*p.sampleTexture()), tip);
    std::string label;
    EXPECT_TRUE(textures->getLabel(p.sampleTextureUuid(), label));
    EXPECT_EQ(label, "Old - Tip");
}

TEST(BrushPresetTest, LegacyRecordWithEmptyOrBadTipStoresNothing) {
    const std::vector<unsigned char> none;
    // Counts of 0 and 3 do not fit 2x2 pixels. The tip is left out, but its bytes are still
    // consumed, so the remaining fields are read and the load succeeds.
    const std::vector<unsigned char> three = {1, 2, 3};
    for (const auto* tip : {&none, &three}) {
        G3D::BinaryOutput o;
        writeLegacyRecord(o, "Old", tip, tip->size());
        G3D::BinaryInput in(o.getCArray(), o.size(), G3D::G3D_LITTLE_ENDIAN);
        auto textures = std::make_shared<BrushTextures>();
        BrushPreset p;
        ASSERT_TRUE(p.loadLegacy(in, textures)) << tip->size();
        EXPECT_FALSE(in.hasMore());
        EXPECT_EQ(p.sampleTexture(), nullptr);
        EXPECT_TRUE(p.sampleTextureUuid().empty());
        EXPECT_EQ(textures->size(), 0u);
    }
}

TEST(BrushPresetTest, TruncatedLegacyRecordIsRefused) {
    const std::vector<unsigned char> tip = {1, 2, 3, 4};
    G3D::BinaryOutput full;
    writeLegacyRecord(full, "Old", &tip, tip.size());
    G3D::BinaryOutput lying;
    // Announces 2 to the power of 40 bytes when only four tip bytes are there. The cast comes
    // before the shift because shifting a 32-bit int by 40 is undefined.
    writeLegacyRecord(lying, "Old", &tip, G3D::uint64(1) << 40);
    const std::vector<std::pair<const G3D::BinaryOutput*, G3D::int64>> cases = {
        {&full, 5}, {&full, full.size() - 1}, {&lying, lying.size()}};
    // Five bytes end inside the leading strings, and one byte short ends inside the last number.
    // The third case passes its full length, so the count alone has to cause the refusal.
    for (const auto& [output, length] : cases) {
        G3D::BinaryInput in(output->getCArray(), length, G3D::G3D_LITTLE_ENDIAN);
        auto textures = std::make_shared<BrushTextures>();
        BrushPreset p;
        EXPECT_FALSE(p.loadLegacy(in, textures)) << length;
    }
}

} // namespace BrushPresetTestCases
