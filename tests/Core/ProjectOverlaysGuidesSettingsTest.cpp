/*
 * Checks the settings that hold a project's overlay texts, guide regions and tag marker: their
 * defaults, which setters mark the project as changed, and how two binary sub-blocks are read. One
 * helper gets the guides block from the object's own writer, another puts an overlays block
 * together in the layout of a chosen version, and the tests read the bytes into a fresh object.
 * The version decides which fields a block contains, so a successful overlays read must end
 * exactly at the block's end. The source is altered away from the defaults first, so that a value
 * not taken from the block can be recognised.
 */
#include "Core/ProjectOverlaysGuidesSettings.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/Project.h"

#include <gtest/gtest.h>

#include <functional>

namespace ProjectOverlaysGuidesSettingsTestCases {

namespace {

// Holds the values that vary between overlays. The unit and background colour that they share are
// checked directly in expectOverlay.
struct OverlayDefaults {
    const char* prefix;
    int horizontal;
    int vertical;
    float size;
    float offsetX;
    float offsetY;
};

void expectOverlay(const OverlayText& text, const OverlayDefaults& e) {
    EXPECT_EQ(text.prefix, e.prefix);
    EXPECT_EQ(text.horizontalAlignment, e.horizontal);
    EXPECT_EQ(text.verticalAlignment, e.vertical);
    EXPECT_EQ(text.textSize, e.size);
    EXPECT_EQ(text.horizontalOffset, e.offsetX);
    EXPECT_EQ(text.verticalOffset, e.offsetY);
    EXPECT_EQ(text.textSizeUnits, 2);
    EXPECT_EQ(text.backgroundColor, G3D::Color4(0, 0, 0, 0.4f));
}

// Used twice: for a new object, and for a version 9 block, which has no focal length record and so
// must leave these values in place.
constexpr OverlayDefaults kFocalLengthDefaults = {"", 2, 0, 2.8f, 10.0f, 5.1f};

std::vector<G3D::uint8> guidesOf(const ProjectOverlaysGuidesSettings& s) {
    G3D::BinaryOutput output;
    std::string errors;
    EXPECT_TRUE(s.streamOutGuides(output, errors));
    return output.buffer();
}

// The overlays sub-block as files of an older version laid it out.
std::vector<G3D::uint8> overlaysOf(const ProjectOverlaysGuidesSettings& s, int version) {
    // The order of the calls is the layout, as the records are read back by position. Version 9
    // gives five overlays, version 19 six, and version 203 six overlays followed by two floats.
    G3D::BinaryOutput output;
    std::string errors;
    s.panelNameSettings()->streamOut(output, errors);
    s.panelTimeCodeSettings()->streamOut(output, errors);
    if (version >= 10)
        s.panelFocalLengthSettings()->streamOut(output, errors);
    s.panelActionSettings()->streamOut(output, errors);
    s.panelCameraSettings()->streamOut(output, errors);
    s.panelDialogueSettings()->streamOut(output, errors);
    if (version >= 20) {
        output.writeFloat32(s.tagColorOpacity());
        output.writeFloat32(s.tagColorWidth());
    }
    return output.buffer();
}

// A source whose every overlay differs from the defaults.
void alter(ProjectOverlaysGuidesSettings& s) {
    int n = 0;
    // The loop copies shared pointers, so the writes reach the records that s holds. The numbering
    // follows this list: name 0, time code 1, focal length 2, action 3, camera 4, dialogue 5. The
    // tests expect "P4" for the camera and 20 + 5 = 25 as the dialogue's vertical offset for that
    // reason.
    for (auto overlay : {s.panelNameSettings(), s.panelTimeCodeSettings(), s.panelFocalLengthSettings(),
                         s.panelActionSettings(), s.panelCameraSettings(), s.panelDialogueSettings()}) {
        overlay->prefix = "P" + std::to_string(n);
        overlay->textSize = 1.0f + n;
        // For the focal length 2 is already the default, so there the other fields show the
        // difference.
        overlay->horizontalAlignment = 2;
        overlay->verticalOffset = 20.0f + n;
        ++n;
    }
    s.setTagColorOpacity(0.7f);
    s.setTagColorWidth(0.2f);
}

} // namespace

TEST(ProjectOverlaysGuidesSettings, Defaults) {
    // The settings can exist without a project, and most tests here build them that way.
    ProjectOverlaysGuidesSettings s(nullptr);
    EXPECT_EQ(s.actionSafeRegion(), 0.9f);
    EXPECT_EQ(s.titleSafeRegion(), 0.8f);
    EXPECT_EQ(s.canvasOrigin(), 0.1f);
    for (const G3D::Color4& color : {s.actionSafeRegionColor(), s.titleSafeRegionColor(), s.canvasOriginColor()})
        EXPECT_EQ(color, G3D::Color4(0.9f, 0.0f, 0.01f, 1.0f));
    EXPECT_EQ(s.tagColorOpacity(), 0.3f);
    EXPECT_EQ(s.tagColorWidth(), 0.05f);
    expectOverlay(*s.panelNameSettings(), {"", 1, 0, 3.5f, 4.5f, 5.0f});
    expectOverlay(*s.panelTimeCodeSettings(), {"", 0, 0, 2.8f, 10.0f, 5.1f});
    expectOverlay(*s.panelFocalLengthSettings(), kFocalLengthDefaults);
    expectOverlay(*s.panelActionSettings(), {"Action: ", 0, 2, 3.0f, 10.0f, 10.0f});
    expectOverlay(*s.panelCameraSettings(), {"Camera: ", 0, 2, 3.0f, 10.0f, 10.0f});
    expectOverlay(*s.panelDialogueSettings(), {"Dialogue: ", 0, 2, 3.0f, 10.0f, 10.0f});
}

TEST(ProjectOverlaysGuidesSettings, ValueSettersMarkAndPointerSettersDoNot) {
    Project project(100, 100);
    ProjectOverlaysGuidesSettings s(&project);
    const std::function<void()> marking[] = {
        [&] { s.setActionSafeRegion(0.5f); },
        [&] { s.setTitleSafeRegion(0.5f); },
        [&] { s.setCanvasOrigin(0.5f); },
        [&] { s.setActionSafeRegionColor(G3D::Color4(1, 1, 1, 1)); },
        [&] { s.setTitleSafeRegionColor(G3D::Color4(1, 1, 1, 1)); },
        [&] { s.setCanvasOriginColor(G3D::Color4(1, 1, 1, 1)); },
        [&] { s.setTagColorOpacity(0.3f); }, // the same value still marks
        [&] { s.setTagColorWidth(0.5f); },
        [&] { s.setChangedSinceSave(); },
    };
    for (const auto& set : marking) {
        // The flag is cleared before each call, so that one setter's mark cannot hide another that
        // fails to set it.
        project.setChangedSinceSave(false);
        set();
        EXPECT_TRUE(project.changedSinceSave());
    }
    project.setChangedSinceSave(false);
    // Replacing a whole overlay record leaves the project unmarked. Code that wants such a swap to
    // count as a change has to mark it itself, for example with setChangedSinceSave().
    s.setPanelNameSettings(std::make_shared<OverlayText>());
    s.setPanelDialogueSettings(std::make_shared<OverlayText>());
    EXPECT_FALSE(project.changedSinceSave());
}

TEST(ProjectOverlaysGuidesSettings, CopyOwnsItsOverlayRecords) {
    ProjectOverlaysGuidesSettings source(nullptr);
    alter(source);
    ProjectOverlaysGuidesSettings copy(source);
    // This compares the pointers, not the texts: the copy must have a record of its own with equal
    // content.
    EXPECT_NE(copy.panelNameSettings(), source.panelNameSettings());
    EXPECT_EQ(copy.panelNameSettings()->prefix, "P0");
    EXPECT_EQ(copy.tagColorOpacity(), 0.7f);
    // With a shared record this write would also change the source, whose action prefix must
    // remain "P3".
    copy.panelActionSettings()->prefix = "changed";
    EXPECT_EQ(source.panelActionSettings()->prefix, "P3");
}

TEST(ProjectOverlaysGuidesSettings, GuidesAreSixtyBytesAndTransparentColoursBecomeOpaque) {
    ProjectOverlaysGuidesSettings source(nullptr);
    source.setActionSafeRegion(0.75f);
    // An alpha of exactly 0 comes back as 1, while the 0.001 below is kept. Only a fully
    // transparent colour is replaced, and its red, green and blue stay as they were.
    source.setActionSafeRegionColor(G3D::Color4(0.1f, 0.2f, 0.3f, 0.0f));
    source.setTitleSafeRegionColor(G3D::Color4(0.4f, 0.5f, 0.6f, 0.001f));
    source.setCanvasOriginColor(G3D::Color4(0.7f, 0.8f, 0.9f, 0.0f));
    const std::vector<G3D::uint8> guides = guidesOf(source);
    // Three floats and three colours of four floats make 12 + 48 = 60 bytes.
    ASSERT_EQ(guides.size(), 60u);
    ProjectOverlaysGuidesSettings read(nullptr);
    G3D::BinaryInput input(guides.data(), guides.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.streamInGuides(input, 203, errors));
    EXPECT_EQ(read.actionSafeRegion(), 0.75f);
    EXPECT_EQ(read.actionSafeRegionColor(), G3D::Color4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(read.titleSafeRegionColor(), G3D::Color4(0.4f, 0.5f, 0.6f, 0.001f));
    EXPECT_EQ(read.canvasOriginColor(), G3D::Color4(0.7f, 0.8f, 0.9f, 1.0f));
}

TEST(ProjectOverlaysGuidesSettings, OverlaysRoundTripIntoTheSharedRecords) {
    ProjectOverlaysGuidesSettings source(nullptr);
    alter(source);
    const std::vector<G3D::uint8> block = overlaysOf(source, 203);
    ProjectOverlaysGuidesSettings read(nullptr);
    // The pointer is taken before the read. The read has to fill the existing record and not put a
    // new one in its place, so that whoever already holds it sees the new values.
    const std::shared_ptr<OverlayText> held = read.panelCameraSettings();
    G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.streamInOverlays(input, 203, errors));
    // Ending at the block's end shows that no field was skipped and none was read that the version
    // does not have.
    EXPECT_EQ(input.getPosition(), input.getLength());
    EXPECT_EQ(held, read.panelCameraSettings());
    EXPECT_EQ(held->prefix, "P4");
    EXPECT_EQ(read.panelFocalLengthSettings()->textSize, 3.0f);
    EXPECT_EQ(read.panelDialogueSettings()->verticalOffset, 25.0f);
    EXPECT_EQ(read.panelNameSettings()->horizontalAlignment, 2);
    EXPECT_EQ(read.tagColorOpacity(), 0.7f);
    EXPECT_EQ(read.tagColorWidth(), 0.2f);
}

TEST(ProjectOverlaysGuidesSettings, VersionNineHasNoFocalLengthAndMovesTheTimeCode) {
    ProjectOverlaysGuidesSettings source(nullptr);
    alter(source);
    const std::vector<G3D::uint8> block = overlaysOf(source, 9);
    ProjectOverlaysGuidesSettings read(nullptr);
    G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.streamInOverlays(input, 9, errors));
    EXPECT_EQ(input.getPosition(), input.getLength());
    expectOverlay(*read.panelFocalLengthSettings(), kFocalLengthDefaults);
    // Only the prefix is taken over from a version 9 time code. The block holds alignment 2, size
    // 2 and vertical offset 21, but the result has alignment 0, size 3 and offset 6.2, which also
    // differ from the 2.8 and 5.1 of a new object.
    const OverlayText& timeCode = *read.panelTimeCodeSettings();
    EXPECT_EQ(timeCode.prefix, "P1");
    EXPECT_EQ(timeCode.horizontalAlignment, 0);
    EXPECT_EQ(timeCode.verticalAlignment, 0);
    EXPECT_EQ(timeCode.textSize, 3.0f);
    EXPECT_EQ(timeCode.horizontalOffset, 10.0f);
    EXPECT_EQ(timeCode.verticalOffset, 6.2f);
    // The action record comes right behind the time code in this version. Reading "P3" here shows
    // that no focal length was expected between them.
    EXPECT_EQ(read.panelActionSettings()->prefix, "P3");
}

TEST(ProjectOverlaysGuidesSettings, VersionNineteenKeepsTheTagMarker) {
    ProjectOverlaysGuidesSettings source(nullptr);
    alter(source);
    const std::vector<G3D::uint8> block = overlaysOf(source, 19);
    ProjectOverlaysGuidesSettings read(nullptr);
    G3D::BinaryInput input(block.data(), block.size(), G3D::G3D_LITTLE_ENDIAN);
    std::string errors;
    ASSERT_TRUE(read.streamInOverlays(input, 19, errors));
    EXPECT_EQ(input.getPosition(), input.getLength());
    EXPECT_EQ(read.panelFocalLengthSettings()->prefix, "P2");
    // The source had 0.7 and 0.2, but a version 19 block ends before the two floats, so the values
    // of the new object remain.
    EXPECT_EQ(read.tagColorOpacity(), 0.3f);
    EXPECT_EQ(read.tagColorWidth(), 0.05f);
}

TEST(ProjectOverlaysGuidesSettings, TruncatedSubBlocksFailAndChangeNothing) {
    ProjectOverlaysGuidesSettings source(nullptr);
    alter(source);
    // The origin is moved off its default of 0.1, because the check below takes 0.1 to mean that
    // nothing was applied.
    source.setCanvasOrigin(0.6f);
    const std::vector<G3D::uint8> guides = guidesOf(source);
    const std::vector<G3D::uint8> overlays = overlaysOf(source, 203);
    for (size_t cut = 0; cut < guides.size(); ++cut) {
        // A new object for each cut keeps one failed read from influencing the next.
        ProjectOverlaysGuidesSettings read(nullptr);
        // The buffer stays whole and only the stated length is shortened, beginning with an empty
        // input at cut 0.
        G3D::BinaryInput input(guides.data(), cut, G3D::G3D_LITTLE_ENDIAN);
        std::string errors;
        EXPECT_FALSE(read.streamInGuides(input, 203, errors));
        EXPECT_FALSE(errors.empty());
        EXPECT_EQ(read.canvasOrigin(), 0.1f);
    }
    for (size_t cut = 0; cut < overlays.size(); ++cut) {
        ProjectOverlaysGuidesSettings read(nullptr);
        G3D::BinaryInput input(overlays.data(), cut, G3D::G3D_LITTLE_ENDIAN);
        std::string errors;
        EXPECT_FALSE(read.streamInOverlays(input, 203, errors)) << cut;
        EXPECT_FALSE(errors.empty());
        // The name overlay is the first record in the block and the tag opacity comes near its
        // end. A cut inside the last float leaves the name fully readable, yet its prefix must
        // stay empty, so values may be applied only once the whole block has been read.
        EXPECT_EQ(read.panelNameSettings()->prefix, "");
        EXPECT_EQ(read.tagColorOpacity(), 0.3f);
    }
}

} // namespace ProjectOverlaysGuidesSettingsTestCases
