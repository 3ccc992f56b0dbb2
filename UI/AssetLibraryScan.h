#pragma once
// Turns library folders into the application's tree of asset entries: one
// directory read per folder with the entry types it returns, one status
// read per name listed (its times and size are shown), no file opened. Files that
// another entry consumes (a model's preview image, a model replaced by its
// Alembic file) stay among their parent's children, hidden. Paths already in
// the map are skipped with everything below them, so a second run over the
// same map only adds what is new at the known folders' level.

#include "Core/AssetEntry.h"

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Application;
class Project;

struct AssetLibrary {
    std::string id;
    // The library entry's name.
    std::string label;
    // As configured: the key of the library entry in grouped mode.
    std::string folder;
    // The folder scanned and cut off the entries' relative paths.
    std::string scanFolder;
    // Saved expansion by relative path; the empty key is the library's own.
    std::map<std::string, bool> expanded;
};

class AssetLibraryScan {
public:
    using AssetMap = std::map<std::string, std::shared_ptr<AssetEntry>>;

    struct Options {
        bool grouped = true;
        bool useAlembic = false;
        bool imagePreviews = false;
    };

    AssetLibraryScan(AssetMap& assets, std::shared_ptr<AssetEntry> root, const Options& options);

    // Told of every new entry's path, so that a stale tree item recorded
    // under it is forgotten.
    std::function<void(const std::string&)> forgetItem;

    // The libraries of the open project in scan order: primitive, DAZ (only
    // when its folder exists), the project's own, then the external ones.
    static std::vector<AssetLibrary> librariesOf(Application& application);
    // The folder of the project's own library; empty for a project without
    // a file, which has none yet.
    static std::string localLibraryFolder(const Project& project);

    void scanLibraries(const std::vector<AssetLibrary>& libraries);
    void scanLibrary(const AssetLibrary& library);
    void scanFolder(const std::string& libraryId, const std::string& libraryFolder,
                    const std::map<std::string, bool>& expanded, const std::string& folder,
                    std::shared_ptr<AssetEntry> parent);

    // By the lower-cased extension; 0 for anything unknown.
    static AssetEntryType typeForExtension(const std::string& extension);
    // The type of a file by its name's extension in any case ("X.PSD" is a
    // layered image like "x.psd").
    static AssetEntryType typeForPath(const std::string& path);
    // The top-level DAZ folders the scan admits.
    static bool isAdmittedDazFolder(const std::string& relativePath);

    // No scan lists more entries than this: a library folder may hold, or
    // link to, a whole disk.
    static constexpr size_t kMaxEntries = 50000;
    // Empty, or the line (ending in "\n") saying that the scan stopped at
    // kMaxEntries.
    const std::string& limitMessage() const { return m_limitMessage; }

private:
    // Marks the folder visited; false when it was already, so that a link
    // back to an ancestor (or to a sibling already walked) is not descended.
    bool visit(const std::string& folder);
    // Whether a path, links resolved, lies inside the library being scanned.
    bool insideLibrary(const std::string& path) const;

    AssetMap& m_assets;
    std::shared_ptr<AssetEntry> m_root;
    Options m_options;
    std::set<std::pair<dev_t, ino_t>> m_visited;
    // The scanned library's folder with its links resolved.
    std::string m_libraryRoot;
    size_t m_entries = 0;
    std::string m_limitMessage;
};
