/*
 * Runs the palette that shows the project's panels as a bare toolbar, a thumbnail strip or a
 * timeline. The view, tool, snap and zoom slots store their choice in a member and then call
 * updateUI, which brings the form's widgets in line with the members and the project's settings.
 * updateUI runs setViewMode first to show the groups of the mode, and applyToolbarSteps near its
 * end to make the button row fit the width. Changes to the project go through undoable commands on
 * the workspace or through PanelPlaybackControls, not through the members. The members are loaded
 * and saved per named UI layout.
 */
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"

#include "Commands-Qt/AudioTrackCommands.h"
#include "Commands-Qt/PanelOrderCommands.h"
#include "Core/Clip.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/PanelPlaybackControls.h"
#include "UI/Palettes/QPanelTimelineArea.h"
#include "UI/Palettes/QPanelTimelineScrollArea.h"
#include "UI/Palettes/QPanelsPaletteToolbarWidget.h"
#include "UI/Palettes/QPanelsTagColorsPaletteToolbarWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include "ui_QPanelTimelinePaletteWidget.h"
#include "UI/SettingsSession.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// Buttons that stand side by side look like one joined control when the corners that touch are
// square. The left button loses its right corners, the right button its left ones, and a middle
// button all four.
const char* const kTimelineSegmentLeft = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
const char* const kTimelineSegmentMiddle = "border-radius : 0px;";
const char* const kTimelineSegmentRight = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";
const char* const kTimelineHelpAnchor = "Panel_Timeline";
const char* const kClipInformation = "Clip Information";

// The position in this list is the tool number: the menu built from it passes the index to
// setTimelineTool, and the button arrays in the constructor and in updateUI follow the same order.
// Reordering one of them means reordering all.
const char* const kToolNames[5] = {"Cursor", "Ripple", "Roll", "Razor", "Hand"};

// The zoom box and the steps hold percentages; float products of a zoom and
// 100 may miss a step by an ulp, which must not count as a step.
constexpr float kStepTolerance = 0.001f;

} // namespace

// Builds the form, adds the two toolbars and the two views to it, fills menus and icons, and
// connects the signals. The zoom steps and the first updateUI come last, when all the widgets that
// updateUI touches exist.
QPanelTimelinePaletteWidget::QPanelTimelinePaletteWidget(QWidget* parent)
    : QPanelPaletteWidgetBase(parent), m_ui(std::make_unique<Ui_PanelTimelinePaletteWidget>())
{
    // Creates the widgets behind m_ui, so it has to run before any other line that uses them.
    m_ui->setupUi(this);
    // The form's width for the label fits another font.
    QtUtils::setFixedWidthForText(m_ui->label_24, 35);
    // The palette stays disabled until updateUI finds it visible with an open project that has
    // settings.
    setEnabled(false);
    // These 100 pixels and the 25 of the toolbar mode add up to the minimum height of 125 that
    // minSize gives for the two view modes.
    m_ui->panelViewFrame->setMinimumHeight(100);
    // The width steps decide what the row shows; what still does not fit is
    // cut off at the right rather than widening the palette.
    m_ui->toolBarWidget->setSizePolicy(QSizePolicy::Ignored, m_ui->toolBarWidget->sizePolicy().verticalPolicy());

    // Both toolbars are children of the form's toolbar widget, so Qt deletes them with it and
    // nothing here has to.
    m_tagColors = new QPanelsTagColorsPaletteToolbarWidget(m_ui->toolBarWidget);
    m_panelsToolbar = new QPanelsPaletteToolbarWidget(m_ui->toolBarWidget);
    m_ui->toolBarLayout->addWidget(m_tagColors);
    m_ui->toolBarLayout->addWidget(m_panelsToolbar);

    // Without margins and spacing the visible view fills the whole frame.
    auto* frameLayout = new QHBoxLayout(m_ui->panelViewFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    // The constructors take the palette itself; setParent then moves the views into the frame,
    // which owns them from there on.
    m_strip = new QPanelTimelineScrollArea(this);
    m_strip->setParent(m_ui->panelViewFrame);
    m_timeline = new QPanelTimelineArea(this);
    m_timeline->setParent(m_ui->panelViewFrame);
    frameLayout->addWidget(m_strip);
    frameLayout->addWidget(m_timeline);
    // Strip and timeline share the frame and are not shown together; setViewMode makes the choice
    // from here on.
    m_timeline->hide();
    m_strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_timeline->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    {
        // An empty range means there is nothing to scroll yet. The blocker keeps these three calls
        // from signalling a scroll, and the braces end it right after them.
        const QSignalBlocker blocker(m_strip->scrollBar());
        m_strip->scrollBar()->setRange(0, 0);
        m_strip->scrollBar()->setPageStep(0);
        m_strip->scrollBar()->setValue(0);
    }

    // The two timing actions are not in an exclusive group. updateUI sets both from the project's
    // playback type, so one is checked and the other is not.
    auto* timing = new QMenu(m_ui->playbackTypeToolButton);
    m_fixed = timing->addAction(tr("Fixed Panel Durations"));
    m_custom = timing->addAction(tr("Custom Panel Durations"));
    m_fixed->setCheckable(true);
    m_custom->setCheckable(true);
    m_ui->playbackTypeToolButton->setMenu(timing);
    m_ui->autoRenamingToolButton->setMenu(new QAutoPanelRenamingOptionsMenu(m_ui->autoRenamingToolButton));
    auto* tools = new QMenu(m_ui->timelineToolMenuButton);
    // The lambda holds the tool number by value, so each action keeps its own. It listens to
    // triggered, which setChecked does not emit, so the check marks set in updateUI do not choose
    // a tool again.
    for (int tool = 0; tool < 5; ++tool) {
        m_toolActions[tool] = tools->addAction(tr(kToolNames[tool]));
        m_toolActions[tool]->setCheckable(true);
        connect(m_toolActions[tool], &QAction::triggered, this, [this, tool]() { setTimelineTool(tool); });
    }
    m_ui->timelineToolMenuButton->setMenu(tools);
    // Every button but the tool menu (which shows the current tool's icon)
    // takes its picture at the screen's pixel ratio.
    const struct {
        QToolButton* button;
        const char* icon;
        QSize size;
    } icons[] = {
        {m_ui->thumbnailsToolButton, ":/PaletteIcons/PaletteIconThumbnail", {46, 16}},
        {m_ui->timelineToolButton, ":/PaletteIcons/PaletteIconTimeline", {46, 16}},
        {m_ui->playToolButton, ":/PaletteIcons/PaletteIconPlay", {14, 14}},
        {m_ui->rewindToolButton, ":/PaletteIcons/PaletteIconRewind", {14, 14}},
        {m_ui->fastFowardToolButton, ":/PaletteIcons/PaletteIconFastForward", {14, 14}},
        {m_ui->audioMuteToolButton, ":/PaletteIcons/PaletteIconAudioMute", {16, 16}},
        {m_ui->loopToolButton, ":/PaletteIcons/PaletteIconLoop", {16, 16}},
        {m_ui->snapToolButton, ":/PaletteIcons/PaletteIconSnapScroll", {16, 16}},
        {m_ui->playbackTypeToolButton, ":/PaletteIcons/PaletteStopWatch", {16, 16}},
        {m_ui->zoomOutToolButton, ":/ToolIcons/ToolEditZoomOut", {16, 16}},
        {m_ui->zoomInToolButton, ":/ToolIcons/ToolEditZoomIn", {16, 16}},
        {m_ui->thumbnailCursorToolButton, ":/ToolIcons/ToolEditMove", {16, 16}},
        {m_ui->thumbnailHandToolButton, ":/ToolIcons/ToolEditHand", {16, 16}},
        {m_ui->timelineCursorToolButton, ":/ToolIcons/ToolEditMove", {16, 16}},
        {m_ui->timelineRippleToolButton, ":/ToolIcons/ToolEditRipple", {16, 16}},
        {m_ui->timelineRollToolButton, ":/ToolIcons/ToolEditRoll", {16, 16}},
        {m_ui->timelineRazorToolButton, ":/ToolIcons/ToolEditRazor", {16, 16}},
        {m_ui->timelineHandToolButton, ":/ToolIcons/ToolEditHand", {16, 16}},
        {m_ui->autoRenamingToolButton, ":/PaletteIcons/autoNaming", {32, 16}},
        {m_ui->audioInfoToolButton, ":/WorkspaceIcons/workspaceInfoPalette", {16, 16}},
        {m_ui->audioDeleteToolButton, ":/PaletteIcons/PaletteIconMinus", {14, 14}},
    };
    for (const auto& entry : icons) {
        PaletteIcons::setIcon(entry.button, this, QString::fromLatin1(entry.icon));
        entry.button->setIconSize(entry.size);
    }
    // A starting picture only: updateUI replaces it with the icon of the current tool's button.
    m_ui->timelineToolMenuButton->setIcon(QIcon(QStringLiteral(":/ToolIcons/ToolEditMove")));
    m_ui->timelineToolMenuButton->setIconSize(QSize(16, 16));

    // Each run from Left to Right below forms one joined group, for example mute, loop and snap,
    // or the five timeline tools with three middle buttons.
    m_ui->thumbnailsToolButton->setStyleSheet(kTimelineSegmentLeft);
    m_ui->timelineToolButton->setStyleSheet(kTimelineSegmentRight);
    m_ui->audioMuteToolButton->setStyleSheet(kTimelineSegmentLeft);
    m_ui->loopToolButton->setStyleSheet(kTimelineSegmentMiddle);
    m_ui->snapToolButton->setStyleSheet(kTimelineSegmentRight);
    m_ui->rewindToolButton->setStyleSheet(kTimelineSegmentLeft);
    m_ui->fastFowardToolButton->setStyleSheet(kTimelineSegmentRight);
    m_ui->zoomOutToolButton->setStyleSheet(kTimelineSegmentLeft);
    m_ui->zoomInToolButton->setStyleSheet(kTimelineSegmentRight);
    m_ui->thumbnailCursorToolButton->setStyleSheet(kTimelineSegmentLeft);
    m_ui->thumbnailHandToolButton->setStyleSheet(kTimelineSegmentRight);
    m_ui->timelineCursorToolButton->setStyleSheet(kTimelineSegmentLeft);
    m_ui->timelineRippleToolButton->setStyleSheet(kTimelineSegmentMiddle);
    m_ui->timelineRollToolButton->setStyleSheet(kTimelineSegmentMiddle);
    m_ui->timelineRazorToolButton->setStyleSheet(kTimelineSegmentMiddle);
    m_ui->timelineHandToolButton->setStyleSheet(kTimelineSegmentRight);

    initTooltips();
    // toggled arrives for switching off as well as on, which is why the two view slots look at the
    // flag before they change the mode.
    connect(m_ui->thumbnailsToolButton, &QToolButton::toggled, this,
            &QPanelTimelinePaletteWidget::setThumbnailsToolButton);
    connect(m_ui->timelineToolButton, &QToolButton::toggled, this,
            &QPanelTimelinePaletteWidget::setTimelineToolButton);
    connect(m_ui->snapToolButton, &QToolButton::toggled, this, &QPanelTimelinePaletteWidget::setSnapToolButton);
    connect(m_ui->zoomSpinBox, &QDoubleSpinBox::valueChanged, this, &QPanelTimelinePaletteWidget::setZoomSpinBox);
    // The zoom buttons act once per click and hold no state, so they use released and not toggled.
    connect(m_ui->zoomInToolButton, &QToolButton::released, this, &QPanelTimelinePaletteWidget::setZoomInToolButton);
    connect(m_ui->zoomOutToolButton, &QToolButton::released, this,
            &QPanelTimelinePaletteWidget::setZoomOutToolButton);
    connect(m_ui->thumbnailCursorToolButton, &QToolButton::toggled, this,
            &QPanelTimelinePaletteWidget::setThumbnailCursorToolButton);
    connect(m_ui->thumbnailHandToolButton, &QToolButton::toggled, this,
            &QPanelTimelinePaletteWidget::setThumbnailHandToolButton);
    // Same order as kToolNames, because the index of the loop becomes the tool number.
    const QToolButton* timelineTools[5] = {m_ui->timelineCursorToolButton, m_ui->timelineRippleToolButton,
                                           m_ui->timelineRollToolButton, m_ui->timelineRazorToolButton,
                                           m_ui->timelineHandToolButton};
    // The on or off state is ignored: where a click unchecks the current tool's button, that tool
    // is chosen again and updateUI restores the check marks.
    for (int tool = 0; tool < 5; ++tool)
        connect(timelineTools[tool], &QToolButton::toggled, this,
                [this, tool](bool) { setTimelineTool(tool); });
    connect(m_strip->scrollBar(), &QScrollBar::valueChanged, this,
            &QPanelTimelinePaletteWidget::setThumbnailsScrollBar);
    connect(m_ui->audioInfoToolButton, &QToolButton::released, this,
            &QPanelTimelinePaletteWidget::setAudioInfoToolButton);
    connect(m_ui->audioDeleteToolButton, &QToolButton::released, this,
            &QPanelTimelinePaletteWidget::setAudioDeleteToolButton);

    // The playback family, the same as the Panel Control palette's.
    connect(m_ui->playToolButton, &QToolButton::released, this, []() { PanelPlaybackControls::togglePlayback(); });
    // The lambdas need no palette, but passing it as context ends the connection when the palette
    // is destroyed.
    connect(m_ui->rewindToolButton, &QToolButton::released, this, []() { PanelPlaybackControls::rewind(); });
    connect(m_ui->fastFowardToolButton, &QToolButton::released, this,
            []() { PanelPlaybackControls::fastForward(); });
    connect(m_ui->loopToolButton, &QToolButton::toggled, this, [](bool on) { PanelPlaybackControls::setLoop(on); });
    connect(m_ui->audioMuteToolButton, &QToolButton::toggled, this,
            [](bool on) { PanelPlaybackControls::setAudioMute(on); });
    connect(m_ui->speedSpinBox, &QDoubleSpinBox::valueChanged, this,
            [](double value) { PanelPlaybackControls::setFramesPerPanel(value); });
    connect(m_fixed, &QAction::triggered, this,
            []() { PanelPlaybackControls::setPlaybackType(ProjectPlaybackTypeFixed); });
    connect(m_custom, &QAction::triggered, this,
            []() { PanelPlaybackControls::setPlaybackType(ProjectPlaybackTypeCustom); });

    // Percentages in ascending order, which zoomIn and zoomOut rely on, since they return the
    // first step that fits. They stand for zoom factors from 0.03 to 16.
    m_zoomSteps = {3, 5, 8, 12.5f, 25, 50, 100, 150, 200, 300, 400, 500, 800, 1600};
    // The palette is not visible yet, so this call just leaves it disabled; the first full refresh
    // comes from showEvent.
    updateUI();
}

// Defined here, where the generated form class is complete, because the unique_ptr needs the full
// type to delete it.
QPanelTimelinePaletteWidget::~QPanelTimelinePaletteWidget() = default;

QString QPanelTimelinePaletteWidget::paletteInfo() const
{
    return tr("Adjust Panel and Audio Clip timing and arrangement in multiple tracks.");
}

// In toolbar mode minimum, maximum and default height are all 25, so just the width can change. In
// both view modes the height may run from 125 to 1500.
QSize QPanelTimelinePaletteWidget::minSize() const
{
    return m_viewMode == PanelTimelinePaletteViewModeToolbar ? QSize(600, 25) : QSize(600, 125);
}

QSize QPanelTimelinePaletteWidget::maxSize() const
{
    return m_viewMode == PanelTimelinePaletteViewModeToolbar ? QSize(100000, 25) : QSize(100000, 1500);
}

QSize QPanelTimelinePaletteWidget::defaultSize() const
{
    return m_viewMode == PanelTimelinePaletteViewModeToolbar ? QSize(800, 25) : QSize(800, 190);
}

// ---------------------------------------------------------------- cell sizes

int QPanelTimelinePaletteWidget::widgetHeight() const
{
    // Keeps 20 pixels of the strip's height out of the cell, and falls back to 100 while there is
    // no strip. The other cell sizes derive from this one.
    return m_strip ? m_strip->height() - 20 : 100;
}

// The picture is 36 pixels lower than its cell: a strip 200 high gives a cell of 180 and a picture
// of 144.
int QPanelTimelinePaletteWidget::thumbnailHeight() const
{
    return widgetHeight() - 36;
}

// Scales the picture height by the aspect of the default canvas, so that the picture keeps the
// canvas's shape. Without a project the width is 100.
int QPanelTimelinePaletteWidget::thumbnailWidth() const
{
    Project* project = openProject();
    if (!project)
        return 100;
    // A canvas without height has no aspect: its cells are square.
    if (project->defaultCanvasheight() <= 0)
        return thumbnailHeight();
    // The division is done in float, because an integer division would drop the fraction of the
    // aspect. The result is cut to whole pixels: a canvas twice as wide as high turns a height of
    // 144 into a width of 288.
    return int(float(project->defaultCanvasWidth()) / float(project->defaultCanvasheight()) *
               float(thumbnailHeight()));
}

// Adds 8 pixels around the picture, so the picture 288 wide sits in a cell 296 wide.
int QPanelTimelinePaletteWidget::widgetWidth() const
{
    return thumbnailWidth() + 8;
}

// ---------------------------------------------------------------- refresh

void QPanelTimelinePaletteWidget::updateUI()
{
    Project* project = openProject();
    // A hidden palette is disabled and otherwise left as it was. That loses nothing, because
    // showEvent calls updateUI again.
    if (!isVisible() || !project || !project->settings()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    // Runs before the settings are read and before single widgets are shown or hidden: it may lead
    // to a change of the playback type, and it sets the visibility of whole groups that the later
    // lines refine.
    setViewMode(m_viewMode);
    std::shared_ptr<ProjectSettings> settings = project->settings();
    const bool fixed = settings->playbackType() == ProjectPlaybackTypeFixed;
    // The frames per panel matter for fixed durations alone, so the box is hidden in the strip
    // when durations are custom.
    m_ui->speedSpinBox->setVisible(m_viewMode == PanelTimelinePaletteViewModeThumbnails && fixed);
    QtUtils::set(m_fixed, fixed, true);
    QtUtils::set(m_custom, !fixed, true);
    const bool playing = PanelPlaybackControls::playing();
    m_ui->playToolButton->setText(playing ? tr("Pause") : tr("Play"));
    PaletteIcons::setIcon(m_ui->playToolButton, this,
                          playing ? QStringLiteral(":/PaletteIcons/PaletteIconPause")
                                  : QStringLiteral(":/PaletteIcons/PaletteIconPlay"));
    QtUtils::set(m_ui->playToolButton, playing, true);
    // Play works wherever the palette does: the clock and the playhead run
    // in stage mode too.
    m_ui->playToolButton->setEnabled(currentWorkspace() != nullptr);

    // Looks at the first selected clip of each track, where an empty id counts as no selection.
    // setAudioDeleteToolButton reads the same entry, so the button is enabled for what it would
    // remove.
    bool clipSelected = false;
    for (const auto& track : project->tracks())
        if (track && !track->selectedClips().empty() && !track->selectedClips().front().empty())
            clipSelected = true;
    m_ui->audioDeleteToolButton->setEnabled(clipSelected);
    QPaletteWidget* info = g_customApplication->paletteWidget(QString::fromLatin1(kClipInformation));
    // The button shows whether the information palette is really visible, so it is also right
    // after that palette was opened or closed elsewhere.
    QtUtils::set(m_ui->audioInfoToolButton, info && g_customApplication->paletteWidgetVisible(info), true);

    QtUtils::set(m_ui->thumbnailCursorToolButton, m_thumbnailTool == PanelTimelineToolCursor, true);
    QtUtils::set(m_ui->thumbnailHandToolButton, m_thumbnailTool == PanelTimelineToolHand, true);
    // Indexed by tool number, in the order of kToolNames.
    QToolButton* timelineTools[5] = {m_ui->timelineCursorToolButton, m_ui->timelineRippleToolButton,
                                     m_ui->timelineRollToolButton, m_ui->timelineRazorToolButton,
                                     m_ui->timelineHandToolButton};
    for (int tool = 0; tool < 5; ++tool) {
        QtUtils::set(timelineTools[tool], m_timelineTool == tool, true);
        m_toolActions[tool]->setChecked(m_timelineTool == tool);
    }
    // The index stays inside the array because setTimelineTool and loadUISettings both clamp the
    // tool to 0 to 4.
    m_ui->timelineToolMenuButton->setIcon(timelineTools[m_timelineTool]->icon());

    QtUtils::set(m_ui->audioMuteToolButton, settings->audioMute(), true);
    QtUtils::set(m_ui->loopToolButton, settings->playbackLoop(), true);
    QtUtils::set(m_ui->snapToolButton, m_thumbnailSnap, true);
    // The member is a factor and the box shows a percentage: 2.0 appears as 200, and
    // setZoomSpinBox divides by 100 on the way back.
    QtUtils::set(m_ui->zoomSpinBox, double(m_timelineZoom) * 100.0, true);
    QtUtils::set(m_ui->speedSpinBox, double(settings->fixedPlaybackFrameInterval()), true);

    if (m_ui->thumbnailsToolButton->isChecked())
        m_strip->update();
    if (m_ui->timelineToolButton->isChecked())
        m_timeline->update();
    // Has to follow the lines above, because the width the row needs depends on the groups shown
    // and on texts such as Play or Pause.
    applyToolbarSteps();
    m_tagColors->updateUI();
    m_panelsToolbar->updateUI();
}

// Stores the mode and shows the widgets that belong to it. It does not call updateUI, which itself
// calls this method with the current mode.
void QPanelTimelinePaletteWidget::setViewMode(PanelTimelinePaletteViewMode mode)
{
    // A value that is neither toolbar nor thumbnails becomes the timeline, so m_viewMode holds one
    // of the three known modes afterwards.
    if (mode != PanelTimelinePaletteViewModeToolbar && mode != PanelTimelinePaletteViewModeThumbnails)
        mode = PanelTimelinePaletteViewModeTimeline;
    m_viewMode = mode;
    if (mode == PanelTimelinePaletteViewModeTimeline) {
        // The timeline shows each panel's own duration. Shown by a layout
        // command, the step waits until that command has returned; each
        // resize meanwhile asks again, and the first step run leaves the
        // others a Custom project, so there is one step.
        if (QWorkspaceWidget* widget = currentWorkspace())
            widget->runAfterCommand([palette = QPointer<QPanelTimelinePaletteWidget>(this)] {
                // The step may run after the palette was destroyed; the QPointer is null then.
                if (!palette)
                    return;
                // Project and workspace are looked up again instead of being captured, since
                // either may have changed while the step was waiting.
                Project* project = openProject();
                QWorkspaceWidget* workspace = currentWorkspace();
                // All conditions are tested at the time of running. If the user has left the
                // timeline, or the project is already Custom, no command runs and no undo step is
                // added.
                if (palette->m_viewMode == PanelTimelinePaletteViewModeTimeline && project && project->settings() &&
                    workspace && project->settings()->playbackType() == ProjectPlaybackTypeFixed)
                    workspace->execAndAddUndoPoint(new SetPlaybackTypeCommand(ProjectPlaybackTypeCustom), "");
            });
    }
    const bool strip = mode == PanelTimelinePaletteViewModeThumbnails;
    const bool timeline = mode == PanelTimelinePaletteViewModeTimeline;
    // In toolbar mode both flags are false, so neither view button is checked and the frame below
    // is hidden.
    QtUtils::set(m_ui->thumbnailsToolButton, strip, true);
    QtUtils::set(m_ui->timelineToolButton, timeline, true);
    m_ui->panelViewFrame->setVisible(strip || timeline);
    m_strip->setVisible(strip);
    m_timeline->setVisible(timeline);
    m_ui->snapToolButton->setVisible(strip);
    // The timing controls go away in the timeline, which works with each panel's own duration.
    m_ui->timingWidget->setVisible(!timeline);
    m_ui->thumbnailsToolsWidget->setVisible(strip);
    m_ui->zoomWidget->setVisible(timeline);
    m_ui->timelineToolsWidget->setVisible(timeline);
    m_ui->audioWidget->setVisible(timeline);
    updateParentUI();
}

// Works out which space savings apply at a width, without touching a widget, so applyToolbarSteps
// can also ask about widths the palette does not have. In the timeline at 1200, for example, the
// panel tools become menus (1200 < 1311) and rewind is hidden (1200 < 1331), but the tool buttons
// stay, as 1200 is not below 1011.
QPanelTimelinePaletteWidget::ToolbarSteps QPanelTimelinePaletteWidget::toolbarSteps(int width,
                                                                                    PanelTimelinePaletteViewMode mode,
                                                                                    bool fixedTiming)
{
    // Thresholds per column: strip Fixed, strip Custom, timeline; 0 never.
    struct Row {
        int fixed, custom, timeline;
    };
    // A saving starts one pixel below its number: with fixed durations in the strip, the panel
    // tools become menus at 1020 and are still buttons at 1021. A 0 never applies because a width
    // is not negative.
    const Row panelsAsMenus{1021, 991, 1311}, hideRewindForward{1096, 1036, 1331}, tagColorsAsMenus{1381, 1331, 1551},
        panelsAbbreviated{1211, 1156, 1481}, hidePaletteButtons{1301, 1251, 1146}, speedCompact{1061, 0, 0},
        toolMenu{0, 0, 1011}, deleteIconOnly{0, 0, 1581};
    ToolbarSteps steps;
    // The toolbar mode has no column in the table and gets the default steps.
    if (mode == PanelTimelinePaletteViewModeToolbar)
        return steps;
    // In the timeline the playback type plays no part; the other two columns divide the strip by
    // its timing.
    const auto below = [&](const Row& row) {
        const int threshold = mode == PanelTimelinePaletteViewModeTimeline ? row.timeline
                              : fixedTiming                                ? row.fixed
                                                                           : row.custom;
        return width < threshold;
    };
    steps.panelsAsMenus = below(panelsAsMenus);
    steps.hideRewindForward = below(hideRewindForward);
    steps.tagColorsAsMenus = below(tagColorsAsMenus);
    steps.panelsAbbreviated = below(panelsAbbreviated);
    steps.hidePaletteButtons = below(hidePaletteButtons);
    steps.speedCompact = below(speedCompact);
    steps.toolMenuInsteadOfButtons = below(toolMenu);
    steps.deleteIconOnly = below(deleteIconOnly);
    return steps;
}

// Takes the steps for the real width first and then, while the row is still too wide, those of
// narrower palettes. With fixed durations in the strip, a palette 1200 wide would hide rewind on
// the seventh retry, at 1088, the first width tried that is below 1096.
void QPanelTimelinePaletteWidget::applyToolbarSteps()
{
    Project* project = openProject();
    // Without a project or its settings the thresholds for custom timing are used.
    const bool fixed = project && project->settings() &&
                       project->settings()->playbackType() == ProjectPlaybackTypeFixed;
    applyToolbarSteps(toolbarSteps(width(), m_viewMode, fixed));
    // The widths of the steps were measured in another font: where the row
    // still asks for more than the palette has, and its texts would be cut,
    // the steps of a narrower palette are taken until it fits.
    constexpr int kNarrowerBy = 16;
    // Ends the search even if the row never fits. A palette narrower than 976 does not enter the
    // loop at all, and it has passed every threshold of its column already.
    constexpr int kNarrowest = 960; // below every step's width
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int available = width() - margins.left() - margins.right();
    // The needed width is measured anew before each pass, because the pass before it has changed
    // the row. The loop stops at the first set of steps that fits, so no more is hidden than
    // necessary.
    for (int narrower = width() - kNarrowerBy; narrower >= kNarrowest && QtUtils::widthNeeded(m_ui->toolBarWidget) > available;
         narrower -= kNarrowerBy)
        applyToolbarSteps(toolbarSteps(narrower, m_viewMode, fixed));
}


// Each property is set for both answers, so a palette that grows again gets its buttons and texts
// back. That also lets the caller apply several sets in a row, with the last one counting.
void QPanelTimelinePaletteWidget::applyToolbarSteps(const ToolbarSteps& steps)
{
    m_panelsToolbar->setShowAsButtonMenus(steps.panelsAsMenus);
    m_ui->ffrwWidgets->setVisible(!steps.hideRewindForward);
    m_tagColors->setShowAsButtonMenus(steps.tagColorsAsMenus);
    m_panelsToolbar->setShowAsButtonAbbreviations(steps.panelsAbbreviated);
    m_ui->audioInfoToolButton->setVisible(!steps.hidePaletteButtons);
    m_panelsToolbar->setShowPaletteButtons(!steps.hidePaletteButtons);
    m_ui->speedSpinBox->setSuffix(steps.speedCompact ? QString() : tr(" frames"));
    // The fixed width goes with the suffix above: without the word for frames, 30 is enough in
    // place of 60.
    QtUtils::setFixedWidthForText(m_ui->speedSpinBox, steps.speedCompact ? 30 : 60);
    // Menu button and tool buttons are opposites, so the tools can be reached in one form or the
    // other.
    m_ui->timelineToolMenuButton->setVisible(steps.toolMenuInsteadOfButtons);
    m_ui->timelineToolWidget->setVisible(!steps.toolMenuInsteadOfButtons);
    m_ui->audioDeleteToolButton->setToolButtonStyle(steps.deleteIconOnly ? Qt::ToolButtonIconOnly
                                                                         : Qt::ToolButtonTextBesideIcon);
    // The two toolbars take their new forms now, so the row's width is known.
    m_tagColors->updateUI();
    m_panelsToolbar->updateUI();
}

void QPanelTimelinePaletteWidget::delayedUpdateUI()
{
    updateUI();
}

// ---------------------------------------------------------------- slots

void QPanelTimelinePaletteWidget::setThumbnailsToolButton(bool on)
{
    // Switching off does not change the mode. A click on the button of the view already shown
    // therefore leaves that view in place, and updateUI sets the button back to checked.
    if (on)
        m_viewMode = PanelTimelinePaletteViewModeThumbnails;
    updateUI();
}

void QPanelTimelinePaletteWidget::setTimelineToolButton(bool on)
{
    // As with the thumbnails button, just switching on changes the mode.
    if (on)
        m_viewMode = PanelTimelinePaletteViewModeTimeline;
    updateUI();
}

void QPanelTimelinePaletteWidget::setSnapToolButton(bool on)
{
    m_thumbnailSnap = on;
    updateUI();
}

void QPanelTimelinePaletteWidget::setZoomSpinBox(double value)
{
    // The box holds a percentage and the member a factor: 12.5 becomes 0.125.
    m_timelineZoom = float(value / 100.0);
    updateUI();
}

// Returns the next larger step as a factor, also from a zoom between two steps: 2.0 is 200 percent
// and gives 3.0, while 0.6 gives 1.0. At or above the last step, or with no steps, the zoom comes
// back unchanged.
float QPanelTimelinePaletteWidget::zoomIn(const std::vector<float>& steps, float zoom)
{
    const float percent = zoom * 100.0f;
    for (float step : steps)
        if (step > percent + kStepTolerance)
            return step / 100.0f;
    return zoom;
}

float QPanelTimelinePaletteWidget::zoomOut(const std::vector<float>& steps, float zoom)
{
    const float percent = zoom * 100.0f;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < percent - kStepTolerance)
            return *it / 100.0f;
    return zoom;
}

void QPanelTimelinePaletteWidget::setZoomInToolButton()
{
    m_timelineZoom = zoomIn(m_zoomSteps, m_timelineZoom);
    updateUI();
}

void QPanelTimelinePaletteWidget::setZoomOutToolButton()
{
    m_timelineZoom = zoomOut(m_zoomSteps, m_timelineZoom);
    updateUI();
}

void QPanelTimelinePaletteWidget::setThumbnailCursorToolButton(bool)
{
    m_thumbnailTool = PanelTimelineToolCursor;
    // Without mouse tracking Qt sends move events just while a button is held down.
    m_strip->setMouseTracking(false);
    updateUI();
}

void QPanelTimelinePaletteWidget::setThumbnailHandToolButton(bool)
{
    m_thumbnailTool = PanelTimelineToolHand;
    // With tracking on, the strip also receives moves while no button is pressed.
    m_strip->setMouseTracking(true);
    updateUI();
}

// Shared by the tool buttons and the tool menu. The clamp matters because updateUI uses the tool
// as an array index.
void QPanelTimelinePaletteWidget::setTimelineTool(int tool)
{
    m_timelineTool = PanelTimelineTool(std::clamp(tool, 0, 4));
    updateUI();
}

void QPanelTimelinePaletteWidget::setThumbnailsScrollBar(int)
{
    // The new position is not needed here: updateUI repaints the strip when the strip is the
    // chosen view.
    updateUI();
}

// Shows or hides the information palette according to its present visibility, not the button's
// state. The closing updateUI then sets the button from the result.
void QPanelTimelinePaletteWidget::setAudioInfoToolButton()
{
    QPaletteWidget* info = g_customApplication ? g_customApplication->paletteWidget(kClipInformation) : nullptr;
    QWorkspaceWidget* widget = currentWorkspace();
    if (!info || !widget)
        return;
    if (g_customApplication->paletteWidgetVisible(info))
        widget->paletteHide(info);
    else
        widget->paletteShow(info, false);
    updateUI();
}

// Removes one clip per click: the first selected clip found in track order that the project still
// has. Each removal is its own undo step.
void QPanelTimelinePaletteWidget::setAudioDeleteToolButton()
{
    Project* project = openProject();
    QWorkspaceWidget* widget = currentWorkspace();
    if (!project || !widget)
        return;
    for (const auto& track : project->tracks()) {
        if (!track || track->selectedClips().empty())
            continue;
        // Copied rather than referenced, so the id stays valid even if the selection changes while
        // the command runs.
        const std::string uuid = track->selectedClips().front();
        // An id that no longer names a clip of the project is passed over, and the search goes on
        // with the next track.
        if (uuid.empty() || !project->clip(uuid))
            continue;
        widget->execAndAddUndoPoint(new RemoveClipTrackCommand(uuid), "");
        // Leaves the loop at once, since the command may have changed the very tracks it runs
        // over.
        return;
    }
}

// ---------------------------------------------------------------- events and settings

void QPanelTimelinePaletteWidget::resizeEvent(QResizeEvent* event)
{
    // The widget already has its new size here, so the toolbar steps are worked out for the new
    // width.
    updateUI();
    QPanelPaletteWidgetBase::resizeEvent(event);
}

void QPanelTimelinePaletteWidget::showEvent(QShowEvent* event)
{
    // Qt marks the widget visible before it sends this event, so the updateUI below passes its
    // visibility test and catches up on what was skipped while hidden.
    QPanelPaletteWidgetBase::showEvent(event);
    updateUI();
}

// Writes the defaults of a named layout to the settings and leaves the members alone; they take
// effect when loadUISettings reads them.
void QPanelTimelinePaletteWidget::resetUISettings(const std::string& ui)
{
    QPanelPaletteWidgetBase::resetUISettings(ui);
    const QString group = settingsGroup(ui);
    logStream() << "QPanelTimelinePaletteWidget::resetUISettings " << group.toStdString() << "\n";
    // The numbers are those loadUISettings understands: Thumbnailing starts as the bare toolbar,
    // Edit with the timeline, and any other layout with the strip.
    const int mode = ui == "Thumbnailing" ? 0 : ui == "Edit" ? 2 : 1;
    SessionSettings session;
    QSettings& settings = session.get();
    settings.setValue(group + "viewMode", mode);
    settings.setValue(group + "thumbnailTool", 0);
    settings.setValue(group + "thumbnailSnap", true);
    settings.setValue(group + "timelineTool", 0);
    settings.setValue(group + "timelineZoom", 2.0f);
}

// Reads the members for a named layout. The current value serves as the default, so a missing key
// changes nothing. The widgets follow at the next updateUI.
void QPanelTimelinePaletteWidget::loadUISettings(const std::string& ui)
{
    QPanelPaletteWidgetBase::loadUISettings(ui);
    const QString group = settingsGroup(ui);
    logStream() << "QPanelTimelinePaletteWidget::loadUISettings " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    // A settings file may hold anything: values outside the known ones are
    // read as the nearest one the palette has.
    const int mode = settings.value(group + "viewMode", int(m_viewMode)).toInt();
    m_viewMode = mode == 0 ? PanelTimelinePaletteViewModeToolbar
                 : mode == 1 ? PanelTimelinePaletteViewModeThumbnails
                             : PanelTimelinePaletteViewModeTimeline;
    // The strip has just two tools, so any stored number other than the hand's, such as that of
    // the razor, is read as the cursor.
    const int thumbnailTool = settings.value(group + "thumbnailTool", int(m_thumbnailTool)).toInt();
    m_thumbnailTool = thumbnailTool == PanelTimelineToolHand ? PanelTimelineToolHand : PanelTimelineToolCursor;
    m_thumbnailSnap = settings.value(group + "thumbnailSnap", m_thumbnailSnap).toBool();
    m_timelineTool =
        PanelTimelineTool(std::clamp(settings.value(group + "timelineTool", int(m_timelineTool)).toInt(), 0, 4));
    const float zoom = settings.value(group + "timelineZoom", m_timelineZoom).toFloat();
    // The test must come before the clamp, because a NaN fails every comparison and would pass
    // through it. A zoom that is not finite leaves the current one in place.
    if (std::isfinite(zoom))
        m_timelineZoom = std::clamp(zoom, QPanelTimelineArea::kMinZoom, QPanelTimelineArea::kMaxZoom);
}

// The keys have to match those in resetUISettings and loadUISettings. The enums are stored as
// plain numbers, so renumbering them would change the meaning of settings already saved.
void QPanelTimelinePaletteWidget::saveUISettings(const std::string& ui)
{
    QPanelPaletteWidgetBase::saveUISettings(ui);
    const QString group = settingsGroup(ui);
    logStream() << "QPanelTimelinePaletteWidget::saveUISettings " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    storeSetting(settings, group + "viewMode", int(m_viewMode));
    storeSetting(settings, group + "thumbnailTool", int(m_thumbnailTool));
    storeSetting(settings, group + "thumbnailSnap", m_thumbnailSnap);
    storeSetting(settings, group + "timelineTool", int(m_timelineTool));
    storeSetting(settings, group + "timelineZoom", m_timelineZoom);
}

// Sets the help texts once, from the constructor. Widgets that serve the same purpose share one
// text, such as a label and its buttons or the cursor tools of both views.
void QPanelTimelinePaletteWidget::initTooltips()
{
    logStream() << "QPanelTimelinePaletteWidget::initTooltips\n";
    // The title is translated in here, while the text arrives already translated, because some
    // callers join several translated pieces. The result is set as the widget's What's This text,
    // and every entry uses the same help anchor.
    const auto help = [](const char* title, const QString& text, std::initializer_list<QWidget*> widgets) {
        QString composed;
        QtUtils::composeToolTip(composed, tr(title), text, kTimelineHelpAnchor);
        for (QWidget* widget : widgets)
            widget->setWhatsThis(composed);
    };
    Ui_PanelTimelinePaletteWidget& u = *m_ui;
    help("Timeline View Mode",
         tr("Select between the Panel 'Thumbnail' view and the Panel Filmstrip 'Timeline' Mode."),
         {u.label_24, u.thumbnailsToolButton, u.timelineToolButton});
    help("Panel View Snapping", tr("Snap the Panel Thumbnail view scrolling to increament by Whole Panels."),
         {u.snapToolButton});
    help("Timeline View Zoom",
         tr("Set the view width used for Track timing in the Timeline view.") + "\n" +
             tr("Shortcut: 'Ctrl+Scroll Wheel'"),
         {u.speedLabel_2, u.zoomSpinBox, u.zoomOutToolButton, u.zoomInToolButton});
    help("Thumbnail/Timeline View Tools",
         tr("Select the active Interactive Tool for use in the Thumbnail or Timeline View."),
         {u.loopLabel_2, u.loopLabel_3, u.timelineToolMenuButton});
    help("Cursor Tool", tr("Select, Reorder and adjust current Panel."),
         {u.timelineCursorToolButton, u.thumbnailCursorToolButton});
    help("Hand Tool", tr("Drag cursor to scroll view."), {u.thumbnailHandToolButton, u.timelineHandToolButton});
    help("Ripple Tool",
         tr("Drag Right Edge of Panels in View to adjust Panel Duration.") + "\n" +
             tr("Subsequent Panels will be moved in timeleine."),
         {u.timelineRippleToolButton});
    help("Roll Tool",
         tr("Drag Edge of Panels in View to adjust Panel Duration.") + "\n" +
             tr("Adjacent Panel Duration will be changed to accommodate change."),
         {u.timelineRollToolButton});
    help("Razer Tool",
         tr("Split a Panel into two Panels.") + "\n" +
             tr("In the timeline Click at the position in a Panel where to split."),
         {u.timelineRazorToolButton});
    help("Panel Playback", tr("Control Realtime Playback of Panels in Canvas Viewport."), {u.playbackLabel});
    help("Play/Pause", tr("Start/Stop Playback of Panel Previews in Realtime based on specified Panel timing."),
         {u.playToolButton});
    help("Rewind", tr("Set Current Panel to the first Panel in Project."), {u.rewindToolButton});
    help("Fast Foward", tr("Set Current Panel to the last Panel in Project."), {u.fastFowardToolButton});
    help("Audio Mute", QString(), {u.audioMuteToolButton});
    help("Loop", tr("Loop Panel Playback to start when last Panel in Project is reached."), {u.loopToolButton});
    help("Timing Mode", tr("Panel Timing mode setting used during realtime Panel Playback."),
         {u.playbackTypeToolButton});
    help("Panel Speed", tr("Frames per Panel used during realtime Playback with 'Fixed' timing mode."),
         {u.speedSpinBox});
    help("Audio Tools", tr("Tools for adjusting timeline audio."), {u.panelsLabel_2});
    help("Show 'Audio Clip Information' Palette window", tr("View and adjust Audio clip information."),
         {u.audioInfoToolButton});
    help("Remove Audio Clip", tr("Removes the selected audio clip from timeline."), {u.audioDeleteToolButton});
}
