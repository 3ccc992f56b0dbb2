#pragma once
// An external asset library that a project refers to: its id, label, folder
// and the remembered expanded state of its sub-folders.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace G3D {
class BinaryInput;
class BinaryOutput;
} // namespace G3D

// A map of names to flags (expanded folders, selected panels) as the project
// file stores it: a count, then each name and its flag.
void streamOutFlagMap(G3D::BinaryOutput& output, const std::map<std::string, bool>& map);
// Adds the entries read to map; false when the data ends early.
bool streamInFlagMap(G3D::BinaryInput& input, std::map<std::string, bool>& map);

class AssetsDirectory {
public:
    AssetsDirectory() = default;
    virtual ~AssetsDirectory() = default;

    // Estimated bytes held: the three strings, a fixed 120 for the object,
    // and each remembered folder's key length + 1.
    size_t memSize() const;

    // The record as the project and panel files store it: uuid, label,
    // path, then both times as 32-bit values; withFolders (project files of
    // version 28 on) adds the expanded folders.
    void streamOut(G3D::BinaryOutput& output, bool withFolders) const;
    // False when the data ends early.
    bool streamIn(G3D::BinaryInput& input, bool withFolders);
    // A count, then each record; a null entry is written as an empty one.
    static void streamOutList(G3D::BinaryOutput& output, const std::deque<std::shared_ptr<AssetsDirectory>>& list,
                              bool withFolders);
    // Replaces list by the records read; false when the data ends early or
    // the count cannot fit in what remains.
    static bool streamInList(G3D::BinaryInput& input, std::deque<std::shared_ptr<AssetsDirectory>>& list,
                             bool withFolders);

    // Braced uuid made when the library is added.
    std::string uuid;
    std::string label;
    std::string path;
    // Seconds since the epoch; set by the code that adds the library.
    int64_t addedTime = 0;
    int64_t changedTime = 0;
    std::map<std::string, bool> expandedFolders;
};
