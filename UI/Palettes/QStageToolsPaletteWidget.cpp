/*
 * Shows a row of stage tool buttons and, below a header that folds, the option page of the current
 * tool. The current tool lives in the shared stage tool settings; the palette itself only
 * remembers whether the options are unfolded. setToolButton hands a newly chosen tool to the
 * workspace and asks for a manipulator rebuild, while updateUI goes the other way and sets
 * buttons, header and pages from the settings. A tool number less one indexes the tool table, the
 * buttons and the pages alike, so the three must keep one order. Loading and saving carry the tool
 * and the fold state between sessions.
 */
#include "UI/Palettes/QStageToolsPaletteWidget.h"
#include "ui_QStageToolsPaletteWidget.h"

#include "App/App/Application.h"
#include "Base/UsageStatistics.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QStageToolsOptionPages.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QPixmap>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// What the palette knows of each tool, in tool order (1 to 7).
struct StageToolEntry {
    // A resource name ending in "@2x" makes the constructor load the picture itself instead of
    // going through PaletteIcons.
    const char* icon;
    const char* usageName;
    const char* header;
    const char* tipTitle;
    const char* tipText;
    const char* tipTopic;
    int height; // the palette's height with the settings shown
};

// Row i belongs to tool i + 1: row 0 is the select tool and row 4 the move pivot tool. Moving a
// row means moving its entry in m_buttons and m_pages too.
const StageToolEntry kStageTools[QStageToolsPaletteWidget::kToolCount] = {
    {":/ToolIcons/ToolMarqueeSelect", "Select", "Select Tool Settings:", "Select Tool",
     "Drag in the Stage Viewport to Select Objects.", "Stage_Tools_Select", 100},
    {":/ToolIcons/ToolTranslate@2x", "Translate", "Move Tool Settings:", "Move Tool",
     "Drag the Move Manipulator to move objects or Drag to Select Stage objects in the Stage Viewport.",
     "Stage_Tools_Move", 255},
    {":/ToolIcons/ToolRotate", "Rotate", "Rotate Tool Settings:", "Rotate Tool",
     "Drag the Rotate Manipulator to rotate objects or Drag to Select Stage objects in the Stage Viewport.",
     "Stage_Tools_Move", 190},
    {":/ToolIcons/ToolScale", "Scale", "Scale Tool Settings:", "Scale Tool",
     "Drag the Scale Manipulator to scale objects or Drag to Select Stage objects in the Stage Viewport.",
     "Stage_Tools_Move", 190},
    {":/ToolIcons/ToolMovePivot", "MovePivot", "Move Pivot Tool Settings:", "Move Pivot Tool",
     "Drag the Pivot Manipulator to move the Pivot of objects in the Stage Viewport.", "Stage_Tools_Move_Pivot", 100},
    {":/ToolIcons/ToolLookAt", "MoveLookAt", "Move Look At Tool Settings:", "Move Look At Tool",
     "Drag the Look At Manipulator to move the Look At of Camera objects in the Stage Viewport.",
     "Stage_Tools_Move_Pivot", 150},
    {":/ToolIcons/ToolMagicTransform", "MagicTransform", "Magic Transform Tool Settings:", "Magic Transform Tool",
     "Press an object to Move and Rotate the object based on an object's surface in the Stage Viewport.",
     "Stage_Tools_Magic_Transform", 185},
};

constexpr int kStagePaletteWidth = 220;
constexpr int kStagePaletteMaxWidth = 500;
// The buttons and the header alone.
constexpr int kFoldedHeight = 56;

// Takes a plain int because the number may come from a stored session or be the 0 of
// currentStageTool(). Test with it before using mode - 1 as an index.
bool inStageToolRange(int mode) { return mode >= 1 && mode <= QStageToolsPaletteWidget::kToolCount; }

// Null while there is no application or it holds no settings yet, so callers test the result. The
// application keeps ownership.
StageToolsSettings* stageToolSettings() {
    Application* application = Application::current();
    return application ? application->stageToolsSettings().get() : nullptr;
}

// Gives 0 without settings, which lies outside the tool range and so selects no button and no
// page.
int currentStageTool() {
    StageToolsSettings* tools = stageToolSettings();
    return tools ? int(tools->currentTool()) : 0;
}

const char* const kStageToolButtonStyle =
    "QToolButton\n{\n\tborder-radius: 3px;\n\tbackground-color: rgba(255, 255, 255, 0);\n   border: 0px;\n   "
    "padding: 0px;\n}\n"
    "QToolButton:pressed\n{\n    background-color: QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #252525, "
    "stop: 1 #232323);\n    border: 1px solid #7a7a7a;\n}\n"
    "QToolButton::indicator \n{\n    background-color: QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #252525, "
    "stop: 1 #232323);\n    border: 1px solid #7a7a7a;\n}\n"
    "QToolButton::checked \n{\n    background-color: QLinearGradient( x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #252525, "
    "stop: 1 #232323);\n    border: 1px solid #7a7a7a;\n}\n";

} // namespace

QStageToolsPaletteWidget::QStageToolsPaletteWidget(QWidget* parent) : QPaletteWidget(parent) {
    m_ui = std::make_unique<Ui_StageToolsPaletteWidget>();
    m_ui->setupUi(this);
    // Set before loadUISettings, which falls back on this value when the session has none stored.
    m_showSettings = true;

    m_buttons = {m_ui->selectToolButton,        m_ui->translateToolButton, m_ui->rotationToolButton,
                 m_ui->scaleToolButton,         m_ui->movePivotToolButton, m_ui->moveLookAtToolButton,
                 m_ui->magicTransformToolButton};
    m_pages = {new QStageToolsSelectToolWidget(this),        new QStageToolsMoveToolWidget(this),
               new QStageToolsRotateToolWidget(this),        new QStageToolsScaleToolWidget(this),
               new QStageToolsMovePivotToolWidget(this),     new QStageToolsMoveLookAtToolWidget(this),
               new QStageToolsMagicTransformToolWidget(this)};

    for (QToolButton* button : m_buttons)
        button->setStyleSheet(QLatin1String(kStageToolButtonStyle));
    // The leading dot limits the rule to plain QFrame objects, so subclasses such as labels keep
    // their own borders.
    m_ui->frame->setStyleSheet(QStringLiteral(".QFrame { border: 0px; } "));
    m_ui->toolSettingsVisibilityToolButton->setStyleSheet(
        QStringLiteral("margin-left: 5px; color: #eee; font-size: 11px; font-weight: bold; border: 0px; "
                       "background-color: rgba(0,0,0,0);"));

    auto* layout = new QVBoxLayout(m_ui->toolSettingsFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding a page to this layout makes the settings frame its parent, so hiding the frame hides
    // whichever page is shown.
    for (QStageToolsOptionPage* page : m_pages)
        layout->addWidget(page);

    for (int i = 0; i < kToolCount; ++i) {
        const QString name = QLatin1String(kStageTools[i].icon);
        if (name.endsWith(QLatin1String("@2x"))) {
            // Only a large image exists: it serves both pixel ratios.
            QPixmap picture(name);
            // With a ratio of 2 the picture counts as half its pixel size: 48 pixels become 24
            // logical units, drawn at full sharpness on a dense screen.
            if (QCustomApplication::devicePixelRatio(this) > 1.0f)
                picture.setDevicePixelRatio(2.0);
            m_buttons[i]->setIcon(QIcon(picture));
        } else {
            PaletteIcons::setIcon(m_buttons[i], this, name);
        }
    }

    initTooltips();
    for (QStageToolsOptionPage* page : m_pages)
        page->initTooltips();

    loadUISettings(g_customApplication ? g_customApplication->currentWorkspaceUI() : std::string("Canvas"));
    updateUI();

    using Palette = QStageToolsPaletteWidget;
    // Connected only after the stored state is loaded, so that setting up the palette runs none of
    // these slots. The toggled signal also fires when code changes a button, not just on a click.
    connect(m_ui->selectToolButton, &QToolButton::toggled, this, &Palette::setSelectToolButton);
    connect(m_ui->translateToolButton, &QToolButton::toggled, this, &Palette::setTranslateToolButton);
    connect(m_ui->rotationToolButton, &QToolButton::toggled, this, &Palette::setRotationToolButton);
    connect(m_ui->scaleToolButton, &QToolButton::toggled, this, &Palette::setScaleToolButton);
    connect(m_ui->movePivotToolButton, &QToolButton::toggled, this, &Palette::setMovePivotToolButton);
    connect(m_ui->moveLookAtToolButton, &QToolButton::toggled, this, &Palette::setMoveLookAtToolButton);
    connect(m_ui->magicTransformToolButton, &QToolButton::toggled, this, &Palette::setMagicTransformToolButton);
    // The button's own checked state plays no part: each release flips m_showSettings, which alone
    // holds the fold state.
    connect(m_ui->toolSettingsVisibilityToolButton, &QToolButton::released, this,
            &Palette::setToolSettingsVisibilityToolButton);
}

QStageToolsPaletteWidget::~QStageToolsPaletteWidget() {
    // A deleted widget leaves its parent's list of children, so the frame does not delete the
    // pages a second time.
    for (QStageToolsOptionPage*& page : m_pages) {
        delete page;
        page = nullptr;
    }
}

QStageToolsOptionPage* QStageToolsPaletteWidget::page(int mode) const {
    return inStageToolRange(mode) ? m_pages[mode - 1] : nullptr;
}

QToolButton* QStageToolsPaletteWidget::toolButton(int mode) const {
    return inStageToolRange(mode) ? m_buttons[mode - 1] : nullptr;
}

// Expects a mode from 1 to 7, since it indexes the buttons and the table unchecked. An uncheck of
// a button whose tool is not current takes neither branch: it changes no tool and at most asks for
// a rebuild.
void QStageToolsPaletteWidget::setToolButton(StageToolMode mode, bool on) {
    // The value of on is ignored here. If Move is current and its checked button is clicked, on
    // arrives as false, the button is checked again and one rebuild follows.
    if (currentStageTool() == mode) {
        // The current tool stays chosen: a click on its button only re-checks
        // it, quietly, so that the click asks for one rebuild, not two.
        QtUtils::set(m_buttons[mode - 1], true, true);
        if (mode == StageToolModeSelect)
            return;
    } else if (on) {
        cly::Countly::getInstance().RecordEvent("StageToolsPalette", {{"ToolMode", kStageTools[mode - 1].usageName}},
                                                1);
        // Without a workspace the tool stays as it was, though the event is already recorded. The
        // call comes before the refresh because the rebuild works from the tool options current at
        // that moment.
        if (QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr)
            workspace->setCurrentStageTool(mode);
        if (mode == StageToolModeSelect)
            return;
    }
    // The select tool has no manipulator to rebuild.
    if (mode != StageToolModeSelect)
        QStageToolsManipulator::refresh();
}

void QStageToolsPaletteWidget::setToolSettingsVisibilityToolButton() {
    m_showSettings = !m_showSettings;
    updateUI();
}

// Leaves the button of the given mode alone; mode 0 unchecks all seven. Signals are not blocked,
// so a button that was checked emits toggled(false). The new tool must already be current by then,
// or setToolButton would take the uncheck for a click on the current tool and check it again.
void QStageToolsPaletteWidget::resetUI(StageToolMode mode) {
    for (int i = 0; i < kToolCount; ++i)
        if (i + 1 != mode)
            m_buttons[i]->setChecked(false);
    for (QStageToolsOptionPage* page : m_pages)
        page->hide();
}

// True only with an open project that has a current panel and a workspace whose viewport is in
// stage mode. updateUI still shows the current tool when this is false, but greyed out.
bool QStageToolsPaletteWidget::enabledForModel() const {
    if (!g_customApplication)
        return false;
    Project* project = g_customApplication->project();
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    return project && project->currentPanel() && workspace && workspace->viewportMode() == ViewportModeStage;
}

void QStageToolsPaletteWidget::updateUI() {
    logStream() << "QStageToolsPaletteWidget::updateUI " << (isVisible() ? 1 : 0) << " " << std::endl;
    // A hidden palette skips the work; showEvent catches up on whatever changed meanwhile.
    if (!isVisible())
        return;
    const int tool = currentStageTool();
    resetUI(StageToolMode(tool));
    setEnabled(enabledForModel());
    // For a number outside the range no button is checked and the header keeps its earlier text.
    if (inStageToolRange(tool)) {
        QtUtils::set(m_buttons[tool - 1], true, true);
        m_ui->toolSettingsVisibilityToolButton->setText(tr(kStageTools[tool - 1].header));
    }
    updateParentUI();
    if (m_showSettings && inStageToolRange(tool)) {
        m_pages[tool - 1]->show();
        m_pages[tool - 1]->updateUI();
    }
    m_ui->toolSettingsVisibilityToolButton->setIconSize(QSize(10, 10));
    m_ui->toolSettingsVisibilityToolButton->setIcon(
        PaletteIcons::icon(this, m_showSettings ? QStringLiteral(":/PaletteIcons/expandSymbolLarge")
                                                : QStringLiteral(":/PaletteIcons/collapseSymbolLarge")));
    m_ui->toolSettingsFrame->setVisible(m_showSettings);
}

// Tool 2 gives 220 by 255 unfolded and 220 by 56 folded. Tool 0 gives 220 by 56 either way, having
// no page to make room for.
QSize QStageToolsPaletteWidget::minSizeFor(int tool, bool showSettings) {
    const int height = showSettings && inStageToolRange(tool) ? kStageTools[tool - 1].height : kFoldedHeight;
    return QSize(kStagePaletteWidth, height);
}

QSize QStageToolsPaletteWidget::minSize() const { return minSizeFor(currentStageTool(), m_showSettings); }

void QStageToolsPaletteWidget::loadUISettings(const std::string& workspaceUi) {
    QPaletteWidget::loadUISettings(workspaceUi);
    logStream() << "QStageToolsPaletteWidget::loadUISettings" << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(settingsGroup(workspaceUi));
    // A missing key keeps the present value. For the tool below, stored text that is not a number
    // turns into 0, thus no tool.
    m_showSettings = settings.value(QStringLiteral("showSettings"), m_showSettings).toBool();
    // Straight into the settings: no workspace call, event or notification.
    // A value outside 1 to 7 stays as it is and shows no tool.
    if (StageToolsSettings* tools = stageToolSettings())
        tools->setCurrentTool(
            StageToolMode(settings.value(QStringLiteral("currentTool"), int(tools->currentTool())).toInt()));
    settings.endGroup();
}

void QStageToolsPaletteWidget::saveUISettings(const std::string& workspaceUi) {
    QPaletteWidget::saveUISettings(workspaceUi);
    const QString group = settingsGroup(workspaceUi);
    logStream() << "QStageToolsPaletteWidget::saveUISettings " << group.toStdString() << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    storeSetting(settings, QStringLiteral("showSettings"), m_showSettings);
    // Without settings the tool stored earlier is left untouched. The tool is stored as its
    // number, so renumbering the modes would change what existing sessions restore.
    if (StageToolsSettings* tools = stageToolSettings())
        storeSetting(settings, QStringLiteral("currentTool"), int(tools->currentTool()));
    settings.endGroup();
}

void QStageToolsPaletteWidget::initTooltips() {
    logStream() << "QStageToolsPaletteWidget::initTooltips" << std::endl;
    QString help;
    QtUtils::composeToolTip(help, tr("Tool Settings Display Toggle"),
                            tr("Display or hide by clicking the active Canvas Tool settings label."),
                            QStringLiteral("Stage_Tools"));
    m_ui->toolSettingsVisibilityToolButton->setWhatsThis(help);
    for (int i = 0; i < kToolCount; ++i) {
        // The one help string is filled anew for each button, and setWhatsThis keeps its own copy.
        QtUtils::composeToolTip(help, tr(kStageTools[i].tipTitle), tr(kStageTools[i].tipText),
                                QLatin1String(kStageTools[i].tipTopic));
        m_buttons[i]->setWhatsThis(help);
    }
}

void QStageToolsPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    // Qt marks a widget visible before it sends this event, so updateUI gets past its visibility
    // test. The call made in the constructor does not, which makes this the first real fill.
    updateUI();
}
