/*
 * Edits the brush preset of the paint or eraser tool and shows a sample stroke rendered on a
 * worker thread. A control's slot writes the preset, sets its partner control, and calls
 * updateUI(true), which reads the whole preset back into the controls and starts a new preview.
 * drawBrushPreview hands the job a flag and an image, waits briefly, and then polls with a timer
 * until the flag is set. The subclass constructors set m_kind, which decides the preset and stroke
 * shape being used. Widgets are touched on the GUI thread only, and the job works on its own copy
 * of the preset.
 */
#include "UI/Palettes/QCanvasToolsBrushToolWidget.h"
#include "ui_QCanvasToolsBrushToolWidget.h"

#include "App/App/Preferences/ApplicationPreferences.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPreview.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QCanvasBrushPreviewWidget.h"
#include "UI/Palettes/QCanvasTargetPanelSettingsWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QBrushPresetMenu.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/SettingsSession.h"

#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

// The row number is also the combo box index, since the constructor adds the entries in this
// order. Presets store the value and not the row, so index 3 stands for 50.
const BrushStabilisationLevel kBrushStabilisationLevels[5] = {
    {0, "Off"}, {10, "Low"}, {20, "Medium"}, {50, "High"}, {100, "Maximum"},
};

namespace {

// Slider positions per doubling of (radius / 50 + 1).
constexpr double kRadiusSliderScale = 33.333333333333336;
// The synchronous wait for a fast preview, then the poll for a slow one.
constexpr int kBrushToolPreviewWaits = 3;
// Three waits of 7 ms block the GUI thread for about 21 ms at most per refresh.
constexpr auto kBrushToolPreviewWait = std::chrono::milliseconds(7);
constexpr int kBrushToolPreviewPollMs = 50;
// The sample stroke's height, and the least it is drawn at in a short column.
constexpr int kPreviewHeight = 65;
// Also handed to the palette as the lower limit of the elastic part.
constexpr int kPreviewLeastHeight = 33;

// Buttons in a row lose the corners that face a neighbour, so the row looks like one control.
const char* const kLeftEndStyle = "border-top-right-radius: 0px; border-bottom-right-radius: 0px;";
const char* const kInnerStyle = "border-radius : 0px;";
const char* const kRightEndStyle = "border-top-left-radius: 0px; border-bottom-left-radius: 0px;";

} // namespace

// The slider is exponential, giving fine steps for small brushes and coarse ones for large.
// Position 0 gives radius 0, and position 100 gives (2^3 - 1) * 50, a radius of about 350.
float brushRadiusFromSlider(int position) {
    return static_cast<float>((std::pow(2.0, position / kRadiusSliderScale) - 1.0) * 50.0);
}

// Inverse of brushRadiusFromSlider, rounded down. Radius 50 gives log2(2) * 33.33, so position 33,
// which converts back to about 49.3. The round trip is therefore not exact, and a refresh must not
// let the slider write its position back to the preset.
int brushSliderFromRadius(float radius) {
    return static_cast<int>(std::log2(radius / 50.0 + 1.0) * kRadiusSliderScale);
}

// Runs on a pool thread. It works only on what it is passed and takes shared pointers by value, so
// the image and flag stay alive even after the widget has dropped them.
void generateStrokeThumbnail(std::shared_ptr<std::atomic<bool>> done, std::shared_ptr<SimpleImage> image,
                             std::shared_ptr<BrushPreset> preset, int width, int height, float devicePixelRatio) {
    BrushPreview::strokePreview(image, preset, width, height, devicePixelRatio, G3D::Color3::black(),
                                devicePixelRatio < 1.5f);
    // Must stay the last step: a reader that sees true may use the pixels at once, without a lock.
    done->exchange(true, std::memory_order_seq_cst);
}

// m_kind is set by the subclass constructors after this one has finished, so nothing here may
// depend on whether the page is for paint or eraser. The stroke type buttons are connected there
// too.
QCanvasToolsBrushToolWidget::QCanvasToolsBrushToolWidget(QPaletteWidget* palette)
    : QCanvasToolsOptionPage(palette), m_palette(palette) {
    m_ui = std::make_unique<Ui_CanvasToolsPaintBrushToolWidget>();
    m_ui->setupUi(this);

    m_threadPool = std::make_shared<ThreadPool>(-1);
    m_previewTimer = new QTimer(this);
    // Single shot, because drawBrushPreview starts it again itself as long as there is no picture
    // to show.
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(kBrushToolPreviewPollMs);
    connect(m_previewTimer, &QTimer::timeout, this, &QCanvasToolsBrushToolWidget::drawBrushPreview);

    m_previewLabel = new QCanvasBrushPreviewWidget(m_ui->previewWidget);
    m_ui->previewWidget->layout()->addWidget(m_previewLabel);
    // 65 high wherever the palette has its room; in a column too short for
    // it the sample stroke is drawn lower rather than the column scroll.
    m_previewLabel->setMinimumHeight(kPreviewLeastHeight);
    // Works only together with the lowered minimum above: the label's own constructor asks for at
    // least 100, which is more than this maximum.
    m_previewLabel->setMaximumHeight(kPreviewHeight);
    if (m_palette)
        m_palette->addElasticPart(m_ui->previewWidget, kPreviewLeastHeight, kPreviewHeight);
    else
        m_ui->previewWidget->setFixedHeight(kPreviewHeight);

    // This attribute has an effect on macOS only.
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->radiusHorizontalSlider, m_ui->flowHorizontalSlider,
                                                      m_ui->opacityHorizontalSlider, m_ui->spacingHorizontalSlider,
                                                      m_ui->stabilisationComboBox, m_ui->behindCheckBox, m_ui->lockTransparencyCheckBox})
        w->setAttribute(Qt::WA_MacMiniSize);

    m_targetPanelWidget = new QCanvasTargetPanelSettingsWidget(this);
    m_ui->targetPanelVisibilityFrame->layout()->addWidget(m_targetPanelWidget);

    m_ui->radiusLabel->setText(tr("Size:"));
    // This is a diameter, so the box reaches radius 500. A larger preset radius is shown as 1000,
    // and since refreshes block signals the clipped number is not written back.
    m_ui->radiusDoubleSpinBox->setMaximum(1000);

    m_ui->brushEditorPushButton->setStyleSheet(QStringLiteral("font-size: 11px;"));
    m_ui->brushPresetsPushButton->setStyleSheet(QStringLiteral("font-size: 11px;") + QLatin1String(kLeftEndStyle));
    m_ui->brushPresetsMenuToolButton->setStyleSheet(QLatin1String(kRightEndStyle));
    m_ui->typeFreeformToolButton->setStyleSheet(QLatin1String(kLeftEndStyle));
    m_ui->typeLineToolButton->setStyleSheet(QLatin1String(kInnerStyle));
    m_ui->typeRectangleToolButton->setStyleSheet(QLatin1String(kInnerStyle));
    m_ui->typeCircleToolButton->setStyleSheet(QLatin1String(kRightEndStyle));
    m_ui->previewWidget->setStyleSheet(
        QStringLiteral("border-radius: 6px; background-color: rgba(255, 255, 255, 255); color: black;"));
    // Replaces the style sheet from the label's constructor, so the corners match the surrounding
    // frame's 6px.
    m_previewLabel->setStyleSheet(QStringLiteral("border-radius: 6px;"));

    PaletteIcons::setIcon(m_ui->typeFreeformToolButton, this, QStringLiteral(":/ToolIcons/ToolBrushTypeFreeform"));
    PaletteIcons::setIcon(m_ui->typeLineToolButton, this, QStringLiteral(":/ToolIcons/ToolBrushTypeLine"));
    PaletteIcons::setIcon(m_ui->typeRectangleToolButton, this, QStringLiteral(":/ToolIcons/ToolBrushTypeRectangle"));
    PaletteIcons::setIcon(m_ui->typeCircleToolButton, this, QStringLiteral(":/ToolIcons/ToolBrushTypeCircle"));
    PaletteIcons::setIcon(m_ui->brushEditorPushButton, this, QStringLiteral(":/WorkspaceIcons/workspaceMorePalette"));
    PaletteIcons::setIcon(m_ui->brushPresetsPushButton, this, QStringLiteral(":/WorkspaceIcons/workspaceBrushPalette"));
    m_ui->brushPresetsMenuToolButton->setIcon(QIcon(QStringLiteral(":/PaletteIcons/PaletteIconMore")));
    // A tool button does not take ownership of its menu, so the page is made the parent and
    // deletes it.
    m_ui->brushPresetsMenuToolButton->setMenu(new QBrushPresetMenu(this));
    m_ui->brushPresetsMenuToolButton->setPopupMode(QToolButton::InstantPopup);

    // Every value a preset can hold has an entry, so a refresh always finds
    // the preset's level in the list.
    for (const BrushStabilisationLevel& level : kBrushStabilisationLevels)
        m_ui->stabilisationComboBox->addItem(tr(level.label));

    // Connected only after the controls are filled. Adding the first entry to the empty combo box
    // already changes its index, and a connected slot would answer that by writing level 0 to a
    // preset.
    connect(m_ui->flowDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &QCanvasToolsBrushToolWidget::setFlowDoubleSpinBox);
    connect(m_ui->flowHorizontalSlider, &QSlider::valueChanged, this, &QCanvasToolsBrushToolWidget::setFlowHorizontalSlider);
    connect(m_ui->opacityDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasToolsBrushToolWidget::setOpacityDoubleSpinBox);
    connect(m_ui->opacityHorizontalSlider, &QSlider::valueChanged, this,
            &QCanvasToolsBrushToolWidget::setOpacityHorizontalSlider);
    connect(m_ui->radiusDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasToolsBrushToolWidget::setRadiusDoubleSpinBox);
    connect(m_ui->radiusHorizontalSlider, &QSlider::valueChanged, this,
            &QCanvasToolsBrushToolWidget::setRadiusHorizontalSlider);
    connect(m_ui->spacingDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QCanvasToolsBrushToolWidget::setSpacingDoubleSpinBox);
    connect(m_ui->spacingHorizontalSlider, &QSlider::valueChanged, this,
            &QCanvasToolsBrushToolWidget::setSpacingHorizontalSlider);
    connect(m_ui->stabilisationComboBox, &QComboBox::currentIndexChanged, this,
            &QCanvasToolsBrushToolWidget::setStabilisationComboBox);
    connect(m_ui->behindCheckBox, &QCheckBox::toggled, this, &QCanvasToolsBrushToolWidget::setBehindCheckBox);
    connect(m_ui->lockTransparencyCheckBox, &QCheckBox::toggled, this,
            &QCanvasToolsBrushToolWidget::setLockTransparencyCheckBox);
    connect(m_ui->targetPanelVisibilityToolButton, &QToolButton::released, this,
            &QCanvasToolsBrushToolWidget::setTargetPanelVisibilityToolButton);
    // Uses released, which setChecked does not emit. updateUI can therefore set the checked state
    // of these two buttons without opening or closing a palette.
    connect(m_ui->brushEditorPushButton, &QPushButton::released, this, &QCanvasToolsBrushToolWidget::setBrushEditorToolButton);
    connect(m_ui->brushPresetsPushButton, &QPushButton::released, this,
            &QCanvasToolsBrushToolWidget::setBrushPresetsToolButton);
}

QCanvasToolsBrushToolWidget::~QCanvasToolsBrushToolWidget() {
    // Jobs still queued hold their own references to the flag and the image;
    // the pool's destructor lets them finish.
    m_image.reset();
    m_done.reset();
    m_threadPool.reset();
}

// Looked up again on each call and not cached, so a preset swapped in the tool settings is picked
// up by the next edit or refresh. Null without tool settings, so callers have to test the result.
std::shared_ptr<BrushPreset> QCanvasToolsBrushToolWidget::brushPreset() const {
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return nullptr;
    switch (m_kind) {
    case PaintBrush: return tools->paintBrush();
    case EraserBrush: return tools->eraseBrush();
    }
    return nullptr;
}

// Covers two stretches: the job still running, and the job finished but its picture not yet drawn.
// If the job ends 10 ms into a poll, the flag is already true while the timer still has 40 ms to
// go.
bool QCanvasToolsBrushToolWidget::previewPending() const {
    return (m_done && !m_done->load()) || m_previewTimer->isActive();
}

// ------------------------------------------------------------------ value slots

void QCanvasToolsBrushToolWidget::setOpacityDoubleSpinBox(double value) {
    // The controls show per cent and the preset holds a fraction: 45.5 is stored as 0.455.
    if (auto preset = brushPreset())
        preset->setOpacity(static_cast<float>(value / 100.0));
    // Signals are blocked because the slider holds whole numbers. For 45.5 it is set to 45, and
    // its own slot would then overwrite the preset with 0.45. The partner is set here as well as
    // in updateUI because updateUI returns early while the page is hidden or has no preset.
    QtUtils::set(m_ui->opacityHorizontalSlider, static_cast<int>(value), true);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setOpacityHorizontalSlider(int value) {
    // Dividing by 100.0 matters: with an integer 100, every position below 100 would give 0.
    if (auto preset = brushPreset())
        preset->setOpacity(static_cast<float>(value / 100.0));
    QtUtils::set(m_ui->opacityDoubleSpinBox, value, true);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setFlowDoubleSpinBox(double value) {
    if (auto preset = brushPreset())
        preset->setFlow(static_cast<float>(value / 100.0));
    QtUtils::set(m_ui->flowHorizontalSlider, static_cast<int>(value), true);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setFlowHorizontalSlider(int value) {
    if (auto preset = brushPreset())
        preset->setFlow(static_cast<float>(value / 100.0));
    QtUtils::set(m_ui->flowDoubleSpinBox, value, true);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setRadiusDoubleSpinBox(double value) {
    // The spin box shows the diameter.
    if (auto preset = brushPreset())
        preset->setRadius(static_cast<float>(value * 0.5));
    QtUtils::set(m_ui->radiusHorizontalSlider, static_cast<int>(value), true);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setRadiusHorizontalSlider(int value) {
    // Position 33 gives a radius of about 49.3, which the spin box shows as a diameter of about
    // 98.6.
    const float radius = brushRadiusFromSlider(value);
    if (auto preset = brushPreset())
        preset->setRadius(radius);
    QtUtils::set(m_ui->radiusDoubleSpinBox, radius * 2.0, true);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setSpacingDoubleSpinBox(double value) {
    // Spacing is kept at 1 per cent or more, so entering 0 stores 0.01. The refresh below then
    // shows the stored value in both controls.
    if (auto preset = brushPreset())
        preset->setSpacing(static_cast<float>(std::max(1.0, value) / 100.0));
    QtUtils::set(m_ui->spacingHorizontalSlider, static_cast<int>(value), true);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setSpacingHorizontalSlider(int value) {
    if (auto preset = brushPreset())
        preset->setSpacing(static_cast<float>(std::max(1, value) / 100.0));
    QtUtils::set(m_ui->spacingDoubleSpinBox, value, true);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setStabilisationComboBox(int index) {
    // The index is checked before the table is read, because a combo box reports -1 when it has no
    // current entry.
    auto preset = brushPreset();
    if (preset && index >= 0 && index < static_cast<int>(std::size(kBrushStabilisationLevels)))
        preset->setStabilisation(kBrushStabilisationLevels[index].value);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setBehindCheckBox(bool on) {
    if (auto preset = brushPreset())
        preset->setBehind(on);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setLockTransparencyCheckBox(bool on) {
    if (auto preset = brushPreset())
        preset->setLockTransparency(on);
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::setTargetPanelVisibilityToolButton() {
    // Only the flag changes here. The frame is shown or hidden when updateUI(bool) next runs, and
    // saveUISettings keeps the flag between sessions.
    m_showTargetPanel = !m_showTargetPanel;
    if (m_palette)
        m_palette->updateUI();
}

// Shows the named palette if it is hidden and hides it if it is visible. An unknown name or a
// missing application does nothing.
void QCanvasToolsBrushToolWidget::togglePalette(const QString& name) {
    if (!g_customApplication)
        return;
    QPaletteWidget* palette = g_customApplication->paletteWidget(name);
    if (!palette)
        return;
    if (QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget()) {
        if (g_customApplication->paletteWidgetVisible(palette))
            workspace->paletteHide(palette);
        else
            workspace->paletteShow(palette, false);
    }
    // Runs even when there is no workspace, so the buttons' checked state is taken from the
    // palettes' actual visibility and not from the click.
    updateUI(true);
}

// updateUI(bool) looks the palette up by the same literal, so the two have to be changed together.
void QCanvasToolsBrushToolWidget::setBrushEditorToolButton() { togglePalette(QStringLiteral("Brush Editor")); }

void QCanvasToolsBrushToolWidget::setBrushPresetsToolButton() { togglePalette(QStringLiteral("Brush Presets")); }

// ----------------------------------------------------------------- stroke shape

CanvasToolBrushMode QCanvasToolsBrushToolWidget::brushMode() const {
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return CanvasToolBrushFreeform;
    // Must read the same setting that setTypeButton writes for this kind, since setTypeButton
    // compares against it.
    return m_kind == PaintBrush ? tools->paintBrushMode() : tools->eraseBrushMode();
}

// Handles both halves of a shape change. With freeform in force, checking the line button stores
// the line mode and refreshes. The refresh unchecks the freeform button, which comes back here
// with on = false and returns without effect, because freeform is no longer in force.
void QCanvasToolsBrushToolWidget::setTypeButton(CanvasToolBrushMode mode, bool on) {
    CanvasToolsSettings* tools = toolSettings();
    if (!tools)
        return;
    // Indexed by mode below, so the order has to match the enumerator values.
    QToolButton* buttons[] = {m_ui->typeFreeformToolButton, m_ui->typeLineToolButton, m_ui->typeRectangleToolButton,
                              m_ui->typeCircleToolButton};
    if (brushMode() == mode) {
        // Unchecking the shape in force keeps it.
        buttons[mode]->setChecked(true);
        return;
    }
    if (!on)
        return;
    // Stored before updateUI runs. With the old mode still in force, the nested toggle of the old
    // button would be taken for unchecking the current shape and would check it again.
    if (m_kind == PaintBrush)
        tools->setPaintBrushMode(mode);
    else
        tools->setEraseBrushMode(mode);
    updateUI();
    if (QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget()) {
        workspace->completeTool(true);
        workspace->updateViewport(false);
    }
}

void QCanvasToolsBrushToolWidget::setTypeButtons() {
    // Not signal-blocked: the toggles reach setTypeButton, which only
    // re-checks the shape in force.
    const CanvasToolBrushMode mode = brushMode();
    // setChecked emits toggled only when the state really changes, so a refresh with an unchanged
    // shape triggers nothing.
    m_ui->typeFreeformToolButton->setChecked(mode == CanvasToolBrushFreeform);
    m_ui->typeLineToolButton->setChecked(mode == CanvasToolBrushLine);
    m_ui->typeRectangleToolButton->setChecked(mode == CanvasToolBrushRectangle);
    // Tested as none of the other three, so whatever the mode is, exactly one of the four calls
    // asks for a checked button.
    m_ui->typeCircleToolButton->setChecked(mode != CanvasToolBrushFreeform && mode != CanvasToolBrushLine &&
                                     mode != CanvasToolBrushRectangle);
}

// ---------------------------------------------------------------------- refresh

void QCanvasToolsBrushToolWidget::updateUI() {
    // A hidden page skips the work, including the preview job; showEvent refreshes it when it
    // appears.
    if (!isVisible())
        return;
    // These four controls are enabled for the paint brush and disabled for the eraser. The bool
    // overload sets the check boxes' values but not their enabled state, so that is done here.
    QWidget* paintOnly[] = {m_ui->behindLabel, m_ui->behindCheckBox, m_ui->lockTransLabel, m_ui->lockTransparencyCheckBox};
    if (m_kind == PaintBrush) {
        for (QWidget* w : paintOnly)
            w->setEnabled(true);
        setTypeButtons();
        // Nothing was edited on this path, so the Brush Editor is not asked to refresh.
        updateUI(false);
    } else {
        updateUI(false);
        for (QWidget* w : paintOnly)
            w->setEnabled(false);
        setTypeButtons();
    }
}

// Copies the preset into the controls, starts a new preview and updates the palette buttons. With
// notifyEditor set, the Brush Editor palette is refreshed too, which the slots above ask for after
// an edit.
void QCanvasToolsBrushToolWidget::updateUI(bool notifyEditor) {
    if (!isVisible())
        return;
    const std::shared_ptr<BrushPreset> preset = brushPreset();
    if (!preset)
        return;

    // All of these are set with signals blocked. Otherwise each control would run its slot, which
    // calls this method again and stores the rounded slider value. Flow 0.455 puts the slider at
    // 45, while the spin box keeps 45.5.
    QtUtils::set(m_ui->flowHorizontalSlider, static_cast<int>(preset->flow() * 100.0f), true);
    QtUtils::set(m_ui->flowDoubleSpinBox, preset->flow() * 100.0, true);
    QtUtils::set(m_ui->opacityHorizontalSlider, static_cast<int>(preset->opacity() * 100.0f), true);
    QtUtils::set(m_ui->opacityDoubleSpinBox, preset->opacity() * 100.0, true);
    // Radius 50 puts the slider at 33 and the spin box at 100, the diameter.
    QtUtils::set(m_ui->radiusHorizontalSlider, brushSliderFromRadius(preset->radius()), true);
    QtUtils::set(m_ui->radiusDoubleSpinBox, preset->radius() * 2.0, true);
    QtUtils::set(m_ui->spacingHorizontalSlider, static_cast<int>(preset->spacing() * 100.0f), true);
    QtUtils::set(m_ui->spacingDoubleSpinBox, preset->spacing() * 100.0, true);

    // Searches by value, so a preset level of 20 selects index 2.
    for (int i = 0; i < static_cast<int>(std::size(kBrushStabilisationLevels)); ++i)
        if (kBrushStabilisationLevels[i].value == preset->stabilisation())
            QtUtils::set(m_ui->stabilisationComboBox, i, true);

    const ApplicationPreferences* prefs = g_customApplication ? g_customApplication->preferences() : nullptr;
    const bool tabletStabilises = prefs && static_cast<int>(prefs->tabletDriverSupport()) == 1;
    // Only disabled, not changed, so the preset's own level stays visible. Without an application
    // or preferences the combo box stays enabled.
    m_ui->stabilisationComboBox->setEnabled(!tabletStabilises);
    m_ui->stabilisationLabel->setEnabled(!tabletStabilises);

    QtUtils::set(m_ui->behindCheckBox, preset->behind(), true);
    QtUtils::set(m_ui->lockTransparencyCheckBox, preset->lockTransparency(), true);

    QtUtils::toggleVisibilityToolButton(this, m_showTargetPanel, m_ui->targetPanelVisibilityToolButton);
    m_ui->targetPanelVisibilityFrame->setVisible(m_showTargetPanel);
    m_targetPanelWidget->updateUI();

    // A job still running keeps its own references and finishes unseen.
    m_done.reset();
    m_image.reset();
    // Clearing both pointers is what forces a new picture. With the flag kept, this call would go
    // on waiting for the old job; with the image kept, it would show the old stroke.
    drawBrushPreview();

    layoutButtons();

    // The preset's controls and the preview work without an application object; only the palette
    // buttons below need one.
    if (!g_customApplication)
        return;
    if (QPaletteWidget* editor = g_customApplication->paletteWidget(QStringLiteral("Brush Editor"))) {
        m_ui->brushEditorPushButton->setChecked(g_customApplication->paletteWidgetVisible(editor));
        if (notifyEditor)
            editor->updateUI_toolsChanged();
    }
    if (QPaletteWidget* presets = g_customApplication->paletteWidget(QStringLiteral("Brush Presets")))
        m_ui->brushPresetsPushButton->setChecked(g_customApplication->paletteWidgetVisible(presets));
}

// Places three buttons side by side by hand, with one pixel between neighbours. For w = 200 the
// editor button covers columns 0 to 90, the presets button 92 to 172 and the menu button 174 to
// 197. The + 1 turns an inclusive last column into a width. An odd width is rounded down by the
// halving, so 201 gives the same columns.
void QCanvasToolsBrushToolWidget::layoutButtons() {
    const int w = m_ui->buttonWidget->width();
    const int h = m_ui->buttonWidget->height();
    const int half = w / 2;
    m_ui->brushEditorPushButton->setGeometry(0, 0, half - 10 + 1, h);
    m_ui->brushPresetsPushButton->setGeometry(half - 8, 0, 2 * half - 28 - (half - 8) + 1, h);
    m_ui->brushPresetsMenuToolButton->setGeometry(2 * half - 26, 0, 24, h);
}

void QCanvasToolsBrushToolWidget::drawBrushPreview() {
    logStream() << "QCanvasToolsBrushToolWidget::drawBrushPreview() " << std::endl;
    // A direct call from updateUI can arrive while a poll is pending. Stopping the timer first
    // keeps it to one poll at a time.
    m_previewTimer->stop();
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const int width = m_previewLabel->width();
    const int height = m_previewLabel->height();
    const std::shared_ptr<BrushPreset> preset = brushPreset();

    std::shared_ptr<SimpleImage> shown;
    // No flag means no job has been started for the current state; updateUI brings this about by
    // clearing both pointers.
    if (!m_done) {
        if (!m_image || !m_image->data || m_image->size == 0) {
            if (preset) {
                logStream() << "Regen Brush Stroke Preview: " << preset->label() << std::endl;
                m_done = std::make_shared<std::atomic<bool>>(false);
                m_image = std::make_shared<SimpleImage>();
                // The job gets its own copy, taken here on the GUI thread, so
                // later edits of the preset never race with the job.
                auto copy = std::make_shared<BrushPreset>(*preset, false);
                // The lambda captures no widget pointer, only shared pointers and plain numbers,
                // so a job that outlasts a refresh writes to its own image and cannot disturb the
                // newer one.
                m_threadPool->AddJob([done = m_done, image = m_image, copy, width, height, ratio] {
                    generateStrokeThumbnail(done, image, copy, width, height, ratio);
                });
                // A quick job is caught here and drawn at once, without the busy overlay flashing
                // up. A slower one falls through to the timer.
                for (int i = 0; i < kBrushToolPreviewWaits; ++i) {
                    std::this_thread::sleep_for(kBrushToolPreviewWait);
                    if (m_done->load()) {
                        // Goes one level deep only: the flag is now set and true, so the inner
                        // call takes the finished branch and starts no further job.
                        drawBrushPreview();
                        return;
                    }
                }
            }
        } else {
            shown = m_image;
        }
    } else if (m_done->load() && m_image) {
        shown = m_image;
    }

    if (shown && shown->data && shown->size > 0) {
        m_previewLabel->updateUI(false);
        // QImage only wraps the buffer here, so the image held by shown has to stay alive until
        // fromImage has made the pixmap. The stride assumes four bytes per pixel and no padding
        // between rows.
        const QImage image(shown->data, shown->width, shown->height, shown->width * 4, QImage::Format_RGBA8888);
        QPixmap pixmap = QPixmap::fromImage(image);
        // Makes Qt lay the picture out in logical pixels: at ratio 2, a picture 400 pixels wide
        // takes up 200.
        pixmap.setDevicePixelRatio(ratio);
        m_previewLabel->setPixmap(pixmap);
    } else {
        // The previous pixmap is not cleared, so the old stroke stays visible under the overlay
        // until the new one is ready.
        m_previewLabel->updateUI(true);
        logStream() << "QCanvasToolsBrushToolWidget delayedUpdateUI required" << std::endl;
        // Leads back here after 50 ms, and again after each poll that finds the job unfinished.
        m_previewTimer->start();
    }
}

void QCanvasToolsBrushToolWidget::showEvent(QShowEvent* event) {
    QCanvasToolsOptionPage::showEvent(event);
    // isVisible() is already true inside a show event, so the refresh passes its guard and picks
    // up preset changes made while the page was hidden.
    updateUI(true);
}

void QCanvasToolsBrushToolWidget::resizeEvent(QResizeEvent* event) {
    QCanvasToolsOptionPage::resizeEvent(event);
    // The stroke is rendered for the label's size and the buttons are placed by hand, so a new
    // size needs both done again.
    updateUI(true);
}

// --------------------------------------------------------------------- settings

QString QCanvasToolsBrushToolWidget::settingsGroup(const std::string& workspaceUi) const {
    // Loading and saving both build their group here and so agree on it. Without a palette, a
    // workspaceUi of "A" gives "UI/A/Canvas Tools".
    const QString name = m_palette ? m_palette->paletteName() : QStringLiteral("Canvas Tools");
    return QStringLiteral("UI/") + QString::fromStdString(workspaceUi) + QStringLiteral("/") + name;
}

void QCanvasToolsBrushToolWidget::loadUISettings(const std::string& workspaceUi) {
    const QString group = settingsGroup(workspaceUi);
    logStream() << "QCanvasToolsBrushToolWidget::loadUISettings " << group.toStdString() << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    // The current value is the default, so a missing key leaves the flag as it is. The frame
    // follows at the next updateUI(bool).
    m_showTargetPanel = settings.value(QStringLiteral("showTargetPanelSettings"), m_showTargetPanel).toBool();
    // Closes the group opened above; otherwise later keys on the same settings object would land
    // inside it.
    settings.endGroup();
}

void QCanvasToolsBrushToolWidget::saveUISettings(const std::string& workspaceUi) {
    const QString group = settingsGroup(workspaceUi);
    logStream() << "QCanvasToolsBrushToolWidget::saveUISettings " << group.toStdString() << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    settings.beginGroup(group);
    // The key must stay the same as the one loadUISettings reads.
    storeSetting(settings, QStringLiteral("showTargetPanelSettings"), m_showTargetPanel);
    settings.endGroup();
}

void QCanvasToolsBrushToolWidget::initTooltips() {
    logStream() << "QCanvasToolsBrushToolWidget::initTooltips" << std::endl;
    m_targetPanelWidget->initTooltips();
    const struct {
        // Lets a label and its controls share one text. An initializer_list does not own its
        // elements; they live as long as the tips table, so a row must not be kept beyond this
        // function.
        std::initializer_list<QWidget*> widgets;
        const char* title;
        const char* text;
        const char* topic;
    } tips[] = {
        {{m_ui->typeFreeformToolButton}, "Freeform Brush Mode",
         "Dragging the cursor will produce brush output where cursor is moved.", "Canvas_Brush_Tools"},
        {{m_ui->typeLineToolButton}, "Line Brush Mode",
         "Dragging the cursor between two points will produce a line based on brush setting.", "Canvas_Brush_Tools"},
        {{m_ui->typeRectangleToolButton}, "Rectangle Brush Mode",
         "Dragging cursor between two points will produce a rectangle based on brush setting.", "Canvas_Brush_Tools"},
        {{m_ui->typeCircleToolButton}, "Oval Brush Mode",
         "Dragging cursor between two points will produce an oval based on brush setting.", "Canvas_Brush_Tools"},
        {{m_ui->radiusLabel, m_ui->radiusHorizontalSlider, m_ui->radiusDoubleSpinBox}, "Size Level",
         "The maximum size of brush stamps diameter in pixels.", "Canvas_Brush_Tools"},
        {{m_ui->flowLabel, m_ui->flowHorizontalSlider, m_ui->flowDoubleSpinBox}, "Flow Level",
         "Transparency of each individual brush stamps.", "Canvas_Brush_Tools"},
        {{m_ui->opacityLabel, m_ui->opacityHorizontalSlider, m_ui->opacityDoubleSpinBox}, "Opacity Level",
         "Transparency of the complete brushstroke.", "Canvas_Brush_Tools"},
        {{m_ui->spacingLabel, m_ui->spacingHorizontalSlider, m_ui->spacingDoubleSpinBox}, "Spacing Level",
         "The spacing between brush stamps as percentage of brush radius.", "Canvas_Brush_Tools"},
        {{m_ui->stabilisationLabel, m_ui->stabilisationComboBox}, "Stabilisation Level",
         "Limit the maximum sample rate of cursor movement for smoother brush curves.", "Canvas_Brush_Tools"},
        {{m_ui->behindLabel, m_ui->behindCheckBox}, "Paint Behind", "Paint stroke will be drawn under the current layer contents.",
         "Canvas_Brush_Tools"},
        {{m_ui->lockTransLabel, m_ui->lockTransparencyCheckBox}, "Lock Transparency",
         "The brush stroke transparacy will be restricted by the current layers transparacy.", "Canvas_Brush_Tools"},
        {{m_ui->targetPanelVisibilityToolButton}, "Target Panels",
         "Which Panels will be simultaneously affected by 'Brush' Tool.", "Canvas_Tools"},
    };
    for (const auto& tip : tips) {
        QString help;
        QtUtils::composeToolTip(help, tr(tip.title), tr(tip.text), QLatin1String(tip.topic));
        for (QWidget* w : tip.widgets)
            w->setWhatsThis(help);
    }
}

// ------------------------------------------------------------------- subclasses

QCanvasToolsPaintBrushToolWidget::QCanvasToolsPaintBrushToolWidget(QPaletteWidget* palette)
    : QCanvasToolsBrushToolWidget(palette) {
    // From here on brushPreset, brushMode and updateUI work on the paint brush. Set before the
    // connections, so a toggle cannot reach a slot while the kind is still undecided.
    m_kind = PaintBrush;
    connect(m_ui->typeFreeformToolButton, &QToolButton::toggled, this,
            &QCanvasToolsPaintBrushToolWidget::setPaintTypeFreeformToolButton);
    connect(m_ui->typeLineToolButton, &QToolButton::toggled, this,
            &QCanvasToolsPaintBrushToolWidget::setPaintTypeLineToolButton);
    connect(m_ui->typeRectangleToolButton, &QToolButton::toggled, this,
            &QCanvasToolsPaintBrushToolWidget::setPaintTypeRectangleToolButton);
    connect(m_ui->typeCircleToolButton, &QToolButton::toggled, this,
            &QCanvasToolsPaintBrushToolWidget::setPaintTypeCircleToolButton);
}

QCanvasToolsEraserToolWidget::QCanvasToolsEraserToolWidget(QPaletteWidget* palette)
    : QCanvasToolsBrushToolWidget(palette) {
    // The kind is the main difference from the paint page: it selects the eraser's preset and
    // shape, and makes updateUI disable the paint-behind and lock-transparency controls.
    m_kind = EraserBrush;
    connect(m_ui->typeFreeformToolButton, &QToolButton::toggled, this,
            &QCanvasToolsEraserToolWidget::setEraserTypeFreeformToolButton);
    connect(m_ui->typeLineToolButton, &QToolButton::toggled, this,
            &QCanvasToolsEraserToolWidget::setEraserTypeLineToolButton);
    connect(m_ui->typeRectangleToolButton, &QToolButton::toggled, this,
            &QCanvasToolsEraserToolWidget::setEraserTypeRectangleToolButton);
    connect(m_ui->typeCircleToolButton, &QToolButton::toggled, this,
            &QCanvasToolsEraserToolWidget::setEraserTypeCircleToolButton);
}
