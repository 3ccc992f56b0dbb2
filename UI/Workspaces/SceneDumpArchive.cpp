#include "UI/Workspaces/SceneDumpArchive.h"

#include "UI/Workspaces/SceneDump.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace SceneDumpArchive {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct Entry {
    zip_uint64_t index = 0;
    std::string name; // relative to the folder
    uint64_t size = 0;
    bool directory = false;
};

// Copies one entry to path through a ".temp" file, reading no more than the
// size its header declared.
bool writeEntry(zip_t* archive, const Entry& entry, const std::string& path, std::string& errors) {
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, entry.index, 0));
    if (!file) {
        errors += "Could not read \"" + entry.name + "\" in the zipped data folder: " + zip_strerror(archive) + "\n";
        return false;
    }
    const std::string temp = path + ".temp";
    std::ofstream output(temp, std::ios::binary | std::ios::trunc);
    if (!output) {
        errors += "Could not write \"" + path + "\".\n";
        return false;
    }
    std::vector<char> buffer(1 << 16);
    uint64_t written = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            errors += "Could not read \"" + entry.name +
                      "\" in the zipped data folder: " + zip_file_strerror(file.get()) + "\n";
            ok = false;
            break;
        }
        if (got == 0)
            break;
        written += uint64_t(got);
        if (written > entry.size) {
            errors += "\"" + entry.name + "\" in the zipped data folder is larger than its header says.\n";
            ok = false;
            break;
        }
        output.write(buffer.data(), got);
    }
    output.close();
    if (ok && (!output || written != entry.size)) {
        errors += "Could not write \"" + path + "\".\n";
        ok = false;
    }
    std::error_code error;
    if (ok) {
        std::filesystem::rename(temp, path, error);
        if (error) {
            errors += "Could not write \"" + path + "\": " + error.message() + "\n";
            ok = false;
        }
    }
    if (!ok)
        std::filesystem::remove(temp, error);
    return ok;
}

bool inside(const std::filesystem::path& base, const std::filesystem::path& path) {
    auto b = base.begin();
    auto p = path.begin();
    for (; b != base.end(); ++b, ++p)
        if (p == path.end() || *p != *b)
            return false;
    return true;
}

// Walks name from folder one component at a time over what the disk holds
// now: the first part of name that is a link leading out of the folder (or
// nowhere), or empty when every existing part stays inside. What does not
// exist yet is made by the unpacking itself, as plain folders and files.
std::string linkLeavingFolder(const std::filesystem::path& base, const std::string& folder, const std::string& name) {
    std::filesystem::path at = folder;
    std::string walked;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        at /= part;
        walked += (walked.empty() ? "" : "/") + part;
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(at, error);
        if (error || !std::filesystem::exists(status))
            return std::string();
        if (!std::filesystem::is_symlink(status))
            continue;
        const std::filesystem::path target = std::filesystem::canonical(at, error);
        if (error || !inside(base, target))
            return walked;
    }
    return std::string();
}

} // namespace

bool extract(const std::string& zipPath, const std::string& folder, std::string& errors, std::string& notes) {
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        errors += "The zipped data folder \"" + zipPath + "\" does not open: " + zip_error_strerror(&error) + "\n";
        zip_error_fini(&error);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > kMaxEntries) {
        errors +=
            "The zipped data folder \"" + zipPath + "\" holds more than " + std::to_string(kMaxEntries) + " entries.\n";
        return false;
    }

    // Every entry is checked before anything is written: by its name, and by
    // where its path leads through the links the folder already holds (a
    // dump unpacked or cloned before keeps its links), its ".temp" file too.
    std::error_code baseError;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, baseError);
    if (baseError) {
        errors += "Could not resolve the folder \"" + folder + "\": " + baseError.message() + "\n";
        return false;
    }
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            errors += "The zipped data folder \"" + zipPath + "\" is damaged.\n";
            return false;
        }
        Entry entry;
        entry.index = zip_uint64_t(i);
        entry.name = stat.name;
        entry.size = stat.size;
        entry.directory = !entry.name.empty() && entry.name.back() == '/';
        if (entry.directory)
            entry.name.pop_back();
        std::string path;
        std::string refusal;
        if (!SceneDump::resolveInside(folder, entry.name, path, refusal)) {
            errors += "The zipped data folder \"" + zipPath + "\" was not unpacked. " + refusal;
            return false;
        }
        for (const std::string& name : {entry.name, entry.name + ".temp"}) {
            if (entry.directory && name != entry.name)
                continue;
            const std::string link = linkLeavingFolder(base, folder, name);
            if (!link.empty()) {
                errors += "The zipped data folder \"" + zipPath + "\" was not unpacked. Refused the file name \"" +
                          entry.name + "\": \"" + link + "\" in \"" + folder +
                          "\" is a link that leads out of the data folder.\n";
                return false;
            }
        }
        if (entry.size > kMaxExpandedBytes - total) {
            errors += "The zipped data folder \"" + zipPath + "\" expands to more than " +
                      std::to_string(kMaxExpandedBytes >> 30) + " GiB.\n";
            return false;
        }
        total += entry.size;
        entries.push_back(std::move(entry));
    }

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        errors += "Could not create the folder \"" + folder + "\": " + error.message() + "\n";
        return false;
    }
    for (const Entry& entry : entries) {
        const std::filesystem::path path = std::filesystem::path(folder) / entry.name;
        if (entry.directory) {
            std::filesystem::create_directories(path, error);
            if (error) {
                errors += "Could not create the folder \"" + path.string() + "\": " + error.message() + "\n";
                return false;
            }
            continue;
        }
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            errors += "Could not create the folder \"" + path.parent_path().string() + "\": " + error.message() + "\n";
            return false;
        }
        if (std::filesystem::exists(std::filesystem::symlink_status(path))) {
            notes += "+ Kept the existing file " + path.string() + "\n";
            continue;
        }
        if (!writeEntry(archive.get(), entry, path.string(), errors))
            return false;
    }
    return true;
}

} // namespace SceneDumpArchive
