#include "UI/AssetLibraryScan.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/FileSystem.h"
#include "Base/StringUtils.h"
#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace {

int64_t seconds(const QDateTime& time) { return time.isValid() ? time.toSecsSinceEpoch() : 0; }

bool isOneOf(const std::string& value, std::initializer_list<const char*> set)
{
    return std::any_of(set.begin(), set.end(), [&](const char* item) { return value == item; });
}

// Model files an Alembic file of the same name replaces.
bool alembicReplaces(const std::string& extension) { return isOneOf(extension, {"obj", "3ds", "lbg", "zqe"}); }

// Model files that may have a preview image beside them.
bool takesPreviewImage(const std::string& extension)
{
    return isOneOf(extension, {"any", "obj", "3ds", "lbg", "zqe", "duf", "abc", "dsf"});
}

// Seconds since the epoch of a file time, as QDateTime gives them for the
// milliseconds QFileInfo reads.
int64_t seconds(const struct statx_timestamp& time)
{
    const int64_t msecs = int64_t(time.tv_sec) * 1000 + int64_t(time.tv_nsec) / 1000000;
    return msecs / 1000;
}

// One name of a folder listing.
struct Listed {
    std::string name;
    // Ordering key: the name lower-cased. Plain bytes while every name of
    // the folder is ASCII, where they order as the UTF-16 text would; wide
    // is filled for all names of a folder holding any other.
    std::string key;
    QString wide;
    bool isLink = false;
    bool isFolder = false;
    bool isFile = false;
    // Whether status holds the entry's status, a link's target's.
    bool stated = false;
    struct statx status {};
};

bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

constexpr unsigned kStatusMask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_INO;

// The status of a name in the folder open as folderFd, links followed
// unless noFollow.
bool statusOf(int folderFd, const std::string& name, bool noFollow, struct statx& status)
{
    return ::statx(folderFd, name.c_str(), noFollow ? AT_SYMLINK_NOFOLLOW : 0, kStatusMask, &status) == 0;
}

// A folder read once, with the entry types the directory read gives: the
// names a default QDir listing holds (no name starting with a dot but "."
// and "..", only files and folders, links followed, so that a broken link
// or a pipe is left out), in its order: by the lower-cased name. Only links
// and entries of unknown type are looked at on the way; the others' status
// is read when an entry is made of them.
class FolderListing {
public:
    explicit FolderListing(const std::string& folder)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        m_dir = ::fdopendir(fd);
        if (!m_dir) {
            ::close(fd);
            return;
        }
        const int folderFd = ::dirfd(m_dir);
        bool ascii = true;
        while (const dirent* read = ::readdir(m_dir)) {
            std::string name = read->d_name;
            if (name == "." || name == "..") {
                ++m_count;
                continue;
            }
            if (name.empty() || name.front() == '.')
                continue;
            Listed listed;
            unsigned char type = read->d_type;
            if (type == DT_UNKNOWN) {
                struct statx own {};
                if (!statusOf(folderFd, name, true, own))
                    continue;
                type = S_ISLNK(own.stx_mode) ? DT_LNK : IFTODT(own.stx_mode);
                if (type != DT_LNK) {
                    listed.status = own;
                    listed.stated = true;
                }
            }
            if (type == DT_LNK) {
                listed.isLink = true;
                if (!statusOf(folderFd, name, false, listed.status))
                    continue;
                listed.stated = true;
                type = IFTODT(listed.status.stx_mode);
            }
            // Whatever is there counts for a model's Alembic file, as a
            // test for its existence would have it.
            if (type != DT_DIR && type != DT_REG) {
                m_others.push_back(std::move(name));
                continue;
            }
            listed.isFolder = type == DT_DIR;
            listed.isFile = type == DT_REG;
            ascii = ascii && isAscii(name);
            listed.key = G3D::toLower(name);
            listed.name = std::move(name);
            m_entries.push_back(std::move(listed));
            ++m_count;
        }
        if (ascii) {
            std::stable_sort(m_entries.begin(), m_entries.end(),
                             [](const Listed& a, const Listed& b) { return a.key < b.key; });
        } else {
            for (Listed& listed : m_entries)
                listed.wide = QString::fromStdString(listed.name).toLower();
            std::stable_sort(m_entries.begin(), m_entries.end(),
                             [](const Listed& a, const Listed& b) { return a.wide < b.wide; });
        }
        m_present.reserve(m_entries.size() + m_others.size());
        for (const Listed& listed : m_entries)
            m_present.push_back(listed.name);
        for (const std::string& other : m_others)
            m_present.push_back(other);
        std::sort(m_present.begin(), m_present.end());
    }
    ~FolderListing()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    std::vector<Listed>& entries() { return m_entries; }
    // The count a QDir listing gives, "." and ".." included.
    int count() const { return m_count; }
    // Whether the name exists in the folder, links followed.
    bool holds(std::string_view name) const { return std::binary_search(m_present.begin(), m_present.end(), name); }

    // Reads the entry's status once; false when it is gone.
    bool stat(Listed& listed)
    {
        if (!listed.stated && m_dir)
            listed.stated = statusOf(::dirfd(m_dir), listed.name, false, listed.status);
        return listed.stated;
    }

private:
    DIR* m_dir = nullptr;
    std::vector<Listed> m_entries;
    // Names that are neither file nor folder, such as pipes.
    std::vector<std::string> m_others;
    // Every name above, sorted; they stay where they are once listed.
    std::vector<std::string_view> m_present;
    int m_count = 0;
};

} // namespace

AssetLibraryScan::AssetLibraryScan(AssetMap& assets, std::shared_ptr<AssetEntry> root, const Options& options)
    : m_assets(assets), m_root(std::move(root)), m_options(options)
{
}

AssetEntryType AssetLibraryScan::typeForExtension(const std::string& extension)
{
    if (extension == "zqn")
        return AssetEntryTypePanel;
    if (isOneOf(extension, {"tif", "tiff", "jpg", "jpeg", "bmp", "png", "gif", "tga", "dds"}))
        return AssetEntryTypeImage;
    if (extension == "psd")
        return AssetEntryTypeLayeredImage;
    if (isOneOf(extension,
                {"any", "obj", "3ds", "lbg", "usd", "usda", "usdc", "usdz", "zqe", "duf", "abc", "dsf"}))
        return AssetEntryTypeGeometry;
    if (isOneOf(extension, {"wav", "mp3", "aac", "aiff", "m4a", "mp4", "ogg", "mpg", "flac", "mpc", "mkv", "qt",
                            "mov", "aif"}))
        return AssetEntryTypeAudio;
    return AssetEntryTypeUnknown;
}

AssetEntryType AssetLibraryScan::typeForPath(const std::string& path)
{
    return typeForExtension(G3D::toLower(G3D::FilePath::ext(path)));
}

bool AssetLibraryScan::isAdmittedDazFolder(const std::string& relativePath)
{
    return isOneOf(relativePath,
                   {"Animals", "Environments", "People", "Props", "Scene Builder", "Scenes", "DAZ Studio Tutorials"});
}

std::string AssetLibraryScan::localLibraryFolder(const Project& project)
{
    if (project.projectFolder().empty())
        return {};
    return G3D::FilePath::parent(project.currentFilePath()) + project.localAssetsFilePath();
}

std::vector<AssetLibrary> AssetLibraryScan::librariesOf(Application& application)
{
    std::vector<AssetLibrary> libraries;
    Project* project = application.project();
    if (!project)
        return libraries;

    AssetLibrary primitive{"primitive", "Quarvel Primitives Asset Library", "", "",
                           project->primitiveAssetsExpandedDirectories()};
    application.primitiveAssetsFilePath(primitive.folder);
    primitive.scanFolder = G3D::FilePath::removeTrailingSlash(primitive.folder);
    libraries.push_back(std::move(primitive));

    AssetLibrary daz{"daz", "DAZ Content Asset Library", "", "", {}};
    application.dazAssetsFilePath(daz.folder);
    if (!daz.folder.empty() && G3D::FileSystem::exists(daz.folder)) {
        daz.scanFolder = G3D::FilePath::removeTrailingSlash(daz.folder);
        libraries.push_back(std::move(daz));
    }

    // A project without a file has no folder, so no library of its own yet:
    // its folder would name the process's current folder.
    if (!project->projectFolder().empty()) {
        AssetLibrary local{"local", "Current Project's Asset Library", "", "",
                           project->localAssetsExpandedDirectories()};
        local.folder = localLibraryFolder(*project);
        local.scanFolder = G3D::FilePath::removeTrailingSlash(local.folder);
        libraries.push_back(std::move(local));
    }

    for (const auto& directory : project->externalAssetsFilePathsConst()) {
        if (!directory)
            continue;
        libraries.push_back(
            {directory->uuid, directory->label + " Asset Library", directory->path, directory->path,
             directory->expandedFolders});
    }
    return libraries;
}

void AssetLibraryScan::scanLibraries(const std::vector<AssetLibrary>& libraries)
{
    logStream() << "QAssetsPaletteWidget::updateLibraryPaths() ----------------------------\n";
    for (const AssetLibrary& library : libraries)
        scanLibrary(library);
    logStream() << std::string(84, '-') << "\n";
}

void AssetLibraryScan::scanLibrary(const AssetLibrary& library)
{
    std::shared_ptr<AssetEntry> parent = m_root;
    if (m_options.grouped) {
        auto known = m_assets.find(library.folder);
        if (known != m_assets.end()) {
            parent = known->second;
        } else {
            auto entry = std::make_shared<AssetEntry>();
            entry->libraryId = library.id;
            entry->name = library.label;
            entry->filePath = library.folder;
            entry->type = AssetEntryTypeLibrary;
            entry->parent = m_root;
            const QStringList names = QDir(toQ(library.folder)).entryList();
            entry->size = names.size();
            if (library.id != "daz") {
                auto saved = library.expanded.find(std::string());
                entry->expanded = saved != library.expanded.end() && saved->second;
            }
            const QFileInfo info(toQ(library.folder));
            entry->createdTime = seconds(info.birthTime());
            entry->modifiedTime = seconds(info.lastModified());
            m_root->children.push_back(entry);
            m_assets.emplace(entry->filePath, entry);
            parent = entry;
        }
    }
    std::error_code unresolved;
    m_libraryRoot = std::filesystem::canonical(library.scanFolder, unresolved).string();
    if (unresolved)
        m_libraryRoot.clear();
    visit(library.scanFolder);
    scanFolder(library.id, library.scanFolder, library.expanded, library.scanFolder, parent);
}

bool AssetLibraryScan::visit(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return false;
    return m_visited.insert({status.st_dev, status.st_ino}).second;
}

bool AssetLibraryScan::insideLibrary(const std::string& path) const
{
    std::error_code unresolved;
    const std::string resolved = std::filesystem::canonical(path, unresolved).string();
    if (unresolved || m_libraryRoot.empty())
        return false;
    return resolved.size() > m_libraryRoot.size() && resolved.compare(0, m_libraryRoot.size(), m_libraryRoot) == 0 &&
           (resolved[m_libraryRoot.size()] == '/' || m_libraryRoot == "/");
}

void AssetLibraryScan::scanFolder(const std::string& libraryId, const std::string& libraryFolder,
                                  const std::map<std::string, bool>& expanded, const std::string& folder,
                                  std::shared_ptr<AssetEntry> parent)
{
    FolderListing listing(folder);
    parent->size = listing.count();

    // The new entries of the folder, in the listing's order.
    struct Fresh {
        std::shared_ptr<AssetEntry> entry;
        const Listed* listed = nullptr;
        // Where the path goes in the map, as it was when the name was
        // listed: a hint, so that adding it costs no second search.
        AssetMap::iterator place;
        bool hidden = false;
    };
    std::vector<Fresh> fresh;
    fresh.reserve(listing.entries().size());
    for (Listed& listed : listing.entries()) {
        const std::string& name = listed.name;
        std::string path;
        path.reserve(folder.size() + 1 + name.size());
        path.append(folder).append(1, '/').append(name);
        const AssetMap::iterator place = m_assets.lower_bound(path);
        if (place != m_assets.end() && place->first == path)
            continue;
        if (m_entries >= kMaxEntries) {
            if (m_limitMessage.empty()) {
                m_limitMessage = G3D::format("The asset libraries hold more than %zu entries; those past them are "
                                             "not listed.\n",
                                             kMaxEntries);
                logStream() << m_limitMessage;
            }
            break;
        }
        ++m_entries;

        auto entry = std::make_shared<AssetEntry>();
        entry->libraryId = libraryId;
        if (libraryFolder.empty()) {
            entry->relativePath = path;
        } else if (path.find(libraryFolder) != std::string::npos) {
            entry->relativePath = path.substr(libraryFolder.size());
            if (!entry->relativePath.empty() && entry->relativePath.front() == '/')
                entry->relativePath.erase(0, 1);
        } else {
            entry->relativePath = path;
        }
        // The name holds no slash: its extension and base are the path's.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            entry->extension = G3D::toLower(name.substr(dot + 1));
            entry->name = name.substr(0, dot);
        } else {
            entry->name = name;
        }

        // An entry gone since the listing reads as nothing at all.
        const bool there = listing.stat(listed);
        // A link out of the library is listed as what its name says, never
        // entered: the library holds what lies in its folder.
        const bool isFolder = there && listed.isFolder && (!listed.isLink || insideLibrary(path));
        if (isFolder) {
            if (libraryId == "daz" && parent->type == AssetEntryTypeLibrary &&
                !isAdmittedDazFolder(entry->relativePath))
                continue;
            entry->type = AssetEntryTypeGroup;
        } else {
            entry->type = typeForExtension(entry->extension);
        }
        if (there) {
            const struct statx& status = listed.status;
            entry->createdTime = (status.stx_mask & STATX_BTIME) ? seconds(status.stx_btime) : 0;
            entry->modifiedTime = seconds(status.stx_mtime);
        }
        if (there && listed.isFile) {
            entry->size = int64_t(listed.status.stx_size);
        } else if (isFolder) {
            entry->size = listing.count();
            entry->extension.clear();
            auto saved = expanded.find(entry->relativePath);
            if (saved != expanded.end()) {
                entry->expanded = saved->second;
                logStream() << "Prev expand " << path << " " << (saved->second ? 1 : 0) << "\n";
            }
        }
        if (forgetItem)
            forgetItem(path);
        entry->filePath = std::move(path);
        entry->parent = parent;
        parent->children.push_back(entry);
        fresh.push_back({std::move(entry), &listed, place, false});
    }

    // Taken in the order of their paths, which share the folder: by name.
    std::vector<Fresh*> byName(fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i)
        byName[i] = &fresh[i];
    std::sort(byName.begin(), byName.end(),
              [](const Fresh* a, const Fresh* b) { return a->listed->name < b->listed->name; });
    const auto named = [&](const std::string& name) -> Fresh* {
        const auto at = std::lower_bound(byName.begin(), byName.end(), name,
                                         [](const Fresh* f, const std::string& n) { return f->listed->name < n; });
        return at != byName.end() && (*at)->listed->name == name ? *at : nullptr;
    };

    for (Fresh* f : byName) {
        AssetEntry& entry = *f->entry;
        const std::string& name = f->listed->name;
        if (m_options.useAlembic && alembicReplaces(entry.extension) &&
            listing.holds(G3D::FilePath::noExt(name) + ".abc"))
            f->hidden = true;
        if (m_options.imagePreviews && takesPreviewImage(entry.extension)) {
            const std::string base = G3D::FilePath::noExt(name);
            for (const char* suffix : {".png", ".tip.png"}) {
                if (Fresh* preview = named(base + suffix)) {
                    entry.previewPath = preview->entry->filePath;
                    preview->hidden = true;
                }
            }
        }
    }

    for (Fresh* f : byName) {
        const std::shared_ptr<AssetEntry>& entry = f->entry;
        if (f->hidden) {
            entry->hidden = true;
            continue;
        }
        m_assets.emplace_hint(f->place, entry->filePath, entry);
        if (entry->type != AssetEntryTypeGroup)
            continue;
        // A link to a folder this scan already walks is listed, not entered.
        const struct statx& status = f->listed->status;
        if (!m_visited.insert({makedev(status.stx_dev_major, status.stx_dev_minor), ino_t(status.stx_ino)}).second)
            continue;
        scanFolder(libraryId, libraryFolder, expanded, entry->filePath, entry);
    }
}
