/*
 * Shows the fourteen canvas tool buttons and, beneath them, the option page of the current tool.
 * The tool settings hold the current tool; a button press asks the workspace to change it, and
 * updateUI derives the checked button, header and visible page from it. Buttons, pages and the
 * table of tool data are parallel arrays indexed by tool mode minus one, so their order must
 * agree. Loading and saving go through the tool settings first and then the page of the current
 * tool, while a reset reaches all the pages.
 */
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"
#include "ui_QCanvasToolsPaletteWidget.h"

#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QCanvasToolsBrushToolWidget.h"
#include "UI/Palettes/QCanvasToolsBucketFillToolWidget.h"
#include "UI/Palettes/QCanvasToolsDistortTransformToolWidget.h"
#include "UI/Palettes/QCanvasToolsEyedropperToolWidget.h"
#include "UI/Palettes/QCanvasToolsFreeTransformToolWidget.h"
#include "UI/Palettes/QCanvasToolsGradientToolWidget.h"
#include "UI/Palettes/QCanvasToolsHandToolWidget.h"
#include "UI/Palettes/QCanvasToolsLassoSelectionToolWidget.h"
#include "UI/Palettes/QCanvasToolsMagicWandSelectionToolWidget.h"
#include "UI/Palettes/QCanvasToolsMoveToolWidget.h"
#include "UI/Palettes/QCanvasToolsOptionPage.h"
#include "UI/Palettes/QCanvasToolsShapeSelectionToolWidget.h"
#include "UI/Palettes/QCanvasToolsTextToolWidget.h"
#include "UI/Palettes/QCanvasToolsZoomToolWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QCanvasViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"
#include "UI/SettingsSession.h"

#include <QSettings>
#include <QVBoxLayout>

namespace {

// What the palette knows of each tool, in tool order (1 to 14).
struct ToolEntry {
    // Resource path of the picture put on the tool's button.
    const char* icon;
    // Text of the label that folds the settings. It is button text, where a single ampersand marks
    // a shortcut key, so "Select && Move" is doubled here but not in tipTitle.
    const char* header;
    // Title, body and help topic, which initTooltips joins into the button's help text.
    const char* tipTitle;
    const char* tipText;
    const char* tipTopic;
    // The palette's height with the settings shown; 0: the page's minSize + 93.
    int height;
};

// The row for a mode is at mode - 1, so rows must stay in the order of the mode values. The hand
// page has a fixed palette height of 150; the move page has 0 and is measured instead, giving 185
// + 93 = 278 with its target section folded.
const ToolEntry kTools[QCanvasToolsPaletteWidget::kToolCount] = {
    {":/ToolIcons/ToolHand", "Hand Tool Settings:", "Hand Tool",
     "Pan the Canvas view by dragging in the Canvas Viewport.", "Canvas_Navigation_Tools", 150},
    {":/ToolIcons/ToolZoom", "Zoom Tool Settings:", "Zoom Tool",
     "Zoom the Canvas view by dragging in the Canvas Viewport.", "Canvas_Navigation_Tools", 130},
    {":/ToolIcons/ToolBrush", "Paint Brush Tool Settings:", "Paint Brush Tool",
     "Drag in the Canvas Viewport to 'Paint' brush-strokes in the selected Canvas Layer.", "Canvas_Brush_Tools", 0},
    {":/ToolIcons/ToolEraser", "Eraser Brush Tool Settings:", "Eraser Brush Tool",
     "Drag in the Canvas Viewport to 'Erase' brush-strokes in the selected Canvas Layer.", "Canvas_Brush_Tools", 0},
    {":/ToolIcons/ToolPaintBucket", "Fill Tool Settings:", "Fill Bucket Tool",
     "Press in the Canvas Viewport to Flood areas of the current Canvas Layer of similar colours.",
     "Canvas_Tools_Fill", 290},
    {":/ToolIcons/ToolGradient", "Gradient Tool Settings:", "Gradient Tool",
     "Drag in the Canvas Viewport to fill the current Canvas Layer with a Gradient colour fill.", "Canvas_Tools_Fill",
     260},
    {":/ToolIcons/ToolEyedropper", "Eyedropper Tool Settings:", "Eyedropper Tool",
     "Press in the Canvas Viewport to Select an existing colour in the Canvas.", "Canvas_Tools_Eyedropper", 150},
    {":/ToolIcons/ToolMove", "Select && Move Tool Settings:", "Select & Move Tool",
     "Drag in the Canvas Viewport to Move the currently selected Canvas Layers or selected area.", "Canvas_Tools_Move",
     0},
    {":/ToolIcons/ToolTransform", "Free Transform Tool Settings:", "Free Transform Tool",
     "Drag in the Canvas Viewport to Move, Scale and Rotate the currently selected Canvas Layers or selected area.",
     "Canvas_Tools_Move", 0},
    {":/ToolIcons/ToolDistort", "Distort Transform Tool Settings:", "Distort Transform Tool",
     "Drag in the Canvas Viewport to Distort and Move the currently selected Canvas Layers or selected area.",
     "Canvas_Tools_Move", 0},
    {":/ToolIcons/ToolRectangleSelect", "Rectangle Selection Tool Settings:", "Rectangle Selection Tool",
     "Drag in the Canvas Viewport to Select a rectangular area of the current Canvas Layers.", "Canvas_Tools_Select",
     130},
    {":/ToolIcons/ToolLassoSelect", "Lasso Selection Tool Settings:", "Lasso Selection Tool",
     "Drag in the Canvas Viewport to Select an arbitrary area of the current Canvas Layers.", "Canvas_Tools_Select",
     150},
    {":/ToolIcons/ToolMagicWandSelect", "Magic Selection Tool Settings:", "Magic Wand Selection Tool",
     "Press in the Canvas Viewport to Select areas of similar colours in the current Canvas Layers.",
     "Canvas_Tools_Select", 290},
    {":/ToolIcons/ToolText", "Canvas Text Editor Tool Settings:", "Text Tool", "Create and Edit 'Text Layers'.",
     "Canvas_Tools_Text", 325},
};

// The height of the buttons and the header, to which a page's own height is added.
constexpr int kPaletteBaseHeight = 93;
// The width is the same for every tool; only the height varies.
constexpr int kPaletteWidth = 220;

// Guards every lookup at mode - 1 that starts from the current tool: modes 1 to 14 give indices 0
// to 13, and anything else must not reach the arrays.
bool inToolRange(int mode) { return mode >= 1 && mode <= QCanvasToolsPaletteWidget::kToolCount; }

// Read afresh from the settings at each call, so the palette has no copy of the current tool that
// could fall out of date.
CanvasToolMode currentTool() {
    CanvasToolsSettings* tools = toolSettings();
    return tools ? tools->currentTool() : CanvasToolNone;
}

// Buttons are transparent at rest and get a dark fill and a border when pressed or checked, which
// is how the current tool stands out.
const char* const kToolButtonStyle =
    "QToolButton\n{\n\tborder-radius: 3px;\n\tbackground-color: rgba(255, 255, 255, 0);\n   border: 0px;\n   "
    "padding: 0px;\n}\n"
    "QToolButton:pressed\n{\n    background-color: QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #252525, "
    "stop: 1 #232323);\n    border: 1px solid #7a7a7a;\n}\n"
    "QToolButton::indicator \n{\n    background-color: QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #252525, "
    "stop: 1 #232323);\n    border: 1px solid #7a7a7a;\n}\n"
    "QToolButton::checked \n{\n    background-color: QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #252525, "
    "stop: 1 #232323);\n    border: 1px solid #7a7a7a;\n}\n";

} // namespace

// Builds the palette in a fixed order: form, button array, pages, layout, help texts, stored
// settings and last the signal connections. Connecting last means that nothing done during
// construction can count as the user choosing a tool.
QCanvasToolsPaletteWidget::QCanvasToolsPaletteWidget(QWidget* parent) : QPaletteWidget(parent) {
    // Set before loadUISettings, which uses the present value as its default: with nothing stored,
    // the settings start open.
    m_showSettings = true;
    m_ui = std::make_unique<Ui_CanvasToolsPaletteWidget>();
    m_ui->setupUi(this);

    // In tool order, and filled after setupUi has created the buttons. The names do not all match
    // the mode names: translateToolButton, at index 7, belongs to the move tool's row.
    m_buttons = {m_ui->handToolButton,        m_ui->zoomToolButton,      m_ui->paintToolButton,          m_ui->eraserToolButton,
                 m_ui->paintBucketToolButton, m_ui->gradientToolButton,  m_ui->eyedropperBucketToolButton, m_ui->translateToolButton,
                 m_ui->transformToolButton,   m_ui->distortToolButton,   m_ui->selectRectangleToolButton, m_ui->selectLassoToolButton,
                 m_ui->selectMagicWandToolButton, m_ui->textToolButton};

    // Pages in tool order. The tools whose options are not offered yet get
    // an empty page, as zoom and rectangle selection have by design.
    for (int i = 0; i < kToolCount; ++i) {
        // Choosing by mode constant puts each page at the index of its own tool, whatever the
        // order of the branches.
        const int mode = i + 1;
        if (mode == CanvasToolPaint)
            m_pages[i] = new QCanvasToolsPaintBrushToolWidget(this);
        else if (mode == CanvasToolEraser)
            m_pages[i] = new QCanvasToolsEraserToolWidget(this);
        else if (mode == CanvasToolTranslate)
            m_pages[i] = new QCanvasToolsMoveToolWidget(this);
        else if (mode == CanvasToolTransform)
            m_pages[i] = new QCanvasToolsFreeTransformToolWidget(this);
        else if (mode == CanvasToolFill)
            m_pages[i] = new QCanvasToolsBucketFillToolWidget(this);
        else if (mode == CanvasToolSelectMagicWand)
            m_pages[i] = new QCanvasToolsMagicWandSelectionToolWidget(this);
        else if (mode == CanvasToolGradient)
            m_pages[i] = new QCanvasToolsGradientToolWidget(this);
        else if (mode == CanvasToolDistort)
            m_pages[i] = new QCanvasToolsDistortTransformToolWidget(this);
        else if (mode == CanvasToolHand)
            m_pages[i] = new QCanvasToolsHandToolWidget(this);
        else if (mode == CanvasToolZoom)
            m_pages[i] = new QCanvasToolsZoomToolWidget(this);
        else if (mode == CanvasToolEyedropper)
            m_pages[i] = new QCanvasToolsEyedropperToolWidget(this);
        else if (mode == CanvasToolSelectRectangle)
            m_pages[i] = new QCanvasToolsShapeSelectionToolWidget(this);
        else if (mode == CanvasToolSelectLasso)
            m_pages[i] = new QCanvasToolsLassoSelectionToolWidget(this);
        else if (mode == CanvasToolText)
            m_pages[i] = new QCanvasToolsTextToolWidget(this);
        else
            m_pages[i] = new QCanvasToolsOptionPage(this);
    }

    for (QToolButton* button : m_buttons)
        button->setStyleSheet(QLatin1String(kToolButtonStyle));

    // Adding the pages to this layout makes the frame their Qt parent in place of the palette.
    // They all sit in one column, but hidden widgets take no room, so the visible page fills the
    // frame.
    auto* layout = new QVBoxLayout(m_ui->toolSettingsFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ui->toolSettingsFrame->setObjectName(QStringLiteral("toolSettingsFrame"));
    // The leading dot limits the rule to plain QFrame objects, so derived classes such as labels
    // keep their borders.
    m_ui->frame->setStyleSheet(QStringLiteral(".QFrame { border: 0px; } "));
    for (QCanvasToolsOptionPage* page : m_pages)
        layout->addWidget(page);

    m_ui->toolSettingsVisibilityToolButton->setStyleSheet(
        QStringLiteral("margin-left: 5px; color: #eee; font-size: 11px; font-weight: bold; border: 0px; "
                       "background-color: rgba(0,0,0,0);"));

    for (int i = 0; i < kToolCount; ++i)
        PaletteIcons::setIcon(m_buttons[i], this, QLatin1String(kTools[i].icon));

    // Comes after the buttons and pages exist, since the texts are stored on the widgets
    // themselves.
    initTooltips();
    for (QCanvasToolsOptionPage* page : m_pages)
        page->initTooltips();

    // The workspace name selects the stored group; without an application object the canvas
    // workspace's name is used.
    loadUISettings(g_customApplication ? g_customApplication->currentWorkspaceUI() : std::string("Canvas"));
    // The palette is not visible yet during construction, so this call returns early; the first
    // full refresh comes from showEvent.
    updateUI();

    // toggled also fires when updateUI changes a button, so the handling behind these slots must
    // tell a user's choice from a refresh; setToolButton does so by comparing with the current
    // tool.
    connect(m_ui->handToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setHandToolButton);
    connect(m_ui->zoomToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setZoomToolButton);
    connect(m_ui->paintToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setPaintToolButton);
    connect(m_ui->eraserToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setEraserToolButton);
    connect(m_ui->paintBucketToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setPaintBucketToolButton);
    connect(m_ui->gradientToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setGradientToolButton);
    connect(m_ui->eyedropperBucketToolButton, &QToolButton::toggled, this,
            &QCanvasToolsPaletteWidget::setEyedropperBucketToolButton);
    connect(m_ui->translateToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setTranslateToolButton);
    connect(m_ui->transformToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setTransformToolButton);
    connect(m_ui->distortToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setDistortToolButton);
    connect(m_ui->selectRectangleToolButton, &QToolButton::toggled, this,
            &QCanvasToolsPaletteWidget::setSelectRectangleToolButton);
    connect(m_ui->selectLassoToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setSelectLassoToolButton);
    connect(m_ui->selectMagicWandToolButton, &QToolButton::toggled, this,
            &QCanvasToolsPaletteWidget::setSelectMagicWandToolButton);
    connect(m_ui->textToolButton, &QToolButton::toggled, this, &QCanvasToolsPaletteWidget::setTextToolButton);
    // Folding is an action and not a button state, so it is tied to release and the flag is
    // flipped in the slot.
    connect(m_ui->toolSettingsVisibilityToolButton, &QToolButton::released, this,
            &QCanvasToolsPaletteWidget::setToolSettingsVisibilityToolButton);
}

// Deleting a page also removes it from its Qt parent, so the frame does not delete it a second
// time. Each pointer is cleared as its page goes.
QCanvasToolsPaletteWidget::~QCanvasToolsPaletteWidget() {
    for (QCanvasToolsOptionPage*& page : m_pages) {
        delete page;
        page = nullptr;
    }
}

// Gives null for a mode outside the tool range, which callers must check; loading and saving rely
// on this to skip the page step when no tool is current.
QCanvasToolsOptionPage* QCanvasToolsPaletteWidget::page(CanvasToolMode mode) const {
    return inToolRange(mode) ? m_pages[mode - 1] : nullptr;
}

QToolButton* QCanvasToolsPaletteWidget::toolButton(CanvasToolMode mode) const {
    return inToolRange(mode) ? m_buttons[mode - 1] : nullptr;
}

// Handles a toggle of any tool button. With hand current, pressing zoom arrives as zoom with on
// true and requests the change. When a later refresh unchecks hand, that arrives with on false for
// a tool no longer current and is ignored.
void QCanvasToolsPaletteWidget::setToolButton(CanvasToolMode mode, bool on, const char* name) {
    if (mode == currentTool()) {
        // The current tool stays chosen: unchecking its button changes nothing.
        m_buttons[mode - 1]->setChecked(true);
        return;
    }
    // Reached when a button of another tool is unchecked, as resetUI does; the tool was already
    // changed elsewhere.
    if (!on)
        return;
    // Past both returns above, so refreshes and repeated presses of the current tool are not
    // counted as uses.
    cly::Countly::getInstance().RecordEvent("CanvasToolsPalette", {{"ToolMode", name}}, 1);
    // Without an application or a workspace the tool stays as it was.
    if (QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr)
        workspace->setCurrentCanvasTool(mode);
}

// Changes the flag in memory only; it reaches the stored settings when saveUISettings runs.
void QCanvasToolsPaletteWidget::setToolSettingsVisibilityToolButton() {
    m_showSettings = !m_showSettings;
    updateUI();
}

// Clears the way for showing one tool: unchecks the other buttons and hides all the pages. The
// mode passed should be the current tool, since unchecking the current tool's button would only
// make setToolButton check it again.
void QCanvasToolsPaletteWidget::resetUI(CanvasToolMode mode) {
    for (int i = 0; i < kToolCount; ++i)
        if (i + 1 != mode)
            m_buttons[i]->setChecked(false);
    for (QCanvasToolsOptionPage* page : m_pages)
        page->hide();
}

// The palette can be used when a project with a current panel is open, the workspace is in canvas
// mode and the canvas view is not playing back.
bool QCanvasToolsPaletteWidget::enabledForModel() const {
    if (!g_customApplication)
        return false;
    Project* project = g_customApplication->project();
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    if (!project || !project->currentPanel() || !workspace || workspace->viewportMode() != ViewportModeCanvas)
        return false;
    // A missing view does not disable the palette; only a view known to be in playback does.
    const QCanvasViewWidget* view = workspace->gl() ? workspace->gl()->canvasViewWidget() : nullptr;
    return !view || view->mode() != QCanvasViewWidgetModePlayback;
}

// Derives the whole display from the current tool and m_showSettings. resetUI comes first because
// it hides every page, so that at most one is visible after the current page is shown.
void QCanvasToolsPaletteWidget::updateUI() {
    logStream() << "QCanvasToolsPaletteWidget::updateUI() " << width() << " " << height() << std::endl;
    if (!isVisible())
        return;
    // Read once, so the button, header and page below all refer to the same tool even though the
    // calls between them emit signals.
    const CanvasToolMode tool = currentTool();
    resetUI(tool);
    setEnabled(enabledForModel());
    if (inToolRange(tool)) {
        // Not signal-blocked: the toggle reaches setToolButton, which finds
        // the tool current and only re-checks.
        m_buttons[tool - 1]->setChecked(true);
        // The header changes with the tool even when the settings are folded, as the label stays
        // visible to open them again.
        m_ui->toolSettingsVisibilityToolButton->setText(tr(kTools[tool - 1].header));
    }
    updateParentUI();
    if (m_showSettings && inToolRange(tool)) {
        m_pages[tool - 1]->show();
        m_pages[tool - 1]->updateUI();
    }
    m_ui->toolSettingsVisibilityToolButton->setIconSize(QSize(10, 10));
    // The symbol follows m_showSettings, so the fold button shows the state without being
    // checkable itself.
    m_ui->toolSettingsVisibilityToolButton->setIcon(PaletteIcons::icon(
        this, m_showSettings ? QStringLiteral(":/PaletteIcons/expandSymbolLarge")
                             : QStringLiteral(":/PaletteIcons/collapseSymbolLarge")));
    // Hides the frame around the pages when folded, the state for which minSize reports the base
    // height alone.
    m_ui->toolSettingsFrame->setVisible(m_showSettings);
}

// Height needed for the present state. Folded settings or no current tool give 93; the fill tool
// gives its fixed 290; the move tool with its target section open gives 248 + 93 = 341.
QSize QCanvasToolsPaletteWidget::minSize() const {
    int height = kPaletteBaseHeight;
    const CanvasToolMode tool = currentTool();
    if (m_showSettings && inToolRange(tool)) {
        const ToolEntry& entry = kTools[tool - 1];
        // A fixed height already includes the buttons and header, so the base is added only to a
        // page's own height.
        height = entry.height ? entry.height : m_pages[tool - 1]->minSize() + kPaletteBaseHeight;
    }
    return QSize(kPaletteWidth, height);
}

// Unlike loading and saving, this goes to all the pages, since tools other than the current one
// may have options to reset. The fold state is left alone, and the display is not refreshed here.
void QCanvasToolsPaletteWidget::resetUISettings(const std::string& workspaceUi) {
    if (CanvasToolsSettings* tools = toolSettings())
        tools->reset();
    for (QCanvasToolsOptionPage* page : m_pages)
        page->resetUISettings(workspaceUi);
}

// Restores the base palette's settings, then the tool settings, the fold state and the current
// page. It changes values only; the caller refreshes the display, as the constructor does.
void QCanvasToolsPaletteWidget::loadUISettings(const std::string& workspaceUi) {
    QPaletteWidget::loadUISettings(workspaceUi);
    logStream() << "QCanvasToolsPaletteWidget::loadUISettings \"" << workspaceUi << "\"" << std::endl;
    if (CanvasToolsSettings* tools = toolSettings())
        tools->load(workspaceUi);
    SessionSettings session;
    QSettings& settings = session.get();
    // Groups nest in QSettings, so this must be matched by endGroup before other code uses the
    // session with its own keys.
    settings.beginGroup(settingsGroup(workspaceUi));
    // The present value is the default, so a workspace with nothing stored keeps the fold state
    // already in force.
    m_showSettings = settings.value(QStringLiteral("showSettings"), m_showSettings).toBool();
    settings.endGroup();
    // Asked after the tool settings are loaded, so the page is picked by the tool that is current
    // then.
    if (QCanvasToolsOptionPage* current = page(currentTool()))
        current->loadUISettings(workspaceUi);
}

// The counterpart of loadUISettings and in the same order; the group name and key must stay equal
// in both, or the saved fold state would not be found.
void QCanvasToolsPaletteWidget::saveUISettings(const std::string& workspaceUi) {
    QPaletteWidget::saveUISettings(workspaceUi);
    const QString group = settingsGroup(workspaceUi);
    logStream() << "QCanvasToolsPaletteWidget::saveUISettings " << group.toStdString() << std::endl;
    if (CanvasToolsSettings* tools = toolSettings())
        tools->save(workspaceUi);
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    storeSetting(settings, QStringLiteral("showSettings"), m_showSettings);
    settings.endGroup();
    // Only the current tool's page saves here; the options kept in the tool settings were saved
    // above for all tools.
    if (QCanvasToolsOptionPage* current = page(currentTool()))
        current->saveUISettings(workspaceUi);
}

void QCanvasToolsPaletteWidget::initTooltips() {
    logStream() << "QCanvasToolsPaletteWidget::initTooltips" << std::endl;
    QString help;
    QtUtils::composeToolTip(help, tr("Tool Settings Display Toggle"),
                            tr("Display or hide by clicking the active Canvas Tool settings label."),
                            QStringLiteral("Canvas_Tools"));
    m_ui->toolSettingsVisibilityToolButton->setWhatsThis(help);
    // The button at index i takes its text from row i of the table, so a new tool needs a row
    // there but no change here.
    for (int i = 0; i < kToolCount; ++i) {
        QtUtils::composeToolTip(help, tr(kTools[i].tipTitle), tr(kTools[i].tipText), QLatin1String(kTools[i].tipTopic));
        m_buttons[i]->setWhatsThis(help);
    }
}

// updateUI does nothing while the palette is hidden, so changes made in that time are caught up
// here. The widget already counts as visible when this event arrives, so the refresh runs in full.
void QCanvasToolsPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    updateUI();
}
