// The application object's part of the settings file: the settings version
// and its reset rule, the build stamp, the workspace layout list, recent
// projects, favourite swatches, the brush and swatch files beside the
// settings, the reset of everything, and the palette windows of each layout.

#include "UI/QCustomApplication.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/FileSystem.h"
#include "Base/UsageStatistics.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/ColorSwatch.h"
#include "Core/Log.h"
#include "UI/MacQtUtils.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/SettingsExchange.h"
#include "UI/WorkspaceLayoutSettings.h"
#include "UI/WorkspaceLayouts.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>

#include <string>
#include <vector>

namespace {

// loadSettings reads this key with 0 as its default, so a settings file without a version counts
// as older than kOldestTrustedVersion. It lies outside the groups that resetSettings removes.
const char* const kVersionKey = "App/settingsVersion";
const char* const kWorkspacesGroup = "UI/Workspaces";
// Settings written by a layout older than this are not trusted.
constexpr unsigned kOldestTrustedVersion = 201;

// These are suffixes, not whole file names: dataFile puts them straight after the stem, so the
// leading dot is the separator. A stem ending in Name gives Name.brushesCurrent.zqb.
const char* const kCurrentBrushesFile = ".brushesCurrent.zqb";
const char* const kFavouriteBrushesFile = ".brushesFavourites.zqb";
const char* const kBrushLibraryFile = ".brushPresets.zqb";
const char* const kSwatchesFile = ".colourSwatches.aco";

// Returns an empty string when there is no configuration folder. The callers test for that, since
// a bare suffix would otherwise name a file in the working directory.
std::string dataFile(const char* suffix) {
    const std::string stem = QCustomApplication::settingsDataFileStem();
    return stem.empty() ? std::string() : stem + suffix;
}

// The workspace widget's own part of a layout: its members once it has
// them, the layout functions over its public face until then.
template <class Widget>
void resetWorkspaceWidgetLayout(Widget* widget, const std::string& id) {
    if (!widget)
        return;
    // The test has to stay inside a template. Only there may a missing member make the requires
    // expression false and leave the other branch uncompiled; in an ordinary function it would be
    // a compile error.
    if constexpr (requires { widget->resetUISettings(id); })
        widget->resetUISettings(id);
    else
        WorkspaceLayoutSettings::reset(*widget, id);
}

template <class Widget>
void loadWorkspaceWidgetLayout(Widget* widget, const std::string& id) {
    // A null widget is accepted, so loadUISettings can pass m_workspaceWidget without testing it
    // first.
    if (!widget)
        return;
    if constexpr (requires { widget->loadUISettings(id); })
        widget->loadUISettings(id);
    else
        WorkspaceLayoutSettings::load(*widget, id);
}

// The areas keep the order of QGuiApplication::screens(). loadUISettings relies on that when it
// uses an index into this list to pick a QScreen.
std::vector<QRect> availableScreenAreas() {
    std::vector<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    return areas;
}

} // namespace

// The domain is written back to front: a domain a.b and an application named c give a stem ending
// in /b.a.c. The domain and the application name must be set before the first call, and a later
// change of either would make the program look for its data files under another name.
std::string QCustomApplication::settingsDataFileStem() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    if (config.isEmpty())
        return std::string();
    const std::string domain = QCoreApplication::organizationDomain().toStdString();
    return config.toStdString() + "/" + G3D::FilePath::ext(domain) + "." + G3D::FilePath::base(domain) + "." +
           QCoreApplication::applicationName().toStdString();
}

// ---------------------------------------------------------------- workspace list

void QCustomApplication::setWorkspaceUIs(const std::deque<std::string>& ids) { m_workspaceUIIds = ids; }

// The labels are keyed by layout id. saveSettings leaves out an id that has no label here, so a
// layout added through setWorkspaceUIs needs its label too or it is gone after the next start.
void QCustomApplication::setWorkspaceUILabels(const std::map<std::string, std::string>& labels) {
    m_workspaceUILabels = labels;
}

// Only records the choice; the windows do not change until loadUISettings is called, as
// resetAllSettings does. The old id must be copied to the previous one before it is overwritten.
void QCustomApplication::setCurrentWorkspaceUI(const std::string& id) {
    cly::Countly::getInstance().RecordEvent("Application", {{"SetCurrentWorkspace", id}}, 1);
    m_previousWorkspaceUI = m_currentWorkspaceUI;
    m_currentWorkspaceUI = id;
}

// Leaves the current layout as it is. The choice shows at the next loadSettings, which makes the
// primary layout the current one.
void QCustomApplication::setPrimaryWorkspaceUI(const std::string& id) {
    cly::Countly::getInstance().RecordEvent("Application", {{"SetPrimaryWorkspace", id}}, 1);
    m_primaryWorkspaceUI = id;
}

// Used by loadSettings when the store holds no layouts, which is also the state after
// resetSettings. The keys below must match the built-in ids, because list and labels are joined by
// id. The labels are translated here once and then saved as text, so later starts read back the
// stored wording.
void QCustomApplication::installDefaultWorkspaceUIs() {
    m_workspaceUIIds.assign(WorkspaceLayouts::builtInIds().begin(), WorkspaceLayouts::builtInIds().end());
    m_workspaceUILabels = {
        {"Thumbnailing", tr("Canvas Thumbnailing").toStdString()},
        {"Canvas", tr("Canvas Drawing").toStdString()},
        {"Stage", tr("Stage 3D Layout").toStdString()},
        {"Edit", tr("Editing Timeline").toStdString()},
    };
    m_currentWorkspaceUI = "Canvas";
    m_primaryWorkspaceUI = "Canvas";
    m_previousWorkspaceUI = "Thumbnailing";
}

// ---------------------------------------------------------------- load

void QCustomApplication::loadSettings() {
    SessionSettings session;
    QSettings& settings = session.get();
    const unsigned version = settings.value(QLatin1String(kVersionKey), 0u).toUInt();
    logStream() << "QCustomApplication::loadSettings " << version << "\n";
    // Only raises the flag: nothing is deleted here and the load goes on with the values it finds.
    // Version 200 sets it, 201 does not.
    m_settingsResetPending = version < kOldestTrustedVersion;

    // Both are emptied first because resetAllSettings loads a second time in the same run; the
    // stored layouts are appended below and would otherwise be listed twice.
    m_workspaceUIIds.clear();
    m_workspaceUILabels.clear();
    // Keys are relative to the open group, so each beginGroup needs its endGroup. Left open, this
    // one would make the recent projects be looked up below UI/Workspaces.
    settings.beginGroup(QLatin1String(kWorkspacesGroup));
    const QStringList layouts = settings.childGroups();
    // childGroups lists subgroups only, so the three plain workspace keys do not count as layouts.
    // If they are all the group holds, the defaults are installed and the stored names are
    // ignored.
    if (!layouts.isEmpty()) {
        // Here and in the next two reads the member's present value is the default, so a missing
        // key leaves it unchanged.
        m_currentWorkspaceUI =
            settings.value("currentWorkspace", QString::fromStdString(m_currentWorkspaceUI)).toString().toStdString();
        m_previousWorkspaceUI =
            settings.value("previousWorkspace", QString::fromStdString(m_previousWorkspaceUI)).toString().toStdString();
        m_primaryWorkspaceUI =
            settings.value("primaryWorkspace", QString::fromStdString(m_primaryWorkspaceUI)).toString().toStdString();
        // The program always starts in its primary layout.
        if (m_primaryWorkspaceUI != m_currentWorkspaceUI)
            m_previousWorkspaceUI = m_currentWorkspaceUI;
        // With Edit stored as current, Stage as previous and Canvas as primary, the program starts
        // in Canvas with Edit as previous. Had Canvas been current as well, Stage would have
        // stayed the previous layout.
        m_currentWorkspaceUI = m_primaryWorkspaceUI;
        // Saved in list order under 0, 1, 2 ...; read by number, so the text
        // order of the store ("10" before "2") cannot reorder the list.
        std::vector<std::pair<int, QString>> numbered;
        std::vector<QString> other;
        for (const QString& name : layouts) {
            // The flag is needed because toInt also returns 0 for text that is no number; without
            // it such a group would be taken for layout 0.
            bool isNumber = false;
            const int n = name.toInt(&isNumber);
            if (isNumber && n >= 0)
                numbered.emplace_back(n, name);
            else
                other.push_back(name);
        }
        // Turns 0, 1, 10, 2 into 0, 1, 2, 10. The sort is stable, so names with the same value,
        // such as 1 and 01, keep the order in which the store gave them.
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<QString> ordered;
        for (const auto& [n, name] : numbered)
            ordered.push_back(name);
        // Groups whose names are not plain numbers are kept as well, after the numbered ones. The
        // next save gives them numbers.
        ordered.insert(ordered.end(), other.begin(), other.end());
        for (const QString& name : ordered) {
            settings.beginGroup(name);
            const std::string id = settings.value("id").toString().toStdString();
            const std::string label = settings.value("label").toString().toStdString();
            settings.endGroup();
            m_workspaceUIIds.push_back(id);
            m_workspaceUILabels[id] = label;
        }
    } else {
        installDefaultWorkspaceUIs();
    }
    settings.endGroup();

    if (m_preferences)
        m_preferences->load();

    recentProjects().clear();
    settings.beginGroup(QStringLiteral("RecentFiles"));
    // The returned count bounds the loop. The array has to be closed before the group, in the
    // reverse of the order in which they were opened.
    const int recent = beginBoundedReadArray(settings, QStringLiteral("Projects"));
    for (int i = 0; i < recent; ++i) {
        settings.setArrayIndex(i);
        recentProjects().emplace_back(settings.value("label").toString().toStdString(),
                                      settings.value("path").toString().toStdString());
    }
    settings.endArray();
    settings.endGroup();

    loadSettingsBrushes();
    loadSettingsSwatches(settings);
}

// The three brush files are treated differently on a repeated load. The current brushes and the
// favourites are read again each time, while the main library is read only if it is empty in
// memory. Each has its own fallback, so a missing file does not affect the other two.
void QCustomApplication::loadSettingsBrushes() {
    CanvasToolsSettings* tools = canvasToolsSettings().get();

    bool installed = false;
    const std::string current = dataFile(kCurrentBrushesFile);
    if (!current.empty() && G3D::FileSystem::exists(current)) {
        logStream() << "Load Current Brush Presets: " << current << "\n";
        BrushPresets library(brushTextures());
        std::string errors;
        const bool loaded = library.load(current, errors, BrushPresetsLoadReplace);
        logStream() << "  sucess " << (loaded ? 1 : 0) << " size " << library.brushes().size() << "\n";
        // The file must hold at least two presets, since saveSettingsBrushes writes the paint
        // brush at index 0 and the eraser at index 1. With a single preset neither is taken and
        // both tools get default brushes.
        if (loaded && library.brushes().size() > 1 && library.rootFolder() && tools) {
            installed = true;
            auto logPreset = [](const char* what, const BrushPreset& p) {
                logStream() << what << p.label() << " " << p.sampleTextureUuid() << " " << p.patternTextureUuid()
                            << "\n";
            };
            // The cast gives null when the entry is not a brush preset. That tool then keeps the
            // brush it had, because installed is already true and the defaults below are skipped.
            if (auto paint = std::dynamic_pointer_cast<BrushPreset>(library.rootFolder()->getBrushPresetBase(0))) {
                // The tool gets a copy of its own, independent of the preset in the temporary
                // library, which ends with this block.
                tools->setPaintBrush(std::make_shared<BrushPreset>(*paint));
                logPreset("paintBrush ", *paint);
            }
            if (auto erase = std::dynamic_pointer_cast<BrushPreset>(library.rootFolder()->getBrushPresetBase(1))) {
                tools->setEraseBrush(std::make_shared<BrushPreset>(*erase));
                logPreset("eraseBrush ", *erase);
            }
        }
    }
    if (!installed && tools) {
        tools->setPaintBrush(std::make_shared<BrushPreset>());
        tools->setEraseBrush(std::make_shared<BrushPreset>());
    }

    BrushPresets& quick = *quickBrushPresets();
    const std::string favourites = dataFile(kFavouriteBrushesFile);
    if (!favourites.empty() && G3D::FileSystem::exists(favourites)) {
        quick.clear();
        logStream() << "Load Favourite Brush Presets: " << favourites << "\n";
        std::string errors;
        if (quick.load(favourites, errors, BrushPresetsLoadReplace))
            shareBrushTextures(quick);
    }
    // Catches a missing file, a failed load that left nothing and a file without brushes alike, so
    // the favourites do not depend on which of these happened.
    if (quick.brushes().empty()) {
        logStream() << " Reset Favourite Brush Presets. \n";
        resetQuickBrushPresets();
    }

    BrushPresets& library = *brushPresets();
    // A library already in memory is left alone, so a second loadSettings does not replace presets
    // that have not been saved yet.
    if (library.brushes().empty()) {
        const std::string path = dataFile(kBrushLibraryFile);
        if (!path.empty() && G3D::FileSystem::exists(path)) {
            library.clear();
            logStream() << "Load Main Brush Presets: " << path << "\n";
            std::string errors;
            if (library.load(path, errors, BrushPresetsLoadReplace))
                shareBrushTextures(library);
        }
        if (library.brushes().empty()) {
            logStream() << " Reset Main Brush Presets. \n";
            resetBrushPresets();
        }
    }
}

// Opens its group by a name relative to the root, so the caller must have closed its own groups.
// The favourites come from the settings and are replaced on each call; the main swatches come from
// a file and are read only while the list is empty.
void QCustomApplication::loadSettingsSwatches(QSettings& settings) {
    ColorSwatches& quick = *quickColorSwatches();
    quick.clear();
    settings.beginGroup(QStringLiteral("ColorSwatches"));
    const int count = beginBoundedReadArray(settings, QStringLiteral("FavouriteColorSwatches"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        // The components were stored as doubles and are narrowed to float again. A missing one
        // reads as 0.
        const G3D::Color3 colour(float(settings.value("r").toDouble()), float(settings.value("g").toDouble()),
                                 float(settings.value("b").toDouble()));
        quick.push_back(std::make_shared<ColorSwatch>(settings.value("label").toString().toStdString(), colour));
    }
    settings.endArray();
    settings.endGroup();
    if (quick.empty())
        resetQuickColorSwatches();

    ColorSwatches& swatches = *colorSwatches();
    if (swatches.empty()) {
        const std::string path = dataFile(kSwatchesFile);
        if (!path.empty() && G3D::FileSystem::exists(path)) {
            swatches.clear();
            logStream() << "Load Colour Swatches: " << path << "\n";
            swatches.load(path, false);
        }
        if (swatches.empty() || path.empty())
            resetColorSwatches();
    }
}

// ---------------------------------------------------------------- save

bool QCustomApplication::saveSettings() {
    // The result speaks only for the brush and swatch files. A failed file does not stop the rest:
    // the paths are collected and reported together at the end.
    SessionSettings session;
    QSettings& settings = session.get();
    settings.setValue(QLatin1String(kVersionKey), settingsVersion);
    std::string buildVersion;
    MacQtUtils::buildVersion(buildVersion);
    settings.setValue("App/buildVersion", QString::fromStdString(buildVersion));
    // versionHistoryGUI takes a missing App/buildNumber as the sign of a new installation, so
    // after the first save that test no longer applies.
    settings.setValue("App/buildNumber", MacQtUtils::buildNumber());

    // The group is written whole: subgroups left over from a longer list
    // would bring deleted layouts back at the next start.
    settings.remove(QLatin1String(kWorkspacesGroup));
    settings.beginGroup(QLatin1String(kWorkspacesGroup));
    settings.setValue("currentWorkspace", QString::fromStdString(m_currentWorkspaceUI));
    settings.setValue("previousWorkspace", QString::fromStdString(m_previousWorkspaceUI));
    settings.setValue("primaryWorkspace", QString::fromStdString(m_primaryWorkspaceUI));
    int written = 0;
    for (const std::string& id : m_workspaceUIIds) {
        auto label = m_workspaceUILabels.find(id);
        if (label == m_workspaceUILabels.end())
            continue;
        // The number advances only for layouts that are written, so the names have no gaps. For A,
        // B and C with no label for B, A is stored under 0 and C under 1.
        settings.beginGroup(QString::number(written++));
        settings.setValue("id", QString::fromStdString(id));
        settings.setValue("label", QString::fromStdString(label->second));
        settings.endGroup();
    }
    settings.endGroup();

    if (m_preferences)
        m_preferences->save();

    settings.beginGroup(QStringLiteral("RecentFiles"));
    // Removed first because writing a shorter array leaves the old higher entries in place: after
    // five projects, saving three would keep the fourth and fifth in the file.
    settings.remove(QStringLiteral("Projects"));
    settings.beginWriteArray(QStringLiteral("Projects"), int(recentProjects().size()));
    int index = 0;
    for (const auto& [label, path] : recentProjects()) {
        settings.setArrayIndex(index++);
        settings.setValue("label", QString::fromStdString(label));
        settings.setValue("path", QString::fromStdString(path));
    }
    settings.endArray();
    settings.endGroup();

    // The brushes go to files of their own and need no open settings group. The list that comes
    // back is extended below with the swatch file.
    std::vector<std::string> failed = saveSettingsBrushes();

    settings.beginGroup(QStringLiteral("ColorSwatches"));
    settings.remove(QStringLiteral("FavouriteColorSwatches"));
    const ColorSwatches& quick = *quickColorSwatches();
    settings.beginWriteArray(QStringLiteral("FavouriteColorSwatches"), int(quick.size()));
    index = 0;
    for (const auto& swatch : quick) {
        settings.setArrayIndex(index++);
        if (!swatch)
            continue;
        settings.setValue("label", QString::fromStdString(swatch->name()));
        settings.setValue("r", double(swatch->color().r));
        settings.setValue("g", double(swatch->color().g));
        settings.setValue("b", double(swatch->color().b));
    }
    settings.endArray();
    settings.endGroup();

    const std::string swatchesPath = dataFile(kSwatchesFile);
    if (!swatchesPath.empty()) {
        logStream() << "Save Colour Swatches: " << swatchesPath << "\n";
        if (!colorSwatches()->save(swatchesPath))
            failed.push_back(swatchesPath);
    }

    if (failed.empty())
        return true;
    // The user's presets and swatches would otherwise be lost without a word.
    std::string text = "These files could not be saved; their previous versions were kept:\n";
    for (const std::string& path : failed) {
        logStream() << "QCustomApplication::saveSettings could not save " << path << "\n";
        text += "\n" + path;
    }
    // Without a workspace widget there is no message box, and the failure shows only in the log
    // and the return value.
    if (m_workspaceWidget)
        m_workspaceWidget->showMsgBox(WorkspaceMsgBoxCritical, "Error", text);
    return false;
}

// Returns the paths that could not be written; an empty list means no save failed.
std::vector<std::string> QCustomApplication::saveSettingsBrushes() {
    std::vector<std::string> failed;
    // With no configuration folder nothing is attempted and nothing is reported as failed.
    if (settingsDataFileStem().empty())
        return failed;

    const std::string current = dataFile(kCurrentBrushesFile);
    BrushPresets currentLibrary(brushTextures());
    if (CanvasToolsSettings* tools = canvasToolsSettings().get()) {
        // The order is part of the file format: loadSettingsBrushes expects the paint brush first
        // and the eraser second. A tool without a preset is stored as a default one, so that the
        // eraser does not move up to index 0.
        for (const std::shared_ptr<BrushPreset>& preset : {tools->paintBrush(), tools->eraseBrush()}) {
            auto copy = preset ? std::make_shared<BrushPreset>(*preset) : std::make_shared<BrushPreset>();
            // Both tools may hold copies of one preset, so each entry gets an identity of its own
            // in the file.
            copy->generateNewUuid();
            currentLibrary.append(copy);
        }
    }
    logStream() << "Save Brush Current: " << current << "\n";
    // Has to follow the appends, since until then no preset in this library refers to a texture.
    currentLibrary.cleanupUnusedTextures();
    if (!currentLibrary.save(current, true))
        failed.push_back(current);

    const std::string favourites = dataFile(kFavouriteBrushesFile);
    logStream() << "Save Brush Presets: " << favourites << "\n";
    quickBrushPresets()->cleanupUnusedTextures();
    if (!quickBrushPresets()->save(favourites, true))
        failed.push_back(favourites);

    BrushPresets& library = *brushPresets();
    // Unlike the two files above, which are written at each save, the main library is written only
    // when it reports changes.
    if (library.needSave()) {
        const std::string path = dataFile(kBrushLibraryFile);
        logStream() << "Save Brush Presets: " << path << "\n";
        library.cleanupUnusedTextures();
        if (!library.save(path, true))
            failed.push_back(path);
    }
    return failed;
}

// ---------------------------------------------------------------- reset

void QCustomApplication::resetSettings() {
    SessionSettings session;
    QSettings& settings = session.get();
    // Removing UI takes the layouts with it and also the stored keys of the known-issues and
    // version-history notes, which can then appear again. The App group stays, so its build number
    // still marks an existing installation. The brush and swatch files are not touched.
    for (const char* group : {"Preferences", "UI", "RecentFiles", "ColorSwatches"})
        settings.remove(QLatin1String(group));
    // Replaces an older stamp, which would make the next loadSettings set m_settingsResetPending
    // again.
    settings.setValue(QLatin1String(kVersionKey), settingsVersion);
    settings.sync();
    if (m_preferences) {
        // Comes after the Preferences group was removed, so that the values saved here are not
        // deleted with it.
        m_preferences->reset();
        m_preferences->save();
    }
}

void QCustomApplication::resetAllSettings() {
    logStream() << "QCustomApplication::resetAllSettings\n";
    // The order matters. Once the stored layouts are gone, loadSettings installs the built-in
    // list, and resetWorkspaceUILayouts then walks that list and not the old one. The palette
    // windows are closed in between, before the new arrangement is loaded.
    resetSettings();
    loadSettings();
    closeAllPaletteWindows();
    resetWorkspaceUILayouts();

    // With no widget or no viewport mode there is nothing on screen to rearrange. The stored
    // layouts have been reset by then and are used when a layout is next loaded.
    if (!m_workspaceWidget || m_workspaceWidget->viewportMode() == ViewportModeNone)
        return;
    setCurrentWorkspaceUI(m_primaryWorkspaceUI);
    loadUISettings(m_currentWorkspaceUI);
    updateUI_projectChanged();
    updateUI_assetsChanged();
    updateUI_toolsChanged();
}

void QCustomApplication::resetWorkspaceUILayouts() {
    for (const std::string& id : m_workspaceUIIds) {
        logStream() << " UI: " << id << "\n";
        resetUISettings(id);
        resetWorkspaceWidgetLayout(m_workspaceWidget, id);
        // Walks a copy of the map, so a palette that registers or leaves during its reset cannot
        // invalidate the loop's iterator.
        for (const auto& [name, palette] : std::map<QString, QPaletteWidget*>(m_paletteWidgets))
            if (palette)
                palette->resetUISettings(id);
    }
    QSettings().sync();
}

// ---------------------------------------------------------------- palette window layouts

void QCustomApplication::resetUISettings(const std::string& id) {
    // Changes the stored layout only; open windows keep their places until loadUISettings reads
    // it. The common group is shared by the layouts, so resetting one layout removes it for the
    // others too, and it is not filled again here.
    SessionSettings session;
    QSettings& settings = session.get();
    for (const QString& group : {WorkspaceLayouts::commonPaletteWindowsGroup(), WorkspaceLayouts::paletteWindowsGroup(id)}) {
        logStream() << "QCustomApplication::resetUISettings " << group.toStdString() << "\n";
        settings.remove(group);
        settings.sync();
    }
    settings.beginGroup(WorkspaceLayouts::paletteWindowsGroup(id));
    for (const WorkspaceLayouts::PaletteWindowRecord& record : WorkspaceLayouts::builtInPaletteWindows(id))
        WorkspaceLayouts::writePaletteWindow(settings, record);
    settings.endGroup();
}

void QCustomApplication::saveUISettings(const std::string& id) {
    const QString group = WorkspaceLayouts::paletteWindowsGroup(id);
    logStream() << "QCustomApplication::saveUISettings " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    // The old group goes first, so a window that has since been closed does not come back with the
    // next load.
    settings.remove(group);
    settings.sync();
    settings.beginGroup(group);
    for (const auto& [uuid, window] : m_paletteWindows) {
        QPaletteTabWidget* tabs = window ? window->tabWidget() : nullptr;
        if (!tabs)
            continue;
        WorkspaceLayouts::PaletteWindowRecord record;
        record.uuid = uuid;
        // The current page is stored by name and not by index, because some pages may be
        // unavailable when the layout is loaded and the positions would shift.
        record.currentPage = tabs->pageString(tabs->currentPage());
        logStream() << "SAVE! " << uuid.toStdString() << " " << record.currentPage.toStdString() << "\n";
        for (std::size_t i = 0; i < tabs->pageCount(); ++i)
            record.pages << tabs->pageString(i);
        record.position = window->pos();
        record.size = window->sizeCorrected();
        record.docked = window->docked();
        record.collapsed = tabs->collapsed();
        WorkspaceLayouts::writePaletteWindow(settings, record);
    }
    settings.endGroup();
}

// Returns null for an unknown name, which is normal: a stored layout may name a palette that is
// not registered in this run. The callers skip such pages.
QPaletteWidget* QCustomApplication::registeredPalette(const QString& name) const {
    auto found = m_paletteWidgets.find(name);
    return found == m_paletteWidgets.end() ? nullptr : found->second;
}

void QCustomApplication::loadUISettings(const std::string& id) {
    SessionSettings session;
    QSettings& settings = session.get();

    const QString common = WorkspaceLayouts::commonPaletteWindowsGroup();
    logStream() << "QCustomApplication::loadUISettings " << common.toStdString() << "\n";
    // Palettes named in the common group only load their settings for this layout; no window is
    // created or moved for them.
    for (const auto& record : WorkspaceLayouts::readPaletteWindows(settings, common))
        for (const QString& page : record.pages)
            if (QPaletteWidget* palette = registeredPalette(page))
                palette->loadUISettings(id);

    const QString group = WorkspaceLayouts::paletteWindowsGroup(id);
    logStream() << "QCustomApplication::loadUISettings " << group.toStdString() << "\n";
    const std::vector<QRect> screenAreas = availableScreenAreas();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const auto& record : WorkspaceLayouts::readPaletteWindows(settings, group)) {
        QPaletteWindow* window = nullptr;
        auto known = m_paletteWindows.find(record.uuid);
        // The map may hold a null window under a known uuid, so finding the entry is not enough.
        // The new window gets the stored uuid, which ties it to the same record when the layout is
        // saved again.
        if (known != m_paletteWindows.end() && known->second)
            window = known->second;
        else
            window = createPaletteWindow(new QPaletteTabWidget(m_workspaceWidget), record.uuid.toStdString(), true);
        QPaletteTabWidget* tabs = window ? window->tabWidget() : nullptr;
        if (!tabs)
            continue;

        tabs->clear();
        // Holds just the pages that were really added, so that its indices match the tabs. If A, B
        // and C are stored with C current and B is not registered, C is at index 1 here but at 2
        // in the record.
        QStringList added;
        for (const QString& page : record.pages) {
            QPaletteWidget* palette = registeredPalette(page);
            if (!palette)
                continue;
            palette->loadUISettings(id);
            tabs->addPageBack(palette);
            added << page;
        }
        tabs->setCurrentPage(std::size_t(WorkspaceLayouts::currentPageIndex(added, record.currentPage)));

        // A record without a position or a size falls back on what the window has now.
        const QPoint stored = record.hasPosition ? record.position : window->pos();
        // The size is settled before the screen is chosen, because the search for the screen uses
        // the corrected width.
        const QSize size = WorkspaceLayouts::paletteWindowSizeOnScreens(
            record.hasSize ? record.size : window->sizeCorrected(), screenAreas);
        // A negative index means that no present screen suits the stored position, for instance
        // after a monitor was unplugged. The window is then placed at 200, 200 instead.
        const int screenIndex = WorkspaceLayouts::paletteWindowScreen(stored, size.width(), screenAreas);
        const QPoint position = screenIndex < 0 ? QPoint(200, 200) : stored;

        if (!record.docked) {
            // The window must be shown first: windowHandle returns null until the native window
            // exists. A null screen stands for the primary one.
            window->show();
            if (QWindow* native = window->windowHandle())
                native->setScreen(screenIndex < 0 ? nullptr : screens.at(screenIndex));
        }
        // Size and position are applied after show and setScreen, so that the stored geometry has
        // the last word.
        window->resize(size);
        window->move(position);
        tabs->setCollapsed(record.collapsed);
    }

    // Takes the current layout and not the id passed in, so the caller should call
    // setCurrentWorkspaceUI first, as resetAllSettings does; then both are the same.
    loadWorkspaceWidgetLayout(m_workspaceWidget, m_currentWorkspaceUI);
}
