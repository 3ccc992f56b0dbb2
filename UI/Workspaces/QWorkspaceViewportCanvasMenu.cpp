/*
 * Builds the canvas View menu once and carries out its entries, whether picked with the mouse or
 * by their keys. A handler looks up its target when it runs: the tool settings, the view settings
 * of the current workspace layout, the canvas preferences or the project settings. If the target
 * is there it is changed and the workspace is asked to redraw. Check marks are not kept in step by
 * the handlers; updateMenuShow reads them back from those same objects whenever the menu opens.
 * Which entries can be used follows the viewport mode, set again on both opening and closing.
 */
#include "UI/Workspaces/QWorkspaceViewportCanvasMenu.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Commands-Qt/ProjectCanvasViewSettingsAction.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/ColorSwatch.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QQuickMaskViewSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QCanvasViewOptionsMenu.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceMenuBar.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <QAction>

#include <algorithm>
#include <functional>

namespace {
constexpr const char* kViewportCanvasMenuEvent = "MenuViewportCanvas";
// The float nearest pi: the rotation never goes beyond it either way.
constexpr float kRotationLimit = 3.14159265358979323846f;

using Flags = ProjectCanvasViewSettingsAction::Flags;
// Positions in ProjectCanvasViewSettingsAction's flag order.
constexpr size_t kFirstGuide = 0;
// Guides are flags 0 to 2 and overlays 3 to 9, so the two ranges meet without a gap and together
// cover the ten rows of kFlags. A flag added to the project settings action shifts these numbers.
constexpr size_t kGuideCount = 3;
constexpr size_t kCanvasMenuFirstOverlay = 3;
constexpr size_t kCanvasMenuOverlayCount = 7;

using CanvasMenuToolRow = QWorkspaceMenuChoiceRow<CanvasToolMode>;
// In menu order; the special shortcuts 0 to 12 are the first thirteen.
constexpr CanvasMenuToolRow kCanvasMenuTools[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Hand"), "h", "Hand", CanvasToolHand},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Zoom"), "z", "Zoom", CanvasToolZoom},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Paint Brush"), "b", "Paint", CanvasToolPaint},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Eraser"), "e", "Eraser", CanvasToolEraser},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Paint Buckect"), "g", "Fill", CanvasToolFill},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Gradient"), "Shift+g", "Gradient", CanvasToolGradient},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Eyedropper"), "i", "Eyedropper", CanvasToolEyedropper},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Move"), "v", "Translate", CanvasToolTranslate},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Free Transform"), "Ctrl+t", "Transform",
     CanvasToolTransform},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Distort Transform"), "Ctrl+Shift+t", "Distort",
     CanvasToolDistort},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Rectangle Select"), "m", "SelectRectangle",
     CanvasToolSelectRectangle},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Lasso Select"), "l", "SelectLasso", CanvasToolSelectLasso},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Magic Wand Select"), "w", "SelectMagicWand",
     CanvasToolSelectMagicWand},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Text Editor"), "t", "Text", CanvasToolText},
};
// This checks the number of rows but not their order. toolAction finds an action by subtracting
// CanvasToolHand from the mode, so the rows must also follow the consecutive values of
// CanvasToolMode.
static_assert(std::size(kCanvasMenuTools) == QWorkspaceViewportCanvasMenu::kToolCount);

// The text is translated for the menu, while the event name goes untranslated into the usage
// record.
struct ModeRow {
    const char* text;
    const char* event;
};
// A row's index doubles as the mode number: it is cast to QCanvasViewWidgetMode when picked and
// compared with the view's mode for the check mark. The rows must therefore keep the order of that
// enum.
constexpr ModeRow kCanvasMenuModes[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Default"), "Default"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Split"), "Split"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Animate"), "Animate"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Playback"), "Playback"},
};

struct CanvasMenuFlagRow {
    const char* text;
    const char* event;
};
// Indexed like the flags.
constexpr CanvasMenuFlagRow kFlags[] = {
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Action Safe Region"), "ActionSafeRegion"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Title Safe Region"), "TitleSafeRegion"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Canvas Origin"), "Origin"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Panel Name"), "ShowPanelName"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Panel Time Code"), "ShowPanelTimeCode"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Panel Focal Length"), "ShowPanelFocalLength"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Panel Dialogue"), "ShowPanelDialogue"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Panel Action"), "ShowPanelAction"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Panel Camera"), "ShowPanelCamera"},
    {QT_TRANSLATE_NOOP("QWorkspaceViewportCanvasMenu", "Panel Tag Colour"), "ShowPanelTagColor"},
};
// updateMenuShow and the toggles use one index for both the flags and these rows, so a flag
// without a row must not compile.
static_assert(std::size(kFlags) == std::tuple_size_v<Flags>);

// Fills the half-open range from first to first + count and leaves the rest alone: first 3 and
// count 7 set flags 3 to 9, and the guides at 0 to 2 keep their values. The range must lie within
// the array.
void setAll(Flags& flags, size_t first, size_t count, bool on) {
    std::fill(flags.begin() + long(first), flags.begin() + long(first + count), on);
}
} // namespace

// Creates all sub-menus and actions up front, in display order, because the keys must work before
// the menu is ever opened. Actions whose state changes later are kept in members; plain commands
// such as Show All are not. The small lambdas shared between entries are captured by value, since
// they are locals of this constructor and the entries outlive it.
QWorkspaceViewportCanvasMenu::QWorkspaceViewportCanvasMenu(QWidget* parent, QWorkspaceWidget* workspaceWidget)
    : QWorkspaceMenu(tr("&View"), parent, workspaceWidget) {
    connect(this, &QMenu::aboutToShow, this, &QWorkspaceViewportCanvasMenu::updateMenuShow);
    connect(this, &QMenu::aboutToHide, this, &QWorkspaceViewportCanvasMenu::updateMenuHide);

    m_tools = addMenu(tr("Tools"));
    for (size_t i = 0; i < std::size(kCanvasMenuTools); ++i) {
        // row is a reference, but capturing it by value copies the row itself into the handler.
        const CanvasMenuToolRow& row = kCanvasMenuTools[i];
        m_toolActions[i] =
            addEntry(m_tools, tr(row.text), tr(row.keys), true, [this, row] { setTool(row.value, row.event); });
    }
    addSeparator();

    m_favourites = addMenu(tr("Favourites"));
    // The colour and brush entries start with numbered names; the real names are filled in when
    // this sub-menu opens, so they follow the current favourites.
    connect(m_favourites, &QMenu::aboutToShow, this, &QWorkspaceViewportCanvasMenu::favouritesMenuShow);
    QMenu* colours = m_favourites->addMenu(tr("Colours"));
    // Names and keys count from 1 while the handler counts from 0: i = 0 gives "Colour 1" on key
    // 1, and in the brush loop below "Brush 1" on Shift+1.
    for (int i = 0; i < kFavouriteColourCount; ++i)
        m_colours[size_t(i)] = addEntry(colours, QStringLiteral("Colour %1").arg(i + 1), QString::number(i + 1), false,
                                        [this, i] { setFavouriteColor(i); });
    QMenu* brushes = m_favourites->addMenu(tr("Brushes"));
    for (int i = 0; i < kFavouriteBrushCount; ++i)
        m_brushes[size_t(i)] = addEntry(brushes, QStringLiteral("Brush %1").arg(i + 1), tr("Shift+%1").arg(i + 1),
                                        false, [this, i] { setFavouriteBrush(i); });
    addSeparator();

    m_mode = addMenu(tr("Mode"));
    for (size_t i = 0; i < std::size(kCanvasMenuModes); ++i)
        m_modeActions[i] = addEntry(m_mode, tr(kCanvasMenuModes[i].text), QString(), true,
                                    [this, i] { setViewMode(int(i), kCanvasMenuModes[i].event); });
    // The action is hidden rather than left out, so the positions in m_modeActions still equal the
    // mode numbers.
    m_modeActions[QCanvasViewWidgetModeAnimate]->setVisible(false);
    m_viewSettings = new QCanvasViewOptionsMenu(tr("View Settings"), this);
    addMenu(m_viewSettings);
    addSeparator();

    // Show All and Hide All of the overlays carry no key: "Ctrl+Alt+o" and
    // "Ctrl+Shift+o" belong to the onion skins, one live action per key.
    m_showOverlays = addMenu(tr("Show Overlays"));
    // Show All and Hide All pass through changeProjectFlags as one change, so a single undo step
    // brings back the earlier mix of all seven overlays.
    addEntry(m_showOverlays, tr("Show All"), QString(), false, [this] {
        changeProjectFlags("CanvasShow", "AllOverlays", false,
                           [](Flags& f) { setAll(f, kCanvasMenuFirstOverlay, kCanvasMenuOverlayCount, true); });
    });
    addEntry(m_showOverlays, tr("Hide All"), QString(), false, [this] {
        changeProjectFlags("CanvasHide", "AllOverlays", false,
                           [](Flags& f) { setAll(f, kCanvasMenuFirstOverlay, kCanvasMenuOverlayCount, false); });
    });
    m_showOverlays->addSeparator();
    m_showGuides = addMenu(tr("Show Guides"));
    addEntry(m_showGuides, tr("Show All"), tr("Ctrl+Alt+g"), false, [this] {
        changeProjectFlags("CanvasShow", "AllGuides", false,
                           [](Flags& f) { setAll(f, kFirstGuide, kGuideCount, true); });
    });
    addEntry(m_showGuides, tr("Hide All"), tr("Ctrl+Alt+Shift+g"), false, [this] {
        changeProjectFlags("CanvasHide", "AllGuides", false,
                           [](Flags& f) { setAll(f, kFirstGuide, kGuideCount, false); });
    });
    m_showGuides->addSeparator();
    // Overlays in their menu order, then the guides: origin first.
    constexpr size_t kFlagMenuOrder[] = {3, 4, 5, 6, 7, 8, 9, 2, 0, 1};
    // Each index from 0 to 9 appears once, so every slot of m_flagActions gets an action. Actions
    // are stored by flag index and not by menu position: the first one made, Panel Name, lands in
    // slot 3.
    for (size_t index : kFlagMenuOrder) {
        QMenu* menu = index >= kCanvasMenuFirstOverlay ? m_showOverlays : m_showGuides;
        m_flagActions[index] = addEntry(menu, tr(kFlags[index].text), QString(), true, [this, index] {
            // The flag is flipped on values read from the project at that moment, so the action's
            // own check mark has no say in the result.
            changeProjectFlags("CanvasShow", kFlags[index].event, true, [index](Flags& f) { f[index] = !f[index]; });
        });
    }

    m_showExtras = addMenu(tr("Show Extras"));
    // Flips one boolean preference through a pair of member function pointers. redraw chooses
    // between drawing the viewport again, for things shown on the canvas such as rulers, and
    // refreshing just the viewport's UI, as the scroll bar entries do.
    const auto togglePreference = [this](const char* eventKey, const char* eventValue,
                                         bool (CanvasPreferences::*get)() const, void (CanvasPreferences::*set)(bool),
                                         bool redraw) {
        recordUsage(kViewportCanvasMenuEvent, eventKey, eventValue);
        CanvasPreferences* prefs = canvasPreferences();
        if (!prefs)
            return;
        (prefs->*set)(!(prefs->*get)());
        // The preference has already changed here; having no workspace merely skips the redraw.
        if (QWorkspaceWidget* w = workspace()) {
            if (redraw)
                w->updateViewport(false);
            else
                w->updateViewportUI();
        }
    };
    m_rulers = addEntry(m_showExtras, tr("Rulers"), QString(), true, [togglePreference] {
        togglePreference("CanvasShow", "Rulers", &CanvasPreferences::showRulers, &CanvasPreferences::setShowRulers,
                         true);
    });
    m_showExtras->addSeparator();
    m_layerBoundaries = addEntry(m_showExtras, tr("Layer Boundaries"), QString(), true, [togglePreference] {
        togglePreference("CanvasShow", "LayerBoundaries", &CanvasPreferences::showLayerBoundaries,
                         &CanvasPreferences::setShowLayerBoundaries, true);
    });
    addSeparator();

    // Shared path of the zoom and fit entries; change receives the view settings of the current
    // layout. Usage is recorded even when there are no settings to change.
    const auto zoom = [this](const char* event, const std::function<void(CanvasGLSettings&)>& change) {
        recordUsage(kViewportCanvasMenuEvent, "CanvasView", event);
        CanvasGLSettings* settings = viewSettings();
        if (!settings)
            return;
        change(*settings);
        // workspace() needs no null check here, because viewSettings gives a result only when
        // there is a workspace.
        workspace()->updateViewport(false);
        workspace()->updateViewportUI();
    };
    m_zoomIn = addEntry(this, tr("&Zoom In"), QString(), false,
                        [zoom] { zoom("ZoomIn", [](CanvasGLSettings& s) { s.zoomIn(); }); });
    // Plus shares its key with the equals sign on many keyboards, so Ctrl+= lets the user zoom in
    // without Shift. setShortcuts sets the whole list, which is why addEntry was given no key
    // above.
    m_zoomIn->setShortcuts({nativeKeys(tr("Ctrl++")), nativeKeys(tr("Ctrl+="))});
    m_zoomOut = addEntry(this, tr("&Zoom Out"), tr("Ctrl+-"), false,
                         [zoom] { zoom("ZoomOut", [](CanvasGLSettings& s) { s.zoomOut(); }); });
    m_actualPixels = addEntry(this, tr("&Actual Pixels"), tr("Ctrl+1"), false,
                              [zoom] { zoom("ActualPixels", [](CanvasGLSettings& s) { s.setZoom(1.0f, true); }); });
    m_fitView = addEntry(this, tr("&Fit View Mode"), tr("Ctrl+0"), true,
                         [zoom] { zoom("FitView", [](CanvasGLSettings& s) { s.setFitView(!s.fitView()); }); });
    addSeparator();

    // The argument is the sign of the turn: 1 adds a rotation step, -1 subtracts one and 0 sets
    // the rotation back to zero.
    m_rotateRight = addEntry(this, tr("&Rotate Right"), tr("Ctrl+Alt++"), false, [this] { rotate(1); });
    m_rotateLeft = addEntry(this, tr("&Rotate Left"), tr("Ctrl+Alt+-"), false, [this] { rotate(-1); });
    m_rotateReset = addEntry(this, tr("&Rotate Reset"), tr("Ctrl+Alt+0"), false, [this] { rotate(0); });
    addSeparator();

    // A toggle of the view settings; the onion skins also reload the panels
    // shown around the current one.
    const auto toggleView = [this](const char* event, bool (CanvasGLSettings::*get)() const,
                                   void (CanvasGLSettings::*set)(bool), bool reloadPanels) {
        recordUsage(kViewportCanvasMenuEvent, "CanvasShow", event);
        CanvasGLSettings* settings = viewSettings();
        if (!settings)
            return;
        (settings->*set)(!(settings->*get)());
        QWorkspaceWidget* w = workspace();
        // The panel set is the one already current; the call is made for the reload of its
        // neighbours, which the light box and grids do not need.
        if (reloadPanels)
            w->setPanel(w->panel(), true, false, false, false);
        w->updateViewport(false);
        w->updateViewportUI();
    };
    m_onionPrev = addEntry(this, tr("&Show Onion Skin Previous"), tr("Ctrl+Shift+o"), true, [toggleView] {
        toggleView("OnionskinPrev", &CanvasGLSettings::showOnionPrev, &CanvasGLSettings::setShowOnionPrev, true);
    });
    m_onionNext = addEntry(this, tr("&Show Onion Skin Next"), tr("Ctrl+Alt+o"), true, [toggleView] {
        toggleView("OnionskinNext", &CanvasGLSettings::showOnionNext, &CanvasGLSettings::setShowOnionNext, true);
    });
    m_onionSettings = new QOnionSkinOptionsMenu(tr("Onion Skin Settings"), this);
    addMenu(m_onionSettings);
    addSeparator();
    m_lightBox = addEntry(this, tr("&Show Light Box"), tr("Ctrl+Shift+l"), true, [toggleView] {
        toggleView("LightBox", &CanvasGLSettings::showLightBox, &CanvasGLSettings::setShowLightBox, false);
    });
    m_lightBoxSettings = new QLightBoxOptionsMenu(tr("Light Box Settings"), this);
    addMenu(m_lightBoxSettings);
    addSeparator();
    m_grids = addEntry(this, tr("&Show Grids"), tr("Ctrl+'"), true, [toggleView] {
        toggleView("Grids", &CanvasGLSettings::showGrids, &CanvasGLSettings::setShowGrids, false);
    });
    m_gridsSettings = new QGridsOptionsMenu(QGridsOptionsMenu::Canvas, tr("Grids Settings"), this);
    addMenu(m_gridsSettings);
    addSeparator();

    m_quickMask = addEntry(this, tr("Edit Selection in Quick Mask Mode"), tr("q"), true, [this] {
        recordUsage(kViewportCanvasMenuEvent, "CanvasSelect", "QuickMask");
        QWorkspaceWidget* w = workspace();
        if (!w)
            return;
        // Any tool operation under way is completed before the mask mode flips, so it ends in the
        // mode it was begun in. This happens even if there turn out to be no view settings.
        w->completeTool(true);
        if (CanvasGLSettings* settings = viewSettings()) {
            settings->setShowQuickMask(!settings->showQuickMask());
            w->updateViewport(false);
        }
    });
    addEntry(this, tr("Quick Mask View Settings..."), QString(), false, [this] { setQuickMaskViewSettingsAction(); });
    addSeparator();

    m_scrollBars = addMenu(tr("Scroll Bars Settings"));
    // The three scroll bar entries pass false for redraw, since they change the controls around
    // the canvas and not the drawing.
    m_showScroll = addEntry(m_scrollBars, tr("Show"), QString(), true, [togglePreference] {
        togglePreference("CanvasView", "ShowScroll", &CanvasPreferences::showScroll, &CanvasPreferences::setShowScroll,
                         false);
    });
    m_scrollBars->addSeparator();
    m_enableScroll = addEntry(m_scrollBars, tr("Enable"), QString(), true, [togglePreference] {
        togglePreference("CanvasView", "EnableScroll", &CanvasPreferences::enableScroll,
                         &CanvasPreferences::setEnableScroll, false);
    });
    m_exteriorScroll = addEntry(m_scrollBars, tr("Exterior Scroll"), QString(), true, [togglePreference] {
        togglePreference("CanvasView", "ExteriorScroll", &CanvasPreferences::exteriorScroll,
                         &CanvasPreferences::setExteriorScroll, false);
    });
}

// CanvasToolHand gives index 0 and the last of the fourteen tools index 13. A mode outside that
// range gives null, so callers must check the result.
QAction* QWorkspaceViewportCanvasMenu::toolAction(CanvasToolMode mode) const {
    const int index = int(mode) - int(CanvasToolHand);
    return index >= 0 && index < kToolCount ? m_toolActions[size_t(index)] : nullptr;
}

// Gives the settings kept for the workspace layout in use now, or null without a workspace, its GL
// part or the application. Handlers ask again on each use instead of storing the pointer, because
// the current layout can change between uses.
CanvasGLSettings* QWorkspaceViewportCanvasMenu::viewSettings() const {
    QWorkspaceWidget* w = workspace();
    if (!w || !w->gl() || !g_customApplication)
        return nullptr;
    return &w->gl()->glWidgetCanvasGLSettings(g_customApplication->currentWorkspaceUI());
}

// Lists the sub-menus that are usable in canvas mode only. A sub-menu added to this menu has to be
// added here as well, or enableForCanvas will not reach it.
std::vector<QMenu*> QWorkspaceViewportCanvasMenu::modeMenus() const {
    return {m_tools,          m_favourites,    m_mode,          m_viewSettings,  m_showGuides, m_showOverlays,
            m_showExtras,     m_onionSettings, m_lightBoxSettings, m_gridsSettings, m_scrollBars};
}

// Gathers the tools and nine entries that sit directly in the menu and so need enabling one by
// one. The rotate entries are not among them, so enableForCanvas leaves those as they are.
std::vector<QAction*> QWorkspaceViewportCanvasMenu::modeActions() const {
    std::vector<QAction*> actions(m_toolActions.begin(), m_toolActions.end());
    actions.insert(actions.end(), {m_zoomIn, m_zoomOut, m_actualPixels, m_fitView, m_onionPrev, m_onionNext,
                                   m_lightBox, m_grids, m_quickMask});
    return actions;
}

// Brings the menu up to date just before it appears: first what can be used, then the check marks.
// A missing source, such as no open project, leaves its entries unchecked and does not stop the
// rest from being refreshed.
void QWorkspaceViewportCanvasMenu::updateMenuShow() {
    QWorkspaceWidget* w = workspace();
    // The menu as a whole needs a workspace with a current panel; the viewport mode then decides
    // about the single entries.
    setEnabled(usable() && w && w->panel());
    const bool canvas = w && w->viewportMode() == ViewportModeCanvas;
    enableForCanvas(canvas);
    for (QAction* action : m_modeActions)
        action->setEnabled(canvas);

    CanvasToolsSettings* tools = toolSettings();
    // At most one tool is checked, since the rows have distinct modes; without tool settings none
    // is.
    for (size_t i = 0; i < std::size(kCanvasMenuTools); ++i)
        QtUtils::set(m_toolActions[i], tools && tools->currentTool() == kCanvasMenuTools[i].value, true);
    QCanvasViewWidget* view = w && w->gl() ? w->gl()->canvasViewWidget() : nullptr;
    for (size_t i = 0; i < m_modeActions.size(); ++i)
        QtUtils::set(m_modeActions[i], view && int(view->mode()) == int(i), true);
    const ProjectSettings* settings = projectSettings();
    // An empty Flags has all values false, so without project settings the ten entries are
    // unchecked.
    const Flags flags = settings ? ProjectCanvasViewSettingsAction::read(*settings) : Flags{};
    for (size_t i = 0; i < flags.size(); ++i)
        QtUtils::set(m_flagActions[i], flags[i], true);
    const CanvasGLSettings* view2 = viewSettings();
    QtUtils::set(m_onionPrev, view2 && view2->showOnionPrev(), true);
    QtUtils::set(m_onionNext, view2 && view2->showOnionNext(), true);
    QtUtils::set(m_lightBox, view2 && view2->showLightBox(), true);
    QtUtils::set(m_grids, view2 && view2->showGrids(), true);
    QtUtils::set(m_quickMask, view2 && view2->showQuickMask(), true);
    QtUtils::set(m_fitView, view2 && view2->fitView(), true);
    const CanvasPreferences* prefs = canvasPreferences();
    QtUtils::set(m_showScroll, prefs && prefs->showScroll(), true);
    QtUtils::set(m_enableScroll, prefs && prefs->enableScroll(), true);
    QtUtils::set(m_exteriorScroll, prefs && prefs->exteriorScroll(), true);
    QtUtils::set(m_layerBoundaries, prefs && prefs->showLayerBoundaries(), true);
    QtUtils::set(m_rulers, prefs && prefs->showRulers(), true);
}

// Keys work while the menu is closed, so the enabled state it leaves behind matters. Picking an
// entry may have changed the viewport, hence the mode is read again here. Check marks can wait
// until the next opening.
void QWorkspaceViewportCanvasMenu::updateMenuHide() {
    QWorkspaceWidget* w = workspace();
    enableForCanvas(w && w->viewportMode() == ViewportModeCanvas);
}

void QWorkspaceViewportCanvasMenu::enableForCanvas(bool canvas) {
    // The entries inside the sub-menus follow their sub-menu: Qt fires no
    // key of an action whose menu is disabled.
    for (QMenu* menu : modeMenus())
        menu->setEnabled(canvas);
    for (QAction* action : modeActions())
        action->setEnabled(canvas);
}

// Puts the favourites' own names on the entries. The names are taken over only if there are enough
// colours or brushes to fill the whole list; with fewer, the entries keep the text they had. An
// empty slot inside a full list likewise keeps its text. Colours and brushes are judged
// separately, so one can be filled in without the other.
void QWorkspaceViewportCanvasMenu::favouritesMenuShow() {
    if (!g_customApplication)
        return;
    const std::shared_ptr<ColorSwatches>& swatches = g_customApplication->quickColorSwatches();
    if (swatches && swatches->size() >= size_t(kFavouriteColourCount)) {
        for (size_t i = 0; i < size_t(kFavouriteColourCount); ++i)
            if ((*swatches)[i])
                m_colours[i]->setText(QString::fromStdString((*swatches)[i]->name()));
    }
    const std::shared_ptr<BrushPresets>& presets = g_customApplication->quickBrushPresets();
    // The presets may have no root folder yet, so both pointers are checked before the brushes are
    // counted.
    const std::shared_ptr<BrushFolder> root = presets ? presets->rootFolder() : nullptr;
    if (root && root->sizeBrushPresetBase() >= kFavouriteBrushCount) {
        for (int i = 0; i < kFavouriteBrushCount; ++i)
            if (const std::shared_ptr<BrushPresetBase> child = root->getBrushPresetBase(i))
                m_brushes[size_t(i)]->setText(QString::fromStdString(child->label()));
    }
}

// Sets the current tool's colour from a favourite, counted from 0. A missing slot or missing tool
// settings make the key do nothing.
void QWorkspaceViewportCanvasMenu::setFavouriteColor(int index) {
    const std::shared_ptr<ColorSwatches> swatches =
        g_customApplication ? g_customApplication->quickColorSwatches() : nullptr;
    CanvasToolsSettings* tools = toolSettings();
    if (!swatches || index < 0 || size_t(index) >= swatches->size() || !(*swatches)[size_t(index)] || !tools)
        return;
    // Usage is recorded after the checks, so a key press on an empty slot is not counted. "Colour
    // 1" is recorded as 0.
    recordUsage(kViewportCanvasMenuEvent, "FavouriteColor", std::to_string(index));
    tools->setCurrentToolColorRGB((*swatches)[size_t(index)]->color());
    g_customApplication->updateUI_toolsChanged();
}

// Gives a favourite brush, counted from 0, to the current tool. With the paint tool current it
// becomes the paint brush; with any other tool it becomes the erase brush, and the two cases are
// recorded under different names.
void QWorkspaceViewportCanvasMenu::setFavouriteBrush(int index) {
    const std::shared_ptr<BrushPresets> presets =
        g_customApplication ? g_customApplication->quickBrushPresets() : nullptr;
    const std::shared_ptr<BrushFolder> root = presets ? presets->rootFolder() : nullptr;
    CanvasToolsSettings* tools = toolSettings();
    if (!root || !tools || index < 0 || index >= root->sizeBrushPresetBase())
        return;
    // An entry of the root folder need not be a brush preset. The cast gives null for anything
    // else, and the pick is then ignored.
    const auto preset = std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(index));
    if (!preset)
        return;
    // The tool gets its own copy; the favourite stays as it is.
    if (tools->currentTool() == CanvasToolPaint) {
        recordUsage(kViewportCanvasMenuEvent, "FavouritePaintBrush", std::to_string(index));
        tools->setPaintBrush(std::make_shared<BrushPreset>(*preset));
    } else {
        recordUsage(kViewportCanvasMenuEvent, "FavouriteEraseBrush", std::to_string(index));
        tools->setEraseBrush(std::make_shared<BrushPreset>(*preset));
    }
    g_customApplication->updateUI_toolsChanged();
}

// Switches the canvas tool and tells everything that depends on it. The order matters: the old
// tool finishes its work while it is still current, then the new one is set, and only then are the
// viewport and the tool UI refreshed, so they see the new tool.
void QWorkspaceViewportCanvasMenu::setTool(CanvasToolMode mode, const char* event) {
    recordUsage(kViewportCanvasMenuEvent, "CanvasToolMode", event);
    QWorkspaceWidget* w = workspace();
    CanvasToolsSettings* tools = toolSettings();
    if (!w || !tools)
        return;
    w->completeTool(true);
    tools->setCurrentTool(mode);
    w->updateViewport(false);
    g_customApplication->updateUI_toolsChanged();
    // The menu bar has a special context for typing text. Choosing any other tool sets it back to
    // none, so it cannot linger after the text tool is left.
    if (QWorkspaceMenuBar* bar = w->workspaceMenuBar())
        bar->setViewportToolContextMode(mode == CanvasToolText ? ViewportToolContextModeText
                                                                : ViewportToolContextModeNone);
    // Free Transform alone also has the canvas UI refreshed, on top of the tool UI.
    if (mode == CanvasToolTransform)
        g_customApplication->updateUI_canvasChanged();
}

// mode is the position in kCanvasMenuModes. The running tool is completed first, while the view is
// still in its old mode, and this is done even if there is no canvas view to switch.
void QWorkspaceViewportCanvasMenu::setViewMode(int mode, const char* event) {
    QWorkspaceWidget* w = workspace();
    if (w)
        w->completeTool(true);
    recordUsage(kViewportCanvasMenuEvent, "CanvasMode", event);
    QCanvasViewWidget* view = w && w->gl() ? w->gl()->canvasViewWidget() : nullptr;
    if (!view)
        return;
    // Picking Playback during playback does not set the mode again, whereas picking Split in split
    // mode does. The canvas UI is refreshed in both cases.
    if (mode != QCanvasViewWidgetModePlayback || view->mode() != QCanvasViewWidgetModePlayback)
        view->setMode(QCanvasViewWidgetMode(mode), false);
    g_customApplication->updateUI_canvasChanged();
}

// Common path of the guide and overlay entries, and the one place here that records an undo step.
// All flags are read, change edits the copy, and all are written back, so flags it does not touch
// keep their values. Without a workspace or project settings it returns before an undo step is
// made. single is true for a one-flag toggle, which also refreshes the viewport's UI.
void QWorkspaceViewportCanvasMenu::changeProjectFlags(const char* eventKey, const char* eventValue, bool single,
                                                      const std::function<void(Flags&)>& change) {
    recordUsage(kViewportCanvasMenuEvent, eventKey, eventValue);
    QWorkspaceWidget* w = workspace();
    ProjectSettings* settings = projectSettings();
    if (!w || !settings)
        return;
    // The snapshot is taken as the step is recorded, before the change.
    w->addUndoPoint(new ProjectCanvasViewSettingsAction(), "");
    Flags flags = ProjectCanvasViewSettingsAction::read(*settings);
    change(flags);
    ProjectCanvasViewSettingsAction::write(*settings, flags);
    w->updateViewport(false);
    if (single)
        w->updateViewportUI();
}

// direction must be -1, 0 or 1, because it picks the event name: -1 + 1 = 0 gives "RotateMinus"
// and 1 + 1 = 2 gives "RotatePlus".
void QWorkspaceViewportCanvasMenu::rotate(int direction) {
    static const char* const kEvents[] = {"RotateMinus", "RotateReset", "RotatePlus"};
    recordUsage(kViewportCanvasMenuEvent, "CanvasView", kEvents[direction + 1]);
    CanvasGLSettings* settings = viewSettings();
    if (!settings)
        return;
    if (direction == 0) {
        settings->setRotation(0.0f);
    } else {
        // The sum is made in double and clamped after rounding to float, so rounding cannot push
        // it past the limit. A step that would go beyond pi stops at pi; the angle does not wrap
        // round to the other side.
        const double turned = double(settings->rotation()) + direction * kRotationStep;
        settings->setRotation(std::clamp(float(turned), -kRotationLimit, kRotationLimit));
    }
    workspace()->updateViewport(true);
    workspace()->updateViewportUI();
}

void QWorkspaceViewportCanvasMenu::setQuickMaskViewSettingsAction() {
    recordUsage(kViewportCanvasMenuEvent, "CanvasSelect", "QuickMaskViewSettings");
    CanvasPreferences* canvas = canvasPreferences();
    if (!canvas)
        return;
    // The dialog works on its own values, filled from the preferences here, so cancelling leaves
    // the preferences as they were.
    QQuickMaskViewSettings dialog(nullptr);
    dialog.setValues(*canvas);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The preferences are looked up again because the dialog ran in between and the earlier
    // pointer may no longer be the current one. If they are gone, the accepted values are dropped.
    if (CanvasPreferences* live = canvasPreferences())
        dialog.updatePrefs(*live);
    if (QWorkspaceWidget* w = workspace())
        w->updateViewport(false);
}
