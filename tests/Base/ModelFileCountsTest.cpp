#include "Base/ModelFileCounts.h"

#include "Base/ArticulatedModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Four positions and quads after them: four vertices a line of 10 bytes.
const std::string kQuadPositions = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
const std::string kQuad = "f 1 2 3 4\n";
const uint64_t kBoundQuads = G3D::ArticulatedModel::kMaxVertices / 4 + 1;
const uint64_t kBlock = uint64_t(1) << 16;

std::string quads(uint64_t count) {
    std::string text = kQuadPositions;
    for (uint64_t i = 0; i < count; ++i)
        text += kQuad;
    return text;
}

// The positions and then quads for ever, made as they are read, with the
// bytes handed out so far: what the count consumed.
class EndlessQuads : public std::streambuf {
public:
    EndlessQuads() : m_text(quads(6553)) { setg(m_text.data(), m_text.data(), m_text.data() + m_text.size()); }
    uint64_t handedOut() const { return m_handed + uint64_t(gptr() - eback()); }

protected:
    int_type underflow() override {
        m_handed += uint64_t(egptr() - eback());
        if (m_first) {
            // Quads only, from now on, in whole lines.
            m_text.erase(0, kQuadPositions.size());
            m_first = false;
        }
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string m_text;
    uint64_t m_handed = 0;
    bool m_first = true;
};

bool passesVertexBound(const G3D::ModelFileCounts& counts) {
    return counts.vertices > G3D::ArticulatedModel::kMaxVertices;
}

} // namespace

// A text past the vertex bound is not read on after the block in which the
// bound was passed: the count stops there, with the bound passed.
TEST(ModelFileCountsTest, TheCountStopsAtTheBlockThatPassesTheFirstBound) {
    EndlessQuads text;
    std::istream in(&text);
    const G3D::ModelFileCounts counts = G3D::countObj(in, "", "quads.obj", nullptr, UINT64_MAX, passesVertexBound);
    EXPECT_GT(counts.vertices, G3D::ArticulatedModel::kMaxVertices);
    const uint64_t boundBytes = kQuadPositions.size() + kBoundQuads * kQuad.size();
    // The count reads blocks of 64 KB: it stopped within the block that
    // passed the bound.
    EXPECT_GE(counts.bytesCounted, boundBytes);
    EXPECT_LT(counts.bytesCounted, boundBytes + kBlock);
    EXPECT_EQ(text.handedOut(), counts.bytesCounted);
    EXPECT_EQ(G3D::boundPassed(counts, "obj", counts.bytesCounted).rfind("makes more than ", 0), 0u)
        << G3D::boundPassed(counts, "obj", counts.bytesCounted);
}

// What the count reads of a file is what it held when it was opened: a text
// longer than that (the file grew after the open) is counted to that size,
// as the text was then.
TEST(ModelFileCountsTest, ATextIsCountedToItsSizeAtTheOpenAndNoFurther) {
    const std::string opened = quads(100);
    std::istringstream in(opened + quads(50) + "o grown\nf 1 2 3\n");
    const G3D::ModelFileCounts counts = G3D::countObj(in, "", "grown.obj", nullptr, opened.size());
    EXPECT_EQ(counts.bytesCounted, opened.size());
    EXPECT_EQ(counts.vertices, 400u);
    EXPECT_EQ(counts.namedObjects, 0u);
    EXPECT_EQ(counts.placedIndices, 600u);
}

// Through the road the reader takes: a file within every bound is read to
// its end; a file past the vertex bound (its quads, then a hole of 2 GB that
// reads as NUL bytes) is refused for its vertices after the block that
// passed the bound, not after 2 GB.
TEST(ModelFileCountsTest, AFileIsReadWholeWithinTheBoundsAndRefusedAtTheFirstBoundPast) {
    const fs::path folder = fs::temp_directory_path() / ("quarvel-counts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Row {
        const char* name;
        uint64_t quads;
        uint64_t hole;
        bool within;
    };
    const Row rows[] = {{"within.obj", 1000, 0, true}, {"past.obj", kBoundQuads, uint64_t(2) << 30, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = (folder / row.name).string();
        {
            std::ofstream out(path, std::ios::binary);
            out << kQuadPositions;
            for (uint64_t i = 0; i < row.quads; ++i)
                out << kQuad;
        }
        if (row.hole)
            fs::resize_file(path, fs::file_size(path) + row.hole);
        std::string errors;
        G3D::ModelFileCounts counts;
        EXPECT_EQ(G3D::modelFileWithinBounds(path, errors, &counts), row.within) << errors;
        if (row.within) {
            EXPECT_EQ(counts.bytesCounted, fs::file_size(path));
            EXPECT_TRUE(errors.empty()) << errors;
        } else {
            EXPECT_LT(counts.bytesCounted, fs::file_size(path) - row.hole + kBlock);
            EXPECT_NE(errors.find(" makes more than " + std::to_string(G3D::ArticulatedModel::kMaxVertices) +
                                  " vertices"),
                      std::string::npos)
                << errors;
        }
    }
    fs::remove_all(folder);
}
