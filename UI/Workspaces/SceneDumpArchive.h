#pragma once
// Unpacks a scene dump's zipped data folder ("scene.zip" beside "scene.any")
// into the dump's library folder, so that the stage's asset library finds
// the models, materials and textures there as it finds an unzipped folder.
// The archive is outside input: its entry count, each entry's size, the
// expanded total and every entry name are checked before a byte is written,
// and no name may leave the folder.

#include <cstdint>
#include <string>

namespace SceneDumpArchive {

// More entries than a scene dump's data folder plausibly holds.
inline constexpr int64_t kMaxEntries = 65536;
// The expanded size of all entries together.
inline constexpr uint64_t kMaxExpandedBytes = uint64_t(2) << 30;

// Writes every file of the archive under folder, creating the folders on
// the way. A file that already exists is kept, not replaced or opened (a
// second import of the same dump finds its first one's files); each file is
// written under a temporary name no entry has and then takes its own. False,
// with a line appended to errors, when the archive does not open, breaks a
// limit or names a path that leaves the folder or that the file system cannot
// hold (then nothing is written), or when a file cannot be written; notes
// gets one line per file kept.
bool extract(const std::string& zipPath, const std::string& folder, std::string& errors, std::string& notes);

} // namespace SceneDumpArchive
