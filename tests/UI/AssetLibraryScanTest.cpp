/*
 * Checks how a library folder on disk becomes a tree of AssetEntry objects and a map from path to
 * entry. A test lays out files and links under the fixture's Lib folder, runs scan() and looks the
 * results up with at() or, for entries that the map leaves out, with child(). The map and the root
 * entry outlive a scan, so a second scan updates them. Tests that want a rebuild have to clear the
 * map and replace the root first.
 */
#include "UI/AssetLibraryScan.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace AssetLibraryScanTestCases {

namespace {

// Lib is not created by SetUp. The first touch() or mkdir() makes it, and the test of a missing
// library depends on that.
class AssetLibraryScanTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::string root() const { return folder.path().toStdString() + "/Lib"; }

    // Creates the parent folders as needed and fills the file with the given number of bytes, so
    // that sizes can be checked exactly.
    void touch(const std::string& relative, int bytes = 0)
    {
        const std::string path = root() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    void mkdir(const std::string& relative) { std::filesystem::create_directories(root() + "/" + relative); }

    // Scans the library "local" at Lib/ into a fresh map and root.
    void scan(AssetLibraryScan::Options options, const std::string& id = "local")
    {
        // The scanner is new for each call, but the map and root it works on are the fixture's
        // own. What an earlier scan left there is what makes the next one an update.
        AssetLibraryScan scanner(assets, rootEntry, options);
        scanner.scanLibrary({id, "Lib", root() + "/", root(), {}});
    }
    std::shared_ptr<AssetEntry> at(const std::string& relative)
    {
        // Uses find because operator[] would insert a null entry for an absent path and upset the
        // tests that count the map.
        auto found = assets.find(root() + "/" + relative);
        return found == assets.end() ? nullptr : found->second;
    }
    // The child of the given folder named so, hidden ones included.
    static std::shared_ptr<AssetEntry> child(const std::shared_ptr<AssetEntry>& parent, const std::string& base)
    {
        // Names are compared as the scan stores them, with the extension in lower case. Files
        // hidden as previews can be reached this way although at() does not find them.
        for (const auto& entry : parent->children)
            if (entry->name + (entry->extension.empty() ? "" : "." + entry->extension) == base)
                return entry;
        return nullptr;
    }

    QTemporaryDir folder;
    AssetLibraryScan::AssetMap assets;
    std::shared_ptr<AssetEntry> rootEntry = std::make_shared<AssetEntry>();
};

} // namespace

TEST_F(AssetLibraryScanTest, ExtensionsClassifyIgnoringCase)
{
    struct Case {
        const char* extension;
        AssetEntryType type;
    };
    const Case cases[] = {{"zqn", AssetEntryTypePanel},    {"jpeg", AssetEntryTypeImage},
                          {"psd", AssetEntryTypeLayeredImage}, {"usdz", AssetEntryTypeGeometry},
                          {"aif", AssetEntryTypeAudio},     {"txt", AssetEntryTypeUnknown},
                          {"", AssetEntryTypeUnknown}};
    // These calls need no files. The scan below repeats the check on disk with an upper-case
    // extension, which is stored in lower case.
    for (const Case& c : cases)
        EXPECT_EQ(AssetLibraryScan::typeForExtension(c.extension), c.type) << c.extension;

    touch("Photo.JPG", 3);
    touch("notes.txt");
    touch("README");
    mkdir("Trees.v2");
    scan({});
    ASSERT_TRUE(at("Photo.JPG"));
    EXPECT_EQ(at("Photo.JPG")->type, AssetEntryTypeImage);
    EXPECT_EQ(at("Photo.JPG")->extension, "jpg");
    EXPECT_EQ(at("Photo.JPG")->name, "Photo");
    EXPECT_EQ(at("Photo.JPG")->size, 3);
    ASSERT_TRUE(at("notes.txt") && at("README"));
    EXPECT_EQ(at("README")->type, AssetEntryTypeUnknown);
    // For a folder, the part after the dot is dropped from the name but not kept as an extension.
    // The map key and relativePath still hold the full "Trees.v2".
    const auto trees = at("Trees.v2");
    ASSERT_TRUE(trees);
    EXPECT_EQ(trees->type, AssetEntryTypeGroup);
    EXPECT_EQ(trees->name, "Trees");
    EXPECT_EQ(trees->extension, "");
    EXPECT_EQ(trees->relativePath, "Trees.v2");
    // An empty folder's listing still holds "." and "..".
    EXPECT_EQ(trees->size, 2);
    // Grouped: one library entry under the root, keyed as configured.
    ASSERT_EQ(rootEntry->children.size(), 1u);
    EXPECT_EQ(rootEntry->children.front()->type, AssetEntryTypeLibrary);
    EXPECT_EQ(rootEntry->children.front()->filePath, root() + "/");
    // Three files and one folder, plus "." and "..", make 6.
    EXPECT_EQ(rootEntry->children.front()->size, 6);
}

TEST_F(AssetLibraryScanTest, PreviewImagesAreHiddenBesideTheirModel)
{
    touch("Props/chair.obj");
    touch("Props/chair.png");
    touch("Props/chair.tip.png");
    // The options are, in order: group under a library entry, let an Alembic file replace the
    // model, and hide preview images.
    scan({true, false, true});
    const auto chair = at("Props/chair.obj");
    ASSERT_TRUE(chair);
    EXPECT_EQ(chair->type, AssetEntryTypeGeometry);
    // Both pictures belong to the model, and the ".tip.png" one is preferred over the plain
    // ".png".
    EXPECT_EQ(chair->previewPath, root() + "/Props/chair.tip.png");
    EXPECT_EQ(chair->relativePath, "Props/chair.obj");
    // Hidden pictures are missing from the map but stay among the folder's children with their
    // flag set, as the checks below show.
    EXPECT_FALSE(at("Props/chair.png"));
    EXPECT_FALSE(at("Props/chair.tip.png"));
    const auto props = at("Props");
    ASSERT_TRUE(props);
    ASSERT_TRUE(child(props, "chair.png"));
    EXPECT_TRUE(child(props, "chair.png")->hidden);
    EXPECT_TRUE(child(props, "chair.tip.png")->hidden);

    // Without this reset the second scan would skip Props as a known folder, and the new options
    // would have no effect on it.
    assets.clear();
    rootEntry = std::make_shared<AssetEntry>();
    scan({true, false, false});
    ASSERT_TRUE(at("Props/chair.png") && at("Props/chair.tip.png"));
    EXPECT_EQ(at("Props/chair.png")->type, AssetEntryTypeImage);
    EXPECT_EQ(at("Props/chair.obj")->previewPath, "");
}

TEST_F(AssetLibraryScanTest, AlembicFileReplacesTheModel)
{
    touch("tree.obj");
    touch("tree.abc");
    scan({true, true, false});
    // With the second option on, the model is left out of the map and its .abc namesake stands in
    // for it. With it off, as further down, both are listed.
    EXPECT_FALSE(at("tree.obj"));
    ASSERT_TRUE(at("tree.abc"));
    EXPECT_EQ(at("tree.abc")->type, AssetEntryTypeGeometry);

    assets.clear();
    rootEntry = std::make_shared<AssetEntry>();
    scan({true, false, false});
    EXPECT_TRUE(at("tree.obj") && at("tree.abc"));
}

TEST_F(AssetLibraryScanTest, DazTopLevelAdmitsOnlyItsContentFolders)
{
    touch("Runtime/Textures/skin.png");
    touch("People/Genesis/Figure.duf");
    touch("People/Runtime/kept.png");
    touch("scene.duf");
    scan({}, "daz");
    // The filter applies to folders at the top level alone: Runtime is refused there with all it
    // holds, while People/Runtime and the loose file scene.duf get through.
    EXPECT_FALSE(at("Runtime"));
    EXPECT_FALSE(at("Runtime/Textures/skin.png"));
    EXPECT_TRUE(at("People/Genesis/Figure.duf"));
    EXPECT_TRUE(at("People/Runtime/kept.png"));
    EXPECT_TRUE(at("scene.duf"));

    // Ungrouped, the top level's parent is the root: nothing is filtered.
    assets.clear();
    rootEntry = std::make_shared<AssetEntry>();
    scan({false, false, false}, "daz");
    EXPECT_TRUE(at("Runtime/Textures/skin.png"));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(rootEntry->children.empty());
    for (const auto& entry : rootEntry->children)
        EXPECT_NE(entry->type, AssetEntryTypeLibrary);
}

TEST_F(AssetLibraryScanTest, UpdateSkipsKnownFoldersUntilARebuild)
{
    touch("Props/a.obj");
    scan({});
    // The count is 3 here: the library, Props and Props/a.obj. After the second scan it is 4,
    // since c.obj is the one addition.
    const size_t before = assets.size();
    touch("Props/b.obj");
    touch("c.obj");
    scan({});
    // The new top-level file appears; the one inside a known folder does not.
    EXPECT_TRUE(at("c.obj"));
    EXPECT_FALSE(at("Props/b.obj"));
    EXPECT_EQ(assets.size(), before + 1);
    // The library entry is the same one, not a second.
    EXPECT_EQ(rootEntry->children.size(), 1u);

    assets.clear();
    rootEntry = std::make_shared<AssetEntry>();
    scan({});
    EXPECT_TRUE(at("Props/b.obj"));
}

TEST_F(AssetLibraryScanTest, FolderLinkLoopsEndWithEachFileOnce)
{
    touch("A/B/model.obj");
    touch("A/photo.png");
    // Two loops: "up" leads from A/B back to A, and "top" leads from A back to the library itself.
    // Following either without a check would not end.
    std::filesystem::create_directory_symlink(root() + "/A", root() + "/A/B/up");
    std::filesystem::create_directory_symlink(root(), root() + "/A/top");
    scan({});
    EXPECT_TRUE(at("A/B/model.obj"));
    // The links are listed as folders but never entered.
    ASSERT_TRUE(at("A/B/up"));
    EXPECT_EQ(at("A/B/up")->type, AssetEntryTypeGroup);
    EXPECT_TRUE(at("A/top"));
    // Counted by name over the whole map, because a file reached through a link would appear under
    // a second path.
    int models = 0;
    for (const auto& [path, entry] : assets)
        if (entry->name == "model")
            ++models;
    EXPECT_EQ(models, 1);
    EXPECT_FALSE(at("A/B/up/photo.png"));
}

TEST_F(AssetLibraryScanTest, AMissingLibraryFolderListsNothing)
{
    // Nothing has created Lib at this point. The library entry is still made, but its size is 0
    // and not 2, as there is no listing to hold even "." and "..".
    scan({});
    ASSERT_EQ(rootEntry->children.size(), 1u);
    EXPECT_EQ(rootEntry->children.front()->size, 0);
    EXPECT_TRUE(rootEntry->children.front()->children.empty());
}

TEST_F(AssetLibraryScanTest, TheTreeIsFreedOnceItsOwnersLetGo)
{
    touch("Props/Chairs/chair.obj");
    scan({});
    // This is the one strong pointer the test keeps. It owns the folder and, through its children,
    // the chair, but not the folders above it.
    const auto chairs = at("Props/Chairs");
    ASSERT_TRUE(chairs);
    EXPECT_EQ(chairs->parent.lock(), at("Props"));
    const std::weak_ptr<AssetEntry> chair = at("Props/Chairs/chair.obj");
    const std::weak_ptr<AssetEntry> library = rootEntry->children.front();
    const std::weak_ptr<AssetEntry> root = rootEntry;
    // A child pointing back at its parent must not keep the parent alive.
    assets.clear();
    // With the map and root gone, the library and root entries are reachable through weak parent
    // links at most, so they must expire. The chair lives on because its folder is still held.
    rootEntry.reset();
    EXPECT_FALSE(chair.expired());
    EXPECT_EQ(chair.lock()->parent.lock(), chairs);
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(library.expired());
}

TEST_F(AssetLibraryScanTest, LinksOutOfTheLibraryAreListedNotEntered)
{
    touch("A/photo.png");
    // Outside the library: a folder with a file, reached by a link.
    const std::string outside = folder.path().toStdString() + "/Outside";
    std::filesystem::create_directories(outside + "/deep");
    QFile file(QString::fromStdString(outside + "/deep/secret.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    std::filesystem::create_directory_symlink(outside, root() + "/A/away");
    std::filesystem::create_directory_symlink(root() + "/A", root() + "/inside");
    scan({});
    ASSERT_TRUE(at("A/away"));
    // A link that leads out of the library is listed but not as a folder, unlike the link to A
    // made above, whose target lies inside.
    EXPECT_NE(at("A/away")->type, AssetEntryTypeGroup);
    EXPECT_TRUE(at("A/away")->children.empty());
    EXPECT_FALSE(at("A/away/deep"));
    for (const auto& [path, entry] : assets)
        EXPECT_NE(entry->name, "secret") << path;
    // A link within the library stays a folder.
    ASSERT_TRUE(at("inside"));
    EXPECT_EQ(at("inside")->type, AssetEntryTypeGroup);
}

TEST_F(AssetLibraryScanTest, AScanStopsAtItsEntryBoundAndSaysSo)
{
    mkdir("many");
    for (size_t i = 0; i < AssetLibraryScan::kMaxEntries + 10; ++i)
        std::ofstream(root() + "/many/" + std::to_string(i) + ".png");
    // Made directly and not through scan(), because the message is read from the scanner after the
    // scan.
    AssetLibraryScan scanner(assets, rootEntry, {});
    scanner.scanLibrary({"local", "Lib", root() + "/", root(), {}});
    // The folder "many" takes one of the 50000 places, so 49999 of the 50010 pictures are listed.
    EXPECT_EQ(assets.size(), AssetLibraryScan::kMaxEntries + 1); // the library's own entry and its first entries
    EXPECT_EQ(scanner.limitMessage(),
              "The asset libraries hold more than 50000 entries; those past them are not listed.\n");

    // A scan that finds nothing must leave the message empty. It gets its own map so the full one
    // above does not matter.
    AssetLibraryScan::AssetMap few;
    AssetLibraryScan small(few, std::make_shared<AssetEntry>(), {});
    small.scanLibrary({"local", "Lib2", folder.path().toStdString() + "/none/", folder.path().toStdString() + "/none", {}});
    EXPECT_TRUE(small.limitMessage().empty());
}

// Every folder's children come in the order of its default QDir listing and
// carry what QFileInfo says of them: the listing's count for a folder, the
// size for a file, the times for both; hidden names, broken links and pipes
// are left out, links followed.
TEST_F(AssetLibraryScanTest, EntriesCarryTheListingOrderSizesAndTimes)
{
    touch("b.png", 3);
    touch("A.png", 5);
    touch("c.png", 7);
    touch("C/deep.wav", 11);
    touch("C/Deeper/x.obj", 13);
    // Names beyond ASCII order by their whole lower-cased text: "\u00e9a"
    // before "\u00c9z".
    for (const char* name : {"D/\u00c9z.png", "D/eau.png", "D/\u00e9a.png", "D/Zebra.png", "D/apple.png"})
        touch(name, 2);
    touch(".hidden.png", 1);
    std::filesystem::create_symlink(root() + "/b.png", root() + "/linked.png");
    std::filesystem::create_symlink(root() + "/nowhere.png", root() + "/broken.png");
    std::filesystem::create_directory_symlink(root() + "/C/Deeper", root() + "/C/near");
    ASSERT_EQ(::mkfifo((root() + "/pipe.wav").c_str(), 0600), 0);
    scan({});

    int folders = 0;
    // A std::function because the lambda calls itself by name for each subfolder.
    std::function<void(const std::string&, const std::shared_ptr<AssetEntry>&)> check =
        [&](const std::string& path, const std::shared_ptr<AssetEntry>& entry) {
            ++folders;
            // The default listing includes "." and "..", so it is compared with the size as it is,
            // and the two are taken out before the names are compared.
            const QStringList names = QDir(QString::fromStdString(path)).entryList();
            EXPECT_EQ(entry->size, names.size()) << path;
            QStringList listed;
            // Cuts the folder's path and the slash after it, which works at the top because root()
            // has no trailing slash.
            for (const auto& child : entry->children)
                listed << QString::fromStdString(child->filePath.substr(path.size() + 1));
            QStringList expected = names;
            expected.removeAll(".");
            expected.removeAll("..");
            EXPECT_EQ(listed, expected) << path;
            for (const auto& child : entry->children) {
                // QFileInfo follows links, so linked.png is expected to carry the size and times
                // of b.png.
                const QFileInfo info(QString::fromStdString(child->filePath));
                EXPECT_EQ(child->modifiedTime, info.lastModified().toSecsSinceEpoch()) << child->filePath;
                // Some file systems do not record a birth time, and the entry then holds 0.
                EXPECT_EQ(child->createdTime,
                          info.birthTime().isValid() ? info.birthTime().toSecsSinceEpoch() : 0)
                    << child->filePath;
                if (info.isFile()) {
                    EXPECT_EQ(child->size, info.size()) << child->filePath;
                }
                if (child->type == AssetEntryTypeGroup && !child->children.empty())
                    check(child->filePath, child);
            }
        };
    ASSERT_EQ(rootEntry->children.size(), 1u);
    check(root(), rootEntry->children.front());
    // The four are the library, C, D and the folder C/Deeper. C/near leads to that same folder,
    // which is entered once, so just one of the two has children to check.
    EXPECT_EQ(folders, 4);
    ASSERT_TRUE(at("linked.png"));
    EXPECT_EQ(at("linked.png")->size, 3);
    EXPECT_EQ(at("C/near")->type, AssetEntryTypeGroup);
    EXPECT_FALSE(at(".hidden.png"));
    EXPECT_FALSE(at("broken.png"));
    EXPECT_FALSE(at("pipe.wav"));
}

} // namespace AssetLibraryScanTestCases
