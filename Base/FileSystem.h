#pragma once
// Files and paths of the engine base, over std::filesystem.
//
// Paths are UTF-8 byte strings with "/" separators. Listings are sorted by
// the bytes of their names so that everything built from them is
// deterministic.

#include "Base/Platform.h"

#include <string>
#include <vector>

namespace G3D {

class FileSystem {
public:
    static bool exists(const std::string& path);
    static bool isFile(const std::string& path);
    static bool isDirectory(const std::string& path);
    // The file's size in bytes, -1 when it is not a readable file.
    static int64 size(const std::string& path);
    // Renames from over to; replaces an existing file at to in one step.
    // Falls back to copy-and-remove across file systems.
    static bool moveFile(const std::string& from, const std::string& to);
    // Copies a regular file through a fresh "<to>.temp" renamed over to, so
    // whatever is at to (a link among them) is replaced, never written
    // through, and a failed copy leaves it as it was.
    static bool copyFile(const std::string& from, const std::string& to);
    // The same, with the system's reason in reason when it fails.
    static bool copyFile(const std::string& from, const std::string& to, std::string& reason);
    static bool removeFile(const std::string& path);
    // Creates the folder and any missing parents; true when it exists after.
    static bool createDirectory(const std::string& path);

    // Names (without folder) of the entries matching a pattern "folder/glob",
    // where the glob part may hold "*" and "?"; not recursive. getFiles lists
    // only regular files, list files and folders. Sorted by bytes.
    static void getFiles(const std::string& pattern, std::vector<std::string>& names, bool includePath = false);
    static void list(const std::string& pattern, std::vector<std::string>& names, bool includePath = false);
};

class FilePath {
public:
    // "a/b/c.ext" -> "a/b/"; a name without folder gives "".
    static std::string parent(const std::string& path);
    // "a/b/c.ext" -> "c"
    static std::string base(const std::string& path);
    // "a/b/c.ext" -> "c.ext". Inline, so that the readers built alone
    // (the fuzz targets') need nothing else of this file.
    static std::string baseExt(const std::string& path) {
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    // "a/b/c.ext" -> "ext"; "" without a dot in the last name.
    static std::string ext(const std::string& path);
    // "a/b/c.ext" -> "a/b/c"
    static std::string noExt(const std::string& path);
    // Joins with exactly one "/" between.
    static std::string concat(const std::string& a, const std::string& b);
    static std::string removeTrailingSlash(const std::string& path);
    // A name usable as one file name: separators, control characters and the
    // characters  \ / : * ? " < > |  become "_", a name of only dots becomes
    // "_", and the result is cut to at most maxLength bytes without splitting
    // a UTF-8 character.
    static std::string makeLegalFilename(const std::string& name, size_t maxLength = 255);
    // True for a single relative name: not empty, no separator, not "." or
    // "..", not absolute. Used wherever a name read from a file is joined to
    // a folder.
    static bool isSingleName(const std::string& name);
    // True when glob (with "*" and "?") matches the whole name.
    static bool matches(const std::string& glob, const std::string& name);
};

} // namespace G3D
