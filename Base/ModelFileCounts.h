#pragma once
// What the model importer will build from an OBJ or 3DS file, counted from
// the file before the importer reads it, so that a file past a bound is
// refused before the importer spends the time and memory.
//
// The OBJ count reads the file as the importer does: a statement is told by
// the first byte of its line, lines end at LF, CR, NUL or form feed, and a
// backslash before a line end joins the next line. Where the count cannot
// tell what the importer does, it counts more, never less.

#include "Base/ReaderProcess.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace G3D {

struct ModelFileCounts {
    // OBJ: objects the "o" lines add (names not seen before).
    size_t namedObjects = 0;
    // Objects and 3DS keyframe nodes in all: each is a node of the scene.
    size_t objects = 0;
    // 3DS keyframe nodes: the importer walks their tree by recursion, as
    // deep as the nodes go.
    uint64_t nodes = 0;
    // Meshes the importer hands over, after splitting by primitive kind.
    size_t meshes = 0;
    // Vertices of those meshes: the importer makes one per face corner.
    uint64_t vertices = 0;
    // Vertices the scene places: a 3DS mesh once for itself and once for
    // each keyframe node that names it, each placement built apart in the
    // answer and in the model.
    uint64_t placedVertices = 0;
    // Indices of the faces those placements draw: three a triangle (a
    // polygon's triangles too), two a line segment, one a point.
    uint64_t placedIndices = 0;
    // Distinct material names (OBJ: "usemtl" lines and material files).
    size_t materials = 0;
    // Bytes of material files the importer reads, once per "mtllib" line.
    uint64_t materialFileBytes = 0;
    // OBJ: "mtllib" lines, each looked for in several places, found or not.
    uint64_t materialLibraries = 0;
    // Name comparisons of the importer's linear look-ups (OBJ objects and
    // materials, 3DS nodes among meshes): its time grows with them, and
    // with the bytes each compares, so a comparison of a long name counts
    // once more for every kNameBytesAComparison of its length.
    uint64_t nameComparisons = 0;
    // OBJ: characters the importer's reading of face indices scans again.
    // It scans a run of digits anew from each number it takes out of it, so
    // a long run costs the square of its length.
    uint64_t indexDigits = 0;
    // OBJ: what cutting the polygons into triangles may take. The importer
    // cuts a polygon of more than four corners ear by ear, looking for each
    // ear along the corners and testing every corner against it: a convex
    // polygon takes the square of its corners, one with few ears about the
    // cube over 32. The count cannot see the shape and weighs the larger.
    uint64_t polygonWork = 0;
    // OBJ: a material file the importer would open that is not a regular
    // file (a pipe, socket or device, whose opening may never return).
    std::string notRegularMaterialFile;
    // The file could not be walked (3DS: a chunk longer than what holds
    // it), where the importer stops too.
    bool damaged = false;
    // OBJ: a backslash before a CR, NUL or form feed whose line feed is not
    // in the same block of the importer's reading: it looks for the line
    // feed past the block's end.
    bool continuationPastBlock = false;
    // OBJ: the bytes of the text the count read, up to where it stopped.
    uint64_t bytesCounted = 0;
};

// The files a count opened and read, kept open for the reader, which reads
// these and no other: the model file first, then each material file it
// found, each by the name the importer asks for it by. Empty when the
// model file could not be opened.
struct ModelFiles {
    std::vector<std::string> names;
    std::vector<ReaderProcess::FileDescriptor> descriptors;
    // The model file's size when it was opened.
    uint64_t modelBytes = 0;
};

// Bytes the placed geometry costs the model: its vertices and indices.
uint64_t placedBytes(const ModelFileCounts& counts);

// The most bytes of geometry a model read from a file of fileBytes may
// place: as the reader's own memory limit, 512 MB plus 48 bytes a byte of
// the file, at most 8 GB.
uint64_t placedGeometryBudget(uint64_t fileBytes);

// The bytes of a name compared that cost as much as one comparison: the
// importer compares names alike in their start byte by byte.
inline constexpr uint64_t kNameBytesAComparison = 128;
// comparisons of names of nameBytes each, weighed by what they compare.
uint64_t weighedComparisons(uint64_t comparisons, uint64_t nameBytes);

// The refusal of geometry placed past that budget, after "Model file <path> ".
std::string placedGeometryRefusal(uint64_t fileBytes);

// Cutting a polygon of this many corners into triangles, at its worst.
uint64_t polygonCuttingWork(uint64_t corners);

// Counts an OBJ text of no more than limitBytes. folder and path are where
// the importer looks for the material files the text names (its own folder,
// then the file's name with "mtl" for its last three letters); an empty
// folder reads none. files, when given, keeps the material files found,
// open. With passesBound, the count stops as soon as what it has read passes
// a bound (passesBound says so of a count at the least) and gives that
// count.
ModelFileCounts countObj(std::istream& in, const std::string& folder, const std::string& path,
                         ModelFiles* files = nullptr, uint64_t limitBytes = UINT64_MAX,
                         const std::function<bool(const ModelFileCounts&)>& passesBound = {});

// Counts a 3DS file of size bytes by walking its chunks.
ModelFileCounts count3ds(std::istream& in, uint64_t size);

// Why what the importer would build from a file of fileBytes with these
// counts passes a bound of the model or of the importer, after "Model file
// <path> "; empty when it passes none. ext is the file's, lower-cased.
std::string boundPassed(const ModelFileCounts& counts, const std::string& ext, uint64_t fileBytes);

// Counts the OBJ or 3DS file (by its extension) and refuses it, with a line
// appended to errors, when what the importer would build passes a bound of
// the model or of the importer, or when it is not a regular file: a pipe or
// a device may never answer, and the count opens it without waiting. The
// count reads no further than the size the file had when it was opened and
// stops at the first bound passed; a file whose size changed meanwhile is
// refused, as what the reader would read is not what was counted. counts,
// when given, receives the count; files, the files it opened, for the
// reader.
bool modelFileWithinBounds(const std::string& filename, std::string& errors, ModelFileCounts* counts = nullptr,
                           ModelFiles* files = nullptr);

// Opens the model file and counts it for the files it names, without
// its bounds: false, with the line, for a file that is not regular.
bool openModelFiles(const std::string& filename, ModelFiles& files, std::string& errors);

} // namespace G3D
