#include "Base/ModelReader.h"

#include "Base/ModelImportLog.h"
#include "tests/Support/HostileModelFiles.h"
#include "tests/Support/ThreeDsFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace ModelReaderTestCases {

using G3D::ArticulatedModel;
namespace ModelReader = G3D::ModelReader;
namespace fs = std::filesystem;

namespace {

const char* kCubeObj = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                       "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                       "vn 0 0 1\nvt 0.25 0.75\n"
                       "mtllib cube.mtl\nusemtl red\n"
                       "f 1/1/1 4/1/1 3/1/1 2/1/1\nf 5 6 7 8\nf 1 2 6 5\n"
                       "o second\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

size_t residentBytes() {
    unsigned long size = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%lu %lu", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// Reads path through the reader alone, without the count in front.
bool readAlone(const std::string& path, std::string& errors) {
    ArticulatedModel model("hostile");
    ArticulatedModel::Specification specs;
    specs.filename = path;
    specs.cleanGeometry = false;
    return ModelReader::read(specs, model, errors);
}

// A child process of this one (the reader while it runs), or 0.
pid_t childOfThisProcess() {
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        long pid = 0;
        if (children >> pid)
            return pid_t(pid);
    }
    return 0;
}

std::mutex logMutex;
std::vector<std::string> logged; // guarded by logMutex

void keepLogged(const char* text, size_t size) {
    std::lock_guard<std::mutex> lock(logMutex);
    logged.emplace_back(text, size);
}

class ModelReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("ModelReaderTest-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The answer the reader's reading function writes, in this process.
    static std::string answerOf(const std::string& path, ModelReader::SceneCounts* counts = nullptr) {
        std::string answer;
        ModelReader::LogLines log;
        EXPECT_TRUE(ModelReader::importAnswer(path, 1.0f, false, log,
                                              [&](const void* data, size_t size) {
                                                  answer.append(static_cast<const char*>(data), size);
                                                  return true;
                                              },
                                              counts));
        return answer;
    }

    fs::path folder;
};

// The reader's answer gives the model the importer built in this process:
// the same meshes, vertices, triangles and shared materials.
TEST_F(ModelReaderTest, TheReaderGivesTheModelTheImporterBuildsInProcess) {
    write("cube.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string path = write("cube.obj", kCubeObj);
    const std::string answer = answerOf(path);
    ArticulatedModel inProcess("cube");
    std::vector<std::string> lines;
    std::string errors;
    ASSERT_TRUE(ModelReader::readAnswer(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), path,
                                        inProcess, lines, errors))
        << errors;

    ArticulatedModel throughReader("cube");
    ArticulatedModel::Specification specs;
    specs.filename = path;
    specs.scale = 2.0f;
    specs.cleanGeometry = false;
    ASSERT_TRUE(ModelReader::read(specs, throughReader, errors)) << errors;
    ASSERT_EQ(throughReader.meshArray().size(), inProcess.meshArray().size());
    EXPECT_EQ(throughReader.meshArray().size(), 2u);
    EXPECT_EQ(throughReader.triangleCount(), 12);
    for (size_t m = 0; m < inProcess.meshArray().size(); ++m) {
        const auto& a = *inProcess.meshArray()[m];
        const auto& b = *throughReader.meshArray()[m];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.material->name(), "red");
        EXPECT_EQ(b.material->name(), "red");
        EXPECT_EQ(b.material->materialSpecification().lambertianConstant, G3D::Color4(1, 0, 0, 1));
        ASSERT_EQ(a.indexArray.size(), b.indexArray.size());
        for (int i = 0; i < a.indexArray.size(); ++i)
            EXPECT_EQ(a.indexArray[i], b.indexArray[i]);
        ASSERT_EQ(a.geometry->vertexArray.size(), b.geometry->vertexArray.size());
        for (int i = 0; i < a.geometry->vertexArray.size(); ++i) {
            EXPECT_EQ(a.geometry->vertexArray[i].position * 2.0f, b.geometry->vertexArray[i].position);
            EXPECT_EQ(a.geometry->vertexArray[i].normal, b.geometry->vertexArray[i].normal);
            EXPECT_EQ(a.geometry->vertexArray[i].texCoord0, b.geometry->vertexArray[i].texCoord0);
        }
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(a.geometry->vertexFormat[f], b.geometry->vertexFormat[f]);
    }
    // One material, shared as the importer shares it.
    EXPECT_EQ(throughReader.meshArray()[0]->material, throughReader.meshArray()[1]->material);
}

// The reader reads the files the count opened: the model and material
// files it found, whatever their paths name since. A material file the
// count did not find is not read, and the importer says it cannot find it.
TEST_F(ModelReaderTest, TheReaderReadsTheFilesTheCountOpenedAndNoOther) {
    write("cube.mtl", "newmtl red\nKd 1 0 0\n");
    const std::string path = write("cube.obj", kCubeObj);
    G3D::ModelFiles files;
    std::string errors;
    ASSERT_TRUE(G3D::openModelFiles(path, files, errors)) << errors;
    fs::rename(write("other.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), path);
    fs::rename(write("other.mtl", "newmtl blue\nKd 0 0 1\n"), folder / "cube.mtl");
    ArticulatedModel::Specification specs;
    specs.filename = path;
    specs.cleanGeometry = false;
    ArticulatedModel opened("cube");
    ASSERT_TRUE(ModelReader::read(specs, files, opened, errors)) << errors;
    EXPECT_EQ(opened.triangleCount(), 12);
    ASSERT_FALSE(opened.meshArray().empty());
    EXPECT_EQ(opened.meshArray()[0]->material->name(), "red");

    const std::string late = write("late.obj", "mtllib late.mtl\nusemtl red\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_TRUE(G3D::openModelFiles(late, files, errors)) << errors;
    write("late.mtl", "newmtl red\nKd 1 0 0\n");
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logged.clear();
    }
    ModelImportLog::route(keepLogged);
    specs.filename = late;
    ArticulatedModel model("late");
    const bool read = ModelReader::read(specs, files, model, errors);
    ModelImportLog::route(nullptr);
    ASSERT_TRUE(read) << errors;
    ASSERT_FALSE(model.meshArray().empty());
    EXPECT_FALSE(model.meshArray()[0]->material->materialSpecification().lambertianConstant ==
                 G3D::Color4(1, 0, 0, 1));
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("Unable to locate material file late.mtl") != std::string::npos;
    }));
}

// Every model file the primitive library ships loads through the reader
// with the triangles the importer builds in this process.
TEST_F(ModelReaderTest, ThePrimitivesLoadWithTheSameTriangles) {
    size_t files = 0;
    for (const auto& file : fs::directory_iterator(fs::path(QUARVEL_SOURCE_DIR) / "Resources/Tools/PrimitiveAssetLibrary")) {
        const std::string ext = file.path().extension().string();
        if (ext != ".obj" && ext != ".3ds")
            continue;
        ++files;
        const std::string path = file.path().string();
        SCOPED_TRACE(path);
        const std::string answer = answerOf(path);
        ArticulatedModel inProcess("primitive");
        std::vector<std::string> lines;
        std::string errors;
        ASSERT_TRUE(ModelReader::readAnswer(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), path,
                                            inProcess, lines, errors))
            << errors;
        ArticulatedModel::Specification specs;
        specs.filename = path;
        specs.cleanGeometry = false;
        const auto throughReader = ArticulatedModel::create(specs, "primitive", errors);
        ASSERT_TRUE(throughReader) << errors;
        EXPECT_GT(throughReader->triangleCount(), 0);
        ASSERT_EQ(throughReader->meshArray().size(), inProcess.meshArray().size());
        for (size_t m = 0; m < inProcess.meshArray().size(); ++m) {
            const auto& a = *inProcess.meshArray()[m];
            const auto& b = *throughReader->meshArray()[m];
            ASSERT_EQ(a.indexArray.size(), b.indexArray.size());
            for (int i = 0; i < a.indexArray.size(); ++i)
                ASSERT_EQ(a.geometry->vertexArray[a.indexArray[i]].position,
                          b.geometry->vertexArray[b.indexArray[i]].position);
        }
    }
    EXPECT_EQ(files, 5u);
}

// Every cut and every changed count of an answer is refused as damaged,
// never read past its end.
TEST_F(ModelReaderTest, ADamagedAnswerIsRefused) {
    const std::string path = write("cube.obj", kCubeObj);
    const std::string answer = answerOf(path);
    const std::string damaged = "Model file " + path + " could not be read: the reader's answer is damaged.\n";
    const auto refused = [&](const std::string& bytes) {
        ArticulatedModel model("cube");
        std::vector<std::string> lines;
        std::string errors;
        const bool read = ModelReader::readAnswer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path,
                                                  model, lines, errors);
        return !read && errors == damaged;
    };
    for (size_t cut = 0; cut < answer.size(); ++cut)
        EXPECT_TRUE(refused(answer.substr(0, cut))) << cut;
    EXPECT_TRUE(refused(answer + "x"));
    // Each four bytes set to a count far past what remains, or to an index
    // past the vertices.
    size_t changed = 0;
    for (size_t at = 4; at + 4 <= answer.size(); ++at) {
        for (uint32_t value : {0x7fffffffu, 0xffffffffu}) {
            std::string bytes = answer;
            std::memcpy(bytes.data() + at, &value, 4);
            ArticulatedModel model("cube");
            std::vector<std::string> lines;
            std::string errors;
            // A float may take any value; what is read must stay in bounds.
            if (!ModelReader::readAnswer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, model,
                                         lines, errors))
                ++changed;
            for (const auto& mesh : model.meshArray())
                for (int i : mesh->indexArray)
                    ASSERT_LT(size_t(i), size_t(mesh->geometry->vertexArray.size()));
        }
    }
    EXPECT_GT(changed, 0u);
}

// With the count bypassed, the file that ends the importer in the program
// and the files whose lights the importer keeps are refused by the reader or
// read, and the program's memory stays where it was, read after read.
TEST_F(ModelReaderTest, TheReaderAloneTakesTheCrashingAndTheLeakingFilesLeavingTheProgramAsItWas) {
    const std::string crash = write("backslash-cr.obj", HostileModelFiles::objBackslashCr(32));
    const std::string leak = write("leak.3ds", HostileModelFiles::threeDsLeak(1000000));
    const std::string found = write("found.3ds", [] {
        std::ifstream in(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/3ds-damaged-lights-986b.3ds",
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    const size_t before = residentBytes();
    std::string errors;
    // The importer's reading past its block ends where the memory after the
    // block ends: in the reader's small process it may find a line feed
    // there and read the triangle.
    if (!readAlone(crash, errors)) {
        EXPECT_EQ(errors, "Model file " + crash + " could not be read: the reader stopped with signal 11.\n");
    }
    for (const std::string& path : {found, leak}) {
        for (int i = 0; i < 5; ++i) {
            errors.clear();
            EXPECT_FALSE(readAlone(path, errors));
#if defined(__SANITIZE_THREAD__)
            // The race checker's shadow of the importer's lights counts in
            // the reader's resident memory, which passes its limit first.
            EXPECT_TRUE(errors.find("Chunk is too large") != std::string::npos ||
                        errors.find("needed more than") != std::string::npos)
                << errors;
#else
            EXPECT_NE(errors.find("Chunk is too large"), std::string::npos) << errors;
#endif
        }
    }
    // A few megabytes of the program's own come and go; the importer's
    // 1.1 GB of lights a read stay with the reader.
    EXPECT_LT(residentBytes(), before + (32u << 20));
}

// A reader past its memory or its time, or stopped by a signal, is refused
// with its reason in one line.
TEST_F(ModelReaderTest, AReaderPastItsLimitsOrStoppedIsRefusedWithItsReason) {
    // Each short line reads the long line's corners again: gigabytes.
    const std::string memory = write("stale.obj", HostileModelFiles::objStaleLine(20000, 10000, false));
    // A polygon of 1,000,001 corners behind vertical tabs, each rescanned by
    // the importer: minutes, in a few megabytes.
    const std::string time = write("vertical-tabs.obj", HostileModelFiles::objVerticalTabs(1000000, 1));
    const auto limits = ModelReader::limitsFor(fs::file_size(memory));
    std::string errors;
    EXPECT_FALSE(readAlone(memory, errors));
    EXPECT_EQ(errors, "Model file " + memory + " could not be read: needed more than " +
                          std::to_string(limits.memoryBytes >> 20) + " MB.\n");
    errors.clear();
    EXPECT_FALSE(readAlone(time, errors));
    EXPECT_EQ(errors, "Model file " + time + " could not be read: took longer than " +
                          std::to_string(ModelReader::limitsFor(fs::file_size(time)).seconds) + " s.\n");

    // A reader that crashes: stopped here with the signal a crash gives.
    errors.clear();
    bool read = true;
    // The errors are the reading thread's until it has ended.
    std::atomic<bool> ended{false};
    std::thread reading([&] {
        read = readAlone(time, errors);
        ended = true;
    });
    pid_t reader = 0;
    while (reader == 0 && !ended) {
        reader = childOfThisProcess();
        usleep(1000);
    }
    if (reader <= 0) {
        reading.join();
        FAIL() << "no reader was seen: " << errors;
    }
    kill(reader, SIGSEGV);
    reading.join();
    EXPECT_FALSE(read);
    EXPECT_EQ(errors, "Model file " + time + " could not be read: the reader stopped with signal 11.\n");
}

// The reader's log lines come back with its answer, the first hundred and
// then the count of the rest, and go to the program's log.
TEST_F(ModelReaderTest, TheReadersLogLinesGoToTheProgramsLogCut) {
    const std::string path = write("materials.3ds", HostileModelFiles::threeDsFaceMaterials(300));
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logged.clear();
    }
    ModelImportLog::route(keepLogged);
    ArticulatedModel model("storm");
    ArticulatedModel::Specification specs;
    specs.filename = path;
    std::string errors;
    const bool read = ModelReader::read(specs, model, errors);
    ModelImportLog::route(nullptr);
    EXPECT_TRUE(read) << errors;
    EXPECT_EQ(model.triangleCount(), 1);
    std::lock_guard<std::mutex> lock(logMutex);
    ASSERT_EQ(logged.size(), 101u);
    EXPECT_EQ(logged.back().rfind("... and ", 0), 0u) << logged.back();
    EXPECT_NE(logged.back().find(" more"), std::string::npos);
}

// A model of millions of vertices, in the size class of the vertex bound,
// loads through the reader within its limits.
TEST_F(ModelReaderTest, ALargeModelLoadsThroughTheReader) {
#if defined(__SANITIZE_THREAD__)
    // The race checker's shadow of every byte the importer touches is in the
    // reader's resident memory: 3,000,000 triangles peak at 91 % of their
    // limit there. A third of them still makes millions of vertices and
    // leaves the checker room.
    const size_t triangles = 1000000;
#else
    const size_t triangles = 3000000;
#endif
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    text.reserve(triangles * 8 + 64);
    for (size_t t = 0; t < triangles; ++t)
        text += "f 1 2 3\n";
    const std::string path = write("large.obj", text);
    ArticulatedModel::Specification specs;
    specs.filename = path;
    specs.cleanGeometry = false;
    std::string errors;
    const auto model = ArticulatedModel::create(specs, "large", errors);
    ASSERT_TRUE(model) << errors;
    EXPECT_EQ(model->triangleCount(), int(triangles));
    EXPECT_EQ(model->geometryArray().size(), 1u);
    EXPECT_EQ(model->geometryArray()[0]->vertexArray.size(), int(triangles * 3));
}

// A 3DS triangle with texture coordinates, the first not a number when
// asked.
std::string threeDsTriangle(bool notANumber) {
    using namespace ThreeDsFile;
    std::string vertices = u16(3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        vertices += f32(v);
    std::string uv = u16(3);
    for (float v : {notANumber ? std::nanf("") : 0.f, 0.f, 1.f, 0.f, 0.f, 1.f})
        uv += f32(v);
    const std::string faces = u16(1) + u16(0) + u16(1) + u16(2) + u16(0);
    const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4140, uv) + chunk(0x4120, faces));
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("t") + '\0' + mesh)));
}

// A point, normal or texture coordinate that is infinite or not a number
// leaves its mesh out, with a line naming the file, the mesh and why; a
// file of no other mesh is refused.
TEST_F(ModelReaderTest, MeshesOfNumbersThatAreNotFiniteAreLeftOutWithALine) {
    const std::string hostile = std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/";
    const std::string good = "o good\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const struct {
        const char* name;
        std::string text;
        const char* what;
        int triangles; // kept
    } rows[] = {
        {"infinite.obj", "", "points", 0},
        {"nan.obj", "", "points", 0},
        {"normal.obj", "o bad\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn nan 0 0\nf 1//1 2//1 3//1\n" + good, "normals", 1},
        // The OBJ reader takes such a texture coordinate for 0; the 3DS
        // reader keeps it.
        {"texture.3ds", threeDsTriangle(true), "texture coordinates", 0},
        {"far.obj", "o bad\nv 3e38 0 0\nv -3e38 0 0\nv 0 1 0\nf 1 2 3\n" + good, nullptr, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path;
        if (std::string(row.name) == "infinite.obj" || std::string(row.name) == "nan.obj") {
            path = (folder / row.name).string();
            fs::copy_file(hostile + (row.name[0] == 'i' ? "obj-infinite-position-35b.obj" : "obj-nan-position-34b.obj"),
                          path);
        } else {
            path = write(row.name, row.text);
        }
        ArticulatedModel::Specification specs;
        specs.filename = path;
        std::string errors;
        const auto model = ArticulatedModel::create(specs, "finite", errors);
        if (!row.what) {
            // Large and finite: read as it stands.
            ASSERT_TRUE(model) << errors;
            EXPECT_EQ(model->triangleCount(), row.triangles);
            EXPECT_EQ(errors, "");
            continue;
        }
        const std::string line = std::string(" has ") + row.what +
                                 " that are infinite, not numbers or beyond the range of a float once moved into "
                                 "place; it was left out.\n";
        EXPECT_EQ(errors.rfind("Model file " + path + ": the mesh ", 0), 0u) << errors;
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
        if (row.triangles == 0) {
            EXPECT_FALSE(model);
            EXPECT_NE(errors.find("Model file " + path + " holds no triangles.\n"), std::string::npos) << errors;
            continue;
        }
        ASSERT_TRUE(model) << errors;
        EXPECT_EQ(model->triangleCount(), row.triangles);
        for (const auto& geometry : model->geometryArray())
            for (const auto& v : geometry->vertexArray)
                ASSERT_TRUE(v.position.isFinite() && v.normal.isFinite());
    }
}

// A 3DS mesh without a material gets the importer's stand-in, which is no
// material of the file: the model's material is the one a file of no
// materials gives, as an OBJ without its material file reads.
TEST_F(ModelReaderTest, The3dsStandInMaterialIsNoMaterialOfTheFile) {
    const std::string path = (folder / "plain.3ds").string();
    fs::copy_file(std::string(QUARVEL_SOURCE_DIR) + "/tests/fixtures/hostile/3ds-without-material-98b.3ds", path);
    ModelReader::SceneCounts counts;
    answerOf(path, &counts);
    EXPECT_EQ(counts.materials, 0u);
    const std::string obj = write("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    for (const std::string& file : {path, obj}) {
        SCOPED_TRACE(file);
        ArticulatedModel::Specification specs;
        specs.filename = file;
        std::string errors;
        const auto model = ArticulatedModel::create(specs, "plain", errors);
        ASSERT_TRUE(model) << errors;
        EXPECT_EQ(model->triangleCount(), 1);
        const auto materials = model->materialArray();
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(materials[0]->name(), ArticulatedModel::kNoFileMaterialName);
    }
}

// One mesh placed by many keyframe nodes is built once a node: past what a
// file of its size may build, the reader refuses it, and so does the
// program's reading of an answer that claims as much.
TEST_F(ModelReaderTest, GeometryPlacedPastTheFilesBudgetIsRefusedByTheReaderAndTheProgram) {
    const std::string path = write("instances.3ds", HostileModelFiles::threeDsNodeInstances(60, 65535));
    const std::string budget = std::to_string(((uint64_t(512) << 20) + 48 * fs::file_size(path)) >> 20);
    const std::string refusal = "Model file " + path + " places more than " + budget +
                                " MB of geometry (its meshes as often as its nodes place them), more than a file of "
                                "its size may build; it was not read.\n";
    const std::string answer = answerOf(path);
    ArticulatedModel model("instances");
    std::vector<std::string> lines;
    std::string errors;
    EXPECT_FALSE(ModelReader::readAnswer(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), path, model,
                                         lines, errors));
    EXPECT_EQ(errors, refusal);

    // An answer of one mesh of 11.3 million points, past the 512 MB and
    // some a small file allows: refused before anything is built for it.
    const std::string small = write("small.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string smallBudget = std::to_string(((uint64_t(512) << 20) + 48 * fs::file_size(small)) >> 20);
    const auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const uint32_t points = 11300000;
    std::string claimed = u32(0x3141514D) + u32(0) + std::string(1, '\1');
    claimed += u32(1) + u32(1) + "m" + std::string(1, '\0') + std::string(12, '\0');
    claimed += u32(1) + u32(1) + "p" + u32(1) + "m" + u32(0) + std::string(1, '\0') + u32(points);
    claimed += std::string(size_t(points) * 12, '\0') + u32(3) + u32(0) + u32(1) + u32(2) + u32(0x444E4551);
    ArticulatedModel claimedModel("claimed");
    errors.clear();
    EXPECT_FALSE(ModelReader::readAnswer(reinterpret_cast<const uint8_t*>(claimed.data()), claimed.size(), small,
                                         claimedModel, lines, errors));
    EXPECT_EQ(errors, "Model file " + small + " places more than " + smallBudget +
                          " MB of geometry (its meshes as often as its nodes place them), more than a file of its "
                          "size may build; it was not read.\n");
    EXPECT_TRUE(claimedModel.geometryArray().empty());
}

} // namespace

} // namespace ModelReaderTestCases
