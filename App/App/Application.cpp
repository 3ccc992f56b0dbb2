/*
 * Keeps the one application object and the data behind it, and fronts both for the code below the
 * interface. State sits in m_data, so many methods only hand out its members. The reset methods
 * refill the swatch and brush lists in place, and a brush library whose clear or load may have
 * given it a texture store of its own is pointed back at the shared one. getAssetFilePath turns a
 * library name and a path into a file path, drawing on the preferences, the open project and the
 * path checks defined just before it.
 */
#include "App/App/Application.h"

#include "App/App/ApplicationData.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/ProjectPanelManager.h"
#include "Base/FileSystem.h"
#include "Base/MacUtils.h"
#include "Core/AssetEntry.h"
#include "Core/AssetsDirectory.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/BrushTextures.h"
#include "Core/ColorSwatch.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "Core/SimpleImage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

Application* Application::self = nullptr;

Application::Application() : m_data(new ApplicationData())
{
    // Runs in the base constructor, so current() already answers while a derived constructor is
    // still at work.
    self = this;
}

Application::~Application()
{
    // Only the registered object clears the pointer. It does so before the data goes, so code that
    // asks for current() during the delete gets null.
    if (self == this)
        self = nullptr;
    // ApplicationData does not delete the panel manager it points to; that happens only through
    // setProjectPanelManager.
    delete m_data;
    m_data = nullptr;
}

Application* Application::current()
{
    return self;
}

Application* CurrentApp()
{
    return Application::current();
}

Workspace* CurrentWorkspace()
{
    Application* app = Application::current();
    return app ? app->currentWorkspace() : nullptr;
}

Project* Application::project() const
{
    return m_data->projectPanelManager ? m_data->projectPanelManager->project() : nullptr;
}

ProjectPanelManager* Application::projectPanelManager()
{
    return m_data->projectPanelManager;
}

const ProjectPanelManager* Application::projectPanelManager() const
{
    return m_data->projectPanelManager;
}

void Application::setProjectPanelManager(ProjectPanelManager* manager, bool deleteOld)
{
    // Passing the installed manager again must not delete it, or the pointer stored next would
    // dangle. With deleteOld false the old manager stays alive and is the caller's concern.
    if (deleteOld && m_data->projectPanelManager && m_data->projectPanelManager != manager)
        delete m_data->projectPanelManager;
    m_data->projectPanelManager = manager;
}

// These accessors return the shared_ptr itself by reference, so a caller can install another
// object as well as change the present one. The tool settings and the current swatch start out
// null.
std::shared_ptr<CanvasToolsSettings>& Application::canvasToolsSettings() { return m_data->canvasToolsSettings; }
std::shared_ptr<StageToolsSettings>& Application::stageToolsSettings() { return m_data->stageToolsSettings; }
std::shared_ptr<ColorSwatch>& Application::currentColorSwatch() { return m_data->currentColorSwatch; }

void Application::setCurrentColorSwatch(std::shared_ptr<ColorSwatch> swatch)
{
    m_data->currentColorSwatch = std::move(swatch);
}

// The reset methods dereference the swatch and brush lists without a null check, so whoever
// assigns through these references must leave a real object there.
std::shared_ptr<ColorSwatches>& Application::quickColorSwatches() { return m_data->quickColorSwatches; }
std::shared_ptr<ColorSwatches>& Application::colorSwatches() { return m_data->colorSwatches; }
std::shared_ptr<BrushPresets>& Application::quickBrushPresets() { return m_data->quickBrushPresets; }
std::shared_ptr<BrushPresets>& Application::brushPresets() { return m_data->brushPresets; }
std::shared_ptr<BrushTextures>& Application::brushTextures() { return m_data->brushTextures; }

const PanelResolutionDefaults& Application::panelResolutionDefaults() const
{
    return m_data->panelResolutionDefaults;
}

std::deque<std::pair<std::string, std::string>>& Application::recentProjects()
{
    return m_data->recentProjects;
}

void Application::setAssetRoot(std::shared_ptr<AssetEntry> root)
{
    m_data->assetRoot = std::move(root);
}

std::shared_ptr<AssetEntry> Application::assetRoot() const
{
    return m_data->assetRoot;
}

std::map<std::string, std::shared_ptr<AssetEntry>>& Application::assets()
{
    return m_data->assets;
}

void Application::resetQuickColorSwatches()
{
    struct Default {
        const char* name;
        G3D::Color3 color;
    };
    // The table order becomes the order in the list. Components run from 0 to 1, so 0.33 in all
    // three is a dark grey.
    static const Default defaults[] = {
        {"Black", G3D::Color3(0.0f, 0.0f, 0.0f)},
        {"Dark Grey", G3D::Color3(0.33f, 0.33f, 0.33f)},
        {"Mid Grey", G3D::Color3(0.5f, 0.5f, 0.5f)},
        {"Light Grey", G3D::Color3(0.87f, 0.87f, 0.87f)},
        {"White", G3D::Color3(1.0f, 1.0f, 1.0f)},
        {"Light Blue", G3D::Color3(0.59f, 0.66f, 0.86f)},
        {"Blue", G3D::Color3(0.19f, 0.33f, 0.73f)},
        {"Red", G3D::Color3(1.0f, 0.08f, 0.07f)},
    };
    // The list object is kept and only its contents change, so other holders of the shared_ptr see
    // the new swatches too.
    ColorSwatches& swatches = *m_data->quickColorSwatches;
    swatches.clear();
    for (const Default& d : defaults)
        swatches.push_back(std::make_shared<ColorSwatch>(d.name, d.color));
}

void Application::resetColorSwatches()
{
    ColorSwatches& swatches = *m_data->colorSwatches;
    // The old swatches are gone before the file is read, so the result rests on the file alone.
    swatches.clear();
    swatches.load(MacUtils::getResourcePath() + "/DefaultSwatches.aco", false);
}

namespace {

// Clearing or replacing a library gives it a texture store of its own. Both
// libraries keep sharing the application's store, where the brush tools look
// textures up, so the textures of the library's presets move into it.
void shareTextures(BrushPresets& presets, const std::shared_ptr<BrushTextures>& store)
{
    // A copy, not a reference, so the library's previous store stays alive through the loop and
    // past the assignment at the end.
    std::shared_ptr<BrushTextures> own = presets.textures();
    if (own == store)
        return;
    for (auto& [uuid, preset] : presets.brushes()) {
        if (!preset)
            continue;
        // A preset can name two textures, and both go through the same steps. An empty uuid means
        // that slot is unused.
        const std::pair<const std::string&, const std::shared_ptr<SimpleImage>&> textures[] = {
            {preset->sampleTextureUuid(), preset->sampleTexture()},
            {preset->patternTextureUuid(), preset->patternTexture()},
        };
        for (const auto& [textureUuid, image] : textures) {
            if (textureUuid.empty())
                continue;
            // The image the preset holds comes first; the library's own store is asked only when
            // the preset has none. If neither has it, nothing is added and the preset keeps its
            // uuid.
            std::shared_ptr<SimpleImage> held = image ? image : (own ? own->get(textureUuid) : nullptr);
            if (!held)
                continue;
            // Stays empty when the library had no store to ask.
            std::string label;
            if (own)
                own->getLabel(textureUuid, label);
            // Added under the uuid it already had, because the preset goes on referring to the
            // texture by that uuid.
            store->add(held, label, textureUuid);
        }
    }
    presets.textures() = store;
}

} // namespace

void Application::shareBrushTextures(BrushPresets& presets)
{
    shareTextures(presets, m_data->brushTextures);
}

void Application::resetBrushPresets()
{
    BrushPresets& presets = *m_data->brushPresets;
    presets.clear();
    std::string errors;
    presets.load(MacUtils::getResourcePath() + "/DefaultBrushPresets.zqb", errors, BrushPresetsLoadReplace);
    // Has to follow the load: only then are the presets there whose textures must move into the
    // shared store.
    shareTextures(presets, m_data->brushTextures);
    // Marked last, so nothing the clear or the load does to the flag can undo it.
    presets.setNeedSave();
}

void Application::resetQuickBrushPresets()
{
    struct Default {
        const char* label;
        const char* abbreviation;
        float radius;
        float flow;
        float opacity;
        float fallOff;
        float spacing;
        bool flowByPressure;
        bool behind;
    };
    // The two flags pick the special cases: the Sketch rows tie flow to pressure and the Fill rows
    // paint behind. Fill 1, for example, gets radius 15, flow 0.9, opacity 1 and behind set.
    static const Default defaults[] = {
        {"Sketch 1 Brush", "SK1", 4.0f, 0.6f, 0.85f, 0.4f, 0.2f, true, false},
        {"Sketch 2 Brush", "SK2", 6.0f, 0.6f, 0.85f, 0.4f, 0.2f, true, false},
        {"Cleanup 1 Brush", "CL1", 5.0f, 0.72f, 1.0f, 0.3f, 0.2f, false, false},
        {"Cleanup 2 Brush", "CL2", 8.0f, 0.97f, 1.0f, 0.36f, 0.23f, false, false},
        {"Fill 1 Brush", "FL1", 15.0f, 0.9f, 1.0f, 0.15f, 0.1f, false, true},
        {"Fill 2 Brush", "FL2", 20.0f, 0.9f, 1.0f, 0.15f, 0.1f, false, true},
    };
    BrushPresets& presets = *m_data->quickBrushPresets;
    presets.clear();
    // Unlike in resetBrushPresets this comes before the refill. The presets built below are given
    // no textures, so switching the store is all that is needed.
    shareTextures(presets, m_data->brushTextures);
    for (const Default& d : defaults) {
        auto preset = std::make_shared<BrushPreset>(d.label);
        preset->setAbbreviatedLabel(d.abbreviation);
        preset->setRadius(d.radius);
        preset->setFlow(d.flow);
        preset->setOpacity(d.opacity);
        preset->setFallOff(d.fallOff);
        preset->setSpacing(d.spacing);
        preset->setSmoothing(true);
        // The other rows keep the flow dynamics that a new BrushPreset starts with, while radius
        // follows pressure in all rows.
        if (d.flowByPressure)
            preset->setFlowDynamics(BrushDynamicsPressure);
        preset->setRadiusDynamics(BrushDynamicsPressure);
        preset->setBehind(d.behind);
        presets.append(preset);
    }
}

void Application::primitiveAssetsFilePath(std::string& out) const
{
    out.clear();
    out = MacUtils::getToolsPath();
    // The closing slash is needed because getAssetFilePath joins folder and file by plain
    // concatenation.
    out += "/PrimitiveAssetLibrary/";
}

// Hands the preference on as stored and adds no slash, so the stored folder must end in "/"
// itself, as the default does.
void Application::dazAssetsFilePath(std::string& out) const
{
    out.clear();
    if (const ApplicationPreferences* prefs = preferences())
        out = prefs->dazLibraryDirectory();
}

namespace {

std::string lowerExtension(const std::string& path)
{
    std::string ext = G3D::FilePath::ext(path);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can have.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// A reference inside a library must name something below the library folder:
// no absolute path and no ".." part.
bool isPlainRelativePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return false;
    size_t start = 0;
    // Walks the parts between slashes. The bound is <= so that the empty part after a trailing
    // slash is visited too; compare accepts a start equal to the size.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Only a whole part counts: "a/../b" is refused at its second part, while "..a/b" passes.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// True when path, with links resolved, lies inside folder (or is it).
bool staysInside(const std::string& folder, const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists and accepts a missing
    // rest, so a file that is not there yet can still be checked.
    fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec)
        return false;
    fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return false;
    root = root.lexically_normal();
    target = target.lexically_normal();
    // Compares part by part rather than as text: "/lib/ab" begins with the text "/lib/a" but is
    // not inside that folder.
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        // A trailing separator leaves an empty last part on the folder.
        if (r->empty())
            continue;
        if (t == target.end() || *r != *t)
            return false;
    }
    return true;
}

} // namespace

// Each branch only finds the library folder; the checks and the join are shared at the end. A
// branch that leaves libraryPath empty thereby has the reference refused.
bool Application::getAssetFilePath(const std::string& library, const std::string& relativePath,
                                   std::string& libraryPath, std::string& fullPath)
{
    Application* app = Application::current();
    const ApplicationPreferences* prefs = app ? app->preferences() : nullptr;
    std::string relative = relativePath;
    Project* proj = project();

    if (library.empty()) {
        // A reference without a library names its file by its own path.
        libraryPath.clear();
        fullPath = relative;
        return true;
    }

    if (library == "local") {
        libraryPath.clear();
        // A project that was never saved has no folder, so no local assets.
        if (proj && !proj->currentFilePath().empty())
            libraryPath = G3D::FilePath::parent(proj->currentFilePath()) + proj->localAssetsFilePath() + "/";
    } else if (library == "primitive") {
        primitiveAssetsFilePath(libraryPath);
        // Prefers an Alembic file beside the native one: "box.ZQE" becomes "box.abc" if that file
        // exists, else the name stays. The swap comes before the checks, so they see the name
        // really used.
        if (prefs && prefs->assetsUseAlembic() && lowerExtension(relative) == "zqe") {
            const std::string candidate = G3D::FilePath::noExt(relative) + ".abc";
            if (G3D::FileSystem::exists(libraryPath + candidate))
                relative = candidate;
        }
    } else if (library == "daz") {
        dazAssetsFilePath(libraryPath);
    } else if (proj) {
        // Any other library name is taken as the uuid of one of the project's external folders.
        // Null entries are skipped and the first match wins.
        for (const auto& dir : proj->externalAssetsFilePathsConst()) {
            if (dir && dir->uuid == library) {
                libraryPath = dir->path + "/";
                break;
            }
        }
    }

    // The order matters: the plain text check runs first, and the file system is touched only for
    // paths that pass it.
    if (libraryPath.empty() || !isPlainRelativePath(relative) ||
        !staysInside(libraryPath, libraryPath + relative)) {
        // Logs the path as it was asked for, not the Alembic name that may have replaced it.
        logStream() << "Application::getAssetFilePath: refused \"" << relativePath << "\" in library \""
                    << library << "\"\n";
        fullPath.clear();
        return false;
    }
    // The joined text, not the link-resolved form that staysInside compared.
    fullPath = libraryPath + relative;
    return true;
}
