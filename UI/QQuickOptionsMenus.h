/*
 * Declares four QMenu subclasses that share one pattern: a private build makes the actions,
 * menuShow sets their marks at each opening, and public slots change the preferences. Most slots
 * take no parameters and pass fixed values to a few setters, so that an entry can be connected by
 * a plain member pointer. The QAction pointers are not owned through these members; the menus that
 * created the actions own them, and the members serve to update marks later. Where actions are
 * kept in arrays, the index links them to the constants or types they stand for.
 */
#pragma once
// The small drop-down menus that change the most used view preferences
// without a dialog: onion skins, light box, grids (canvas or stage) and
// automatic panel renaming. Each writes straight into the application's
// in-memory preference records and refreshes the views that depend on
// them; nothing is written to the settings file here. Every opening reads
// the records again, so the menus hold no preference state of their own.
//
// Main thread only.

#include "App/App/Preferences/CanvasPreferences.h"

#include <QMenu>

// References and pointers are enough for these two classes here. The inline slots need the
// enumerators themselves, which is why CanvasPreferences.h is included in full.
class CanvasOnionskinPreferences;
class ViewGridsPreferences;

// Handles the previous and next directions with the same code, told apart by a bool next. Choices
// that exclude each other do so because they share one field in the record, not through an action
// group.
class QOnionSkinOptionsMenu : public QMenu {
    Q_OBJECT
public:
    explicit QOnionSkinOptionsMenu(QWidget* parent);
    QOnionSkinOptionsMenu(const QString& title, QWidget* parent);

    // The level is the number of panels shown in that direction, 1 to 4 from this menu. Setting it
    // also sets the current panel again.
    void setOnionskinLevel(int level, bool next);
    void setOnionskinType(CanvasOnionskinType type, bool next);

public slots:
    // Connected to aboutToShow, so the marks are right before the menu becomes visible.
    void menuShow();
    // The slots from here on bind a value and a direction: false means previous, true means next.
    void setOnionskinPrevLevel1Action() { setOnionskinLevel(1, false); }
    void setOnionskinPrevLevel2Action() { setOnionskinLevel(2, false); }
    void setOnionskinPrevLevel3Action() { setOnionskinLevel(3, false); }
    void setOnionskinPrevLevel4Action() { setOnionskinLevel(4, false); }
    // 1 stands for the shot filter and 2 for the scene filter. A second call with the same code
    // clears the filter to 0.
    void setCurrentShotOnlyPrevAction() { toggleFilter(1, false); }
    void setCurrentSceneOnlyPrevAction() { toggleFilter(2, false); }
    void setOnionskinNextLevel1Action() { setOnionskinLevel(1, true); }
    void setOnionskinNextLevel2Action() { setOnionskinLevel(2, true); }
    void setOnionskinNextLevel3Action() { setOnionskinLevel(3, true); }
    void setOnionskinNextLevel4Action() { setOnionskinLevel(4, true); }
    void setCurrentShotOnlyNextAction() { toggleFilter(1, true); }
    void setCurrentSceneOnlyNextAction() { toggleFilter(2, true); }
    void setOnionskinPrevLayersCurrentAction() { setOnionskinType(CanvasOnionskinTypeCurrentLayer, false); }
    void setOnionskinPrevLayersSelectedAction() { setOnionskinType(CanvasOnionskinTypeSelectedLayers, false); }
    void setOnionskinPrevLayersAllAction() { setOnionskinType(CanvasOnionskinTypeAllLayers, false); }
    void setOnionskinPrevLayersExcludeStageAction() { toggleExcludeStage(false); }
    void setOnionskinNextLayersCurrentAction() { setOnionskinType(CanvasOnionskinTypeCurrentLayer, true); }
    void setOnionskinNextLayersSelectedAction() { setOnionskinType(CanvasOnionskinTypeSelectedLayers, true); }
    void setOnionskinNextLayersAllAction() { setOnionskinType(CanvasOnionskinTypeAllLayers, true); }
    void setOnionskinNextLayersExcludeStageAction() { toggleExcludeStage(true); }
    void setOnionskinSettingsAction();

private:
    // One direction's actions: the levels, the two filters, the three
    // layer choices and the stage exclusion.
    struct Direction {
        // levels[k - 1] is the entry for k panels.
        QAction* levels[4] = {};
        QAction* shotOnly = nullptr;
        QAction* sceneOnly = nullptr;
        // In the order current, selected, all, which build and showDirection share.
        QAction* layers[3] = {};
        QAction* excludeStage = nullptr;
    };
    void build();
    void buildLevels(QMenu* menu, Direction& actions, bool next);
    void buildLayers(QMenu* menu, Direction& actions, bool next);
    void showDirection(const CanvasOnionskinPreferences& record, Direction& actions, int maximumOpenPanels);
    // Expects 1 or 2; 0 is the stored value for no filter and results from toggling the active
    // one.
    void toggleFilter(int filter, bool next);
    void toggleExcludeStage(bool next);

    // Both are filled by build, and their pointers are null before it.
    Direction m_prev;
    Direction m_next;
    QAction* m_settings = nullptr;
};

// Edits the single light box record, which has no directions. Opacity and desaturation are stored
// as fractions but shown and asked for as percentages.
class QLightBoxOptionsMenu : public QMenu {
    Q_OBJECT
public:
    explicit QLightBoxOptionsMenu(QWidget* parent);
    QLightBoxOptionsMenu(const QString& title, QWidget* parent);

    void setLightBoxType(CanvasLightBoxType type);
    // Expects a fraction: 75 percent is passed as 0.75.
    void setLightboxOpacity(float value);
    void setLightboxDesaturate(float value);

    // The percentages the submenus offer, in their order.
    static constexpr float kLevels[5] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f};

public slots:
    void menuShow();
    void setLightboxOmitLayersCurrentAction() { setLightBoxType(CanvasLightBoxTypeCurrentLayer); }
    void setLightboxOmitLayersSelectedAction() { setLightBoxType(CanvasLightBoxTypeSelectedLayers); }
    void setLightboxOmitLayersAllAction() { setLightBoxType(CanvasLightBoxTypeAllLayers); }
    void setLightboxOmitLayersExcludeStageAction();
    // The indexes follow the order of kLevels, so reordering that array would make these slots
    // store other values than their names say.
    void setLightboxOpacity100Action() { setLightboxOpacity(kLevels[0]); }
    void setLightboxOpacity75Action() { setLightboxOpacity(kLevels[1]); }
    void setLightboxOpacity50Action() { setLightboxOpacity(kLevels[2]); }
    void setLightboxOpacity25Action() { setLightboxOpacity(kLevels[3]); }
    void setLightboxOpacity0Action() { setLightboxOpacity(kLevels[4]); }
    void setLightboxOpacityCustomAction();
    void setLightboxDesaturate100Action() { setLightboxDesaturate(kLevels[0]); }
    void setLightboxDesaturate75Action() { setLightboxDesaturate(kLevels[1]); }
    void setLightboxDesaturate50Action() { setLightboxDesaturate(kLevels[2]); }
    void setLightboxDesaturate25Action() { setLightboxDesaturate(kLevels[3]); }
    void setLightboxDesaturate0Action() { setLightboxDesaturate(kLevels[4]); }
    void setLightboxDesaturateCustomAction();

private:
    // One shape for opacity and desaturation, so that showLevels can serve both. The entry custom
    // is marked when none of the five levels matches.
    struct Levels {
        QAction* levels[5] = {};
        QAction* custom = nullptr;
    };
    void build();
    static void showLevels(Levels& actions, float value);
    // Asks for a percentage starting at value; false when cancelled.
    static bool askPercent(const QString& title, const QString& label, float& value);

    // Indexed in the order current, selected, all.
    QAction* m_types[3] = {};
    QAction* m_excludeStage = nullptr;
    Levels m_opacity;
    Levels m_desaturate;
};

// One class for both viewports. Its two grid slots never leave both grids off: turning off the
// last active one turns on the other.
class QGridsOptionsMenu : public QMenu {
    Q_OBJECT
public:
    // Selects the record gridPrefs returns and is also passed on to the settings dialog.
    enum Viewport { Canvas = 0, Stage = 1 };

    QGridsOptionsMenu(Viewport viewport, QWidget* parent);
    QGridsOptionsMenu(Viewport viewport, const QString& title, QWidget* parent);

    // The grid record of the menu's viewport; null without preferences.
    ViewGridsPreferences* gridPrefs() const;
    Viewport viewport() const { return m_viewport; }

public slots:
    void menuShow();
    void setSubdivisionGridActiveAction();
    void setMeasuredGridActiveAction();
    void setGridsSettingsAction();

private:
    void build();

    // Set by the constructor and without a setter, so a menu keeps serving the same viewport.
    Viewport m_viewport;
    QAction* m_subdivision = nullptr;
    QAction* m_measured = nullptr;
    QAction* m_settings = nullptr;
};

// Changes switches and one threshold that steer later automatic renaming; choosing an entry
// renames nothing by itself.
class QAutoPanelRenamingOptionsMenu : public QMenu {
    Q_OBJECT
public:
    explicit QAutoPanelRenamingOptionsMenu(QWidget* parent);
    QAutoPanelRenamingOptionsMenu(const QString& title, QWidget* parent);

    // The thresholds of "Adjustment Warning" after "Off" (1000, which no
    // renaming reaches in practice).
    static constexpr int kOffThreshold = 1000;
    // The labels, the slots below and m_warnings use the same indexes. The length of 6 is repeated
    // in the loops of build and menuShow.
    static constexpr int kThresholds[6] = {2, 5, 10, 20, 50, 100};

public slots:
    void menuShow();
    void setAutoRenamingActiveAction();
    void setAutoRenamingAllAction();
    void setAutoRenamingPanelsAction();
    void setAutoRenamingShotsAction();
    void setAutoRenamingScenesAction();
    void setAutoRenamingEpisodesAction();
    void setActionsRenamingAllAction();
    void setActionsRenamingNewAction();
    void setActionsRenamingDuplicationAction();
    void setActionsRenamingAddAction();
    void setActionsRenamingReorderAction();
    void setActionsRenamingRenameAction();
    void setActionsRenamingDeleteAction();
    void setSettingsRenamingPrefixSuffixAction();
    // Despite the 0 in its name it stores kOffThreshold, 1000, not zero.
    void setAutoRenamingWarning0Action() { setThreshold(kOffThreshold); }
    void setAutoRenamingWarning2Action() { setThreshold(kThresholds[0]); }
    void setAutoRenamingWarning5Action() { setThreshold(kThresholds[1]); }
    void setAutoRenamingWarning10Action() { setThreshold(kThresholds[2]); }
    void setAutoRenamingWarning20Action() { setThreshold(kThresholds[3]); }
    void setAutoRenamingWarning50Action() { setThreshold(kThresholds[4]); }
    void setAutoRenamingWarning100Action() { setThreshold(kThresholds[5]); }

private:
    void build();
    void setThreshold(int threshold);

    QAction* m_active = nullptr;
    QAction* m_panels = nullptr;
    // build disables the entries for shots, scenes and episodes; their marks still follow the
    // preferences.
    QAction* m_shots = nullptr;
    QAction* m_scenes = nullptr;
    QAction* m_episodes = nullptr;
    QAction* m_actionNew = nullptr;
    QAction* m_actionDuplication = nullptr;
    QAction* m_actionAdd = nullptr;
    QAction* m_actionReorder = nullptr;
    QAction* m_actionRename = nullptr;
    QAction* m_actionDelete = nullptr;
    QAction* m_prefixSuffix = nullptr;
    QAction* m_warningOff = nullptr;
    // m_warnings[i] stands for kThresholds[i]; "Off" has its own pointer above.
    QAction* m_warnings[6] = {};
};
