#include "UI/AssetLibraryScan.h"

#include "App/App/Application.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/FileSystem.h"
#include "Base/StringUtils.h"
#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Project.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

QString toQ(const std::string& text) { return QString::fromStdString(text); }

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

    AssetLibrary local{"local", "Current Project's Asset Library", "", "", project->localAssetsExpandedDirectories()};
    local.folder = G3D::FilePath::parent(project->currentFilePath()) + project->localAssetsFilePath();
    local.scanFolder = G3D::FilePath::removeTrailingSlash(local.folder);
    libraries.push_back(std::move(local));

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
    const QStringList names = QDir(toQ(folder)).entryList();
    parent->size = names.size();

    std::map<std::string, std::shared_ptr<AssetEntry>> fresh;
    for (const QString& listed : names) {
        if (listed == QLatin1String(".") || listed == QLatin1String(".."))
            continue;
        const std::string name = listed.toStdString();
        const std::string path = folder + "/" + name;
        if (m_assets.count(path))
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
        entry->filePath = path;
        if (libraryFolder.empty()) {
            entry->relativePath = path;
        } else if (path.find(libraryFolder) != std::string::npos) {
            entry->relativePath = path.substr(libraryFolder.size());
            if (!entry->relativePath.empty() && entry->relativePath.front() == '/')
                entry->relativePath.erase(0, 1);
        } else {
            entry->relativePath = path;
        }
        entry->extension = G3D::toLower(G3D::FilePath::ext(path));
        entry->name = G3D::FilePath::base(path);

        const QFileInfo info(toQ(path));
        // A link out of the library is listed as what its name says, never
        // entered: the library holds what lies in its folder.
        const bool isFolder = info.isDir() && (!info.isSymLink() || insideLibrary(path));
        if (isFolder) {
            if (libraryId == "daz" && parent->type == AssetEntryTypeLibrary &&
                !isAdmittedDazFolder(entry->relativePath))
                continue;
            entry->type = AssetEntryTypeGroup;
        } else {
            entry->type = typeForExtension(entry->extension);
        }
        entry->createdTime = seconds(info.birthTime());
        entry->modifiedTime = seconds(info.lastModified());
        if (info.isFile()) {
            entry->size = info.size();
        } else if (isFolder) {
            entry->size = names.size();
            entry->extension.clear();
            auto saved = expanded.find(entry->relativePath);
            if (saved != expanded.end()) {
                entry->expanded = saved->second;
                logStream() << "Prev expand " << path << " " << (saved->second ? 1 : 0) << "\n";
            }
        }
        if (forgetItem)
            forgetItem(path);
        entry->parent = parent;
        parent->children.push_back(entry);
        fresh.emplace(path, entry);
    }

    std::set<std::string> hide;
    for (const auto& [path, entry] : fresh) {
        if (m_options.useAlembic && alembicReplaces(entry->extension) &&
            G3D::FileSystem::exists(G3D::FilePath::noExt(path) + ".abc"))
            hide.insert(path);
        if (m_options.imagePreviews && takesPreviewImage(entry->extension)) {
            for (const char* suffix : {".png", ".tip.png"}) {
                const std::string candidate = G3D::FilePath::noExt(path) + suffix;
                if (fresh.count(candidate)) {
                    entry->previewPath = candidate;
                    hide.insert(candidate);
                }
            }
        }
    }

    for (const auto& [path, entry] : fresh) {
        if (hide.count(path)) {
            entry->hidden = true;
            continue;
        }
        m_assets.emplace(path, entry);
        if (entry->type != AssetEntryTypeGroup)
            continue;
        // A link to a folder this scan already walks is listed, not entered.
        if (!visit(path))
            continue;
        scanFolder(libraryId, libraryFolder, expanded, path, entry);
    }
}
