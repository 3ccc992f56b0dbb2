/*
 * Builds the palette around a grid of panel cells, with a row of display controls and a row of
 * naming tools above it, and keeps the layout state that the grid is drawn from. Control slots
 * follow one path: end any in-place edit, store the new value, then call updateUI(), which writes
 * the state back to the controls and has the grid lay itself out again or just repaint. Cell sizes
 * are not stored but derived on request from the zoom, the grid width, the minimap and the canvas
 * aspect. Sorting goes through the workspace as an undoable command, and the layout state is read
 * from and written to the session settings.
 */
#include "UI/Palettes/QPanelThumbnailsPaletteWidget.h"

#include "Commands-Qt/PanelOrderCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/Dialogs/QFindReplacePanelsNameDialog.h"
#include "UI/Dialogs/QSetPanelsNameDialog.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QPanelThumbnailsScrollArea.h"
#include "UI/Palettes/QPanelsPaletteToolbarWidget.h"
#include "UI/Palettes/QPanelsTagColorsPaletteToolbarWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QQuickOptionsMenus.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace {

// Settings keys of the show flags, in flag order.
const char* const kShowKeys[QPanelPaletteWidgetBase::ShowCount] = {
    "showThumbnails", "showTile", "showInfo", "showAction", "showDialogue", "showCamera", "showNotes"};
// Parallel to the other kShow arrays: entry i belongs to flag i, so a new or moved flag needs the
// same change in each of them, and in the tooltip table of initTooltips().
const char* const kShowLabels[QPanelPaletteWidgetBase::ShowCount] = {
    " Thumbnail", "Title", "Info", " Action", "Dialogue", "Camera", " Notes"};
// Object names, by which style sheets and findChild() can address the buttons. Unlike the labels
// they are not translated.
const char* const kShowNames[QPanelPaletteWidgetBase::ShowCount] = {
    "thumbnailsToolButton", "titleToolButton",  "infoToolButton", "actionToolButton",
    "dialogueToolButton",   "cameraToolButton", "notesToolButton"};

// Style fragments that make neighbouring buttons look like one segmented control: each squares off
// the corners that touch a neighbour, so the left piece loses the rounding on its right side.
const char* const kSegmentLeft = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
const char* const kSegmentMiddle = "border-radius : 0px;";
const char* const kSegmentRight = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";

// The display buttons' icons, in flag order; the others read as text.
const char* const kShowIcons[QPanelPaletteWidgetBase::ShowCount] = {
    ":/WorkspaceIcons/workspacePanel", nullptr, nullptr, ":/WorkspaceIcons/workspaceTextOverlays",
    nullptr, nullptr, ":/WorkspaceIcons/workspaceText"};

// A button with an icon shows its text beside it unless style says
// otherwise; without an icon it reads as text.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, bool checkable,
                        const char* icon = nullptr, Qt::ToolButtonStyle style = Qt::ToolButtonTextBesideIcon)
{
    // The parent owns the button, so the pointers kept by the palette are never deleted by hand.
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(checkable);
    if (icon) {
        PaletteIcons::setIcon(button, parent, QString::fromLatin1(icon));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(style);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return button;
}

} // namespace

// Builds the rows from top to bottom, then refreshes, then connects most signals. The order
// matters at the end: updateUI() and initTooltips() work on the finished controls, and the late
// connections keep the starting values from running the slots.
QPanelThumbnailsPaletteWidget::QPanelThumbnailsPaletteWidget(QWidget* parent) : QPanelPaletteWidgetBase(parent)
{
    setObjectName("PanelThumbnailsPaletteWidget");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* display = new QHBoxLayout;
    display->addWidget(new QLabel(tr("Display: "), this));
    for (int i = 0; i < ShowCount; ++i) {
        m_showButtons[i] = toolButton(this, kShowNames[i], tr(kShowLabels[i]), true, kShowIcons[i]);
        display->addWidget(m_showButtons[i]);
        // released fires after a click has toggled the button, so the slot can read the new state
        // from isChecked(). It is not fired by setChecked(), so a refresh that corrects the check
        // marks does not come back here.
        connect(m_showButtons[i], &QToolButton::released, this, [this, i]() { setShowToolButton(i); });
    }
    // Buttons 0 to 2 and 3 to 5 form two groups of three. The seventh, Notes, belongs to neither
    // and keeps its plain shape.
    for (int first : {0, 3}) {
        m_showButtons[first]->setStyleSheet(kSegmentLeft);
        m_showButtons[first + 1]->setStyleSheet(kSegmentMiddle);
        m_showButtons[first + 2]->setStyleSheet(kSegmentRight);
    }
    display->addWidget(new QLabel(tr("Minimap: "), this));
    m_minimapButton =
        toolButton(this, "minimapToolButton", tr("Minimap"), true, ":/PaletteIcons/minimap", Qt::ToolButtonIconOnly);
    display->addWidget(m_minimapButton);
    auto* more = toolButton(this, "minimapMoreToolButton", tr("More"), false, ":/PaletteIcons/PaletteIconMore",
                            Qt::ToolButtonIconOnly);
    auto* menu = new QMenu(more);
    // Disabled, so it serves as a heading inside the menu and cannot be chosen.
    menu->addAction(tr("Map Scale:"))->setEnabled(false);
    m_scale10Action = menu->addAction(tr("10%"));
    m_scale5Action = menu->addAction(tr("5%"));
    // The two scales are not in an action group. What makes them exclusive is updateUI(), which
    // sets both check marks from m_miniMapRatio after each choice.
    m_scale10Action->setCheckable(true);
    m_scale5Action->setCheckable(true);
    more->setMenu(menu);
    more->setPopupMode(QToolButton::InstantPopup);
    display->addWidget(more);
    display->addWidget(new QLabel(tr("Grouping: "), this));
    const char* groupingNames[3] = {"groupingEPToolButton", "groupingSCToolButton", "groupingSHToolButton"};
    const char* groupingTexts[3] = {" EP", "SC", "SH"};
    const char* segments[3] = {kSegmentLeft, kSegmentMiddle, kSegmentRight};
    // Levels run from 1 to 3 because 0 stands for no grouping, hence the level - 1 for the arrays.
    // The lambda takes level by value, as the loop variable is gone when the button is used.
    for (int level = 1; level <= 3; ++level) {
        QToolButton* button = toolButton(this, groupingNames[level - 1], tr(groupingTexts[level - 1]), true,
                                         level == 1 ? ":/WorkspaceIcons/workspacePanelThumbsLayouts" : nullptr);
        button->setStyleSheet(segments[level - 1]);
        m_groupingButtons[level - 1] = button;
        display->addWidget(button);
        connect(button, &QToolButton::released, this, [this, level]() { setGroupingToolButton(level); });
    }
    display->addWidget(new QLabel(tr("Zoom: "), this));
    m_zoomSlider = new QSlider(Qt::Horizontal, this);
    m_zoomSlider->setObjectName("zoomHorizontalSlider");
    // Slider steps, not pixels: a value v stands for a zoom of v * 3 + 60, so the range covers 60
    // to 360 and the starting 50 means 210. The limits here, the conversion in updateUI() and the
    // clamp in loadUISettings() have to change together.
    m_zoomSlider->setRange(0, 100);
    m_zoomSlider->setValue(50);
    m_zoomSlider->setMaximumWidth(160);
    m_zoomSlider->setAttribute(Qt::WA_MacMiniSize);
    display->addWidget(m_zoomSlider);
    display->addStretch();
    layout->addLayout(display);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto* naming = new QHBoxLayout;
    naming->addWidget(new QLabel(tr("Naming: "), this));
    m_autoRenamingButton = toolButton(this, "autoRenamingToolButton", tr("Auto Renaming"), false,
                                      ":/PaletteIcons/autoNaming", Qt::ToolButtonTextBesideIcon);
    // Replaces the 16 by 16 size that toolButton() sets, as this icon is shown twice as wide.
    m_autoRenamingButton->setIconSize(QSize(32, 16));
    m_autoRenamingButton->setMenu(new QAutoPanelRenamingOptionsMenu(m_autoRenamingButton));
    m_autoRenamingButton->setPopupMode(QToolButton::InstantPopup);
    naming->addWidget(m_autoRenamingButton);
    m_setNamesButton = toolButton(this, "panelSetPanelsNameToolButton", tr(" Set Panel Names..."), false,
                                  ":/WorkspaceIcons/workspaceRenamePalette");
    m_findReplaceButton = toolButton(this, "panelFindAndReplaceToolButton", tr(" Find && Replace..."), false,
                                     ":/WorkspaceIcons/workspaceFindPalette");
    // Their texts show once the palette is wide enough (the refresh decides);
    // until then they ask no room for them, so the palette opens at its
    // default width.
    m_setNamesButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_findReplaceButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_setNamesButton->setStyleSheet(kSegmentLeft);
    m_findReplaceButton->setStyleSheet(kSegmentRight);
    naming->addWidget(m_setNamesButton);
    naming->addWidget(m_findReplaceButton);
    m_sortButton = toolButton(this, "panelSortPanelsToolButton", tr("Sort Panels"), false,
                              ":/PaletteIcons/PaletteIconSort", Qt::ToolButtonIconOnly);
    naming->addWidget(m_sortButton);
    naming->addStretch();
    m_tagColors = new QPanelsTagColorsPaletteToolbarWidget(this);
    naming->addWidget(m_tagColors);
    m_panelsToolbar = new QPanelsPaletteToolbarWidget(this);
    m_panelsToolbar->setShowPaletteButtons(false);
    naming->addWidget(m_panelsToolbar);
    layout->addLayout(naming);

    m_viewFrame = new QFrame(this);
    m_viewFrame->setObjectName("panelViewFrame");
    m_viewFrame->setMinimumSize(500, 100);
    m_viewFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* frameLayout = new QHBoxLayout(m_viewFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    // Constructed with the palette it works for, then moved under the frame, which owns it from
    // then on.
    m_grid = new QPanelThumbnailsScrollArea(this);
    m_grid->setParent(m_viewFrame);
    m_grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frameLayout->addWidget(m_grid);
    {
        // An empty range until there are cells to scroll. The palette's own slot is connected
        // further down, and the blocker also keeps these calls from listeners connected earlier.
        const QSignalBlocker blocker(m_grid->scrollBar());
        m_grid->scrollBar()->setRange(0, 0);
        m_grid->scrollBar()->setPageStep(0);
        m_grid->scrollBar()->setValue(0);
    }
    // The only stretch factor in the column, so extra height goes to the view while the control
    // rows keep theirs.
    layout->addWidget(m_viewFrame, 1);

    // The palette is not visible during construction, so this call takes the early return and
    // leaves it disabled. showEvent() does the first full refresh.
    updateUI(false);
    initTooltips();
    connect(m_minimapButton, &QToolButton::released, this, &QPanelThumbnailsPaletteWidget::setMinimapToolButton);
    connect(m_scale5Action, &QAction::triggered, this, &QPanelThumbnailsPaletteWidget::setMinimapScale5Action);
    connect(m_scale10Action, &QAction::triggered, this, &QPanelThumbnailsPaletteWidget::setMinimapScale10Action);
    // Connected after setValue(50) above, since valueChanged, unlike released, also fires for
    // changes made in code.
    connect(m_zoomSlider, &QSlider::valueChanged, this, &QPanelThumbnailsPaletteWidget::setZoomHorizontalSlider);
    connect(m_grid->scrollBar(), &QScrollBar::valueChanged, this,
            &QPanelThumbnailsPaletteWidget::setThumbnailsScrollBar);
    connect(m_sortButton, &QToolButton::released, this,
            &QPanelThumbnailsPaletteWidget::setPanelSortPanelsToolButton);
    connect(m_setNamesButton, &QToolButton::released, this,
            &QPanelThumbnailsPaletteWidget::setPanelSetPanelsNameToolButton);
    connect(m_findReplaceButton, &QToolButton::released, this,
            &QPanelThumbnailsPaletteWidget::setPanelFindAndReplaceToolButton);
}

QPanelThumbnailsPaletteWidget::~QPanelThumbnailsPaletteWidget() = default;

QString QPanelThumbnailsPaletteWidget::paletteInfo() const
{
    return tr("Panels can be quickly selected, reordered, renamed or have there information text edited.");
}

// ---------------------------------------------------------------- cell sizes

float QPanelThumbnailsPaletteWidget::canvasAspect()
{
    // Height divided by width, so a canvas of 1920 by 1080 gives 0.5625. The same ratio is
    // returned without a project or with a width of zero or less, which also rules out a division
    // by zero.
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!project || project->defaultCanvasWidth() <= 0)
        return 0.5625f;
    return float(project->defaultCanvasheight()) / float(project->defaultCanvasWidth());
}

// First link of the size chain: the zoom, grid width and minimap give the cell width, that and the
// aspect give the thumbnail width, then its height, and the show flags turn this into the cell
// height. Nothing is cached, so a changed input counts from the next call on. Until the grid
// exists the bare zoom is the answer.
int QPanelThumbnailsPaletteWidget::widgetWidth() const
{
    if (!m_grid)
        return zoom();
    return PanelGridGeometry::organiserWidgetWidth(m_grid->width(), zoom(), m_miniMapActive, m_miniMapRatio);
}

int QPanelThumbnailsPaletteWidget::thumbnailWidth() const
{
    return PanelGridGeometry::organiserThumbnailWidth(widgetWidth(), canvasAspect());
}

int QPanelThumbnailsPaletteWidget::thumbnailHeight() const
{
    return PanelGridGeometry::organiserThumbnailHeight(thumbnailWidth(), canvasAspect());
}

int QPanelThumbnailsPaletteWidget::widgetHeight() const
{
    return PanelGridGeometry::organiserWidgetHeight(thumbnailHeight(), showFlags());
}

// ---------------------------------------------------------------- refresh

void QPanelThumbnailsPaletteWidget::updateUI(bool regenerate)
{
    // A hidden palette, or one without a project, is disabled and skips all work, including a
    // requested regeneration. State changed meanwhile is kept in the members and reaches the
    // controls with the refresh on the next show.
    if (!isVisible() || !g_customApplication || !g_customApplication->project()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    for (int i = 0; i < ShowCount; ++i)
        QtUtils::set(m_showButtons[i], showFlag(ShowFlag(i)), true);
    QtUtils::set(m_minimapButton, m_miniMapActive, true);
    // Exact float comparison works for the menu's choices because its slots store these same
    // literals. A restored ratio such as 0.2 is valid but matches neither entry.
    QtUtils::set(m_scale5Action, m_miniMapRatio == 0.05f, true);
    QtUtils::set(m_scale10Action, m_miniMapRatio == 0.1f, true);
    // At most one level equals m_grouping, so choosing SH while SC is on clears SC here; with
    // grouping 0 all three are cleared.
    for (int level = 1; level <= 3; ++level)
        QtUtils::set(m_groupingButtons[level - 1], m_grouping == level, true);
    // Inverse of the conversion in setZoomHorizontalSlider(). Integer division rounds down: a zoom
    // of 210 gives 50, and a restored 200 gives 46, the step that stands for 198.
    QtUtils::set(m_zoomSlider, (zoom() - 60) / 3, true);
    // Narrow, the two naming window buttons keep only their icons.
    const Qt::ToolButtonStyle naming = width() >= 1011 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    m_setNamesButton->setToolButtonStyle(naming);
    m_findReplaceButton->setToolButtonStyle(naming);
    // Callers pass true when cell sizes, shown items or grouping may have changed. Scrolling
    // passes false and gets by with the repaint below.
    if (regenerate)
        m_grid->regenerateView();
    m_grid->update();
    m_tagColors->updateUI();
    m_panelsToolbar->updateUI();
}

void QPanelThumbnailsPaletteWidget::delayedUpdateUI()
{
    updateUI();
}

// To be called before a new minimap or zoom value is stored, so that an in-place edit ends while
// the cells still have the geometry it was opened on. The thumbnail jobs are cleared because these
// values feed the thumbnail size.
void QPanelThumbnailsPaletteWidget::layoutChanging()
{
    m_grid->completeEditingTextField();
    clearThumbnailJobs();
}

void QPanelThumbnailsPaletteWidget::setShowToolButton(int flag)
{
    // Leaves the thumbnail jobs alone, unlike layoutChanging(): the show flags enter the cell
    // height but not the thumbnail's width or height.
    m_grid->completeEditingTextField();
    setShowFlag(ShowFlag(flag), m_showButtons[flag]->isChecked());
    updateUI(true);
}

void QPanelThumbnailsPaletteWidget::setMinimapToolButton()
{
    layoutChanging();
    m_miniMapActive = m_minimapButton->isChecked();
    updateUI(true);
}

void QPanelThumbnailsPaletteWidget::setMinimapScale5Action()
{
    layoutChanging();
    // Stores the ratio without looking at the check mark. Choosing the entry that is already
    // checked unchecks it for a moment, and the refresh checks it again.
    m_miniMapRatio = 0.05f;
    updateUI(true);
}

void QPanelThumbnailsPaletteWidget::setMinimapScale10Action()
{
    layoutChanging();
    m_miniMapRatio = 0.1f;
    updateUI(true);
}

void QPanelThumbnailsPaletteWidget::setGroupingToolButton(int level)
{
    m_grid->completeEditingTextField();
    // The button has already toggled. Pressing SC while grouping is 2 finds it unchecked and gives
    // 0, while pressing it from any other level gives 2.
    m_grouping = m_groupingButtons[level - 1]->isChecked() ? level : 0;
    clearThumbnailJobs();
    updateUI(true);
}

void QPanelThumbnailsPaletteWidget::setZoomHorizontalSlider(int value)
{
    layoutChanging();
    setZoom(value * 3 + 60);
    logStream() << "setZoomHorizontalSlider " << value << " " << zoom() << " " << widgetWidth() << "\n";
    updateUI(true);
}

void QPanelThumbnailsPaletteWidget::setThumbnailsScrollBar(int)
{
    // The editor sits over a cell, and the cells are about to move under it. The new scroll value
    // itself is not needed here, only a repaint.
    m_grid->completeEditingTextField();
    updateUI(false);
}

// Puts the selected panels into name order as one undoable command. It needs at least two
// selected. With B at index 3 and A at index 5, first is B, target is the panel at index 2 and the
// list is A, B.
void QPanelThumbnailsPaletteWidget::setPanelSortPanelsToolButton()
{
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!project || !workspace || project->currentSelectedPanelsUuids().size() < 2)
        return;
    const auto& selection = project->currentSelectedPanelsUuids();
    std::string first;
    // The map does the sorting, by plain string comparison: upper case comes before lower case,
    // and "P10" before "P2".
    std::map<std::string, std::string> byName;
    for (const auto& panel : project->panels()) {
        if (!panel)
            continue;
        const auto it = selection.find(panel->uuid());
        if (it == selection.end() || !it->second)
            continue;
        // Panels are visited in project order, so this is the earliest selected one whatever the
        // order of the selection map.
        if (first.empty())
            first = panel->uuid();
        // Names are the keys, so a second panel of the same name replaces the first. The size
        // check at the end depends on this.
        byName[panel->name()] = panel->uuid();
        logStream() << panel->name() << " " << panel->uuid() << "\n";
    }
    const int firstIndex = project->panelIdx(first);
    // The panel just before the first selected one. It is not part of the selection, so it can
    // mark the place while the others are reordered. It stays empty when the selection starts at
    // index 0.
    std::string target;
    if (firstIndex > 0)
        if (std::shared_ptr<Panel> before = project->panel(size_t(firstIndex - 1)))
            target = before->uuid();
    std::vector<std::string> list;
    for (const auto& entry : byName) {
        list.push_back(entry.second);
        logStream() << entry.second << "\n";
    }
    // Runs only if every selection entry made it into the list. With three panels selected and two
    // of them named "A", the list holds two, and the order is left as it is rather than one panel
    // being dropped from the command.
    if (list.size() == selection.size())
        workspace->execAndAddUndoPoint(new ReorderPanelsCommand(target, list, false), "");
}

namespace {

// A naming tool window in front of the others.
void showToolWindow(QWidget* window)
{
    if (!window)
        return;
    window->raise();
    window->show();
}

} // namespace

void QPanelThumbnailsPaletteWidget::setPanelSetPanelsNameToolButton()
{
    if (g_customApplication)
        showToolWindow(g_customApplication->setPanelsNameDialog());
}

void QPanelThumbnailsPaletteWidget::setPanelFindAndReplaceToolButton()
{
    if (g_customApplication)
        showToolWindow(g_customApplication->findReplacePanelsNameDialog());
}

// ---------------------------------------------------------------- events and settings

void QPanelThumbnailsPaletteWidget::resizeEvent(QResizeEvent* event)
{
    // The width decides both the cell sizes and whether the naming buttons show their text, so a
    // resize needs the full refresh.
    updateUI(true);
    QPanelPaletteWidgetBase::resizeEvent(event);
}

void QPanelThumbnailsPaletteWidget::showEvent(QShowEvent* event)
{
    // The widget already counts as visible when this event arrives, so updateUI() passes its
    // visibility check and enables the palette.
    QPanelPaletteWidgetBase::showEvent(event);
    updateUI(true);
}

void QPanelThumbnailsPaletteWidget::loadUISettings(const std::string& ui)
{
    m_grid->resetView();
    QPanelPaletteWidgetBase::loadUISettings(ui);
    logStream() << "QPanelThumbnailsPaletteWidget::loadUISettings\n";
    // Has to stay in scope as long as the settings reference taken from it is used.
    SessionSettings session;
    QSettings& settings = session.get();
    const QString group = settingsGroup(ui);
    // Each value falls back to the current one when its key is absent, so settings that lack some
    // keys change only what they hold.
    for (int i = 0; i < ShowCount; ++i)
        setShowFlag(ShowFlag(i), settings.value(group + kShowKeys[i], showFlag(ShowFlag(i))).toBool());
    // Limited to the levels that exist: a stored 7 becomes 3, and text that is not a number reads
    // as 0, no grouping.
    m_grouping = std::clamp(settings.value(group + "widgetGrouping", m_grouping).toInt(), 0, 3);
    m_miniMapActive = settings.value(group + "miniMapActive", m_miniMapActive).toBool();
    const float ratio = settings.value(group + "miniMapRatio", m_miniMapRatio).toFloat();
    // A ratio outside the view would leave no room for cells.
    if (std::isfinite(ratio) && ratio >= 0.0f && ratio <= 0.5f)
        m_miniMapRatio = ratio;
    // The same 60 to 360 that the slider can express. Text that is not a number reads as 0 and
    // ends up at 60.
    setZoom(std::clamp(settings.value(group + "widgetWidth", zoom()).toInt(), 60, 360));
}

void QPanelThumbnailsPaletteWidget::saveUISettings(const std::string& ui)
{
    QPanelPaletteWidgetBase::saveUISettings(ui);
    const QString group = settingsGroup(ui);
    logStream() << "QPanelThumbnailsPaletteWidget::saveUISettings " << group.toStdString() << "\n";
    SessionSettings session;
    QSettings& settings = session.get();
    // Keys here and in loadUISettings() must stay identical. Renaming one leaves the value stored
    // under the old key unread.
    for (int i = 0; i < ShowCount; ++i)
        storeSetting(settings, group + kShowKeys[i], showFlag(ShowFlag(i)));
    storeSetting(settings, group + "widgetGrouping", m_grouping);
    storeSetting(settings, group + "miniMapActive", m_miniMapActive);
    storeSetting(settings, group + "miniMapRatio", m_miniMapRatio);
    // What is stored under this key is the zoom, not the result of widgetWidth(), which also
    // depends on the grid's current width.
    storeSetting(settings, group + "widgetWidth", zoom());
}

// Needs the buttons and the slider to exist, so the constructor calls it after building them. The
// composed texts are set as What's This help, not through setToolTip().
void QPanelThumbnailsPaletteWidget::initTooltips()
{
    logStream() << "QPanelThumbnailsPaletteWidget::initTooltips\n";
    // Rows are in flag order, each a title and a description, and are translated when used.
    const char* const texts[ShowCount][2] = {
        {"Thumbnails", "Show Panel Thumbnails in the Panel List View."},
        {"Name/Title", "Show Panel Title Names in the Panel List View."},
        {"Info", "Show Panel Info Items in the Panel List View."},
        {"Action", "Show Panel Action Text in the Panel List View."},
        {"Dialogue", "Show Panel Dialogue Text in the Panel List View."},
        {"Camera", "Show Panel Camera Text in the Panel List View."},
        {"Notes", "Show Panel Notes Text in the Panel List View."},
    };
    QString text;
    for (int i = 0; i < ShowCount; ++i) {
        QtUtils::composeToolTip(text, tr(texts[i][0]), tr(texts[i][1]), "Canvas_Tools#Behind");
        m_showButtons[i]->setWhatsThis(text);
    }
    QtUtils::composeToolTip(text, tr("Sort Panels"), tr("Reorder the selected panels into alphabetic order."),
                            "Canvas_Tools#Behind");
    m_sortButton->setWhatsThis(text);
    QtUtils::composeToolTip(text, tr("Set Panels Names Tools Window"),
                            tr("Additional tools for quickly editing Panel names."), "Canvas_Tools#Behind");
    m_setNamesButton->setWhatsThis(text);
    QtUtils::composeToolTip(text, tr("Find and Replace Panel Names Window"),
                            tr("Detailed options to Find and Replace Panel Names."), "Canvas_Tools#Behind");
    m_findReplaceButton->setWhatsThis(text);
    QtUtils::composeToolTip(text, tr("Panel Grouping"), tr("Adjust depth of Panel grouping in Panel List View."),
                            "Canvas_Tools#Behind");
    // The three buttons act as one control and share one text.
    for (QToolButton* button : m_groupingButtons)
        button->setWhatsThis(text);
    QtUtils::composeToolTip(text, tr("Panel View Zoom"),
                            tr("Adjust the size of the Panel Thumbnails in the Panel List view."),
                            "Canvas_Tools#Behind");
    m_zoomSlider->setWhatsThis(text);
}
