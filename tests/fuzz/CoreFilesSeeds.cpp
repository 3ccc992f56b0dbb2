// Writes one small, valid file of each kind the file reader fuzz targets read,
// made by our own writers: <folder>/project, panel, canvas, stage and duf.
#include "Base/BinaryOutput.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const G3D::BinaryOutput& out) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.getCArray()), static_cast<std::streamsize>(out.size()));
}

// Without overwrite_existing, copy_file reports an error when the target exists, so a second run
// into the same folder would throw.
void copyFile(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path work = out / "work";
    // Missing parents are created too, so the output folder itself need not exist beforehand.
    fs::create_directories(work / "Panels");
    for (const char* kind : {"project", "panel", "canvas", "stage", "duf"})
        fs::create_directories(out / kind);

    Project project(64, 32);
    project.setCurrentFilePath((work / "story.zqz").string());
    auto panel = std::make_shared<Panel>("A", 64, 32, nullptr);
    panel->canvas()->getCurrentLayer()->fillColorLayer(0, 0, 32, 16, 200, 10, 20, 255);
    std::string errors;
    // The order rests on short-circuiting: the panel is saved first, and only if that succeeds
    // does the comma expression add it to the project and save the project. Either failure prints
    // the collected errors and exits with 1.
    if (!panel->saveAs(errors, "A", (work / "Panels" / "A.zqn").string(), false) ||
        !(project.panelPushBack(panel), project.save(errors, false, false))) {
        std::fprintf(stderr, "%s", errors.c_str());
        return 1;
    }
    copyFile(work / "story.zqz", out / "project" / "story");
    copyFile(work / "Panels" / "A.zqn", out / "panel" / "A");

    // Streamed straight from memory rather than cut out of the saved panel, because the canvas
    // target hands its input bytes directly to Canvas::streamIn.
    G3D::BinaryOutput canvas;
    panel->canvas()->streamOut(canvas, errors);
    writeBytes(out / "canvas" / "one-layer", canvas);
    G3D::BinaryOutput stage;
    panel->stage()->streamOut(stage, errors);
    writeBytes(out / "stage" / "cameras", stage);

    // One quad: the last four numbers of the polylist entry, 0 to 3, index the four vertices. Each
    // count must match its values array if the mesh is edited.
    const std::string duf = R"({"geometry_library": [{"id": "q", "vertices": {"count": 4, "values": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]]},
        "polylist": {"count": 1, "values": [[0, 0, 0, 1, 2, 3]]}}]})";
    gzFile gz = gzopen((out / "duf" / "quad").c_str(), "wb");
    gzwrite(gz, duf.data(), static_cast<unsigned>(duf.size()));
    gzclose(gz);
    // The same text uncompressed, so both forms the reader takes have a seed. The temporary stream
    // closes at the end of this statement.
    std::ofstream(out / "duf" / "plain") << duf;
    fs::remove_all(work);
    return 0;
}
