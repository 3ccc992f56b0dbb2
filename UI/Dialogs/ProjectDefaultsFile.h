#pragma once
// Project defaults files (".zqd"): the 50-byte stream of a project's
// ProjectDefaults record, little-endian, nothing before or after it.
//
// A file is outside input. Its length is checked before anything is read,
// the record is read into a staging copy, and the project's record changes
// only when the whole record was read. Writing goes through a temporary
// file, so a failed export leaves an older file as it was.

#include <cstddef>
#include <cstdint>
#include <string>

class ProjectDefaults;

namespace ProjectDefaultsFile {

inline constexpr const char* kExtension = "zqd";
inline constexpr const char* kTypeName = "Project Defaults";
// The record's stream length; bytes after it are ignored.
inline constexpr size_t kFileSize = 50;

// False, with a line in errors and the record unchanged, for a short,
// missing or unreadable file.
bool read(ProjectDefaults& defaults, const std::string& path, std::string& errors);
bool read(ProjectDefaults& defaults, const uint8_t* bytes, size_t size, std::string& errors);
// False, with a line in errors, when the file could not be written whole.
bool write(const ProjectDefaults& defaults, const std::string& path, std::string& errors);

} // namespace ProjectDefaultsFile
