/*
 * Builds four drop-down menus and carries out their entries. Each constructor creates the actions
 * once and connects aboutToShow to menuShow, which copies the stored preferences into the check
 * marks just before the menu appears. A click runs a slot that looks the preference record up
 * again, leaves quietly when there is none, writes one value or opens a dialog, and then updates
 * the current workspace. The renaming menu differs in that it goes through the preferences'
 * getters and setters and updates no view. The arrays of actions, labels, slots and constants are
 * matched by index, so their orders must change together.
 */
#include "UI/QQuickOptionsMenus.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/StagePreferences.h"
#include "App/App/Preferences/ViewGridsPreferences.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QOnionSkinSettingsDialog.h"
#include "UI/Dialogs/QProjectGridsDialog.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"

#include <QAction>
#include <QInputDialog>

namespace {

// Null while the custom application object does not exist, so callers test the result before they
// use it.
ApplicationPreferences* quickMenuPrefs() { return g_customApplication ? g_customApplication->preferences() : nullptr; }

// Redraws the current workspace without touching its panel, for settings that change how already
// loaded content is drawn. Does nothing when no workspace is current.
void refresh() {
    if (QWorkspaceWidget* w = currentWorkspace()) {
        w->updateViewport(false);
        w->updateViewportUI();
    }
}

// Makes the current panel current again so that the canvases of the new
// onion-skin neighbours load, then refreshes.
void reloadPanel() {
    if (QWorkspaceWidget* w = currentWorkspace()) {
        // A workspace can be current without a panel; setPanel is then skipped and just the two
        // view updates run.
        if (w->panel())
            w->setPanel(w->panel(), true, false, false, false);
        w->updateViewport(false);
        w->updateViewportUI();
    }
}

// Connects triggered rather than toggled, because setChecked does not emit triggered: menuShow can
// set the marks without running the slots. Qt flips the mark itself on a click, even on an entry
// that is one choice of several. Clicking the already marked "2 Panels" clears its mark, the slot
// stores 2 again, and the next menuShow puts the mark back. The menu passed in owns the action,
// and owner is the receiver, so the connection ends with it.
template <class Menu, class Slot>
QAction* addCheckable(QMenu* menu, const QString& text, Menu* owner, Slot slot) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, owner, slot);
    return action;
}

// For entries that carry out a command and have no state to show, such as "Activate All"; menuShow
// has nothing to update for them, so the returned pointer may be dropped.
template <class Menu, class Slot>
QAction* addPlain(QMenu* menu, const QString& text, Menu* owner, Slot slot) {
    QAction* action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, owner, slot);
    return action;
}

} // namespace

// ---------------------------------------------------------------------- onion skin

QOnionSkinOptionsMenu::QOnionSkinOptionsMenu(QWidget* parent) : QOnionSkinOptionsMenu(QString(), parent) {}

QOnionSkinOptionsMenu::QOnionSkinOptionsMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    // Must come before the first opening: menuShow uses the action pointers without testing them,
    // and they are null until build has run.
    build();
    connect(this, &QMenu::aboutToShow, this, &QOnionSkinOptionsMenu::menuShow);
}

// Slot i belongs to i + 1 panels, which showDirection relies on when it marks and enables levels[k
// - 1]. The argument next chooses the slots while a receives the actions, so both must stand for
// the same direction.
void QOnionSkinOptionsMenu::buildLevels(QMenu* menu, Direction& a, bool next) {
    using M = QOnionSkinOptionsMenu;
    a.levels[0] = addCheckable(menu, tr("1 Panel"), this, next ? &M::setOnionskinNextLevel1Action : &M::setOnionskinPrevLevel1Action);
    a.levels[1] = addCheckable(menu, tr("2 Panels"), this, next ? &M::setOnionskinNextLevel2Action : &M::setOnionskinPrevLevel2Action);
    a.levels[2] = addCheckable(menu, tr("3 Panels"), this, next ? &M::setOnionskinNextLevel3Action : &M::setOnionskinPrevLevel3Action);
    a.levels[3] = addCheckable(menu, tr("4 Panels"), this, next ? &M::setOnionskinNextLevel4Action : &M::setOnionskinPrevLevel4Action);
    menu->addSeparator();
    // These two share the record's single filter field, so choosing one replaces the other,
    // although no action group ties them together.
    a.shotOnly = addCheckable(menu, tr("Current Shot Only"), this,
                              next ? &M::setCurrentShotOnlyNextAction : &M::setCurrentShotOnlyPrevAction);
    a.sceneOnly = addCheckable(menu, tr("Current Scene Only"), this,
                               next ? &M::setCurrentSceneOnlyNextAction : &M::setCurrentSceneOnlyPrevAction);
}

// The order current, selected, all must stay the same as in the types array of showDirection,
// which marks these actions by index.
void QOnionSkinOptionsMenu::buildLayers(QMenu* menu, Direction& a, bool next) {
    using M = QOnionSkinOptionsMenu;
    a.layers[0] = addCheckable(menu, tr("Current Layer"), this,
                               next ? &M::setOnionskinNextLayersCurrentAction : &M::setOnionskinPrevLayersCurrentAction);
    a.layers[1] = addCheckable(menu, tr("Selected Layers"), this,
                               next ? &M::setOnionskinNextLayersSelectedAction : &M::setOnionskinPrevLayersSelectedAction);
    a.layers[2] = addCheckable(menu, tr("All Layers"), this,
                               next ? &M::setOnionskinNextLayersAllAction : &M::setOnionskinPrevLayersAllAction);
    menu->addSeparator();
    // A flag of its own in the record, independent of the three layer choices above, so it can be
    // marked together with one of them.
    a.excludeStage =
        addCheckable(menu, tr("Exclude Stage Layer"), this,
                     next ? &M::setOnionskinNextLayersExcludeStageAction : &M::setOnionskinPrevLayersExcludeStageAction);
}

void QOnionSkinOptionsMenu::build() {
    // m_prev goes with false and m_next with true in each of the four calls. A mismatched pair
    // would show the marks of one direction while its clicks changed the other.
    buildLevels(addMenu(tr("Previous Levels")), m_prev, false);
    buildLevels(addMenu(tr("Next Levels")), m_next, true);
    addSeparator();
    buildLayers(addMenu(tr("Previous Layers")), m_prev, false);
    buildLayers(addMenu(tr("Next Layers")), m_next, true);
    addSeparator();
    m_settings = addAction(tr("Onion Skin View Settings..."));
    connect(m_settings, &QAction::triggered, this, &QOnionSkinOptionsMenu::setOnionskinSettingsAction);
}

// Fills the dialog from the record and writes back after it is accepted; on cancel the method
// returns before updatePrefs, so the preferences stay as they were.
void QOnionSkinOptionsMenu::setOnionskinSettingsAction() {
    CanvasPreferences* canvas = canvasPreferences();
    if (!canvas)
        return;
    QOnionSkinSettingsDialog dialog(nullptr);
    dialog.setValues(*canvas);
    QWorkspaceWidget* w = currentWorkspace();
    // With a workspace the dialog runs through it, otherwise by its own exec(); both give the same
    // result code to compare.
    if ((w ? w->runDialog(dialog) : dialog.exec()) != QDialog::Accepted)
        return;
    // The dialog ran an event loop in which preferences or workspace may have changed, so both are
    // looked up again instead of using the pointers from before.
    if (CanvasPreferences* live = canvasPreferences())
        dialog.updatePrefs(*live);
    if (QWorkspaceWidget* current = currentWorkspace())
        current->updateViewport(false);
}

// Carries one direction's record over to its actions. The mark and the enabled state are set
// separately: a stored level of 3 stays marked even when too few open panels are allowed and the
// entry is greyed out.
void QOnionSkinOptionsMenu::showDirection(const CanvasOnionskinPreferences& record, Direction& a,
                                          int maximumOpenPanels) {
    // With maximumOpenPanels at 5, k = 1 needs 3 and k = 2 needs 5, so both are enabled; k = 3
    // needs 7 and k = 4 needs 9, so both are disabled.
    for (int k = 1; k <= 4; ++k) {
        QtUtils::set(a.levels[k - 1], record.level == k, true);
        // k panels each way need 2k + 1 open panels.
        a.levels[k - 1]->setEnabled(maximumOpenPanels >= 2 * k + 1);
    }
    // The filter is 0 for none, 1 for the current shot and 2 for the current scene, the same codes
    // the slots pass to toggleFilter. At most one of the two marks is set.
    QtUtils::set(a.shotOnly, record.filter == 1, true);
    QtUtils::set(a.sceneOnly, record.filter == 2, true);
    // Same order as the actions made in buildLayers: types[i] belongs to layers[i].
    const int types[3] = {CanvasOnionskinTypeCurrentLayer, CanvasOnionskinTypeSelectedLayers,
                          CanvasOnionskinTypeAllLayers};
    for (int i = 0; i < 3; ++i)
        QtUtils::set(a.layers[i], record.type == types[i], true);
    QtUtils::set(a.excludeStage, record.excludeStage, true);
}

// Without preferences it returns early and the marks keep the state of the previous opening.
void QOnionSkinOptionsMenu::menuShow() {
    ApplicationPreferences* p = quickMenuPrefs();
    CanvasPreferences* canvas = canvasPreferences();
    if (!p || !canvas)
        return;
    showDirection(canvas->onionskinPrev(), m_prev, p->maximumOpenPanels());
    showDirection(canvas->onionskinNext(), m_next, p->maximumOpenPanels());
}

// The slots of this menu pass 1 to 4, and the value is stored as given. A higher level can bring
// in neighbours whose canvases are not loaded yet, hence reloadPanel and not just refresh.
void QOnionSkinOptionsMenu::setOnionskinLevel(int level, bool next) {
    CanvasPreferences* canvas = canvasPreferences();
    if (!canvas)
        return;
    (next ? canvas->onionskinNext() : canvas->onionskinPrev()).level = level;
    reloadPanel();
}

// Like the level, the filter affects which neighbouring panels are shown, so the panel is set
// again afterwards.
void QOnionSkinOptionsMenu::toggleFilter(int filter, bool next) {
    CanvasPreferences* canvas = canvasPreferences();
    if (!canvas)
        return;
    CanvasOnionskinPreferences& record = next ? canvas->onionskinNext() : canvas->onionskinPrev();
    // Choosing the active filter a second time clears it, choosing the other one replaces it. From
    // filter 1, "Current Shot Only" gives 0 and "Current Scene Only" gives 2.
    record.filter = record.filter == filter ? 0 : filter;
    reloadPanel();
}

// Changes which layers of the neighbours are drawn and leaves level and filter alone, so a redraw
// is enough and the panel is not set again.
void QOnionSkinOptionsMenu::setOnionskinType(CanvasOnionskinType type, bool next) {
    CanvasPreferences* canvas = canvasPreferences();
    if (!canvas)
        return;
    (next ? canvas->onionskinNext() : canvas->onionskinPrev()).type = type;
    refresh();
}

// Flips the stored value and does not look at the action's check mark, so it also works when it is
// called from outside the menu.
void QOnionSkinOptionsMenu::toggleExcludeStage(bool next) {
    CanvasPreferences* canvas = canvasPreferences();
    if (!canvas)
        return;
    CanvasOnionskinPreferences& record = next ? canvas->onionskinNext() : canvas->onionskinPrev();
    record.excludeStage = !record.excludeStage;
    refresh();
}

// ---------------------------------------------------------------------- light box

QLightBoxOptionsMenu::QLightBoxOptionsMenu(QWidget* parent) : QLightBoxOptionsMenu(QString(), parent) {}

QLightBoxOptionsMenu::QLightBoxOptionsMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    build();
    connect(this, &QMenu::aboutToShow, this, &QLightBoxOptionsMenu::menuShow);
}

// The layer choices sit in one submenu, and opacity and desaturation in two more of the same
// shape, filled side by side by one loop.
void QLightBoxOptionsMenu::build() {
    using M = QLightBoxOptionsMenu;
    QMenu* omit = addMenu(tr("Omit Layers"));
    m_types[0] = addCheckable(omit, tr("Current Layer"), this, &M::setLightboxOmitLayersCurrentAction);
    m_types[1] = addCheckable(omit, tr("Selected Layers"), this, &M::setLightboxOmitLayersSelectedAction);
    m_types[2] = addCheckable(omit, tr("All Layers"), this, &M::setLightboxOmitLayersAllAction);
    omit->addSeparator();
    m_excludeStage = addCheckable(omit, tr("Exclude Stage Layer"), this, &M::setLightboxOmitLayersExcludeStageAction);
    addSeparator();

    // The percent labels are numbers, not words: not translated.
    const QString percents[5] = {QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"),
                                 QStringLiteral("25%"), QStringLiteral("0%")};
    using Slot = void (M::*)();
    // These slots, the desaturate slots, the percent labels and kLevels are all matched by index:
    // entry 1 is "75%", calls the 75 slot and is marked when the stored value equals kLevels[1],
    // 0.75. A new percentage has to be added to each of them, and to the array sizes and loop
    // limits of 5.
    const Slot opacity[5] = {&M::setLightboxOpacity100Action, &M::setLightboxOpacity75Action,
                             &M::setLightboxOpacity50Action, &M::setLightboxOpacity25Action,
                             &M::setLightboxOpacity0Action};
    const Slot desaturate[5] = {&M::setLightboxDesaturate100Action, &M::setLightboxDesaturate75Action,
                                &M::setLightboxDesaturate50Action, &M::setLightboxDesaturate25Action,
                                &M::setLightboxDesaturate0Action};
    QMenu* opacityMenu = addMenu(tr("Opacity Level"));
    QMenu* desaturateMenu = addMenu(tr("Desaturate Level"));
    for (int i = 0; i < 5; ++i) {
        m_opacity.levels[i] = addCheckable(opacityMenu, percents[i], this, opacity[i]);
        m_desaturate.levels[i] = addCheckable(desaturateMenu, percents[i], this, desaturate[i]);
    }
    opacityMenu->addSeparator();
    // Checkable although it opens a dialog, because its mark tells the user that the stored value
    // is none of the five fixed ones.
    m_opacity.custom = addCheckable(opacityMenu, tr("Custom..."), this, &M::setLightboxOpacityCustomAction);
    desaturateMenu->addSeparator();
    m_desaturate.custom = addCheckable(desaturateMenu, tr("Custom..."), this, &M::setLightboxDesaturateCustomAction);
}

// Marks the fixed entry equal to value, or "Custom..." when none is equal, so exactly one of the
// six is marked.
void QLightBoxOptionsMenu::showLevels(Levels& actions, float value) {
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        // An exact comparison of floats works here because 1, 0.75, 0.5, 0.25 and 0 have exact
        // binary forms. Entering 75 in the custom dialog gives 75 / 100 = 0.75 and so marks "75%",
        // while 30 gives a value that matches nothing and marks "Custom...".
        const bool on = value == kLevels[i];
        any = any || on;
        QtUtils::set(actions.levels[i], on, true);
    }
    QtUtils::set(actions.custom, !any, true);
}

void QLightBoxOptionsMenu::menuShow() {
    CanvasPreferences* canvas = canvasPreferences();
    if (!quickMenuPrefs() || !canvas)
        return;
    const CanvasLightBoxPreferences& box = canvas->lightBox();
    // Same order as the three entries build puts into m_types.
    const int types[3] = {CanvasLightBoxTypeCurrentLayer, CanvasLightBoxTypeSelectedLayers,
                          CanvasLightBoxTypeAllLayers};
    for (int i = 0; i < 3; ++i)
        QtUtils::set(m_types[i], box.type == types[i], true);
    QtUtils::set(m_excludeStage, box.excludeStage, true);
    showLevels(m_opacity, box.opacity);
    showLevels(m_desaturate, box.desaturate);
}

// Replaces the previous layer choice; the stage exclusion is a separate field and keeps its value.
void QLightBoxOptionsMenu::setLightBoxType(CanvasLightBoxType type) {
    if (CanvasPreferences* canvas = canvasPreferences()) {
        canvas->lightBox().type = type;
        refresh();
    }
}

// Works from the stored flag and not from the check mark, which Qt has already flipped when the
// slot runs.
void QLightBoxOptionsMenu::setLightboxOmitLayersExcludeStageAction() {
    if (CanvasPreferences* canvas = canvasPreferences()) {
        canvas->lightBox().excludeStage = !canvas->lightBox().excludeStage;
        refresh();
    }
}

// Takes a fraction, not a percentage, and stores it without clamping. The callers here stay within
// 0 to 1: they pass a kLevels entry or the result of askPercent.
void QLightBoxOptionsMenu::setLightboxOpacity(float value) {
    if (CanvasPreferences* canvas = canvasPreferences()) {
        canvas->lightBox().opacity = value;
        refresh();
    }
}

// Same contract as setLightboxOpacity: a fraction from 0 to 1, stored as given and followed by a
// redraw.
void QLightBoxOptionsMenu::setLightboxDesaturate(float value) {
    if (CanvasPreferences* canvas = canvasPreferences()) {
        canvas->lightBox().desaturate = value;
        refresh();
    }
}

// Converts between the stored fraction and the whole percent the user edits. The parameter value
// is both the start and the result, and it is written just when the dialog is accepted.
bool QLightBoxOptionsMenu::askPercent(const QString& title, const QString& label, float& value) {
    QInputDialog dialog(nullptr);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // Set before the value, because a spin box clamps a value to the range in force at that
    // moment. The range also keeps the result between 0.0 and 1.0.
    dialog.setIntRange(0, 100);
    dialog.setIntStep(1);
    // A stored 0.75 opens the dialog at 75.
    dialog.setIntValue(int(value * 100.0f));
    QWorkspaceWidget* w = currentWorkspace();
    if ((w ? w->runDialog(dialog) : dialog.exec()) != QDialog::Accepted)
        return false;
    // The way back: an entered 30 becomes 0.3.
    value = float(dialog.intValue()) / 100.0f;
    return true;
}

void QLightBoxOptionsMenu::setLightboxOpacityCustomAction() {
    CanvasPreferences* canvas = canvasPreferences();
    if (!canvas)
        return;
    // A local copy, so a cancelled dialog leaves the preference untouched. After acceptance
    // setLightboxOpacity looks the record up again, since the pointer fetched above dates from
    // before the dialog's event loop.
    float value = canvas->lightBox().opacity;
    if (askPercent(tr("Custom Canvas 'Light Box' Opacity Percent"), tr("Opacity Percent:"), value))
        setLightboxOpacity(value);
}

// Runs the same steps as the custom opacity: copy the stored value, ask, then store through the
// setter, which fetches the record anew.
void QLightBoxOptionsMenu::setLightboxDesaturateCustomAction() {
    CanvasPreferences* canvas = canvasPreferences();
    if (!canvas)
        return;
    float value = canvas->lightBox().desaturate;
    if (askPercent(tr("Custom Canvas 'Light Box' Desaturate Percent"), tr("Desaturate Percent:"), value))
        setLightboxDesaturate(value);
}

// ---------------------------------------------------------------------- grids

QGridsOptionsMenu::QGridsOptionsMenu(Viewport viewport, QWidget* parent) : QGridsOptionsMenu(viewport, QString(), parent) {}

// The viewport is fixed here, before build and any menuShow, and decides which grid record the
// whole menu reads and writes.
QGridsOptionsMenu::QGridsOptionsMenu(Viewport viewport, const QString& title, QWidget* parent)
    : QMenu(title, parent), m_viewport(viewport) {
    build();
    connect(this, &QMenu::aboutToShow, this, &QGridsOptionsMenu::menuShow);
}

// Both switches stand directly in the menu, without a submenu. They look independent, but their
// slots work together to keep at least one grid on.
void QGridsOptionsMenu::build() {
    m_subdivision =
        addCheckable(this, tr("Subdivision Grid Active"), this, &QGridsOptionsMenu::setSubdivisionGridActiveAction);
    m_measured = addCheckable(this, tr("Measured Grid Active"), this, &QGridsOptionsMenu::setMeasuredGridActiveAction);
    addSeparator();
    m_settings = addAction(tr("Grids View Settings..."));
    connect(m_settings, &QAction::triggered, this, &QGridsOptionsMenu::setGridsSettingsAction);
}

void QGridsOptionsMenu::setGridsSettingsAction() {
    ViewGridsPreferences* grids = gridPrefs();
    if (!grids)
        return;
    QProjectGridsDialog dialog(nullptr);
    // The second argument tells the dialog whether the values belong to the stage or to the
    // canvas.
    dialog.setValues(*grids, m_viewport == Stage);
    QWorkspaceWidget* w = currentWorkspace();
    if ((w ? w->runDialog(dialog) : dialog.exec()) != QDialog::Accepted)
        return;
    // The dialog ran an event loop: fetch the record again.
    if (ViewGridsPreferences* live = gridPrefs())
        dialog.updatePrefs(*live);
    if (QWorkspaceWidget* current = currentWorkspace())
        current->updateViewport(false);
}

// The result points into the live preferences, so callers fetch it for each use and do not keep
// it, least of all across a dialog.
ViewGridsPreferences* QGridsOptionsMenu::gridPrefs() const {
    ApplicationPreferences* p = quickMenuPrefs();
    if (!p)
        return nullptr;
    // The stage and canvas records can each be missing, so they are tested before a reference into
    // them is taken. Any viewport other than Stage falls through to the canvas.
    if (m_viewport == Stage)
        return p->stage() ? &p->stage()->grids() : nullptr;
    return p->canvas() ? &p->canvas()->grids() : nullptr;
}

void QGridsOptionsMenu::menuShow() {
    ViewGridsPreferences* grids = gridPrefs();
    if (!grids)
        return;
    // Read straight from the record, so a change made through the settings dialog shows at the
    // next opening.
    QtUtils::set(m_subdivision, grids->enableSubdivisions, true);
    QtUtils::set(m_measured, grids->enableMeasured, true);
}

// Turning off the only active grid switches to the other one: the menu
// never leaves both off.
void QGridsOptionsMenu::setSubdivisionGridActiveAction() {
    ViewGridsPreferences* grids = gridPrefs();
    if (!grids)
        return;
    // Checks the state before the flip. With subdivisions on and measured off, measured goes on
    // and then subdivisions off. With both on, just subdivisions goes off; with subdivisions off,
    // the condition fails and it is simply turned on.
    if (grids->enableSubdivisions && !grids->enableMeasured)
        grids->enableMeasured = true;
    grids->enableSubdivisions = !grids->enableSubdivisions;
    if (QWorkspaceWidget* w = currentWorkspace())
        w->updateViewport(false);
}

// Mirror image of the subdivision slot. Clicking the same entry twice, starting with measured
// alone, gives subdivisions alone and then both.
void QGridsOptionsMenu::setMeasuredGridActiveAction() {
    ViewGridsPreferences* grids = gridPrefs();
    if (!grids)
        return;
    if (grids->enableMeasured && !grids->enableSubdivisions)
        grids->enableSubdivisions = true;
    grids->enableMeasured = !grids->enableMeasured;
    if (QWorkspaceWidget* w = currentWorkspace())
        w->updateViewport(false);
}

// ---------------------------------------------------------------------- panel renaming

namespace {

using Getter = bool (ApplicationPreferences::*)() const;
using Setter = void (ApplicationPreferences::*)(bool);

// Reads the stored value through get and writes its opposite through set, so the two pointers must
// name the same preference. Without preferences nothing happens. No view is updated, unlike in the
// other menus.
void invert(Getter get, Setter set) {
    if (ApplicationPreferences* p = quickMenuPrefs())
        (p->*set)(!(p->*get)());
}

} // namespace

QAutoPanelRenamingOptionsMenu::QAutoPanelRenamingOptionsMenu(QWidget* parent)
    : QAutoPanelRenamingOptionsMenu(QString(), parent) {}

QAutoPanelRenamingOptionsMenu::QAutoPanelRenamingOptionsMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent) {
    // Creates the actions before any opening; menuShow then uses their pointers without testing
    // them.
    build();
    connect(this, &QMenu::aboutToShow, this, &QAutoPanelRenamingOptionsMenu::menuShow);
}

// Groups the switches into targets, actions and settings, with the warning thresholds last. The
// switches are independent of each other, while the entries of the warning submenu are choices for
// one stored number.
void QAutoPanelRenamingOptionsMenu::build() {
    using M = QAutoPanelRenamingOptionsMenu;
    m_active = addCheckable(this, tr("Activate Auto Renaming"), this, &M::setAutoRenamingActiveAction);
    addSeparator();
    QMenu* targets = addMenu(tr("Auto Renaming Targets"));
    addPlain(targets, tr("Activate All"), this, &M::setAutoRenamingAllAction);
    targets->addSeparator();
    m_panels = addCheckable(targets, tr("Panel Number Auto Renaming"), this, &M::setAutoRenamingPanelsAction);
    m_shots = addCheckable(targets, tr("Shot Number Auto Renaming"), this, &M::setAutoRenamingShotsAction);
    m_scenes = addCheckable(targets, tr("Scene Number Auto Renaming"), this, &M::setAutoRenamingScenesAction);
    m_episodes = addCheckable(targets, tr("Episode Number Auto Renaming"), this, &M::setAutoRenamingEpisodesAction);
    // Disabled once here and not enabled again in menuShow. The entries still show their stored
    // state, and "Activate All" still sets their preferences.
    for (QAction* unavailable : {m_shots, m_scenes, m_episodes})
        unavailable->setEnabled(false);

    QMenu* actions = addMenu(tr("Auto Renaming Actions"));
    addPlain(actions, tr("Activate All"), this, &M::setActionsRenamingAllAction);
    actions->addSeparator();
    m_actionNew = addCheckable(actions, tr("New Panel"), this, &M::setActionsRenamingNewAction);
    m_actionDuplication = addCheckable(actions, tr("Duplicate Panels"), this, &M::setActionsRenamingDuplicationAction);
    // Qt shows a doubled ampersand as one; a single one would mark a keyboard shortcut.
    m_actionAdd = addCheckable(actions, tr("Add && Import Panels"), this, &M::setActionsRenamingAddAction);
    m_actionReorder = addCheckable(actions, tr("Reorder Panels"), this, &M::setActionsRenamingReorderAction);
    m_actionRename = addCheckable(actions, tr("Rename Panels"), this, &M::setActionsRenamingRenameAction);
    m_actionDelete = addCheckable(actions, tr("Delete Panels"), this, &M::setActionsRenamingDeleteAction);

    QMenu* settings = addMenu(tr("Auto Renaming Settings"));
    m_prefixSuffix = addCheckable(settings, tr("Retain Custom Panel Prefix && Suffix Name Text"), this,
                                  &M::setSettingsRenamingPrefixSuffixAction);
    addSeparator();

    QMenu* warning = addMenu(tr("Adjustment Warning"));
    // Kept outside m_warnings because its value, kOffThreshold, is not part of kThresholds.
    m_warningOff = addCheckable(warning, tr("Off"), this, &M::setAutoRenamingWarning0Action);
    warning->addSeparator();
    using Slot = void (M::*)();
    // Same order as kThresholds, which supplies both the label and the stored value: index 3 gives
    // "20+ Panels", calls the 20 slot and stores kThresholds[3], 20.
    const Slot thresholdSlots[6] = {&M::setAutoRenamingWarning2Action,  &M::setAutoRenamingWarning5Action,
                           &M::setAutoRenamingWarning10Action, &M::setAutoRenamingWarning20Action,
                           &M::setAutoRenamingWarning50Action, &M::setAutoRenamingWarning100Action};
    for (int i = 0; i < 6; ++i)
        m_warnings[i] = addCheckable(warning, tr("%1+ Panels").arg(kThresholds[i]), this, thresholdSlots[i]);
}

void QAutoPanelRenamingOptionsMenu::menuShow() {
    const ApplicationPreferences* p = quickMenuPrefs();
    if (!p)
        return;
    // Setting a check mark emits no triggered(): no blocking needed here.
    m_active->setChecked(p->autoRenamingActive());
    m_panels->setChecked(p->autoRenamingPanels());
    m_shots->setChecked(p->autoRenamingShots());
    m_scenes->setChecked(p->autoRenamingScenes());
    m_episodes->setChecked(p->autoRenamingEpisodes());
    m_actionNew->setChecked(p->autoRenamingActionsNew());
    m_actionDuplication->setChecked(p->autoRenamingActionsDuplication());
    m_actionAdd->setChecked(p->autoRenamingActionsAdd());
    m_actionReorder->setChecked(p->autoRenamingActionsReorder());
    m_actionRename->setChecked(p->autoRenamingActionsRename());
    m_actionDelete->setChecked(p->autoRenamingActionsDelete());
    m_prefixSuffix->setChecked(p->autoRenamingSettingsPrefixSuffix());
    // A threshold of 1000 marks "Off" and one of 20 marks m_warnings[3]. A stored number outside
    // the list, such as 30, leaves the whole submenu unmarked.
    const int threshold = p->autoRenamingWarningThreshold();
    m_warningOff->setChecked(threshold == kOffThreshold);
    for (int i = 0; i < 6; ++i)
        m_warnings[i]->setChecked(threshold == kThresholds[i]);
}

// Changes this one switch; the targets and actions keep their own values while it is off.
void QAutoPanelRenamingOptionsMenu::setAutoRenamingActiveAction() {
    invert(&ApplicationPreferences::autoRenamingActive, &ApplicationPreferences::setAutoRenamingActive);
}

// Writes true instead of inverting, so choosing it again changes nothing. It does not turn on auto
// renaming itself, which has its own switch.
void QAutoPanelRenamingOptionsMenu::setAutoRenamingAllAction() {
    if (ApplicationPreferences* p = quickMenuPrefs()) {
        p->setAutoRenamingPanels(true);
        p->setAutoRenamingShots(true);
        p->setAutoRenamingScenes(true);
        p->setAutoRenamingEpisodes(true);
    }
}

void QAutoPanelRenamingOptionsMenu::setAutoRenamingPanelsAction() {
    invert(&ApplicationPreferences::autoRenamingPanels, &ApplicationPreferences::setAutoRenamingPanels);
}

// A click does not reach this slot or the scene and episode ones below, because build disables
// their entries; a direct call still flips the preference.
void QAutoPanelRenamingOptionsMenu::setAutoRenamingShotsAction() {
    invert(&ApplicationPreferences::autoRenamingShots, &ApplicationPreferences::setAutoRenamingShots);
}

void QAutoPanelRenamingOptionsMenu::setAutoRenamingScenesAction() {
    invert(&ApplicationPreferences::autoRenamingScenes, &ApplicationPreferences::setAutoRenamingScenes);
}

void QAutoPanelRenamingOptionsMenu::setAutoRenamingEpisodesAction() {
    invert(&ApplicationPreferences::autoRenamingEpisodes, &ApplicationPreferences::setAutoRenamingEpisodes);
}

// One-way like the "Activate All" of the targets: the six actions can be turned off again one by
// one through their own entries.
void QAutoPanelRenamingOptionsMenu::setActionsRenamingAllAction() {
    if (ApplicationPreferences* p = quickMenuPrefs()) {
        p->setAutoRenamingActionsNew(true);
        p->setAutoRenamingActionsDuplication(true);
        p->setAutoRenamingActionsAdd(true);
        p->setAutoRenamingActionsReorder(true);
        p->setAutoRenamingActionsRename(true);
        p->setAutoRenamingActionsDelete(true);
    }
}

// This slot and the five after it each flip one kind of operation, leaving the other kinds as they
// are.
void QAutoPanelRenamingOptionsMenu::setActionsRenamingNewAction() {
    invert(&ApplicationPreferences::autoRenamingActionsNew, &ApplicationPreferences::setAutoRenamingActionsNew);
}

void QAutoPanelRenamingOptionsMenu::setActionsRenamingDuplicationAction() {
    invert(&ApplicationPreferences::autoRenamingActionsDuplication,
           &ApplicationPreferences::setAutoRenamingActionsDuplication);
}

void QAutoPanelRenamingOptionsMenu::setActionsRenamingAddAction() {
    invert(&ApplicationPreferences::autoRenamingActionsAdd, &ApplicationPreferences::setAutoRenamingActionsAdd);
}

void QAutoPanelRenamingOptionsMenu::setActionsRenamingReorderAction() {
    invert(&ApplicationPreferences::autoRenamingActionsReorder, &ApplicationPreferences::setAutoRenamingActionsReorder);
}

void QAutoPanelRenamingOptionsMenu::setActionsRenamingRenameAction() {
    invert(&ApplicationPreferences::autoRenamingActionsRename, &ApplicationPreferences::setAutoRenamingActionsRename);
}

void QAutoPanelRenamingOptionsMenu::setActionsRenamingDeleteAction() {
    invert(&ApplicationPreferences::autoRenamingActionsDelete, &ApplicationPreferences::setAutoRenamingActionsDelete);
}

// Flips how names are adjusted, not when: it is independent of the target and action switches.
void QAutoPanelRenamingOptionsMenu::setSettingsRenamingPrefixSuffixAction() {
    invert(&ApplicationPreferences::autoRenamingSettingsPrefixSuffix,
           &ApplicationPreferences::setAutoRenamingSettingsPrefixSuffix);
}

// Replaces the stored number, so choosing the current threshold again keeps it; the mark that this
// click cleared returns with the next menuShow.
void QAutoPanelRenamingOptionsMenu::setThreshold(int threshold) {
    if (ApplicationPreferences* p = quickMenuPrefs())
        p->setAutoRenamingWarningThreshold(threshold);
}
