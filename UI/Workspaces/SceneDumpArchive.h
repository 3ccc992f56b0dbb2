#pragma once
// Unpacks a scene dump's zipped data folder ("scene.zip" beside "scene.any")
// into the dump's library folder, so that the stage's asset library finds
// the models, materials and textures there as it finds an unzipped folder.
// The archive is outside input: its entry count, each entry's size, the
// expanded total and every entry name are checked before a byte is written,
// no name may leave the folder, and no name may be both a file and a folder.
// Each folder of the archive is looked at on disk once per unpacking.

#include <cstdint>
#include <string>

namespace SceneDumpArchive {

// More entries than a scene dump's data folder plausibly holds.
inline constexpr int64_t kMaxEntries = 65536;
// The expanded size of all entries together.
inline constexpr uint64_t kMaxExpandedBytes = uint64_t(2) << 30;
// Folders, named by an entry or on the way to one: far more than a data
// folder holds, and a bound on the work of checking them.
inline constexpr int64_t kMaxFolders = 65536;

// Writes every file of the archive under folder, creating the folders on
// the way. A file that already exists is kept, not replaced or opened (a
// second import of the same dump finds its first one's files); each file is
// written under a temporary name no entry has (".unpacking-" and 16 hex
// digits) and then takes its own. Such temporary files that an unpacking
// killed on the way left in the archive's folders are removed first (regular
// files only, never a link or what it leads to). False, with a line
// appended to errors, when the archive does not open, breaks a limit, names
// a path that leaves the folder or that the file system cannot hold, or
// holds one name both as a file and as a folder (then nothing is written),
// or when a file cannot be written; notes gets one line per file kept.
bool extract(const std::string& zipPath, const std::string& folder, std::string& errors, std::string& notes);

} // namespace SceneDumpArchive
