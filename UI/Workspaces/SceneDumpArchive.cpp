#include "UI/Workspaces/SceneDumpArchive.h"

#include "Base/WriteAll.h"
#include "UI/Workspaces/SceneDump.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <unordered_map>
#include <utility>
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
constexpr size_t kTemporaryDigits = 16;
// The prefix, the digits and the slash before them.
constexpr size_t kTemporaryNameSize = sizeof kTemporaryPrefix - 1 + kTemporaryDigits + 1;

// One name of the archive's tree, a folder or a file, with what the disk
// holds there, looked at once per import however many entries lead through
// it.
struct Node {
    enum class Disk {
        Absent,
        Folder, // a folder, or a link to one inside the data folder
        Other,  // a file, FIFO, link to a file ... anything but a folder
    };
    Node* parent = nullptr;
    std::string part; // the name in the parent folder
    std::unordered_map<std::string, Node*> children;
    bool file = false;   // an entry of the archive is a file here
    bool folder = false; // a folder entry, or a folder on the way to another entry
    Disk disk = Disk::Absent;
    // Why nothing may be unpacked at or through it, as the disk holds it.
    std::string refusal;
    // The folder is there: found on disk or made by this unpacking.
    bool made = false;
};

// The archive's names as a tree of folders; nodes keep their addresses.
struct Tree {
    Node root;
    std::deque<Node> nodes;
    size_t folders = 0;
};

struct Entry {
    zip_uint64_t index = 0;
    std::string name; // relative to the folder
    uint64_t size = 0;
    bool directory = false;
    Node* node = nullptr;
};

// A node's name relative to the folder ("a/b"); for messages and for the
// few folders made or listed.
std::string relativeName(const Node* node) {
    std::vector<const Node*> chain;
    for (; node && node->parent; node = node->parent)
        chain.push_back(node);
    std::string name;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        name += (name.empty() ? "" : "/") + (*it)->part;
    return name;
}

std::string pathOf(const std::string& folder, const Node* node) {
    const std::string name = relativeName(node);
    return name.empty() ? folder : folder + "/" + name;
}

bool isTemporaryName(const std::string& name) {
    constexpr size_t prefix = sizeof kTemporaryPrefix - 1;
    if (name.size() != prefix + kTemporaryDigits || name.compare(0, prefix, kTemporaryPrefix) != 0)
        return false;
    return std::all_of(name.begin() + prefix, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A new regular file in folder under a name that no entry of the archive
// has there: O_EXCL never opens what is there (an earlier import's file, a
// link, a FIFO), and a name an entry could take later is not used. -1, with
// the error in errno, when none can be made.
int createTemporary(const std::string& folder, const Node& folderNode, std::string& temp) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr char kHex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string base = kTemporaryPrefix;
        for (uint64_t bits = random(), i = 0; i < kTemporaryDigits; ++i, bits >>= 4)
            base += kHex[bits & 15];
        if (folderNode.children.count(base))
            continue;
        temp = folder + "/" + base;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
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
bool writeEntry(zip_t* archive, const Entry& entry, const std::string& target, bool& kept, std::string& errors) {
    kept = false;
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, entry.index, 0));
    if (!file) {
        errors += "Could not read \"" + entry.name + "\" in the zipped data folder: " + zip_strerror(archive) + "\n";
        return false;
    }
    std::string temp;
    const int fd = createTemporary(target.substr(0, target.rfind('/')), *entry.node->parent, temp);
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
        if (const int error = G3D::writeAll(fd, buffer.data(), size_t(got))) {
            failure = std::strerror(error);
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

// What the disk holds at a new node whose parent folder is on disk; at is
// its path through the folder as the entry spells it. A link is judged by
// where it leads: out of the folder, or nowhere, it is refused.
void lookOnDisk(Node& node, const std::filesystem::path& base, const std::string& folder, const std::string& at) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(at, error);
    if (status.type() == fs::file_type::not_found) {
        node.disk = Node::Disk::Absent;
        return;
    }
    if (error) {
        node.refusal =
            "\"" + relativeName(&node) + "\" in \"" + folder + "\" cannot be looked at: " + error.message() + ".";
        return;
    }
    fs::file_type type = status.type();
    if (type == fs::file_type::symlink) {
        const fs::path target = fs::canonical(at, error);
        if (error || !inside(base, target)) {
            node.refusal =
                "\"" + relativeName(&node) + "\" in \"" + folder + "\" is a link that leads out of the data folder.";
            return;
        }
        type = fs::status(target, error).type();
    }
    node.disk = type == fs::file_type::directory ? Node::Disk::Folder : Node::Disk::Other;
    node.made = node.disk == Node::Disk::Folder;
}

// Places the entry in the tree and checks it against the archive's other
// names and the disk; the reason it cannot be unpacked, or empty. A part
// longer than a file name may be, or a path longer than the system takes,
// is refused, as is a name the archive holds both as a file and as a
// folder (in either order), a folder where the disk holds something else,
// and a part that is a link leading out of the folder (or nowhere) or that
// cannot be looked at. What does not exist yet is made by the unpacking
// itself, as plain folders and files.
std::string place(Tree& tree, Entry& entry, const std::filesystem::path& base, const std::string& folder) {
    const std::string& name = entry.name;
    // Room for the temporary file's name beside the entry's.
    if (folder.size() + 1 + name.size() + kTemporaryNameSize >= size_t(PATH_MAX))
        return "the path is too long for the file system.";
    Node* node = &tree.root;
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
        // node holds part: it is a folder.
        if (node->file)
            return "\"" + relativeName(node) + "\" is also a file of the archive.";
        if (node->disk == Node::Disk::Other)
            return "\"" + relativeName(node) + "\" in \"" + folder + "\" is not a folder.";
        if (!node->folder && node != &tree.root && ++tree.folders > size_t(kMaxFolders))
            return "the archive holds more than " + std::to_string(kMaxFolders) + " folders.";
        node->folder = true;
        Node*& child = node->children[part];
        if (!child) {
            Node& made = tree.nodes.emplace_back();
            made.parent = node;
            made.part = part;
            child = &made;
            // Below a folder the disk does not hold, nothing is there yet.
            if (node->disk == Node::Disk::Folder)
                lookOnDisk(made, base, folder, folder + "/" + name.substr(0, end));
        }
        node = child;
        if (!node->refusal.empty())
            return node->refusal;
    }
    if (node == &tree.root)
        return entry.directory ? std::string() : "it names the folder itself.";
    const size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!entry.directory && (last.empty() || last == "."))
        return "it names a folder, not a file.";
    if (entry.directory) {
        if (node->file)
            return "the archive also holds it as a file.";
        if (node->disk == Node::Disk::Other)
            return "\"" + relativeName(node) + "\" in \"" + folder + "\" is not a folder.";
        if (!node->folder && ++tree.folders > size_t(kMaxFolders))
            return "the archive holds more than " + std::to_string(kMaxFolders) + " folders.";
        node->folder = true;
    } else {
        if (node->folder)
            return "the archive also holds it as a folder.";
        node->file = true;
    }
    entry.node = node;
    return std::string();
}

// Makes the folder of node and those above it that are not there yet, each
// once per unpacking. False, with a line appended to errors, when one
// cannot be made.
bool makeFolder(Node* node, const std::string& folder, std::string& errors) {
    std::vector<Node*> missing;
    for (; node && !node->made; node = node->parent)
        missing.push_back(node);
    if (missing.empty())
        return true;
    std::string path = pathOf(folder, node);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        path += "/" + (*it)->part;
        if (::mkdir(path.c_str(), 0777) != 0) {
            const int error = errno;
            struct stat status;
            // One there already, or a link inside to one (checked before).
            if (error != EEXIST || ::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
                errors += "Could not create the folder \"" + path + "\": " + std::strerror(error) + "\n";
                return false;
            }
        }
        (*it)->made = true;
    }
    return true;
}

// Removes what an unpacking killed on the way left in the folders the
// archive writes into: regular files named as its temporary files, unless
// the archive itself has that name. Links of that name are left, and never
// followed.
void removeLeftovers(const Tree& tree, const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<const Node*, std::string>> pending{{&tree.root, folder}};
    while (!pending.empty()) {
        const auto [node, path] = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code ignored;
            if (isTemporaryName(name) && !node->children.count(name) &&
                fs::is_regular_file(it->symlink_status(ignored)))
                fs::remove(it->path(), ignored);
        }
        for (const auto& [part, child] : node->children)
            if (child->folder && child->made)
                pending.emplace_back(child, path + "/" + part);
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

    // Every entry is checked before anything is written: by its name, against
    // the archive's other names, and by where its path leads through the
    // links the folder already holds (a dump unpacked or cloned before keeps
    // its links).
    std::error_code baseError;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, baseError);
    if (baseError) {
        errors += "Could not resolve the folder \"" + folder + "\": " + baseError.message() + "\n";
        return false;
    }
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    Tree tree;
    tree.root.folder = true;
    {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(folder, error);
        tree.root.disk = std::filesystem::is_directory(status) ? Node::Disk::Folder : Node::Disk::Absent;
    }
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
        refusal = place(tree, entry, base, folder);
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
        entries.push_back(std::move(entry));
    }

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        errors += "Could not create the folder \"" + folder + "\": " + error.message() + "\n";
        return false;
    }
    tree.root.made = true;
    removeLeftovers(tree, folder);
    for (const Entry& entry : entries) {
        // A folder entry at the folder itself.
        if (!entry.node)
            continue;
        if (!makeFolder(entry.directory ? entry.node : entry.node->parent, folder, errors))
            return false;
        if (entry.directory)
            continue;
        const std::string path = folder + "/" + entry.name;
        // Whatever is there already, of any kind, is kept and never opened.
        struct stat status;
        bool kept = ::lstat(path.c_str(), &status) == 0;
        if (!kept && errno != ENOENT) {
            errors += "Could not look at \"" + path + "\": " + std::strerror(errno) + "\n";
            return false;
        }
        if (!kept && !writeEntry(archive.get(), entry, path, kept, errors))
            return false;
        if (kept)
            notes += "+ Kept the existing file " + path + "\n";
    }
    return true;
}

} // namespace SceneDumpArchive
