/*
 * Follows model entries from file to stage: loadReference reads a path through a reader, keeps the
 * model in a cache that counts its users, and gives the entry an entity to draw. The fixture
 * supplies a folder, a cache and a captured log, from which the tests learn what was read, refused
 * or replaced. A loaded entry holds one share of its cached model until unloadReference gives it
 * back, and copies take shares of their own. Other tests call readModelFile directly, without a
 * cache, to check the bounds on objects, meshes and memory.
 */
#include "Core/StageEntryModel.h"

#include "Base/VisibleEntity.h"
#include "Core/Log.h"
#include "Core/ModelCache.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageMaterial.h"
#include "tests/Support/BoundedChild.h"
#include "tests/Support/HostileModelFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace StageEntryModelTestCases {

using G3D::Vector3;

namespace {

namespace fs = std::filesystem;

// A cube with corners at -1 and 1 on each axis. OBJ indices count from 1, and its six four-sided
// faces become the 12 triangles expected below.
const char* kCubeObj = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                       "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                       "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// GoogleTest builds a new fixture object for each test, so the cache starts empty and its counts
// can be checked as exact numbers.
class StageEntryModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own name is part of the folder, which keeps tests running at the same time
        // out of each other's files.
        folder =
            fs::temp_directory_path() /
            ("StageEntryModelTest-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(folder);
        // The log goes through the global pointer out. The old target is kept here so that
        // TearDown can put it back.
        previousOut = out;
        out = &log;
    }
    void TearDown() override {
        // The log stream is a member and dies with the fixture, so out must stop pointing at it
        // before then.
        out = previousOut;
        fs::remove_all(folder);
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        // Binary mode keeps CR and CRLF line ends as given. The temporary stream closes at the end
        // of this statement, so the file is complete before its path is returned; writing the same
        // name again replaces the contents.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void load(StageEntryModel& entry, const std::string& path, bool merge = false, bool preferAlembic = false) {
        entry.loadReference(cache, folder.string(), path, 1.0f, merge, preferAlembic);
    }

    fs::path folder;
    std::shared_ptr<ModelCache> cache = std::make_shared<ModelCache>();
    std::ostringstream log;
    std::ostream* previousOut = nullptr;
};

TEST_F(StageEntryModelTest, DefaultsAndKind) {
    StageEntryModel entry("m");
    EXPECT_EQ(entry.type(), StageEntryTypeModel);
    EXPECT_EQ(entry.typeString(), "Model");
    EXPECT_EQ(entry.material, "default");
    EXPECT_FALSE(entry.reference());
    EXPECT_FALSE(entry.referenceLoaded());
    EXPECT_TRUE(modelParserDLLoader);
    auto made = Stage::newEntry(StageEntryTypeModel);
    // The cast checks the concrete class behind the pointer that the factory returns.
    ASSERT_TRUE(std::dynamic_pointer_cast<StageEntryModel>(made));
    EXPECT_EQ(made->label(), "Untitled Model");
}

TEST_F(StageEntryModelTest, RecordRoundTripsAndOlderVersionsKeepDefaults) {
    StageEntryModel entry("m");
    entry.material = "{mat}";
    entry.referenceLibrary = "local";
    entry.referenceFilename = "a/b.obj";
    entry.exportObjectLabel = "label";
    entry.exportFilePath = "/x.obj";
    G3D::BinaryOutput o;
    std::string errors;
    ASSERT_TRUE(entry.streamOut(o, errors));
    StageEntryModel read("r");
    G3D::BinaryInput in(o.getCArray(), o.size(), G3D::G3D_LITTLE_ENDIAN);
    ASSERT_TRUE(read.streamIn(in, errors)) << errors;
    // Nothing may be left over: reader and writer must agree on every field's size and order.
    EXPECT_EQ(in.remaining(), 0);
    // The uuid comes with the header and replaces the one the reading entry was made with.
    EXPECT_EQ(read.uuid(), entry.uuid());
    EXPECT_EQ(read.material, "{mat}");
    EXPECT_EQ(read.referenceLibrary, "local");
    EXPECT_EQ(read.referenceFilename, "a/b.obj");
    EXPECT_EQ(read.exportObjectLabel, "label");
    EXPECT_EQ(read.exportFilePath, "/x.obj");

    // Record part only, after a header of the current version.
    for (G3D::uint32 version : {1u, 2u, 4u}) {
        G3D::BinaryOutput h;
        StageEntryModel header("h");
        header.StageEntry::streamOut(h, errors);
        h.writeUInt32(version);
        // The material name joins the record at version 3, the library and export fields at
        // version 2. A version 2 record therefore holds the library but leaves the material at
        // "default".
        if (version >= 3)
            h.writeString("{m3}");
        h.writeBool8(true);
        if (version >= 2)
            h.writeString("lib");
        h.writeString("file.obj");
        if (version >= 2) {
            h.writeString("obj label");
            h.writeString("/export");
        }
        StageEntryModel r("r");
        G3D::BinaryInput hin(h.getCArray(), h.size(), G3D::G3D_LITTLE_ENDIAN);
        ASSERT_TRUE(r.streamIn(hin, errors)) << version;
        EXPECT_EQ(r.material, version >= 3 ? "{m3}" : "default") << version;
        EXPECT_TRUE(r.reference());
        EXPECT_EQ(r.referenceLibrary, version >= 2 ? "lib" : "") << version;
        EXPECT_EQ(r.referenceFilename, "file.obj") << version;
        EXPECT_EQ(r.exportObjectLabel, version >= 2 ? "obj label" : "") << version;
        EXPECT_EQ(r.exportFilePath, version >= 2 ? "/export" : "") << version;
        // Reading a record restores the reference's names and flag but loads no model; that takes
        // a call to loadReference.
        EXPECT_FALSE(r.referenceLoaded());
    }
}

TEST_F(StageEntryModelTest, TwoEntriesShareOneCachedModel) {
    const std::string path = write("cube.obj", kCubeObj);
    StageEntryModel a("a"), b("b");
    load(a, path);
    ASSERT_TRUE(a.referenceLoaded());
    EXPECT_TRUE(a.reference());
    EXPECT_EQ(a.loadedReferencePath(), path);
    // Loading the same path again must not take a second share: the entry's count stays 1.
    load(a, path);
    EXPECT_NE(log.str().find("  Already Loaded."), std::string::npos);
    EXPECT_EQ(a.referenceCount(cache), 1);
    load(b, path);
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_EQ(cache->count(path), 2);
    EXPECT_EQ(a.articulatedModel()->triangleCount(), 12);
    // Both entries' meshes point at one geometry object, so the vertex data is held once for the
    // two of them.
    EXPECT_EQ(a.articulatedModel()->meshArray()[0]->geometry, b.articulatedModel()->meshArray()[0]->geometry);

    // This pointer keeps the model alive after the cache has dropped it, so its clear count can
    // still be read at the end.
    auto cached = cache->cachedStageModels().at(path).second;
    a.unloadReference(cache, false);
    EXPECT_FALSE(a.referenceLoaded());
    EXPECT_FALSE(a.entity());
    EXPECT_EQ(a.referenceCount(cache), 0);
    EXPECT_EQ(cache->count(path), 1);
    // The other entry still draws these arrays, so the first unload must leave them alone; the
    // last one clears them, exactly once.
    EXPECT_EQ(cached->gpuArraysClearCount(), 0);
    b.unloadReference(cache, false);
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_EQ(cached->gpuArraysClearCount(), 1);
}

TEST_F(StageEntryModelTest, ProjectCacheCountsSharesAcrossCopiesAndUnloads) {
    const std::string path = write("cube.obj", kCubeObj);
    Project project(64, 64);
    // The project's map is read under its mutex. The lock ends with each call, so this thread does
    // not hold it during the loads and unloads between counts. A path that is not in the map
    // counts as 0.
    const auto count = [&] {
        std::lock_guard<std::mutex> lock(project.cachedStageModelsMutex());
        auto it = project.cachedStageModels().find(path);
        return it == project.cachedStageModels().end() ? 0 : it->second.first;
    };
    StageEntryModel a("a"), b("b");
    a.loadReference(&project, "", path, 1.0f, false, false);
    b.loadReference(&project, "", path, 1.0f, false, false);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(a.referenceCount(&project), 2);
    // Copying a loaded entry takes one more share, from 2 to 3, so the model outlives the
    // unloading of both originals.
    auto copy = std::static_pointer_cast<StageEntryModel>(a.copy());
    EXPECT_EQ(count(), 3);
    a.unloadReference(&project, false);
    b.unloadReference(&project, false);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(copy->referenceCount(&project), 1);
    copy->unloadReference(&project, false);
    std::lock_guard<std::mutex> lock(project.cachedStageModelsMutex());
    EXPECT_TRUE(project.cachedStageModels().empty());
}

TEST_F(StageEntryModelTest, CopyOfALoadedEntryHoldsItsOwnShare) {
    const std::string path = write("cube.obj", kCubeObj);
    StageEntryModel a("a");
    load(a, path);
    auto copy = std::static_pointer_cast<StageEntryModel>(a.copy());
    EXPECT_TRUE(copy->referenceLoaded());
    EXPECT_EQ(copy->uuid(), a.uuid());
    ASSERT_TRUE(copy->entity());
    // The copy shares the cached model but has an entity of its own, although the uuid is the
    // same.
    EXPECT_NE(copy->entity(), a.entity());
    EXPECT_EQ(cache->count(path), 2);
    EXPECT_EQ(copy->referenceCount(cache), 2);

    auto cached = cache->cachedStageModels().at(path).second;
    a.unloadReference(cache, false);
    // The copy still draws the model: it stays in the cache, GPU data kept.
    EXPECT_EQ(cache->count(path), 1);
    EXPECT_EQ(cached->gpuArraysClearCount(), 0);
    copy->unloadReference(cache, false);
    EXPECT_EQ(cache->size(), 0u);

    // With nothing loaded there is no share to take, and the copy has no entity either.
    StageEntryModel unloaded("u");
    auto unloadedCopy = std::static_pointer_cast<StageEntryModel>(unloaded.copy());
    EXPECT_FALSE(unloadedCopy->referenceLoaded());
    EXPECT_FALSE(unloadedCopy->entity());
}

TEST_F(StageEntryModelTest, FilesWithoutAModelLeaveTheEntryUnloaded) {
    // The six paths fail at different points: an extension that is no model, a missing file,
    // contents a reader refuses, and formats that go to plug-ins.
    const std::string cases[] = {
        write("notes.txt", "text"),     (folder / "missing.obj").string(), write("broken.zqe", "ZQE"),
        write("shape.lbg", "anything"), write("scene.abc", "alembic"),     write("scene.usdz", "usd"),
    };
    for (const auto& path : cases) {
        StageEntryModel entry("e");
        load(entry, path);
        EXPECT_FALSE(entry.referenceLoaded()) << path;
        EXPECT_FALSE(entry.entity()) << path;
        // A failed load also leaves the reference flag unset, whereas a successful one sets it.
        EXPECT_FALSE(entry.reference()) << path;
    }
    // A refused file must leave no empty place in the cache.
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_NE(log.str().find("  DOES NOT EXIST! "), std::string::npos);
    EXPECT_NE(log.str().find("QuarvelPluginAlembic is not available"), std::string::npos);
    // The USD plug-in is built beside the libraries and refuses what is not USD text.
    EXPECT_NE(log.str().find("does not start with \"#usda\""), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("-- Geo Import Error: -------------------------------"), std::string::npos);
}

// One triangle per OBJ group or object, the k-th at x = k, its lines ended
// with end.
std::string triangles(const char* keyword, int count, const std::string& end = "\n") {
    std::string text;
    for (int k = 0; k < count; ++k) {
        const std::string x = std::to_string(k);
        // Vertex numbers run on through the whole file and count from 1: the triangle at k = 2
        // uses vertices 7, 8 and 9.
        text += std::string(keyword) + " t" + x + end + "v " + x + " 0 0" + end + "v " + x + " 1 0" + end + "v " + x +
                " 0 1" + end + "f " + std::to_string(3 * k + 1) + " " + std::to_string(3 * k + 2) + " " +
                std::to_string(3 * k + 3) + end;
    }
    return text;
}

// Groups of a triangle and a line each, over the same three points.
std::string facesAndLines(int count) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // Each group counts as two meshes, so 20,001 groups make 40,002, just past the bound of
    // 40,000.
    for (int k = 0; k < count; ++k)
        text += "g t" + std::to_string(k) + "\nf 1 2 3\nl 1 2\n";
    return text;
}

// One triangle, then count changes between two materials, a triangle after
// each: every change starts a mesh.
std::string materialChanges(int count, const std::string& end) {
    std::string text = "v 0 0 0" + end + "v 1 0 0" + end + "v 0 1 0" + end + "f 1 2 3" + end;
    // The materials alternate, starting with b, so no "usemtl" line repeats the one before it.
    // With the first triangle, count changes give count + 1 runs of faces.
    for (int k = 0; k < count; ++k)
        text += std::string(k % 2 ? "usemtl a" : "usemtl b") + end + "f 1 2 3" + end;
    return text;
}

// Each geometry is cleaned with its own meshes: 40,000 groups each keep the
// bounds of their own triangle. The importer's time grows with the square of
// an OBJ's objects ("o" lines): beyond its bound the file is refused unread.
TEST_F(StageEntryModelTest, ManyObjGroupsKeepTheirOwnBoundsAndTooManyObjectsAreRefused) {
    std::string errors;
    auto model = StageEntryModel::readModelFile(write("groups.obj", triangles("g", 40000)), "", 1.0f, errors);
    ASSERT_TRUE(model) << errors;
    ASSERT_EQ(model->meshArray().size(), 40000u);
    // Each box must be flat at its own x and reach from 0 to 1 in y and z. Bounds that took in a
    // neighbouring triangle would have a high x above the low one and fail. The ASSERT forms stop
    // at the first bad mesh instead of reporting thousands.
    for (const auto& mesh : model->meshArray()) {
        const float x = mesh->boundingBox.low().x;
        ASSERT_EQ(mesh->boundingBox, G3D::AABox(Vector3(x, 0, 0), Vector3(x, 1, 1))) << mesh->name;
        ASSERT_EQ(mesh->geometry->boundingBox, mesh->boundingBox) << mesh->name;
    }
    // Exactly the bound must be read and one object more refused, which pins the comparison on
    // both sides.
    const int objects = int(G3D::ArticulatedModel::kMaxObjObjects);
    model = StageEntryModel::readModelFile(write("objects.obj", triangles("o", objects)), "", 1.0f, errors);
    EXPECT_TRUE(model) << errors;
    // The string is used again, so it is emptied first: the search below must find the text of the
    // refused read.
    errors.clear();
    const std::string path = write("more.obj", triangles("o", objects + 1));
    EXPECT_FALSE(StageEntryModel::readModelFile(path, "", 1.0f, errors));
    EXPECT_NE(errors.find("Model file " + path + " names more than 10000 objects (\"o\" lines)"), std::string::npos)
        << errors;
}

// What the importer would make is counted on every line end it takes (LF,
// CRLF, CR): objects against their bound, runs of faces after "o", "g" and
// "usemtl" lines against the meshes a model may hold. Each file is refused
// with its reason, in a child bounded to 256 MB and two seconds.
TEST_F(StageEntryModelTest, ObjFilesBeyondTheObjectOrMeshBoundsAreRefusedOnEveryLineEnd) {
    const std::string objects = "names more than 10000 objects (\"o\" lines)";
    const std::string meshes = "makes more than 40000 meshes";
    const struct {
        const char* name;
        std::string text;
        // Refers to one of the two strings above, which must therefore outlive the rows.
        const std::string& reason;
    } rows[] = {
        {"80,000 objects, CR", triangles("o", 80000, "\r"), objects},
        {"80,000 objects, CRLF", triangles("o", 80000, "\r\n"), objects},
        {"10,001 objects, CR", triangles("o", 10001, "\r"), objects},
        {"80,000 material changes, LF", materialChanges(80000, "\n"), meshes},
        {"80,000 material changes, CR", materialChanges(80000, "\r"), meshes},
        {"40,001 groups, CR", triangles("g", 40001, "\r"), meshes},
        // The importer splits each group of a face and a line in two: so
        // does the count.
        {"20,001 groups of a face and a line", facesAndLines(20001), meshes},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = write("bound.obj", row.text);
        // The child reports through its exit code: 0 when the file was refused with the expected
        // reason, 1 when it was read or refused for another. Its errors string stays in the child.
        const BoundedChild::Outcome outcome = BoundedChild::run(256u << 20, 2, [&] {
            std::string errors;
            const bool read = bool(StageEntryModel::readModelFile(path, "", 1.0f, errors));
            return !read && errors.find("Model file " + path + " " + row.reason) != std::string::npos ? 0 : 1;
        });
        // Checked apart from the code, so that a child stopped by a signal is told from one that
        // finished with the wrong answer.
        EXPECT_TRUE(outcome.exited) << "stopped by signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 0);
    }
    // At the bounds, with CR ends: read, every object and mesh kept.
    std::string errors;
    auto model = StageEntryModel::readModelFile(write("objects.obj", triangles("o", 10000, "\r")), "", 1.0f, errors);
    ASSERT_TRUE(model) << errors;
    EXPECT_EQ(model->meshArray().size(), 10000u);
    // 39,999 changes after the first triangle make 40,000 runs of faces, exactly the bound.
    model = StageEntryModel::readModelFile(write("changes.obj", materialChanges(39999, "\r")), "", 1.0f, errors);
    ASSERT_TRUE(model) << errors;
    // What the importer made of them, all of it kept.
    EXPECT_GE(model->meshArray().size(), 39999u);
    EXPECT_LE(model->meshArray().size(), G3D::ArticulatedModel::kMaxMeshes);
}

// A reader's reasons reach the caller's message as their first lines; the
// log keeps them all.
TEST_F(StageEntryModelTest, ALoadThatFailsGivesTheFirstLinesOfItsReasonsAndLogsThemAll) {
    // Each mesh claims a face of four corners but lists three indices, so each gives one line of
    // reasons.
    std::string text = "#usda 1.0\n";
    for (int i = 0; i < 50; ++i)
        text += "def Mesh \"M" + std::to_string(i) + "\" {\n int[] faceVertexCounts = [4]\n"
                " int[] faceVertexIndices = [0, 1, 2]\n point3f[] points = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]\n}\n";
    StageEntryModel entry("e");
    load(entry, write("faulty.usda", text));
    ASSERT_FALSE(entry.referenceLoaded());
    const std::string& reasons = entry.loadErrors();
    // There are 51 lines in all: one for each of the 50 meshes and a last one saying that no mesh
    // is left. The message keeps the first 8 and adds a line for the other 43, which makes 9 line
    // ends.
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), '\n'), 9) << reasons;
    // Searching backwards from position 0 can match at the very start alone, so this tests what
    // the message begins with.
    EXPECT_EQ(reasons.rfind("The mesh /M0 has face counts or indices that do not match its points", 0), 0u) << reasons;
    EXPECT_NE(reasons.find("(43 more lines are in the log.)\n"), std::string::npos) << reasons;
    // The last mesh's reason lies past the lines the message keeps, so the log must hold it.
    EXPECT_NE(log.str().find("The mesh /M49 has face counts"), std::string::npos);
    EXPECT_NE(log.str().find("The USD file holds no mesh this reader can take."), std::string::npos);
}

// Entries of one load that name a file its reader refused take that one
// refusal, reasons and all; the next load asks the reader anew.
TEST_F(StageEntryModelTest, EntriesOfOneLoadShareTheOneRefusalOfTheirFile) {
    // The one vertex has two coordinates instead of three, and the face names vertices that do not
    // exist.
    const std::string path = write("refused.obj", "v 1 2\nf 9 9 9\n");
    // Counts how often the path was really read, by the line the log gets for each read. The log
    // is never emptied, so the count grows over the whole test.
    const auto reads = [&] {
        const std::string text = log.str();
        size_t count = 0;
        for (size_t at = text.find("  Load Ref: " + path); at != std::string::npos;
             at = text.find("  Load Ref: " + path, at + 1))
            ++count;
        return count;
    };
    std::vector<std::unique_ptr<StageEntryModel>> entries;
    // Remembers the outcomes of one load. The entries are given the same object, so the three
    // after the first take its refusal without reading the file.
    StageModelReads once;
    for (int i = 0; i < 4; ++i) {
        entries.push_back(std::make_unique<StageEntryModel>("e" + std::to_string(i)));
        entries.back()->loadReference(cache, "", path, 1.0f, false, false, &once);
    }
    EXPECT_EQ(reads(), 1u) << log.str();
    // Checked first because the comparisons below would also pass if all the messages were empty.
    ASSERT_FALSE(entries[0]->loadErrors().empty());
    for (const auto& entry : entries) {
        EXPECT_FALSE(entry->referenceLoaded());
        EXPECT_EQ(entry->loadErrors(), entries[0]->loadErrors());
    }
    EXPECT_EQ(cache->size(), 0u);

    // Mended, the file is read at the next load, and only once in it.
    write("refused.obj", kCubeObj);
    // A new object stands for a new load: the refusal held by the first one must not carry over to
    // the mended file.
    StageModelReads next;
    for (const auto& entry : entries)
        entry->loadReference(cache, "", path, 1.0f, false, false, &next);
    // One read from the first load and one from this: the other three entries take the model
    // already read.
    EXPECT_EQ(reads(), 2u) << log.str();
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry->referenceLoaded());
        // A successful load also clears the reasons left by the failed one.
        EXPECT_TRUE(entry->loadErrors().empty());
    }
    EXPECT_EQ(cache->count(path), 4);
    for (const auto& entry : entries)
        entry->unloadReference(cache, false);
}

TEST_F(StageEntryModelTest, UpperCaseExtensionAndUnitScale) {
    const std::string path = write("CUBE.OBJ", kCubeObj);
    StageEntryModel entry("e");
    // The scale is applied to the geometry as it is read, so corners at -1 and 1 come out at -2
    // and 2.
    entry.loadReference(cache, "", path, 2.0f, false, false);
    ASSERT_TRUE(entry.referenceLoaded());
    G3D::AABox box;
    entry.boundingBox(box, false, false, false);
    EXPECT_EQ(box, G3D::AABox(Vector3(-2, -2, -2), Vector3(2, 2, 2)));
}

TEST_F(StageEntryModelTest, PreferAlembicOnlyForThePrimitiveLibraryWithASiblingFile) {
    const std::string path = write("cube.obj", kCubeObj);
    {
        // No cube.abc exists yet, so the preference has nothing to switch to and the OBJ is
        // loaded. This block must run before the sibling is written.
        StageEntryModel entry("e");
        entry.referenceLibrary = "primitive";
        load(entry, path, false, true);
        EXPECT_EQ(entry.loadedReferencePath(), path);
        entry.unloadReference(cache, false);
    }
    const std::string alembic = write("cube.abc", "alembic");
    // With the sibling in place, a library other than "primitive" still loads the OBJ it was
    // given.
    for (const std::string library : {"", "local"}) {
        StageEntryModel entry("e");
        entry.referenceLibrary = library;
        load(entry, path, false, true);
        EXPECT_EQ(entry.loadedReferencePath(), path);
        entry.unloadReference(cache, false);
    }
    StageEntryModel entry("e");
    // Now all three conditions hold: the preference, the library and the sibling file.
    entry.referenceLibrary = "primitive";
    load(entry, path, false, true);
    EXPECT_NE(log.str().find("  REPLACE WITH ABC FILE!"), std::string::npos);
    // Without the Alembic plug-in the substituted file reads nothing.
    EXPECT_FALSE(entry.referenceLoaded());
    // The earlier entries gave their shares back, so anything left here would come from the failed
    // load.
    EXPECT_EQ(cache->size(), 0u);
}

TEST_F(StageEntryModelTest, MergeFoldsMeshesIntoOne) {
    // Two objects of one triangle each, sharing a material.
    const std::string path = write("two.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 5\nv 1 0 5\nv 0 1 5\n"
                                              "o first\nf 1 2 3\no second\nf 4 5 6\n");
    StageEntryModel entry("e");
    load(entry, path, true);
    ASSERT_TRUE(entry.referenceLoaded());
    const auto model = entry.articulatedModel();
    // Merged, the two objects become one mesh that keeps both triangles.
    ASSERT_EQ(model->meshArray().size(), 1u);
    EXPECT_EQ(model->triangleCount(), 2);
}

TEST_F(StageEntryModelTest, WorldBoundingBoxMovesWithTheEntry) {
    const std::string path = write("cube.obj", kCubeObj);
    StageEntryModel entry("e");
    load(entry, path);
    // The entry is moved after loading, so the world box must follow its present position and not
    // the one at load time.
    entry.setTranslation(Vector3(10, 0, 0));
    G3D::AABox local, world;
    entry.boundingBox(local, false, false, false);
    // The last argument chooses world space: x runs from 10 - 1 = 9 to 10 + 1 = 11, while the
    // local box stays around the origin.
    entry.boundingBox(world, false, false, true);
    EXPECT_EQ(local, G3D::AABox(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
    EXPECT_EQ(world, G3D::AABox(Vector3(9, -1, -1), Vector3(11, 1, 1)));
}

TEST_F(StageEntryModelTest, StageBindsTheMaterialAndUnloadsItsModels) {
    const std::string path = write("cube.obj", kCubeObj);
    Stage stage(nullptr);
    auto entry = std::static_pointer_cast<StageEntryModel>(Stage::newEntry(StageEntryTypeModel));
    // The stage has no material of this name, so the meshes must end up with the engine material
    // of "default".
    entry->material = "{missing}";
    load(*entry, path);
    stage.addEntryToRoot(entry);
    // Loading alone does not bind the stage's material. The check comes after the entry has joined
    // the stage and the stage its scene.
    stage.addStagetoLumbrelScene();
    const auto engineMaterial = stage.stageMaterial("default")->universalMaterial();
    for (const auto& mesh : entry->articulatedModel()->meshArray())
        EXPECT_EQ(mesh->material, engineMaterial);
    EXPECT_TRUE(stage.scene()->contains(entry->entity()));

    entry->setReceiveDecal(false);
    for (const auto& mesh : entry->articulatedModel()->meshArray())
        EXPECT_FALSE(mesh->receiveDecal);

    entry->updateArticulatedModelUuid();
    EXPECT_EQ(entry->articulatedModel()->name(), entry->uuid());

    // Copying the stage copies its loaded entries, and each copy takes its own share.
    Stage copy(stage);
    EXPECT_EQ(cache->count(path), 2);
    // Both stages must unload before the cache is empty. They pass no project, yet the shares go
    // back to the cache the model was loaded through.
    copy.unloadReferences(nullptr, false);
    stage.unloadReferences(nullptr, false);
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_FALSE(entry->referenceLoaded());
    EXPECT_EQ(stage.scene()->entities().size(), 5);
}

TEST_F(StageEntryModelTest, EngineModelAndDazFilesLoadThroughTheEntry) {
    const fs::path dsf = folder / "data/quad.dsf";
    // The file lies in a subfolder that the fixture has not made, and opening a stream for writing
    // creates no folders.
    fs::create_directories(dsf.parent_path());
    // One polygon over three points; the last three numbers of its row are the vertex indices.
    std::ofstream(dsf) << "{\"geometry_library\": [{\"id\": \"quad\", \"vertices\": {\"count\": 3, \"values\": "
                          "[[0,0,0],[1,0,0],[0,1,0]]}, \"polylist\": {\"count\": 1, \"values\": [[0,0,0,1,2]]}}]}"
                       << "\n";
    StageEntryModel entry("e");
    load(entry, dsf.string());
    ASSERT_TRUE(entry.referenceLoaded());
    EXPECT_EQ(entry.articulatedModel()->triangleCount(), 1);
}

} // namespace

// Four distinct models, each within its file's budget, that together would
// hold more than the reads may hold at once (each a 65,535-face mesh placed
// by about 50 nodes: some 800 MB as read, its answer beside it), read on
// threads of their own as a stage's entries are: each is read, and what
// they held together stayed within the shared total.
TEST_F(StageEntryModelTest, ModelsReadAtOnceHoldTheirGeometryWithinOneSharedTotal) {
    constexpr size_t kModels = 4;
    std::vector<std::string> paths;
    // The node counts run from 47 to 50, so the four files differ in content as well as in name.
    for (size_t i = 0; i < kModels; ++i)
        paths.push_back(write("instances-" + std::to_string(i) + ".3ds",
                              HostileModelFiles::threeDsNodeInstances(47 + i, 65535)));
    G3D::SharedBudget& budget = G3D::ArticulatedModel::readingBudget();
    // The budget is shared by all model reads in the process, so its counts are reset to cover
    // this test alone.
    budget.resetCounts();
    // Both vectors get their full size before the threads start. Each thread writes its own slot
    // and nothing is moved, so the results need no lock.
    std::vector<std::shared_ptr<G3D::ArticulatedModel>> models(kModels);
    std::vector<std::string> errors(kModels);
    std::vector<std::thread> readers;
    // The index is captured by value, since the loop goes on changing it while the threads run;
    // the rest is captured by reference and lives until after the joins.
    for (size_t i = 0; i < kModels; ++i)
        readers.emplace_back([&, i] { models[i] = StageEntryModel::readModelFile(paths[i], "", 1.0f, errors[i]); });
    // The results may be read once the threads have been joined, and a std::thread destroyed while
    // still joinable would end the program.
    for (std::thread& reader : readers)
        reader.join();
    for (size_t i = 0; i < kModels; ++i)
        EXPECT_TRUE(models[i]) << errors[i];
    // A read and a clean-up each.
    EXPECT_EQ(budget.taken(), 2 * kModels);
    // The peak is what matters here: the reads may overlap in any way as long as their sum stays
    // within the total.
    EXPECT_LE(budget.highestHeld(), G3D::ArticulatedModel::kReadingBytes);
    // Everything taken must be given back, or later reads in this process would have less to
    // share.
    EXPECT_EQ(budget.held(), 0u);
}

} // namespace StageEntryModelTestCases
