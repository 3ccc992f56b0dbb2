/*
 * Shows the state of the current canvas view in buttons, sliders and menus and turns presses into
 * changes of that state. View flags, rotation and zoom live in the CanvasGLSettings of the current
 * workspace UI, guides and overlays in the project settings with an undo step, rulers and layer
 * boundaries in CanvasPreferences. Slots look the workspace up afresh, write to one of these
 * stores and then have the workspace repaint. State comes back through updateUI, which reads the
 * stores into the widgets and fits them to the width. The menus must be built before updateUI
 * first runs, since it marks their actions.
 */
#include "UI/Workspaces/QCanvasViewToolbarWidget.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "App/App/Preferences/CanvasPreferences.h"
#include "Base/UsageStatistics.h"
#include "Commands-Qt/ProjectCanvasViewSettingsAction.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QProjectOverlaysGuidesDialog.h"
#include "UI/Dialogs/QQuickMaskViewSettings.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/Workspaces/QCanvasViewOptionsMenu.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/ToolbarCornerStyles.h"
#include "UI/Workspaces/WorkspaceCurrentSettings.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "Viewport/CanvasGLSettings.h"

#include "ui_QCanvasViewToolbarWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace {

using Flags = ProjectCanvasViewSettingsAction::Flags;
// Positions in ProjectCanvasViewSettingsAction's flag order.
constexpr int kCanvasActionSafe = 0;
constexpr int kCanvasTitleSafe = 1;
constexpr int kOrigin = 2;
// The guides take positions 0 to 2 and the overlays 3 to 9, each as one unbroken run. Show All and
// Hide All depend on this, as they pass a first position and a count to changeProjectFlags.
constexpr int kCanvasFirstOverlay = 3;
constexpr int kCanvasOverlayCount = 7;

void recordCanvasViewEvent(const char* value) {
    cly::Countly::getInstance().RecordEvent("Toolbar", {{"CanvasView", value}}, 1);
}

WorkspaceGL* currentHub() {
    QWorkspaceWidget* w = currentWorkspace();
    return w ? w->gl() : nullptr;
}

// The settings depend on the current workspace UI, so the pointer is fetched anew for each action
// and not kept. A result that is not null also proves that there is a current workspace, which
// several slots below rely on.
CanvasGLSettings* viewSettings() {
    WorkspaceGL* hub = currentHub();
    return hub ? &hub->glWidgetCanvasGLSettings(g_customApplication->currentWorkspaceUI()) : nullptr;
}

// One icon per picture and density, made once: updateUI runs at every
// panel change and mode switch, and a new icon each time leaves a new entry
// in the style's pixmap cache every time.
QIcon pixmapIcon(const QString& path, float ratio) {
    // The map has no lock, so it must be used from the GUI thread, as QPixmap must be anyway.
    // Entries are never removed; their number is bounded by the icon paths times two densities.
    static std::map<std::pair<QString, bool>, QIcon> made;
    // Just two densities are told apart: ratios of 1.25 and 3.0 share one entry and both use the
    // @2x picture.
    const std::pair<QString, bool> key(path, ratio > 1.0f);
    const auto found = made.find(key);
    if (found != made.end())
        return found->second;
    QIcon icon;
    if (!key.second) {
        icon = QIcon(path);
    } else {
        QPixmap pixmap(path + "@2x");
        // With a ratio of 2 a picture of 32 by 32 pixels is laid out as 16 by 16, so the button
        // keeps its size and gains detail.
        pixmap.setDevicePixelRatio(2.0);
        icon = QIcon(pixmap);
    }
    return made.emplace(key, icon).first->second;
}

// Sets the icon unless the button shows it already.
void setIconOnce(QAbstractButton* button, const QIcon& icon) {
    // Copies of a QIcon share their cacheKey, so an icon handed out twice by pixmapIcon compares
    // equal here and the button is not touched.
    if (button->icon().cacheKey() != icon.cacheKey())
        button->setIcon(icon);
}

void disableWithTip(QWidget* widget) {
    widget->setEnabled(false);
    // The text is translated in the toolbar class's context, because a free function has no tr of
    // its own.
    widget->setToolTip(QCanvasViewToolbarWidget::tr(QCanvasViewToolbarWidget::kNotAvailable));
}

} // namespace

QCanvasViewToolbarWidget::WidthFit QCanvasViewToolbarWidget::widthFit(int w) {
    // Each flag is a test on the width in pixels. The second is the odd one: it holds from 810 to
    // 1130, fails from 1131 to 1249 and holds again from 1250, while the fourth comes on at 1130
    // and the third at 1200. A width of 1150 gives {false, false, false, true}, and 1200 gives
    // {false, false, true, true}.
    return {w >= 1300, (w >= 810 && w <= 1130) || w >= 1250, w >= 1200, w >= 1130};
}

QCanvasViewToolbarWidget::Groups QCanvasViewToolbarWidget::groupsFor(QCanvasViewWidgetMode mode) {
    switch (mode) {
    case QCanvasViewWidgetModeAnimate:
    case QCanvasViewWidgetModePlayback: return {true, false, false, true, false, true};
    case QCanvasViewWidgetModePaint: return {false, false, true, true, true, false};
    // The default and split modes land here and show all the groups, as would a mode added later
    // without a case of its own.
    default: return {true, true, true, true, true, true};
    }
}

// Maps the slider to a zoom factor on an exponential scale, so that low zooms get finer steps than
// high ones. The result is 2^(value / 33.33) - 1, cut down to whole percents: 0 gives 0, 50 gives
// 1.82 (2^1.5 = 2.828) and 100 gives 7, or 700 percent.
float QCanvasViewToolbarWidget::sliderZoom(int value) {
    const float a = std::pow(2.0f, float(value) / 33.333332f);
    return std::floor((a - 1.0f) * 100.0f) / 100.0f;
}

// The inverse of sliderZoom, cut to a whole position. The two do not round trip exactly: a zoom of
// 1.0 gives log2(2) * 33.33, so position 33, while position 33 gives back 0.98. A position
// computed here is therefore for display and must not be turned back into the zoom.
int QCanvasViewToolbarWidget::zoomSliderPosition(float zoom) {
    const float percent = zoom * 100.0f;
    return int(std::log2(percent / 100.0f + 1.0f) * 33.333332f);
}

QCanvasViewToolbarWidget::QCanvasViewToolbarWidget(QCanvasViewWidget* owner)
    : QWidget(owner), m_owner(owner), ui(std::make_unique<Ui_CanvasViewToolbarWidget>()) {
    // Creates the child widgets, so it must come before any use of ui's members.
    ui->setupUi(this);
    // The box holds percent while the setting holds a factor, so this limit is a zoom of 32.
    ui->zoomDoubleSpinBox->setMaximum(3200.0);

    const std::pair<QWidget*, const char*> corners[] = {
        {ui->onionskinPrevToolButton, kRightSquare}, {ui->onionskinNextToolButton, kLeftSquare},
        {ui->quickMaskToolButton, kLeftSquare},      {ui->clearMaskToolButton, kRightSquare},
        {ui->showOverlaysToolButton, kRightSquare},  {ui->showGuidesToolButton, kLeftSquare},
        {ui->rotateDoubleSpinBox, kRightSquare},     {ui->rotateResetToolButton, kLeftSquare},
        {ui->rotateMinusToolButton, kRightSquare},   {ui->rotatePlusToolButton, kLeftSquare},
        {ui->zoomDoubleSpinBox, kRightSquare},       {ui->zoomResetToolButton, kLeftSquare},
        {ui->zoomOutToolButton, kRightSquare},       {ui->zoomInToolButton, kLeftSquare},
    };
    // setStyleSheet replaces a widget's earlier sheet rather than adding to it, so a widget listed
    // twice would keep the later row.
    for (const auto& [widget, sheet] : corners)
        widget->setStyleSheet(sheet);

    const float ratio = QCustomApplication::devicePixelRatio(this);
    // At a ratio of 1 the buttons keep the icons the form gave them; the list matters for denser
    // screens.
    if (ratio > 1.0f) {
        const std::pair<QToolButton*, const char*> icons[] = {
            {ui->onionskinPrevToolButton, ":/WorkspaceIcons/workspaceOnionBack"},
            {ui->onionskinNextToolButton, ":/WorkspaceIcons/workspaceOnionForward"},
            {ui->lightboxToolButton, ":/WorkspaceIcons/workspaceLightbox"},
            {ui->gridsToolButton, ":/WorkspaceIcons/workspaceGrid"},
            {ui->quickMaskToolButton, ":/WorkspaceIcons/workspaceQuickMask"},
            {ui->clearMaskToolButton, ":/WorkspaceIcons/workspaceClearMask"},
            {ui->showOverlaysToolButton, ":/WorkspaceIcons/workspaceOverlays"},
            {ui->showGuidesToolButton, ":/WorkspaceIcons/workspaceGuides"},
            {ui->rotateMinusToolButton, ":/WorkspaceIcons/workspaceRotateLeft"},
            {ui->rotatePlusToolButton, ":/WorkspaceIcons/workspaceRotateRight"},
            {ui->zoomOutToolButton, ":/WorkspaceIcons/workspaceZoomOut"},
            {ui->zoomInToolButton, ":/WorkspaceIcons/workspaceZoomIn"},
            {ui->fitViewToolButton, ":/WorkspaceIcons/workspaceFitView"},
        };
        for (const auto& [button, path] : icons)
            setIconOnce(button, pixmapIcon(path, ratio));
    }

    // A button whose picture is missing shows its text instead.
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->icon().pixmap(QSize(16, 16)).isNull())
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Must be done before the first show or resize event, because updateUI marks these menu
    // actions without testing them for null.
    buildMenus();

    const std::pair<QToolButton*, void (QCanvasViewToolbarWidget::*)()> buttons[] = {
        {ui->onionskinPrevToolButton, &QCanvasViewToolbarWidget::setOnionskinPrevToolButton},
        {ui->onionskinNextToolButton, &QCanvasViewToolbarWidget::setOnionskinNextToolButton},
        {ui->lightboxToolButton, &QCanvasViewToolbarWidget::setLightboxToolButton},
        {ui->gridsToolButton, &QCanvasViewToolbarWidget::setGridsToolButton},
        {ui->clearMaskToolButton, &QCanvasViewToolbarWidget::setClearMaskToolButton},
        {ui->quickMaskToolButton, &QCanvasViewToolbarWidget::setQuickMaskToolButton},
        {ui->rotateResetToolButton, &QCanvasViewToolbarWidget::setRotateResetToolButton},
        {ui->rotateMinusToolButton, &QCanvasViewToolbarWidget::setRotateMinusToolButton},
        {ui->rotatePlusToolButton, &QCanvasViewToolbarWidget::setRotatePlusToolButton},
        {ui->zoomResetToolButton, &QCanvasViewToolbarWidget::setZoomResetToolButton},
        {ui->zoomOutToolButton, &QCanvasViewToolbarWidget::setZoomOutPushButtonPushButton},
        {ui->zoomInToolButton, &QCanvasViewToolbarWidget::setZoomInPushButtonPushButton},
        {ui->fitViewToolButton, &QCanvasViewToolbarWidget::setFitViewPushButtonPushButton},
    };
    // The released signal carries no checked state. The slots of the view flags flip the stored
    // setting instead of reading the button, so the setting stays the authority and the button
    // follows it.
    for (const auto& [button, slot] : buttons)
        connect(button, &QToolButton::released, this, slot);
    // The spin boxes and sliders are connected after the form and the maximum above have set their
    // values, so building the toolbar changes no view setting. valueChanged is also emitted for
    // changes made from code unless signals are blocked, which matters to anyone who sets these
    // widgets directly.
    connect(ui->rotateDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasViewToolbarWidget::setRotateDoubleSpinBox);
    connect(ui->rotateHorizontalSlider, &QSlider::valueChanged, this,
            &QCanvasViewToolbarWidget::setRotateHorizontalSlider);
    connect(ui->zoomDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasViewToolbarWidget::setZoomDoubleSpinBox);
    connect(ui->zoomHorizontalSlider, &QSlider::valueChanged, this, &QCanvasViewToolbarWidget::setZoomHorizontalSlider);

    // The canvas has no selection command yet to clear the mask with.
    disableWithTip(ui->clearMaskToolButton);

    initTooltips();
}

// Defined here, where the generated form class and the menu types are complete, because unique_ptr
// needs the complete type to delete its object.
QCanvasViewToolbarWidget::~QCanvasViewToolbarWidget() = default;

void QCanvasViewToolbarWidget::buildMenus() {
    using Slot = void (QCanvasViewToolbarWidget::*)();
    // The texts arrive marked with QT_TR_NOOP, which lets the translation tools find them, and are
    // translated here as the action is made. Texts passed without that mark would not be
    // collected.
    const auto add = [this](QMenu* menu, const char* text, bool checkable, Slot slot) {
        QAction* action = menu->addAction(tr(text));
        action->setCheckable(checkable);
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        return action;
    };

    // QToolButton::setMenu does not take ownership, so a menu made without a parent has to be kept
    // alive by a member.
    m_modeMenu = std::make_unique<QMenu>();
    m_modeActions[0] =
        add(m_modeMenu.get(), QT_TR_NOOP("Default"), true, &QCanvasViewToolbarWidget::setViewModeDefaultAction);
    m_modeActions[1] =
        add(m_modeMenu.get(), QT_TR_NOOP("Split Grid"), true, &QCanvasViewToolbarWidget::setViewModeSplitAction);
    m_modeActions[2] =
        add(m_modeMenu.get(), QT_TR_NOOP("Playback"), true, &QCanvasViewToolbarWidget::setViewModePlaybackAction);
    ui->viewModeToolButton->setMenu(m_modeMenu.get());

    m_optionsMenu = std::make_unique<QCanvasViewOptionsMenu>(nullptr);
    ui->viewMoreToolButton->setMenu(m_optionsMenu.get());

    ui->onionskinMoreToolButton->setMenu(new QOnionSkinOptionsMenu(this));
    ui->lightboxMoreToolButton->setMenu(new QLightBoxOptionsMenu(this));
    ui->gridsMoreToolButton->setMenu(new QGridsOptionsMenu(QGridsOptionsMenu::Canvas, this));

    m_maskMenu = std::make_unique<QMenu>();
    m_maskMenu->setToolTipsVisible(true);
    add(m_maskMenu.get(), QT_TR_NOOP("Quick Mask Settings..."), false, &QCanvasViewToolbarWidget::setMaskSettingsAction);
    ui->maskMoreToolButton->setMenu(m_maskMenu.get());

    m_overlaysMenu = std::make_unique<QMenu>();
    m_overlaysMenu->setToolTipsVisible(true);
    m_showAllOverlays = add(m_overlaysMenu.get(), QT_TR_NOOP("Show All Overlays"), false,
                            &QCanvasViewToolbarWidget::setShowAllOverlaysAction);
    m_hideAllOverlays = add(m_overlaysMenu.get(), QT_TR_NOOP("Hide All Overlays"), false,
                            &QCanvasViewToolbarWidget::setHideAllOverlaysAction);
    m_overlaysMenu->addSeparator();
    // The first column is the flag's position in the project settings and becomes the index in
    // m_flagActions. The slot in the same row must change that same position, or a click would
    // alter one overlay while the mark shows another.
    const std::tuple<int, const char*, Slot> overlays[] = {
        {kCanvasFirstOverlay + 0, QT_TR_NOOP("Panel Name"), &QCanvasViewToolbarWidget::setShowPanelNameAction},
        {kCanvasFirstOverlay + 1, QT_TR_NOOP("Panel Time Code"), &QCanvasViewToolbarWidget::setShowPanelTimeCodeAction},
        {kCanvasFirstOverlay + 2, QT_TR_NOOP("Panel Focal Length"),
         &QCanvasViewToolbarWidget::setShowPanelFocalLengthAction},
        {kCanvasFirstOverlay + 3, QT_TR_NOOP("Panel Dialogue"), &QCanvasViewToolbarWidget::setShowPanelDialogueAction},
        {kCanvasFirstOverlay + 4, QT_TR_NOOP("Panel Action"), &QCanvasViewToolbarWidget::setShowPanelActionAction},
        {kCanvasFirstOverlay + 5, QT_TR_NOOP("Panel Camera"), &QCanvasViewToolbarWidget::setShowPanelCameraAction},
        {kCanvasFirstOverlay + 6, QT_TR_NOOP("Panel Tag Colour"),
         &QCanvasViewToolbarWidget::setShowPanelTagColorAction},
    };
    for (const auto& [index, text, slot] : overlays)
        m_flagActions[size_t(index)] = add(m_overlaysMenu.get(), text, true, slot);
    m_overlaysMenu->addSeparator();
    m_panelOverlaysSettings = add(m_overlaysMenu.get(), QT_TR_NOOP("Panel Overlays Settings..."), false,
                                  &QCanvasViewToolbarWidget::setPanelOverlaysSettingsAction);
    ui->showOverlaysToolButton->setMenu(m_overlaysMenu.get());

    m_guidesMenu = std::make_unique<QMenu>();
    m_guidesMenu->setToolTipsVisible(true);
    m_showAllGuides = add(m_guidesMenu.get(), QT_TR_NOOP("Show All Guides"), false,
                          &QCanvasViewToolbarWidget::setShowAllGuidesAction);
    m_hideAllGuides = add(m_guidesMenu.get(), QT_TR_NOOP("Hide All Guides"), false,
                          &QCanvasViewToolbarWidget::setHideAllGuidesAction);
    m_guidesMenu->addSeparator();
    // The origin leads the menu although its flag position is 2: the order on screen is free,
    // because the index ties an action to its flag and not its place in the menu.
    m_flagActions[kOrigin] = add(m_guidesMenu.get(), QT_TR_NOOP("Canvas Origin"), true,
                                 &QCanvasViewToolbarWidget::setShowCanvasOriginAction);
    m_flagActions[kCanvasActionSafe] = add(m_guidesMenu.get(), QT_TR_NOOP("Action Safe Region"), true,
                                           &QCanvasViewToolbarWidget::setShowActionSafeRegionAction);
    m_flagActions[kCanvasTitleSafe] = add(m_guidesMenu.get(), QT_TR_NOOP("Title Safe Region"), true,
                                          &QCanvasViewToolbarWidget::setShowTitleSafeRegionAction);
    m_guidesMenu->addSeparator();
    m_panelGuidesSettings = add(m_guidesMenu.get(), QT_TR_NOOP("Panel Guides Settings..."), false,
                                &QCanvasViewToolbarWidget::setPanelGuidesSettingsAction);
    ui->showGuidesToolButton->setMenu(m_guidesMenu.get());

    m_exteriorMenu = std::make_unique<QMenu>();
    // Rulers and layer boundaries are kept out of m_flagActions, as they come from the preferences
    // and not from the project flags.
    m_rulers = add(m_exteriorMenu.get(), QT_TR_NOOP("Rulers"), true, &QCanvasViewToolbarWidget::setShowRulersAction);
    m_exteriorMenu->addSeparator();
    m_layerBoundaries = add(m_exteriorMenu.get(), QT_TR_NOOP("Layer Boundaries"), true,
                            &QCanvasViewToolbarWidget::setShowLayerBoundariesAction);
    ui->showExteriorToolButton->setMenu(m_exteriorMenu.get());
}

// The width decides which widgets fit, so a resize has to run the layout part of updateUI again;
// the state is reread along with it.
void QCanvasViewToolbarWidget::resizeEvent(QResizeEvent*) { updateUI(); }

void QCanvasViewToolbarWidget::showEvent(QShowEvent*) { updateUI(); }

// Reads the stores into the widgets and changes no setting itself. Without a current view or its
// settings the widgets keep what they show and just the fit to the width is done.
void QCanvasViewToolbarWidget::updateUI() {
    WorkspaceGL* hub = currentHub();
    QCanvasViewWidget* view = hub ? hub->canvasViewWidget() : nullptr;
    CanvasGLSettings* settings = viewSettings();
    if (view && settings) {
        const QCanvasViewWidgetMode mode = view->mode();
        const float ratio = QCustomApplication::devicePixelRatio(this);
        // A mode without a row, such as paint or animate, leaves the button's text and icon as
        // they were.
        const std::tuple<QCanvasViewWidgetMode, const char*, const char*> faces[] = {
            {QCanvasViewWidgetModeDefault, "DFALT", ":/WorkspaceIcons/workspaceCanvasViewSingle"},
            {QCanvasViewWidgetModeSplit, "SPLIT", ":/WorkspaceIcons/workspaceCanvasViewSplit"},
            {QCanvasViewWidgetModePlayback, "PLAY", ":/WorkspaceIcons/workspaceCanvasViewPlay"},
        };
        for (const auto& [faceMode, text, icon] : faces)
            if (faceMode == mode) {
                ui->viewModeToolButton->setText(QString::fromLatin1(text));
                setIconOnce(ui->viewModeToolButton, pixmapIcon(icon, ratio));
            }
        QtUtils::set(m_modeActions[0], mode == QCanvasViewWidgetModeDefault, true);
        QtUtils::set(m_modeActions[1], mode == QCanvasViewWidgetModeSplit, true);
        QtUtils::set(m_modeActions[2], mode == QCanvasViewWidgetModePlayback, true);

        const Groups g = groupsFor(mode);
        ui->modeWidget->setVisible(g.mode);
        ui->onionSkinWidget->setVisible(g.onionSkin);
        ui->lightboxWidget->setVisible(g.lightbox);
        ui->gridsWidget->setVisible(g.grids);
        ui->maskWidget->setVisible(g.mask);
        ui->overlaysWidget->setVisible(g.overlays);

        if (mode == QCanvasViewWidgetModeDefault || mode == QCanvasViewWidgetModeSplit) {
            QtUtils::set(ui->onionskinPrevToolButton, settings->showOnionPrev(), true);
            QtUtils::set(ui->onionskinNextToolButton, settings->showOnionNext(), true);
            QtUtils::set(ui->lightboxToolButton, settings->showLightBox(), true);
            QtUtils::set(ui->gridsToolButton, settings->showGrids(), true);
            QtUtils::set(ui->quickMaskToolButton, settings->showQuickMask(), true);
        }

        // The setting is in radians and the widgets are in degrees. The slider takes whole
        // degrees, cut towards zero, so -22.5 shows as -22 there and in full in the spin box.
        const float degrees = 180.0f * settings->rotation() / kPi;
        QtUtils::set(ui->rotateHorizontalSlider, int(degrees), true);
        QtUtils::set(ui->rotateDoubleSpinBox, double(degrees), true);
        // The slider gets a position on the exponential scale and the spin box gets percent: a
        // zoom of 1.0 shows as 33 and 100.
        QtUtils::set(ui->zoomHorizontalSlider, zoomSliderPosition(settings->zoom()), true);
        QtUtils::set(ui->zoomDoubleSpinBox, double(settings->zoom() * 100.0f), true);
        QtUtils::set(ui->fitViewToolButton, settings->fitView(), true);
        // rotateBy clamps to these very constants, so an exact comparison finds the end of the
        // range as long as setRotation stores the value it is given.
        ui->rotateMinusToolButton->setEnabled(settings->rotation() != -kPi);
        ui->rotatePlusToolButton->setEnabled(settings->rotation() != kPi);

        const ProjectSettings* project = projectSettings();
        if (mode != QCanvasViewWidgetModePaint && project) {
            const Flags flags = ProjectCanvasViewSettingsAction::read(*project);
            // Flag i belongs to action i, so a flag added to ProjectCanvasViewSettingsAction needs
            // an action in buildMenus as well.
            for (size_t i = 0; i < flags.size(); ++i)
                QtUtils::set(m_flagActions[i], flags[i], true);
        }
        if (const CanvasPreferences* prefs = canvasPreferences()) {
            QtUtils::set(m_layerBoundaries, prefs->showLayerBoundaries(), true);
            QtUtils::set(m_rulers, prefs->showRulers(), true);
        }
    }
    // Stays outside the test above, so the toolbar also fits its width when there is no view. A
    // widget made visible here remains unseen while the group that contains it is hidden.
    fitToWidth();
}

void QCanvasViewToolbarWidget::fitToWidth() {
    const WidthFit fit = widthFit(width());
    ui->rotateHorizontalSlider->setVisible(fit.rotateSlider);
    ui->zoomHorizontalSlider->setVisible(fit.zoomSlider);
    ui->rotateDoubleSpinBox->setVisible(fit.rotateSpinBox);
    // The reset button shares the spin box's flag, so the two appear and vanish together.
    ui->rotateResetToolButton->setVisible(fit.rotateSpinBox);
    for (QWidget* label : {ui->viewLabel, ui->onionskinLabel, ui->lightboxLabel, ui->gridsLabel, ui->maskLabel,
                           ui->overlaysLabel, ui->rotateLabel, ui->zoomLabel})
        label->setVisible(fit.labels);
}

void QCanvasViewToolbarWidget::setModeAction(QCanvasViewWidgetMode mode) {
    WorkspaceGL* hub = currentHub();
    QCanvasViewWidget* view = hub ? hub->canvasViewWidget() : nullptr;
    if (!view)
        return;
    view->setMode(mode, false);
    // The chosen action has flipped its own mark already, and choosing the mode in force would
    // have cleared it. Setting all three again leaves exactly the chosen one marked.
    QtUtils::set(m_modeActions[0], mode == QCanvasViewWidgetModeDefault, true);
    QtUtils::set(m_modeActions[1], mode == QCanvasViewWidgetModeSplit, true);
    QtUtils::set(m_modeActions[2], mode == QCanvasViewWidgetModePlayback, true);
    g_customApplication->updateUI_canvasChanged();
}

// Changes the button and records the event, but leaves the fit setting alone. setChecked does not
// emit released, so setFitViewPushButtonPushButton is not run from here.
void QCanvasViewToolbarWidget::setFitViewToolButtonChecked(bool checked) {
    recordCanvasViewEvent("FitView");
    ui->fitViewToolButton->setChecked(checked);
}

void QCanvasViewToolbarWidget::setViewModeDefaultAction() {
    recordCanvasViewEvent("ModeDefault");
    setModeAction(QCanvasViewWidgetModeDefault);
}

void QCanvasViewToolbarWidget::setViewModeSplitAction() {
    recordCanvasViewEvent("ModeSplit");
    setModeAction(QCanvasViewWidgetModeSplit);
}

void QCanvasViewToolbarWidget::setViewModePlaybackAction() {
    recordCanvasViewEvent("ModePlayback");
    setModeAction(QCanvasViewWidgetModePlayback);
}

// Flips one view flag through its getter and setter, which lets one body serve the onion skin,
// lightbox, grid and quick mask buttons. These settings get no undo step. Just the two onion skin
// slots pass true for reloadPanel.
void QCanvasViewToolbarWidget::toggleViewFlag(bool (CanvasGLSettings::*get)() const,
                                              void (CanvasGLSettings::*set)(bool), bool reloadPanel) {
    CanvasGLSettings* settings = viewSettings();
    if (!settings)
        return;
    (settings->*set)(!(settings->*get)());
    // Needs no null test, since viewSettings reached its settings through the current workspace.
    QWorkspaceWidget* w = currentWorkspace();
    // The onion skin shows the neighbouring panels: make the current panel
    // current again so that they are loaded.
    if (reloadPanel)
        w->setPanel(w->panel(), true, false, false, false);
    w->updateViewport(false);
    w->updateViewportUI();
}

void QCanvasViewToolbarWidget::setOnionskinPrevToolButton() {
    recordCanvasViewEvent("OnionskinPrev");
    toggleViewFlag(&CanvasGLSettings::showOnionPrev, &CanvasGLSettings::setShowOnionPrev, true);
}

void QCanvasViewToolbarWidget::setOnionskinNextToolButton() {
    recordCanvasViewEvent("OnionskinNext");
    toggleViewFlag(&CanvasGLSettings::showOnionNext, &CanvasGLSettings::setShowOnionNext, true);
}

void QCanvasViewToolbarWidget::setLightboxToolButton() {
    recordCanvasViewEvent("Lightbox");
    toggleViewFlag(&CanvasGLSettings::showLightBox, &CanvasGLSettings::setShowLightBox, false);
}

void QCanvasViewToolbarWidget::setGridsToolButton() {
    recordCanvasViewEvent("Grids");
    toggleViewFlag(&CanvasGLSettings::showGrids, &CanvasGLSettings::setShowGrids, false);
}

void QCanvasViewToolbarWidget::setClearMaskToolButton() {
    recordCanvasViewEvent("ClearMask");
    if (QWorkspaceWidget* w = currentWorkspace())
        w->completeTool(true);
}

void QCanvasViewToolbarWidget::setQuickMaskToolButton() {
    recordCanvasViewEvent("QuickMask");
    QWorkspaceWidget* w = currentWorkspace();
    // Tested before completeTool, so the running tool is left alone when there are no view
    // settings whose flag could be flipped.
    if (!w || !w->gl())
        return;
    // The tool is completed before the flag changes; swapping these two steps would complete it
    // with the mask view already switched.
    w->completeTool(true);
    toggleViewFlag(&CanvasGLSettings::showQuickMask, &CanvasGLSettings::setShowQuickMask, false);
}

void QCanvasViewToolbarWidget::setMaskSettingsAction() {
    recordCanvasViewEvent("MaskSettings");
    ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    if (!prefs || !prefs->canvas())
        return;
    QQuickMaskViewSettings dialog(nullptr);
    dialog.setValues(*prefs->canvas());
    QWorkspaceWidget* w = currentWorkspace();
    // The workspace runs the dialog when there is one; otherwise the dialog runs by itself. A
    // cancelled dialog returns here with the preferences untouched.
    if ((w ? w->runDialog(dialog) : dialog.exec()) != QDialog::Accepted)
        return;
    // The dialog ran its own event loop, in which other code may have worked, so the canvas
    // preferences are tested again and the workspace is looked up again rather than reusing w.
    if (prefs->canvas())
        dialog.updatePrefs(*prefs->canvas());
    if (QWorkspaceWidget* current = currentWorkspace())
        current->updateViewport(false);
}

void QCanvasViewToolbarWidget::setPanelOverlaysSettingsAction() {
    recordCanvasViewEvent("PanelOverlaysSettings");
    runOverlaysGuidesDialog(0);
}

void QCanvasViewToolbarWidget::setPanelGuidesSettingsAction() {
    recordCanvasViewEvent("PanelGuidesSettings");
    runOverlaysGuidesDialog(1);
}

// Tab 0 is opened for the overlays and tab 1 for the guides. The result of the dialog is not
// looked at, so nothing here depends on whether it was accepted.
void QCanvasViewToolbarWidget::runOverlaysGuidesDialog(int tab) {
    // Without a project the dialog itself writes nothing.
    QProjectOverlaysGuidesDialog dialog(nullptr);
    dialog.setTab(tab);
    QWorkspaceWidget* w = currentWorkspace();
    if (w)
        w->runDialog(dialog);
    else
        dialog.exec();
}

// Changes the flags from first to first + count - 1. With toggle set each one is flipped and on is
// ignored; otherwise all take the value of on. So (0, 3, false, true) switches positions 0, 1 and
// 2 on, while (1, 1, true, false) flips position 1. The range is not checked and must lie inside
// Flags.
void QCanvasViewToolbarWidget::changeProjectFlags(int first, int count, bool toggle, bool on) {
    QWorkspaceWidget* w = currentWorkspace();
    ProjectSettings* settings = projectSettings();
    if (!w || !settings)
        return;
    // The snapshot is taken as the step is recorded, before the change; an
    // empty edit type keeps every click its own undo step.
    w->addUndoPoint(new ProjectCanvasViewSettingsAction(), "");
    // All the flags are read and all are written back, so those outside the range keep their
    // values.
    Flags flags = ProjectCanvasViewSettingsAction::read(*settings);
    for (int i = first; i < first + count; ++i)
        flags[size_t(i)] = toggle ? !flags[size_t(i)] : on;
    ProjectCanvasViewSettingsAction::write(*settings, flags);
    w->updateViewport(false);
    w->updateViewportUI();
}

void QCanvasViewToolbarWidget::setShowAllGuidesAction() {
    recordCanvasViewEvent("ShowAllGuides");
    // The count of 3 covers the action safe, title safe and origin flags, positions 0 to 2. A
    // guide added elsewhere in the order would be missed by this slot and by Hide All.
    changeProjectFlags(kCanvasActionSafe, 3, false, true);
}

void QCanvasViewToolbarWidget::setHideAllGuidesAction() {
    recordCanvasViewEvent("HideAllGuides");
    changeProjectFlags(kCanvasActionSafe, 3, false, false);
}

void QCanvasViewToolbarWidget::setShowActionSafeRegionAction() {
    recordCanvasViewEvent("ShowActionSafeRegion");
    // A single flag is flipped, so the last argument has no effect.
    changeProjectFlags(kCanvasActionSafe, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowTitleSafeRegionAction() {
    recordCanvasViewEvent("ShowTitleSafeRegion");
    changeProjectFlags(kCanvasTitleSafe, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowCanvasOriginAction() {
    recordCanvasViewEvent("ShowCanvasOrigin");
    changeProjectFlags(kOrigin, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowAllOverlaysAction() {
    recordCanvasViewEvent("ShowAllOverlays");
    // Covers positions 3 to 9, the seven overlays listed in buildMenus.
    changeProjectFlags(kCanvasFirstOverlay, kCanvasOverlayCount, false, true);
}

void QCanvasViewToolbarWidget::setHideAllOverlaysAction() {
    recordCanvasViewEvent("HideAllOverlays");
    changeProjectFlags(kCanvasFirstOverlay, kCanvasOverlayCount, false, false);
}

void QCanvasViewToolbarWidget::setShowPanelNameAction() {
    recordCanvasViewEvent("ShowPanelName");
    // The offset from kCanvasFirstOverlay must match this overlay's row in buildMenus; the six
    // slots below follow the same rule.
    changeProjectFlags(kCanvasFirstOverlay + 0, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowPanelTimeCodeAction() {
    recordCanvasViewEvent("ShowPanelTimeCode");
    changeProjectFlags(kCanvasFirstOverlay + 1, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowPanelFocalLengthAction() {
    recordCanvasViewEvent("ShowPanelFocalLength");
    changeProjectFlags(kCanvasFirstOverlay + 2, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowPanelDialogueAction() {
    recordCanvasViewEvent("ShowPanelDialogue");
    changeProjectFlags(kCanvasFirstOverlay + 3, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowPanelActionAction() {
    recordCanvasViewEvent("ShowPanelAction");
    changeProjectFlags(kCanvasFirstOverlay + 4, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowPanelCameraAction() {
    recordCanvasViewEvent("ShowPanelCamera");
    changeProjectFlags(kCanvasFirstOverlay + 5, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowPanelTagColorAction() {
    recordCanvasViewEvent("ShowPanelTagColor");
    // Offset 6 is position 9, the last of the seven overlays. Another overlay would also need
    // kCanvasOverlayCount raised for Show All and Hide All to reach it.
    changeProjectFlags(kCanvasFirstOverlay + 6, 1, true, false);
}

void QCanvasViewToolbarWidget::setShowLayerBoundariesAction() {
    recordCanvasViewEvent("LayerBoundaries");
    CanvasPreferences* prefs = canvasPreferences();
    QWorkspaceWidget* w = currentWorkspace();
    if (!prefs || !w)
        return;
    // A preference and not part of the project, so it is flipped without an undo step. The action
    // flips its own mark when chosen, and updateUI later sets the mark from the preference.
    prefs->setShowLayerBoundaries(!prefs->showLayerBoundaries());
    w->updateViewport(false);
}

void QCanvasViewToolbarWidget::setShowRulersAction() {
    recordCanvasViewEvent("Rulers");
    CanvasPreferences* prefs = canvasPreferences();
    QWorkspaceWidget* w = currentWorkspace();
    if (!prefs || !w)
        return;
    prefs->setShowRulers(!prefs->showRulers());
    w->updateViewport(false);
}

// Takes radians. The rotation slots end here, so storing the angle and refreshing the view are
// done in one place. The workspace needs no null test once settings were found.
void QCanvasViewToolbarWidget::setRotation(float radians) {
    CanvasGLSettings* settings = viewSettings();
    if (!settings)
        return;
    settings->setRotation(radians);
    QWorkspaceWidget* w = currentWorkspace();
    w->updateViewport(true);
    w->updateViewportUI();
}

void QCanvasViewToolbarWidget::setRotateDoubleSpinBox(double degrees) {
    CanvasGLSettings* settings = viewSettings();
    if (!settings)
        return;
    const float now = float(degrees / 180.0 * 3.141592653589793);
    const float current = settings->rotation();
    // Returns when the box already agrees with the setting, which spares a repaint and leaves the
    // pan untouched.
    if (now == current)
        return;
    // The pan turns with the view, so the same canvas point stays centred.
    const float delta = now - current;
    // An ordinary rotation of the pan by the change in angle, not by the new angle. For a change
    // of 90 degrees c is about 0 and s is 1, so a pan of (10, 0) becomes about (0, 10).
    const float c = std::cos(delta), s = std::sin(delta);
    const G3D::Vector2 p = settings->pan();
    settings->setPan(G3D::Vector2(c * p.x - s * p.y, s * p.x + c * p.y));
    // Comes last: the old rotation was needed for delta, and the repaint started by setRotation
    // has to see the turned pan.
    setRotation(now);
}

void QCanvasViewToolbarWidget::setRotateHorizontalSlider(int degrees) { setRotation(float(degrees) * kPi / 180.0f); }

void QCanvasViewToolbarWidget::setRotateResetToolButton() {
    recordCanvasViewEvent("RotateReset");
    setRotation(0.0f);
}

void QCanvasViewToolbarWidget::rotateBy(float step) {
    // The angle stops at half a turn either way and does not wrap round, so a plus step at kPi
    // stays at kPi.
    if (const CanvasGLSettings* settings = viewSettings())
        setRotation(std::clamp(settings->rotation() + step, -kPi, kPi));
}

void QCanvasViewToolbarWidget::setRotateMinusToolButton() {
    recordCanvasViewEvent("RotateMinus");
    rotateBy(-kRotateStep);
}

void QCanvasViewToolbarWidget::setRotatePlusToolButton() {
    recordCanvasViewEvent("RotatePlus");
    rotateBy(kRotateStep);
}

// Refreshes the view after a zoom or fit change. Callers must have found view settings first,
// because the workspace is used here without a null test.
void QCanvasViewToolbarWidget::afterZoom() {
    QWorkspaceWidget* w = currentWorkspace();
    w->updateViewport(true);
    w->updateViewportUI();
}

// Takes a factor, where 1.0 is 100 percent.
void QCanvasViewToolbarWidget::setZoom(float zoom) {
    CanvasGLSettings* settings = viewSettings();
    if (!settings)
        return;
    settings->setZoom(zoom, true);
    afterZoom();
}

// Percent becomes a factor here, so 250 gives 2.5.
void QCanvasViewToolbarWidget::setZoomDoubleSpinBox(double percent) { setZoom(float(percent / 100.0)); }

// The slider's position is not a percentage and must go through sliderZoom: position 50 sets a
// zoom of 1.82.
void QCanvasViewToolbarWidget::setZoomHorizontalSlider(int value) { setZoom(sliderZoom(value)); }

void QCanvasViewToolbarWidget::setZoomResetToolButton() {
    recordCanvasViewEvent("ZoomReset");
    setZoom(1.0f);
}

void QCanvasViewToolbarWidget::setZoomOutPushButtonPushButton() {
    recordCanvasViewEvent("ZoomOut");
    if (CanvasGLSettings* settings = viewSettings()) {
        // The size of the step is up to CanvasGLSettings; this slot just asks for one step and
        // refreshes.
        settings->zoomOut();
        afterZoom();
    }
}

void QCanvasViewToolbarWidget::setZoomInPushButtonPushButton() {
    recordCanvasViewEvent("ZoomIn");
    if (CanvasGLSettings* settings = viewSettings()) {
        settings->zoomIn();
        afterZoom();
    }
}

void QCanvasViewToolbarWidget::setFitViewPushButtonPushButton() {
    recordCanvasViewEvent("FitView");
    if (CanvasGLSettings* settings = viewSettings()) {
        // Switches fitting on and does not toggle it, so a second press leaves it on. The button's
        // mark is set from this setting when updateUI runs.
        settings->setFitView(true);
        afterZoom();
    }
}
