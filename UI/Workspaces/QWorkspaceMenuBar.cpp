/*
 * Builds the workspace's menu bar, loads the user's shortcut overrides into its actions and keeps
 * the menus in step with the viewport mode and the tool context. Three View menus share one place
 * on the bar, and setViewportMode shows the one that fits the mode. Key presses can be served in
 * two ways: triggerShortcut searches the whole bar, while specialCheckAndExec tests one action
 * from the table of single keys. That table holds action pointers and not key sequences, so
 * overrides and withheld shortcuts take effect in it at once. The menus must exist before the
 * table is filled or the shortcuts are loaded.
 */
#include "UI/Workspaces/QWorkspaceMenuBar.h"

#include "UI/Workspaces/QWorkspaceAssetsMenu.h"
#include "UI/Workspaces/QWorkspaceCanvasMenu.h"
#include "UI/Workspaces/QWorkspaceConnectMenu.h"
#include "UI/Workspaces/QWorkspaceEditMenu.h"
#include "UI/Workspaces/QWorkspaceFileMenu.h"
#include "UI/Workspaces/QWorkspaceProjectMenu.h"
#include "UI/Workspaces/QWorkspacePlaybackMenu.h"
#include "UI/Workspaces/QWorkspaceStageMenu.h"
#include "UI/Workspaces/QWorkspaceViewportCanvasMenu.h"
#include "UI/Workspaces/QWorkspaceViewportNoneMenu.h"
#include "UI/Workspaces/QWorkspaceViewportStageMenu.h"
#include "UI/Workspaces/QWorkspaceWindowMenu.h"
#include "UI/Workspaces/QWorkspaceWorkspaceMenu.h"
#include "UI/Workspaces/QWorkspaceHelpMenu.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "UI/QCustomApplication.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace {
// A stored override longer than this is not a key sequence; parsing it
// anyway would only cost time on a damaged settings file.
constexpr int kMaxShortcutTextLength = 256;

// Walks a menu depth first and builds each settings key from the path to the action. With the
// prefix "Help/", the entry "Version History..." is looked up as "Help/Version History...", and a
// submenu adds its title and a slash. Titles and texts are used as they are, with any ampersand
// and in the language shown, so renaming an entry or a submenu detaches the overrides stored for
// it.
void loadMenuShortcuts(QSettings& settings, QMenu* menu, const QString& prefix) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu()) {
            loadMenuShortcuts(settings, sub, prefix + sub->title() + QStringLiteral("/"));
            continue;
        }
        const QString key = prefix + QWorkspaceMenu::shortcutKeyText(action);
        // No stored key means no override, so the built-in shortcut stays. That differs from a key
        // stored with an empty text, which goes on and removes the shortcut.
        if (!settings.contains(key))
            continue;
        // Settings are outside input: anything but a short text removes the
        // shortcut, as a text that does not parse does.
        const QVariant value = settings.value(key);
        QString text;
        // Only a real string is taken. A list or a number leaves text empty, and an empty text
        // parses to an empty sequence.
        if (value.typeId() == QMetaType::QString)
            text = value.toString();
        // Exactly 256 characters are still parsed; 257 count as no shortcut.
        if (text.size() > kMaxShortcutTextLength)
            text.clear();
        // Goes through setOwnShortcut so that an action yielding its keys at this moment takes the
        // override into its kept shortcut and does not become live.
        QWorkspaceMenu::setOwnShortcut(action, QKeySequence::fromString(text, QKeySequence::NativeText));
    }
}
} // namespace

// The order of the add calls is the order on the bar. Each menu gets the bar as its parent and is
// deleted with it, since addMenu alone does not take ownership. Menus added with false start
// disabled.
QWorkspaceMenuBar::QWorkspaceMenuBar(QWidget* parent, QWorkspaceWidget* workspace)
    : QMenuBar(parent), m_workspace(workspace) {
    // Returns the base type, so every call casts back to the class it has just created. The cast
    // is unchecked, which makes it essential that both class names in a call agree.
    const auto add = [this](QWorkspaceMenu* menu, bool enabled) {
        menu->setTearOffEnabled(true);
        addMenu(menu);
        if (!enabled)
            menu->setEnabled(false);
        return menu;
    };
    m_fileMenu = static_cast<QWorkspaceFileMenu*>(add(new QWorkspaceFileMenu(this, workspace), true));
    m_editMenu = static_cast<QWorkspaceEditMenu*>(add(new QWorkspaceEditMenu(this, workspace), true));
    m_projectMenu = static_cast<QWorkspaceProjectMenu*>(add(new QWorkspaceProjectMenu(this, workspace), false));
    m_assetsMenu = static_cast<QWorkspaceAssetsMenu*>(add(new QWorkspaceAssetsMenu(this, workspace), false));
    m_playbackMenu = static_cast<QWorkspacePlaybackMenu*>(add(new QWorkspacePlaybackMenu(this, workspace), false));
    m_canvasMenu = static_cast<QWorkspaceCanvasMenu*>(add(new QWorkspaceCanvasMenu(this, workspace), false));
    m_stageMenu = static_cast<QWorkspaceStageMenu*>(add(new QWorkspaceStageMenu(this, workspace), false));
    m_viewportNoneMenu =
        static_cast<QWorkspaceViewportNoneMenu*>(add(new QWorkspaceViewportNoneMenu(this, workspace), false));
    m_viewportCanvasMenu =
        static_cast<QWorkspaceViewportCanvasMenu*>(add(new QWorkspaceViewportCanvasMenu(this, workspace), false));
    m_viewportStageMenu =
        static_cast<QWorkspaceViewportStageMenu*>(add(new QWorkspaceViewportStageMenu(this, workspace), false));
    // The companion link is a development feature, decided as the bar is built.
    const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    // m_connectMenu is set only here, so every later use of it has to allow for null.
    if (prefs && prefs->showDevelopmentFeatures())
        m_connectMenu = static_cast<QWorkspaceConnectMenu*>(add(new QWorkspaceConnectMenu(this, workspace), false));
    m_windowMenu = static_cast<QWorkspaceWindowMenu*>(add(new QWorkspaceWindowMenu(this, workspace), true));
    m_workspaceMenu = static_cast<QWorkspaceWorkspaceMenu*>(add(new QWorkspaceWorkspaceMenu(this, workspace), true));
    m_helpMenu = static_cast<QWorkspaceHelpMenu*>(add(new QWorkspaceHelpMenu(this, workspace), true));

    // The canvas view's single keys: the tools but the text tool, the quick
    // mask, the favourite colours and brushes.
    for (int i = QWorkspaceSpecialShortcutCanvasHand; i <= QWorkspaceSpecialShortcutCanvasMagicWand; ++i)
        m_specialShortcuts[QWorkspaceSpecialShortcut(i)] =
            m_viewportCanvasMenu->toolAction(CanvasToolMode(CanvasToolHand + i));
    // Each entry of the map is an action owned by a menu. The map owns nothing and relies on the
    // menus living as long as the bar.
    m_specialShortcuts[QWorkspaceSpecialShortcutCanvasQuickMask] = m_viewportCanvasMenu->quickMaskAction();
    // The menu counts colours from 0 and the shortcut names from 1, so i = 0 fills
    // QWorkspaceSpecialShortcutCanvasColour1. The shortcut values must stay consecutive for the
    // sum to hit the right one, and the same goes for the brushes.
    for (int i = 0; i < QWorkspaceViewportCanvasMenu::kFavouriteColourCount; ++i)
        m_specialShortcuts[QWorkspaceSpecialShortcut(QWorkspaceSpecialShortcutCanvasColour1 + i)] =
            m_viewportCanvasMenu->favouriteColourAction(i);
    for (int i = 0; i < QWorkspaceViewportCanvasMenu::kFavouriteBrushCount; ++i)
        m_specialShortcuts[QWorkspaceSpecialShortcut(QWorkspaceSpecialShortcutCanvasBrush1 + i)] =
            m_viewportCanvasMenu->favouriteBrushAction(i);
    // The stage view's single keys: the seven tools, the five cameras, the
    // four qualities, then fit all and fit selected.
    for (int i = 0; i < QWorkspaceViewportStageMenu::kToolCount; ++i)
        m_specialShortcuts[QWorkspaceSpecialShortcut(QWorkspaceSpecialShortcutStageSelect + i)] =
            m_viewportStageMenu->toolAction(StageToolMode(StageToolModeSelect + i));
    // The order of this list decides which camera each shortcut value gets: i = 2 joins
    // QWorkspaceSpecialShortcutStagePanelCamera + 2 to StageCameraFront. It needs at least
    // kCameraCount elements, or the loop reads past its end.
    const StageCamera cameras[] = {StageCameraPanel, StageCameraEdit, StageCameraFront, StageCameraTop,
                                   StageCameraLeft};
    for (int i = 0; i < QWorkspaceViewportStageMenu::kCameraCount; ++i)
        m_specialShortcuts[QWorkspaceSpecialShortcut(QWorkspaceSpecialShortcutStagePanelCamera + i)] =
            m_viewportStageMenu->cameraAction(cameras[i]);
    // Pairs with the shortcut values in the same way, starting at the bounding box quality, and
    // must hold at least kQualityCount elements.
    const StageEntryCameraRenderMode qualities[] = {
        StageEntryCameraRenderModeBoundingBox, StageEntryCameraRenderModeWireframe, StageEntryCameraRenderModeFast,
        StageEntryCameraRenderModeHigh};
    for (int i = 0; i < QWorkspaceViewportStageMenu::kQualityCount; ++i)
        m_specialShortcuts[QWorkspaceSpecialShortcut(QWorkspaceSpecialShortcutStageBoundingBoxQuality + i)] =
            m_viewportStageMenu->qualityAction(qualities[i]);
    m_specialShortcuts[QWorkspaceSpecialShortcutStageFitAll] = m_viewportStageMenu->fitAllAction();
    m_specialShortcuts[QWorkspaceSpecialShortcutStageFitSelected] = m_viewportStageMenu->fitSelectedAction();
    // Runs after every menu is filled, because it visits the actions that exist at this moment. An
    // action added later keeps its built-in keys until the overrides are loaded again.
    loadKeyboardShortcuts();
    // Until this call all three View menus are visible on the bar; it leaves the one for
    // ViewportModeNone.
    setViewportMode(ViewportModeNone);
}

// Leaves out m_viewportNoneMenu. The connect menu goes in at index 9, just behind
// m_viewportStageMenu at index 8 and ahead of m_windowMenu, so adding or removing a menu before
// that point means adjusting the number.
std::vector<QWorkspaceMenu*> QWorkspaceMenuBar::refreshedMenus() const {
    std::vector<QWorkspaceMenu*> menus{
            m_fileMenu,   m_editMenu,           m_projectMenu,       m_assetsMenu, m_playbackMenu,  m_canvasMenu,
            m_stageMenu,  m_viewportCanvasMenu, m_viewportStageMenu, m_windowMenu, m_workspaceMenu, m_helpMenu};
    // After the View menus, as on the bar.
    if (m_connectMenu)
        menus.insert(menus.begin() + 9, m_connectMenu);
    return menus;
}

// Runs the closing step of the canvas and stage menus and their View menus before the new mode is
// handed out. The project and stage menus are told the mode in every case, but a value outside the
// three known ones leaves the visible View menu as it was.
void QWorkspaceMenuBar::setViewportMode(ViewportMode mode) {
    m_viewportCanvasMenu->updateMenuHide();
    m_canvasMenu->updateMenuHide();
    m_stageMenu->updateMenuHide();
    m_viewportStageMenu->updateMenuHide();
    m_projectMenu->setViewportMode(mode);
    m_stageMenu->setViewportMode(mode);
    switch (mode) {
    case ViewportModeNone:
    case ViewportModeCanvas:
    case ViewportModeStage:
        // Visibility is set on the menu's action, since that is what the bar displays. Each line
        // compares with a different mode, so exactly one View menu is shown.
        m_viewportNoneMenu->menuAction()->setVisible(mode == ViewportModeNone);
        m_viewportCanvasMenu->menuAction()->setVisible(mode == ViewportModeCanvas);
        m_viewportStageMenu->menuAction()->setVisible(mode == ViewportModeStage);
        break;
    default:
        break;
    }
}

// Works in two passes over one list: every show step is done before the first hide step, so no
// menu recomputes its state after another has already gone back to its closed state.
void QWorkspaceMenuBar::refreshEnabled() {
    const auto menus = refreshedMenus();
    for (QWorkspaceMenu* menu : menus)
        menu->updateMenuShow();
    for (QWorkspaceMenu* menu : menus)
        menu->updateMenuHide();
}

// While text is being edited, the menus that act on the project, canvas, stage and views are
// locked; File, Edit, Window, Workspace and Help stay usable. Any other mode unlocks them all, so
// the call needs no knowledge of the mode before it.
void QWorkspaceMenuBar::setViewportToolContextMode(ViewportToolContextMode mode) {
    const bool text = mode == ViewportToolContextModeText;
    m_fileMenu->setUsable(true);
    m_editMenu->setUsable(true);
    m_projectMenu->setUsable(!text);
    m_assetsMenu->setUsable(!text);
    m_playbackMenu->setUsable(!text);
    m_canvasMenu->setUsable(!text);
    m_stageMenu->setUsable(!text);
    m_viewportNoneMenu->setUsable(!text);
    m_viewportCanvasMenu->setUsable(!text);
    m_viewportStageMenu->setUsable(!text);
    if (m_connectMenu)
        m_connectMenu->setUsable(!text);
    m_windowMenu->setUsable(true);
    m_workspaceMenu->setUsable(true);
    m_helpMenu->setUsable(true);
}

// Lists the menus whose shortcuts can be overridden. The assets, connect and empty View menus are
// not among them, so loadKeyboardShortcuts does not read overrides for their entries. Position
// matters: shortcutMenuLabels must name the same menus in the same order, and a change here needs
// its counterpart there.
void QWorkspaceMenuBar::shortcutMenus(std::vector<QMenu*>& menus) const {
    menus.push_back(m_fileMenu);
    menus.push_back(m_editMenu);
    menus.push_back(m_projectMenu);
    menus.push_back(m_playbackMenu);
    menus.push_back(m_canvasMenu);
    menus.push_back(m_stageMenu);
    menus.push_back(m_viewportCanvasMenu);
    menus.push_back(m_viewportStageMenu);
    menus.push_back(m_windowMenu);
    menus.push_back(m_workspaceMenu);
    menus.push_back(m_helpMenu);
}

// These labels are the first part of the settings keys. They keep the two View menus apart as
// "Canvas View" and "Stage View", and they are translated, so the keys follow the language in use.
void QWorkspaceMenuBar::shortcutMenuLabels(std::vector<QString>& labels) const {
    labels.push_back(tr("File"));
    labels.push_back(tr("Edit"));
    labels.push_back(tr("Project"));
    labels.push_back(tr("Playback"));
    labels.push_back(tr("Canvas"));
    labels.push_back(tr("Stage"));
    labels.push_back(tr("Canvas View"));
    labels.push_back(tr("Stage View"));
    labels.push_back(tr("Window"));
    labels.push_back(tr("Workspace"));
    labels.push_back(tr("Help"));
}

void QWorkspaceMenuBar::loadKeyboardShortcuts() {
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kShortcutsGroup));
    std::vector<QMenu*> menus;
    std::vector<QString> labels;
    shortcutMenus(menus);
    shortcutMenuLabels(labels);
    for (size_t i = 0; i < menus.size(); ++i) {
        // Labels are used only if the two lists have equal length, which keeps labels[i] in range.
        // Otherwise each menu falls back to its title, which gives another key: "&Help/" in place
        // of "Help/".
        const QString prefix =
            (labels.size() == menus.size() ? labels[i] : menus[i]->title()) + QStringLiteral("/");
        loadMenuShortcuts(settings, menus[i], prefix);
    }
    settings.endGroup();
}

// Searches the bar depth first and triggers the first match, so with two live actions on one key
// the earlier menu wins. Returns true once an action has been triggered, whatever its slot then
// does, and false for empty keys or no match.
bool QWorkspaceMenuBar::triggerShortcut(const QKeySequence& keys) {
    if (keys.isEmpty())
        return false;
    // A lambda cannot name itself, so it is handed to itself as the second argument to descend
    // into submenus.
    const auto triggerIn = [&keys](const QList<QAction*>& actions, const auto& self) -> bool {
        for (QAction* action : actions) {
            // Applies to submenus as well as entries: a locked menu or a View menu of another mode
            // is skipped with everything in it. A withheld action is passed over too, because its
            // shortcuts() is empty.
            if (!action->isEnabled() || !action->isVisible())
                continue;
            if (QMenu* menu = action->menu()) {
                if (self(menu->actions(), self))
                    return true;
            } else if (action->shortcuts().contains(keys)) {
                action->trigger();
                return true;
            }
        }
        return false;
    };
    return triggerIn(actions(), triggerIn);
}

// Compares with the action's first shortcut only, whereas triggerShortcut accepts any in the list.
// The test for empty keys matters because an action without a shortcut would otherwise equal an
// empty sequence and fire.
void QWorkspaceMenuBar::specialCheckAndExec(const QKeySequence& keys, QWorkspaceSpecialShortcut value) {
    QAction* action = specialAction(value);
    if (action && !keys.isEmpty() && keys == action->shortcut())
        action->trigger();
}

// Uses find because operator[] would insert a null entry for an unknown value and cannot be called
// on a const map.
QAction* QWorkspaceMenuBar::specialAction(QWorkspaceSpecialShortcut value) const {
    const auto found = m_specialShortcuts.find(value);
    return found == m_specialShortcuts.end() ? nullptr : found->second;
}

// Reports the keys live at the moment, so the result is empty for an unknown value, for an action
// without a shortcut and for one that is yielding its keys.
QKeySequence QWorkspaceMenuBar::specialShortcut(QWorkspaceSpecialShortcut value) const {
    QAction* action = specialAction(value);
    return action ? action->shortcut() : QKeySequence();
}
