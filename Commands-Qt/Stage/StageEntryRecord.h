#pragma once
// The stage-model record: stage entries, each with its parent's uuid, and
// optionally the materials of the copied models, in the engine's
// little-endian binary stream. The copy operations put it on the clipboard
// under kMime; the duplicate command writes and reads it in memory.
//
//   UInt32 entry count
//   per entry: UInt32 StageEntryType, String parent uuid (empty: none),
//              the entry's own stream
//   when bytes remain: String "materials", UInt32 material count,
//              per material its own stream
//
// The clipboard can be written by any program: the reader bounds every read
// by the bytes that remain, caps the counts, refuses unknown entry types and
// refuses the whole record, with a message, when any part of it is damaged.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace G3D {
class BinaryOutput;
}
class Stage;
class StageEntry;
class StageMaterial;

namespace StageEntryRecord {

inline constexpr const char* kMime = "application/x-quarvel-stage-model";
inline constexpr const char* kMaterialsTag = "materials";
// Far more than any stage holds; a larger count is not ours.
inline constexpr uint32_t kMaxEntries = 65536;
inline constexpr uint32_t kMaxMaterials = 4096;
// Braced uuids are 38 bytes.
inline constexpr size_t kMaxUuidLength = 256;

struct ReadEntry {
    std::shared_ptr<StageEntry> entry;
    // As read: the entry's own uuid and its parent's.
    std::string uuid;
    std::string parentUuid;
};

struct Contents {
    std::vector<ReadEntry> entries;
    // Only when readMaterials was asked and the block is there.
    std::vector<std::shared_ptr<StageMaterial>> materials;
};

// The listed entries of the stage's entry map (the cameras are not in it)
// and all their descendants, each once, in ascending uuid order: the
// entries a record of the listed ones holds.
std::vector<std::shared_ptr<StageEntry>> collect(const Stage& stage, const std::vector<std::string>& uuids);

// Writes the entries in the given order, each with its parent's uuid. An
// entry whose kind has no stored form is left out (its children then read
// back under the root); the texts of such refusals go to errors.
void write(G3D::BinaryOutput& output, const std::vector<std::shared_ptr<StageEntry>>& entries, std::string& errors);

// The materials block after the entries: the tag, the count and each
// material's own stream, in the given order.
void writeMaterials(G3D::BinaryOutput& output, const std::vector<std::shared_ptr<StageMaterial>>& materials,
                    std::string& errors);

// False, with contents emptied and a readable message in error, for any
// record that is truncated, announces more than it can hold, names an
// unknown entry type, holds an entry or material its reader refuses, or
// carries bytes after the materials block.
bool read(const uint8_t* data, size_t length, bool readMaterials, Contents& contents, std::string& error);

} // namespace StageEntryRecord
