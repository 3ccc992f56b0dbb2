#include "UI/Workspaces/SceneDumpArchive.h"

#include "UI/Workspaces/SceneDump.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace SceneDumpArchive {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

constexpr const char kTemporaryPrefix[] = ".unpacking-";
// The prefix, 16 hex digits and the slash before them.
constexpr size_t kTemporaryNameSize = sizeof kTemporaryPrefix - 1 + 16 + 1;

struct Entry {
    zip_uint64_t index = 0;
    std::string name; // relative to the folder
    uint64_t size = 0;
    bool directory = false;
};

// A new regular file in folder under a name that no entry of the archive
// has: O_EXCL never opens what is there (an earlier import's file, a link, a
// FIFO), and a name an entry could take later is not used. -1, with the
// error in errno, when none can be made.
int createTemporary(const std::filesystem::path& folder, const std::string& folderName,
                    const std::unordered_set<std::string>& names, std::string& temp) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr char kHex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string base = kTemporaryPrefix;
        for (uint64_t bits = random(), i = 0; i < 16; ++i, bits >>= 4)
            base += kHex[bits & 15];
        if (names.count(folderName.empty() ? base : folderName + "/" + base))
            continue;
        temp = (folder / base).string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        size -= size_t(wrote);
    }
    return true;
}

// Gives the finished temp its name only where nothing has it, so nothing of
// the folder is ever replaced: a hard link fails on any existing name. On a
// file system without hard links the name is checked just before renaming.
// kept is set when path appeared meanwhile.
bool claimName(std::string& temp, const std::string& path, bool& kept, std::string& failure) {
    if (::link(temp.c_str(), path.c_str()) == 0)
        return true;
    if (errno == EEXIST) {
        kept = true;
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOTSUP) {
        failure = std::strerror(errno);
        return false;
    }
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0) {
        kept = true;
        return true;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        failure = std::strerror(errno);
        return false;
    }
    temp.clear();
    return true;
}

// Copies one entry to path through a temporary file, reading no more than
// the size its header declared.
bool writeEntry(zip_t* archive, const Entry& entry, const std::filesystem::path& path,
                const std::unordered_set<std::string>& names, bool& kept, std::string& errors) {
    kept = false;
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, entry.index, 0));
    if (!file) {
        errors += "Could not read \"" + entry.name + "\" in the zipped data folder: " + zip_strerror(archive) + "\n";
        return false;
    }
    const std::string target = path.string();
    std::string temp;
    const int fd = createTemporary(path.parent_path(),
                                   std::filesystem::path(entry.name).lexically_normal().parent_path().generic_string(),
                                   names, temp);
    if (fd < 0) {
        errors += "Could not write \"" + target + "\": " + std::strerror(errno) + "\n";
        return false;
    }
    std::vector<char> buffer(1 << 16);
    uint64_t written = 0;
    std::string readError;
    std::string failure;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            readError = "Could not read \"" + entry.name +
                        "\" in the zipped data folder: " + zip_file_strerror(file.get()) + "\n";
            break;
        }
        if (got == 0)
            break;
        written += uint64_t(got);
        if (written > entry.size) {
            readError = "\"" + entry.name + "\" in the zipped data folder is larger than its header says.\n";
            break;
        }
        if (!writeAll(fd, buffer.data(), size_t(got))) {
            failure = std::strerror(errno);
            break;
        }
    }
    if (::close(fd) != 0 && failure.empty())
        failure = std::strerror(errno);
    bool ok = readError.empty() && failure.empty();
    if (ok && written != entry.size) {
        readError = "\"" + entry.name + "\" in the zipped data folder is shorter than its header says.\n";
        ok = false;
    }
    if (ok)
        ok = claimName(temp, target, kept, failure);
    // A link leaves the temporary name to remove; a rename took it.
    if (!temp.empty())
        ::unlink(temp.c_str());
    if (!readError.empty())
        errors += readError;
    else if (!ok)
        errors += "Could not write \"" + target + "\": " + failure + "\n";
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

// Why name cannot be unpacked under folder as the disk holds it now, or
// empty. Walks name one part at a time: a part longer than a file name may
// be, or a path longer than the system takes, is refused before anything is
// written, as is the first part that is a link leading out of the folder (or
// nowhere) or that cannot be looked at. What does not exist yet is made by
// the unpacking itself, as plain folders and files.
std::string refusalOnDisk(const std::filesystem::path& base, const std::string& folder, const std::string& name) {
    // Room for the temporary file's name beside the entry's.
    if (folder.size() + 1 + name.size() + kTemporaryNameSize >= size_t(PATH_MAX))
        return "the path is too long for the file system.";
    std::filesystem::path at = folder;
    std::string walked;
    bool onDisk = true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part.size() > size_t(NAME_MAX))
            return "a part of it is longer than " + std::to_string(NAME_MAX) + " bytes.";
        at /= part;
        walked += (walked.empty() ? "" : "/") + part;
        if (!onDisk)
            continue;
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(at, error);
        if (status.type() == std::filesystem::file_type::not_found) {
            onDisk = false;
            continue;
        }
        if (error)
            return "\"" + walked + "\" in \"" + folder + "\" cannot be looked at: " + error.message() + ".";
        if (!std::filesystem::is_symlink(status))
            continue;
        const std::filesystem::path target = std::filesystem::canonical(at, error);
        if (error || !inside(base, target))
            return "\"" + walked + "\" in \"" + folder + "\" is a link that leads out of the data folder.";
    }
    return std::string();
}

// The archive's names as the folder will hold them, and every folder on
// their way: names a temporary file must not take.
void addNames(const std::string& name, std::unordered_set<std::string>& names) {
    for (std::filesystem::path path = std::filesystem::path(name).lexically_normal(); !path.empty();
         path = path.parent_path()) {
        std::string text = path.generic_string();
        while (!text.empty() && text.back() == '/')
            text.pop_back();
        if (!names.insert(text).second || !path.has_parent_path())
            break;
    }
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
    // dump unpacked or cloned before keeps its links).
    std::error_code baseError;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, baseError);
    if (baseError) {
        errors += "Could not resolve the folder \"" + folder + "\": " + baseError.message() + "\n";
        return false;
    }
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    std::unordered_set<std::string> names;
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
        refusal = refusalOnDisk(base, folder, entry.name);
        if (!refusal.empty()) {
            errors += "The zipped data folder \"" + zipPath + "\" was not unpacked. Refused the file name \"" +
                      entry.name + "\": " + refusal + "\n";
            return false;
        }
        if (entry.size > kMaxExpandedBytes - total) {
            errors += "The zipped data folder \"" + zipPath + "\" expands to more than " +
                      std::to_string(kMaxExpandedBytes >> 30) + " GiB.\n";
            return false;
        }
        total += entry.size;
        addNames(entry.name, names);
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
        // Whatever is there already, of any kind, is kept and never opened.
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        bool kept = status.type() != std::filesystem::file_type::not_found;
        if (kept && error) {
            errors += "Could not look at \"" + path.string() + "\": " + error.message() + "\n";
            return false;
        }
        if (!kept && !writeEntry(archive.get(), entry, path, names, kept, errors))
            return false;
        if (kept)
            notes += "+ Kept the existing file " + path.string() + "\n";
    }
    return true;
}

} // namespace SceneDumpArchive
