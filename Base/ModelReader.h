#pragma once
// OBJ and 3DS files are read by the importer (assimp) in a reader program of
// our own, QuarvelModelReader, started beside the program's executable for
// each read under limits the program sets: a file the importer mishandles
// ends, hangs or swells only the reader, and whatever the importer keeps of
// a failed read goes with the reader's process.
//
// The reader writes back a compact answer of our own (importAnswer), which
// the program reads as outside input (readAnswer): every count and length is
// checked against what remains and against the model's bounds.

#include "Base/ArticulatedModel.h"
#include "Base/ModelFileCounts.h"
#include "Base/ReaderProcess.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace G3D {
namespace ModelReader {

// The reader program's file name, beside the program's executable.
inline constexpr const char* kProgramName = "QuarvelModelReader";

// The reader's exit code when its memory ran out.
inline constexpr int kExitOutOfMemory = ReaderProcess::kExitOutOfMemory;

using Limits = ReaderProcess::Limits;

// The limits of a read of a file of fileBytes (its material files aside):
// 512 MB plus 48 bytes a byte of the file, at most 8 GB; 10 seconds plus one
// a megabyte. Sanitizer builds, slower and larger, double the memory and
// take four times the time.
Limits limitsFor(uint64_t fileBytes);

// What the importer built, for the fuzz target to hold the count to.
struct SceneCounts {
    uint64_t nodes = 0;
    uint64_t meshes = 0;
    uint64_t vertices = 0;
    // The importer's stand-in default material is not counted.
    uint64_t materials = 0;
};

// The importer's log lines of one read: the first kMaxLogLines, then a
// count of the rest.
class LogLines {
public:
    static constexpr size_t kMaxLogLines = 100;
    // A line is cut to this many bytes.
    static constexpr size_t kMaxLineBytes = 1000;
    void add(const char* text, size_t size);
    const std::vector<std::string>& first() const { return m_first; }
    uint64_t more() const { return m_more; }

private:
    std::vector<std::string> m_first;
    uint64_t m_more = 0;
};

// Where the answer goes: called with each run of bytes in order; false
// stops the writing.
using AnswerSink = std::function<bool(const void* data, size_t size)>;

// The reading function of the reader program: imports path with the
// importer (positions scaled by scale, the importer's own vertex joining
// when cleanGeometry) and writes the answer, the model or the importer's
// refusal with the log lines, to sink. counts, when given, receives what
// the importer built. False when the sink refused a write.
bool importAnswer(const std::string& path, float scale, bool cleanGeometry, const LogLines& log,
                  const AnswerSink& sink, SceneCounts* counts = nullptr);

// A file the reader was given: the name the importer asks for it by, and
// its descriptor.
struct GivenFile {
    std::string name;
    int fd = -1;
};

// The same in the reader program, the importer reading only the given
// files (the model file path among them, when it could be opened): a name
// it asks for that was not given is, to it, a file that is not there.
bool importAnswer(const std::vector<GivenFile>& files, const std::string& path, float scale, bool cleanGeometry,
                  const LogLines& log, const AnswerSink& sink);

// The largest answer a model file of fileBytes may have: its placed
// geometry's bound and the names, materials and lines beside it. A larger
// one is never mapped.
uint64_t maxAnswerBytes(uint64_t fileBytes);

// Makes the importer ready in the reader program before it gives up its
// rights: what the importer sets up once is set up here.
void prepareImporter();

// Reads an answer into model, an empty model whose name it keeps; a model
// left by a false return is to be dropped. The reader's log lines go to
// logLines; a refusal's lines, or the reason the answer cannot be taken, to
// errors. True when the answer holds a model of triangles.
bool readAnswer(const uint8_t* data, size_t size, const std::string& path, ArticulatedModel& model,
                std::vector<std::string>& logLines, std::string& errors);
// The same for a model file of fileBytes as it was opened, which the
// program's read holds the answer to.
bool readAnswer(const uint8_t* data, size_t size, const std::string& path, uint64_t fileBytes,
                ArticulatedModel& model, std::vector<std::string>& logLines, std::string& errors);

// The reader program beside the running executable.
std::string programPath();

// Reads specs.filename through the reader program, without the count that
// ArticulatedModel::create puts in front, and writes the reader's log lines
// to the importer's log (ModelImportLog). Waits on the calling thread for
// the reader, for no longer than its time limit once it runs.
bool read(const ArticulatedModel::Specification& specs, ArticulatedModel& model, std::string& errors);

// The same for files a count opened and checked (modelFileWithinBounds):
// the reader is given them and reads nothing else.
bool read(const ArticulatedModel::Specification& specs, const ModelFiles& files, ArticulatedModel& model,
          std::string& errors);

} // namespace ModelReader
} // namespace G3D
