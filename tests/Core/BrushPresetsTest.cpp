/*
 * Saves brush libraries to disk, loads them back in three modes and checks the folder tree, the
 * map of presets by uuid and the texture store that a library holds. The fixture gives each test a
 * temporary folder of its own and sends the global log stream to a string. Several tests start
 * from one sample library; others write their input by hand, such as records of the older .zqh
 * format. Refused loads and failed saves are checked for leaving the library and the earlier file
 * as they were.
 */
#include "Core/BrushPresets.h"

#include "Base/BinaryOutput.h"
#include "Core/BrushTextures.h"
#include "Core/CBOR.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace BrushPresetsTestCases {

using Bytes = std::vector<unsigned char>;

namespace {

// The bytes climb by 5 over eight pixels and then repeat, so seed 1 gives 1, 6, 11 and so on up to
// 36. Different seeds keep the textures of two presets apart. A seed above 220 would wrap past
// 255.
std::shared_ptr<SimpleImage> greyImage(int width, int height, unsigned char seed) {
    Bytes bytes(size_t(width) * size_t(height));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(seed + (i % 8) * 5);
    return std::make_shared<SimpleImage>(bytes.data(), bytes.size(), width, height);
}

Bytes bytesOf(const SimpleImage& image) { return Bytes(image.data, image.data + image.size); }

// A missing child yields a marker text, so a wrong tree shows up as a failed comparison instead of
// a null dereference.
std::string labelAt(const BrushFolder& folder, int index) {
    const auto child = folder.getBrushPresetBase(index);
    return child ? child->label() : "<null>";
}

class BrushPresetsTest : public ::testing::Test {
protected:
    // `out` is a global, so its old value is kept for TearDown. The folder is named after the
    // running test, and whatever an interrupted run left there is deleted before it is created
    // again.
    void SetUp() override {
        m_previousOut = out;
        out = &m_log;
        m_folder = std::filesystem::temp_directory_path() /
                   (std::string("brushpresets_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    // `out` must stop pointing at m_log before the fixture is destroyed, or later logging would go
    // through a dangling pointer.
    void TearDown() override {
        out = m_previousOut;
        std::filesystem::remove_all(m_folder);
    }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    // Binary mode keeps the bytes as given on platforms that translate line ends. The stream
    // closes when the function returns, so the caller can hand the path straight to load.
    std::string writeFile(const std::string& name, const Bytes& bytes) const {
        const std::string p = path(name);
        std::ofstream file(p, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    // Takes the output's contents as they are now, so compress has to run first if the file is to
    // be compressed.
    std::string writeFile(const std::string& name, const G3D::BinaryOutput& output) const {
        return writeFile(name, Bytes(output.getCArray(), output.getCArray() + output.size()));
    }

    // A file that can't be opened reads as an empty vector, without an error.
    static Bytes readFile(const std::string& p) {
        std::ifstream file(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // A library with a sub-folder, textures on two presets and one preset
    // that is in the map only.
    struct Sample {
        // The members next to the library point at what was put into it, so a test can compare
        // loaded objects with the originals by uuid.
        BrushPresets library;
        std::shared_ptr<BrushPreset> ink, pencil, loose;
        std::shared_ptr<BrushFolder> sketch;
    };
    // Ink and Sketch end up in the root, Pencil inside Sketch, and Loose in the map alone, so the
    // map has three presets while the root has two children. `append` fills the map and the tree,
    // whereas the library's `add` fills just the map, which is why Pencil also needs the folder's
    // own `add`.
    static void fillSample(Sample& s) {
        s.ink = std::make_shared<BrushPreset>("Ink");
        s.ink->setRadius(4.0f);
        s.ink->setStabilisation(-2);
        s.ink->setSampleTexture("tip-1", greyImage(8, 8, 1));
        s.pencil = std::make_shared<BrushPreset>("Pencil");
        s.pencil->setPatternTexture("paper-1", greyImage(16, 4, 40));
        s.loose = std::make_shared<BrushPreset>("Loose");
        s.sketch = std::make_shared<BrushFolder>("Sketch");
        s.sketch->setCollapsed(true);
        s.library.append(s.ink);
        s.library.append(s.sketch);
        s.library.add(s.pencil);
        s.sketch->add(s.pencil);
        s.library.add(s.loose);
        s.library.rootFolder()->setLabel("file root");
    }

    std::ostringstream m_log;
    std::ostream* m_previousOut = nullptr;
    std::filesystem::path m_folder;
};

} // namespace

TEST_F(BrushPresetsTest, SaveThenLoadReplaceReproducesLibrary) {
    Sample s;
    fillSample(s);
    const std::string file = path("lib.zqb");
    // Raised first, since otherwise needSave could be false afterwards without save having lowered
    // it.
    s.library.setNeedSave();
    ASSERT_TRUE(s.library.save(file, true));
    EXPECT_FALSE(s.library.needSave());
    // The ".temp" file beside the target is a step of saving and must be gone once save has
    // succeeded.
    EXPECT_FALSE(std::filesystem::exists(file + ".temp"));

    BrushPresets loaded;
    std::string errors;
    ASSERT_TRUE(loaded.load(file, errors, BrushPresetsLoadReplace)) << errors;
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(loaded.needSave());
    ASSERT_EQ(loaded.brushes().size(), 3u);
    for (const auto& source : {s.ink, s.pencil, s.loose}) {
        const auto found = loaded.brushes().find(source->uuid());
        ASSERT_NE(found, loaded.brushes().end()) << source->label();
        EXPECT_EQ(found->second->label(), source->label());
        EXPECT_EQ(found->second->radius(), source->radius());
        EXPECT_EQ(found->second->stabilisation(), source->stabilisation());
    }
    const auto& root = loaded.rootFolder();
    EXPECT_EQ(root->uuid(), s.library.rootFolder()->uuid());
    EXPECT_EQ(root->label(), "file root");
    // Ink and Sketch. Loose must not gain a place in the tree by being saved and loaded. A wrong
    // count ends the test here, before the children are used by index.
    ASSERT_EQ(root->sizeBrushPresetBase(), 2);
    // This compares pointers: tree and map must share one preset object, or an edit made through
    // one would not be seen through the other.
    EXPECT_EQ(root->getBrushPresetBase(0), loaded.brushes()[s.ink->uuid()]);
    auto sketch = std::dynamic_pointer_cast<BrushFolder>(root->getBrushPresetBase(1));
    ASSERT_NE(sketch, nullptr);
    EXPECT_EQ(sketch->uuid(), s.sketch->uuid());
    EXPECT_EQ(sketch->label(), "Sketch");
    EXPECT_TRUE(sketch->collapsed());
    ASSERT_EQ(sketch->sizeBrushPresetBase(), 1);
    EXPECT_EQ(sketch->getBrushPresetBase(0)->uuid(), s.pencil->uuid());

    const auto ink = loaded.brushes()[s.ink->uuid()];
    ASSERT_NE(ink->sampleTexture(), nullptr);
    EXPECT_EQ(ink->sampleTextureUuid(), "tip-1");
    // Pointers again: the preset uses the image held by the store, not a copy of it. The next
    // check compares pixels, because the source library has a separate image object.
    EXPECT_EQ(ink->sampleTexture(), loaded.textures()->get("tip-1"));
    EXPECT_EQ(bytesOf(*ink->sampleTexture()), bytesOf(*s.ink->sampleTexture()));
    std::string label;
    EXPECT_TRUE(loaded.textures()->getLabel("tip-1", label));
    // fillSample sets no texture labels; they are built from the preset's label and the part the
    // texture plays in it.
    EXPECT_EQ(label, "Ink - Tip Texture");
    EXPECT_TRUE(loaded.textures()->getLabel("paper-1", label));
    EXPECT_EQ(label, "Pencil - Pattern Texture");
    EXPECT_NE(loaded.brushes()[s.pencil->uuid()]->patternTexture(), nullptr);
}

// Append keeps the target's children and puts those from the file after them, yet the root takes
// over the uuid and label of the file's root.
TEST_F(BrushPresetsTest, AppendModeMergesIntoRoot) {
    Sample s;
    fillSample(s);
    const std::string file = path("lib.zqb");
    ASSERT_TRUE(s.library.save(file, false));

    BrushPresets target;
    auto own = std::make_shared<BrushPreset>("Own");
    target.append(own);
    // A preset already held under the same uuid: the map entry is replaced,
    // the old object stays in the tree.
    auto oldInk = std::make_shared<BrushPreset>(*s.ink, false);
    target.append(oldInk);
    std::string errors;
    ASSERT_TRUE(target.load(file, errors, BrushPresetsLoadAppend));
    const auto& root = target.rootFolder();
    EXPECT_EQ(root->uuid(), s.library.rootFolder()->uuid());
    EXPECT_EQ(root->label(), "file root");
    // Own, the old Ink, the Ink from the file and Sketch, in that order.
    ASSERT_EQ(root->sizeBrushPresetBase(), 4);
    EXPECT_EQ(root->getBrushPresetBase(0), own);
    EXPECT_EQ(root->getBrushPresetBase(1), oldInk);
    EXPECT_EQ(labelAt(*root, 3), "Sketch");
    EXPECT_NE(target.brushes()[s.ink->uuid()], oldInk);
    // Own, Ink, Pencil and Loose. Both Ink objects are in the tree, but they share a uuid and
    // therefore one map entry.
    EXPECT_EQ(target.brushes().size(), 4u);
}

// The file's root becomes a folder in front of the target's existing children. It keeps its uuid,
// but its label is the file name without the extension, so "file root" is dropped.
TEST_F(BrushPresetsTest, NewFolderModeAddsFolderNamedAfterFile) {
    Sample s;
    fillSample(s);
    const std::string file = path("My Brushes.zqb");
    ASSERT_TRUE(s.library.save(file, false));

    BrushPresets target;
    target.append(std::make_shared<BrushPreset>("Own"));
    std::string errors;
    ASSERT_TRUE(target.load(file, errors, BrushPresetsLoadAsNewFolder));
    const auto& root = target.rootFolder();
    ASSERT_EQ(root->sizeBrushPresetBase(), 2);
    auto folder = std::dynamic_pointer_cast<BrushFolder>(root->getBrushPresetBase(0));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->label(), "My Brushes");
    EXPECT_EQ(folder->uuid(), s.library.rootFolder()->uuid());
    EXPECT_EQ(folder->sizeBrushPresetBase(), 2);
    EXPECT_EQ(labelAt(*root, 1), "Own");
}

// When a file has no folder tree, its presets are placed in the root if the target is empty.
// Otherwise they go into the map alone and the tree stays as it was.
TEST_F(BrushPresetsTest, FileWithoutFoldersShowsItsPresetsOnlyInAnEmptyTarget) {
    CBOROutput output(path("flat.zqb"));
    auto a = std::make_shared<BrushPreset>("A");
    auto b = std::make_shared<BrushPreset>("B");
    // The length counts key and value pairs and is written ahead of them, so it has to agree with
    // the three that follow: FileType, FileVersion and Brushes. The unfamiliar type and version do
    // not stop the load.
    output.writeMapStart(3);
    output.writeString("FileType");
    output.writeString("SomeOtherProgram");
    output.writeString("FileVersion");
    output.writeString("999999");
    output.writeString("Brushes");
    output.writeMapStart(2);
    // A preset is filed under the uuid in its own record, not under this key; the count check on
    // a's uuid below depends on that.
    output.writeString("key-not-used");
    a->save(output);
    output.writeString(b->uuid());
    b->save(output);
    ASSERT_TRUE(output.commit(true));

    BrushPresets empty;
    std::string errors;
    ASSERT_TRUE(empty.load(path("flat.zqb"), errors, BrushPresetsLoadReplace));
    ASSERT_EQ(empty.rootFolder()->sizeBrushPresetBase(), 2);
    EXPECT_EQ(labelAt(*empty.rootFolder(), 0), "A");
    EXPECT_EQ(labelAt(*empty.rootFolder(), 1), "B");
    EXPECT_EQ(empty.brushes().count(a->uuid()), 1u);

    BrushPresets full;
    full.append(std::make_shared<BrushPreset>("Own"));
    ASSERT_TRUE(full.load(path("flat.zqb"), errors, BrushPresetsLoadAppend));
    // Still just Own in the root, while the map has grown from one preset to three.
    EXPECT_EQ(full.rootFolder()->sizeBrushPresetBase(), 1);
    EXPECT_EQ(full.brushes().size(), 3u);
}

// A load is all or nothing. After a refusal the target still has its root uuid, its one child and
// its one map entry, even in Replace mode, so the file must be read in full before the library
// changes.
TEST_F(BrushPresetsTest, RefusedFilesLeaveLibraryUnchanged) {
    Sample s;
    fillSample(s);
    const std::string good = path("good.zqb");
    ASSERT_TRUE(s.library.save(good, false));
    const Bytes bytes = readFile(good);
    // The name matters as much as the content, since its extension decides how load treats the
    // file.
    struct Case {
        std::string file;
        Bytes content;
        const char* error;
    };
    // Both "brushes" entries contain the bytes of a good file, so the extension alone gets them
    // refused, and capitals in it count as unknown. The .zqh entry is accepted by name and fails
    // on its content.
    const std::vector<Case> cases = {
        {"cut.zqb", Bytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)), "File is unreadable.\n"},
        {"one.zqb", Bytes(bytes.begin(), bytes.begin() + 1), "File is unreadable.\n"},
        {"empty.zqb", Bytes(), "File is unreadable.\n"},
        {"huge.zqb", Bytes{0xBB, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x60}, "File is unreadable.\n"},
        {"brushes.txt", bytes, "Unknown Brush Format.\n"},
        {"brushes.ZQB", bytes, "Unknown Brush Format.\n"},
        {"version.zqh", Bytes{0, 0, 0, 0}, "File is unreadable.\n"},
    };
    for (const Case& c : cases) {
        for (BrushPresetsLoadMode mode :
             {BrushPresetsLoadReplace, BrushPresetsLoadAppend, BrushPresetsLoadAsNewFolder}) {
            // Each mode gets a new target, so that one load cannot hide the effect of another.
            BrushPresets target;
            auto own = std::make_shared<BrushPreset>("Own");
            target.append(own);
            const std::string rootUuid = target.rootFolder()->uuid();
            std::string errors;
            EXPECT_FALSE(target.load(writeFile(c.file, c.content), errors, mode)) << c.file;
            EXPECT_EQ(errors, c.error) << c.file;
            EXPECT_EQ(target.rootFolder()->uuid(), rootUuid) << c.file;
            ASSERT_EQ(target.rootFolder()->sizeBrushPresetBase(), 1) << c.file;
            EXPECT_EQ(target.rootFolder()->getBrushPresetBase(0), own) << c.file;
            EXPECT_EQ(target.brushes().size(), 1u) << c.file;
        }
    }
    BrushPresets target;
    std::string errors;
    EXPECT_FALSE(target.load(path("missing.zqb"), errors, BrushPresetsLoadReplace));
    EXPECT_EQ(errors, "File does not exist!.\n");
    // The string is reused, so the message about the missing file has to go before the next check
    // expects it to be empty.
    errors.clear();
    EXPECT_TRUE(target.load("", errors, BrushPresetsLoadReplace));
    EXPECT_TRUE(errors.empty());
}

// The old file must stay the same byte for byte, and needSave must stay raised so that the changes
// are not taken as stored.
TEST_F(BrushPresetsTest, FailedSaveKeepsPreviousFileAndNeedSave) {
    Sample s;
    fillSample(s);
    const std::string file = path("lib.zqb");
    ASSERT_TRUE(s.library.save(file, false));
    const Bytes before = readFile(file);
    // Without a change to the library, a file that had been rewritten could equal the old one and
    // the comparison would show nothing.
    s.library.append(std::make_shared<BrushPreset>("New"));
    s.library.setNeedSave();
    // A directory under the temporary file's name keeps save from creating that file, which makes
    // it fail before the real file is replaced.
    std::filesystem::create_directory(file + ".temp");
    EXPECT_FALSE(s.library.save(file, true));
    EXPECT_TRUE(s.library.needSave());
    EXPECT_EQ(readFile(file), before);
    EXPECT_FALSE(s.library.save("", true));
    EXPECT_TRUE(s.library.needSave());
}

TEST_F(BrushPresetsTest, EditingOperations) {
    BrushPresets library;
    // A handle of its own on the first store, so that the store can still be examined after clear
    // has given the library another.
    auto textures = library.textures();
    auto p = std::make_shared<BrushPreset>("P");
    auto image = greyImage(4, 4, 3);
    p->setSampleTexture("tex", image);
    library.add(p);
    EXPECT_EQ(library.rootFolder()->sizeBrushPresetBase(), 0);
    EXPECT_EQ(library.textures()->get("tex"), image);
    // Null presets and folders are ignored: no crash, and no empty child in the tree.
    library.add(nullptr);
    library.append(std::shared_ptr<BrushPreset>());
    library.append(std::shared_ptr<BrushFolder>());
    EXPECT_EQ(library.rootFolder()->sizeBrushPresetBase(), 0);

    auto folder = std::make_shared<BrushFolder>("F");
    library.append(folder);
    folder->add(p);
    // Removing a folder takes it out of the tree but leaves the preset inside it in the map.
    // Removing a preset by its uuid, further down, empties the map.
    EXPECT_TRUE(library.remove(folder->uuid()));
    EXPECT_EQ(library.brushes().size(), 1u);
    EXPECT_EQ(library.rootFolder()->sizeBrushPresetBase(), 0);

    library.append(p);
    EXPECT_TRUE(library.remove(p->uuid()));
    EXPECT_TRUE(library.brushes().empty());
    EXPECT_FALSE(library.remove(p->uuid()));

    library.setNeedSave();
    const std::string rootUuid = library.rootFolder()->uuid();
    // The root and the texture store are replaced, not emptied, so whoever holds the old store
    // still finds its images. needSave stays raised.
    library.clear();
    EXPECT_TRUE(library.needSave());
    EXPECT_NE(library.rootFolder()->uuid(), rootUuid);
    EXPECT_NE(library.textures(), textures);
    EXPECT_EQ(textures->get("tex"), image);
}

namespace {

// Appends one record in the version 1 layout. The fields have no tags, so their order and widths
// are the format, and a change here would shift whatever is read after it. `pressure` selects the
// dynamics: 1 is flow, 2 radius and 3 both.
void writeLegacyV1Record(G3D::BinaryOutput& o, const std::string& label, G3D::int32 pressure, const Bytes* tip) {
    // Writes the float's bit pattern as an integer, so that values such as 0.75 come back exactly
    // and can be compared with EXPECT_EQ.
    const auto word = [&](float v) { o.writeUInt32(std::bit_cast<G3D::uint32>(v)); };
    o.writeString(label);
    o.writeString("ab");
    o.writeString("ignored");
    word(0.5f);  // flow
    word(0.75f); // opacity
    word(6.0f);  // radius
    word(0.3f);  // fallOff
    word(0.1f);  // spacing
    // This byte and the next two values come back as smoothing off, stabilisation 2 and behind on.
    o.writeUInt8(0);
    o.writeInt32(2);
    o.writeUInt8(1);
    o.writeInt32(pressure);
    // The flag tells the reader whether an image follows; without a tip the record ends here.
    o.writeUInt8(tip ? 1 : 0);
    if (tip) {
        // Width and height are fixed at 2, so `tip` has to hold four bytes to agree with them.
        o.writeUInt32(2);
        o.writeUInt32(2);
        o.writeUInt64(tip->size());
        o.writeBytes(tip->data(), static_cast<G3D::int64>(tip->size()));
    }
}

} // namespace

TEST_F(BrushPresetsTest, LegacyVersionOneFileIsReadAndTipsInverted) {
    const Bytes tip = {0, 10, 200, 255};
    G3D::BinaryOutput o;
    // The header is the version followed by the number of records.
    o.writeUInt32(1);
    o.writeInt32(4);
    writeLegacyV1Record(o, "Flow", 1, &tip);
    writeLegacyV1Record(o, "Radius", 2, &tip);
    writeLegacyV1Record(o, "Both", 3, nullptr);
    // 7 is none of the three known values and must give no flow dynamics instead of a refusal.
    writeLegacyV1Record(o, "None", 7, nullptr);
    ASSERT_TRUE(o.compress("", 6));
    BrushPresets library;
    std::string errors;
    ASSERT_TRUE(library.load(writeFile("old.zqh", o), errors, BrushPresetsLoadReplace)) << errors;
    const auto& root = library.rootFolder();
    ASSERT_EQ(root->sizeBrushPresetBase(), 4);
    const auto flow = std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(0));
    const auto radius = std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(1));
    const auto both = std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(2));
    const auto none = std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(3));
    ASSERT_TRUE(flow && radius && both && none);
    EXPECT_EQ(flow->flowDynamics(), BrushDynamicsPressure);
    EXPECT_EQ(flow->radiusDynamics(), BrushDynamicsNone);
    EXPECT_EQ(radius->flowDynamics(), BrushDynamicsNone);
    EXPECT_EQ(radius->radiusDynamics(), BrushDynamicsPressure);
    EXPECT_EQ(both->flowDynamics(), BrushDynamicsPressure);
    EXPECT_EQ(both->radiusDynamics(), BrushDynamicsPressure);
    EXPECT_EQ(none->flowDynamics(), BrushDynamicsNone);
    EXPECT_EQ(flow->radius(), 6.0f);
    EXPECT_EQ(flow->opacity(), 0.75f);
    EXPECT_EQ(flow->stabilisation(), 2);
    EXPECT_TRUE(flow->behind());
    EXPECT_FALSE(flow->smoothing());
    EXPECT_EQ(flow->abbreviatedLabel(), "ab");
    ASSERT_NE(flow->sampleTexture(), nullptr);
    // Each byte becomes 255 minus itself: 10 turns into 245 and 200 into 55.
    EXPECT_EQ(bytesOf(*flow->sampleTexture()), (Bytes{255, 245, 55, 0}));
    // Same content: one stored texture, under the first preset's label.
    EXPECT_EQ(radius->sampleTexture(), flow->sampleTexture());
    EXPECT_EQ(library.textures()->size(), 1u);
    std::string label;
    EXPECT_TRUE(library.textures()->getLabel(flow->sampleTextureUuid(), label));
    EXPECT_EQ(label, "Flow");
    EXPECT_EQ(library.brushes().size(), 4u);
}

// Three ways to run out of data: two records announced but one written, that same data cut in
// half, and a version 200 file that stops after a label.
TEST_F(BrushPresetsTest, LegacyFilesCutShortAreRefused) {
    const Bytes tip = {0, 10, 200, 255};
    G3D::BinaryOutput o;
    o.writeUInt32(1);
    o.writeInt32(2);
    writeLegacyV1Record(o, "One", 1, &tip);
    // Taken before `o` is compressed, so the cut falls inside the record. Half of a compressed
    // buffer would test the decompression instead.
    const G3D::int64 half = o.size() / 2;
    G3D::BinaryOutput cut;
    cut.writeBytes(o.getCArray(), half);
    ASSERT_TRUE(o.compress("", 6));
    ASSERT_TRUE(cut.compress("", 6));
    G3D::BinaryOutput v200;
    v200.writeUInt32(200);
    v200.writeInt32(5);
    v200.writeString("only a label");
    ASSERT_TRUE(v200.compress("", 6));
    for (const auto* output : {&o, &cut, &v200}) {
        BrushPresets library;
        auto own = std::make_shared<BrushPreset>("Own");
        library.append(own);
        std::string errors;
        EXPECT_FALSE(library.load(writeFile("cut.zqh", *output), errors, BrushPresetsLoadReplace));
        EXPECT_EQ(errors, "File is unreadable.\n");
        ASSERT_EQ(library.rootFolder()->sizeBrushPresetBase(), 1);
        EXPECT_EQ(library.rootFolder()->getBrushPresetBase(0), own);
        // The first record in `o` is complete, tip included, so an image read before the failure
        // must not stay behind in the store.
        EXPECT_EQ(library.textures()->size(), 0u);
    }
}

} // namespace BrushPresetsTestCases
