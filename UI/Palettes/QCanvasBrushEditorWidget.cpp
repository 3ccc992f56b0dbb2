/*
 * Edits the brush of the current paint or eraser tool through a form of sliders, boxes and texture
 * buttons, and shows a preview stroke. Each edit goes through one lambda in connectControls, which
 * fetches the preset, changes it in place and calls updateAllUIs; updateUI then writes the preset
 * back into the controls with signals blocked, so no edit triggers another. Each refresh of a
 * visible editor with a brush also drops the old preview and starts a new one on a thread pool,
 * which drawBrushPreview waits for briefly and then polls with a timer. Three tables tie control
 * names to preset getters and setters.
 */
#include "UI/Palettes/QCanvasBrushEditorWidget.h"
#include "ui_QCanvasBrushEditorWidget.h"

#include "App/App/Application.h"
#include "App/App/FileAccessUtils.h"
#include "App/App/Workspace.h"
#include "App/App/WorkspaceMsgBoxType.h"
#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Core/BrushPreset.h"
#include "Core/BrushTextures.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "Core/SimpleImage.h"
#include "Core/ThreadPool.h"
#include "UI/Dialogs/QReadProgressSheet.h"
#include "UI/Palettes/BrushTextureImage.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/Palettes/QCanvasBrushPreviewWidget.h"
#include "UI/Palettes/QCanvasToolsBrushToolWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"

#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// The synchronous wait for a fast preview, then the poll for a slow one.
constexpr int kPreviewWaits = 3;
// Three waits of 7 ms hold the interface thread for about 21 ms at least when a preview is slow,
// and this happens on every edit. Longer waits would be felt while dragging a slider.
constexpr auto kPreviewWait = std::chrono::milliseconds(7);
// In milliseconds; the interval of the single-shot timer that calls drawBrushPreview again while a
// job is running.
constexpr int kPreviewPollMs = 50;
constexpr float kBrushEditorPi = 3.1415927f;
// The side of the thumbnail square in logical pixels; updateThumbnail multiplies it by the
// screen's pixel ratio.
constexpr int kThumbnailBox = 96;

// Settings keys of the last folder used. Import and export have one each, so neither dialog moves
// the other's starting place.
const char* const kBrushImageImportFolderKey = "UI/FileDialogPaths/importBrushImage";
const char* const kBrushImageExportFolderKey = "UI/FileDialogPaths/exportBrushImage";
const char* const kEmptyFrameStyle = "background-color: rgba(255, 255, 255, 10); color: black;";
const char* const kFilledFrameStyle = "background-color: rgba(255, 255, 255, 255); color: black;";

// The position of a label in this list is cast straight to BrushPatternBlendMode, and the other
// way round in setControls. The order must therefore follow the enum's values, and a new mode must
// be added at its own index.
const char* const kBlendModes[] = {"Multiply",    "Subtract", "Darken",  "Overlay",
                                   "ColorDodge",  "ColorBurn", "LinearBurn", "HardMix",
                                   "LinearHeight (Unsupported)", "Height (Unsupported)"};

// A slider and spin box pair that edits one value of the preset as a percentage.
struct PercentRow {
    // The common start of two object names in the form: "flow" stands for flowHorizontalSlider and
    // flowDoubleSpinBox.
    const char* name;
    // A plain function pointer, which the capture-free lambdas of the macro convert to. The value
    // is a fraction, where 1 is shown as 100.
    float (*get)(const BrushPreset&);
    void (*set)(BrushPreset&, float);
};

// The getter and setter differ only by member name, so the macro takes those names and builds both
// lambdas. It is undefined again right after the table.
#define QUARVEL_PERCENT_ROW(name, field, setter)                                                                     \
    PercentRow {                                                                                                     \
        name, [](const BrushPreset& p) -> float { return p.field(); },                                               \
            [](BrushPreset& p, float v) { p.setter(v); }                                                             \
    }

// Only values whose percentage is simply the fraction times 100 belong here. Spacing, radius,
// hardness and angle need a limit or another conversion and are wired by hand in connectControls.
// The control name need not match the preset's name: hardnessJitter edits fallOffJitter, and
// angleJitter edits rotationJitter.
const PercentRow kPercentRows[] = {
    QUARVEL_PERCENT_ROW("flow", flow, setFlow),
    QUARVEL_PERCENT_ROW("flowMinimum", flowMin, setFlowMin),
    QUARVEL_PERCENT_ROW("flowJitter", flowJitter, setFlowJitter),
    QUARVEL_PERCENT_ROW("opacity", opacity, setOpacity),
    QUARVEL_PERCENT_ROW("positionXJitter", positionXJitter, setPositionXJitter),
    QUARVEL_PERCENT_ROW("positionYJitter", positionYJitter, setPositionYJitter),
    QUARVEL_PERCENT_ROW("radiusMinimum", radiusMin, setRadiusMin),
    QUARVEL_PERCENT_ROW("radiusJitter", radiusJitter, setRadiusJitter),
    QUARVEL_PERCENT_ROW("hardnessJitter", fallOffJitter, setFallOffJitter),
    QUARVEL_PERCENT_ROW("shape", shape, setShape),
    QUARVEL_PERCENT_ROW("shapeMinimum", shapeMin, setShapeMin),
    QUARVEL_PERCENT_ROW("shapeJitter", shapeJitter, setShapeJitter),
    QUARVEL_PERCENT_ROW("angleJitter", rotationJitter, setRotationJitter),
    QUARVEL_PERCENT_ROW("sampleTextureBrightness", sampleTextureBrightness, setSampleTextureBrightness),
    QUARVEL_PERCENT_ROW("sampleTextureContrast", sampleTextureContrast, setSampleTextureContrast),
    QUARVEL_PERCENT_ROW("patternTextureOpacity", patternTextureOpacity, setPatternTextureOpacity),
    QUARVEL_PERCENT_ROW("patternTextureScale", patternTextureScale, setPatternTextureScale),
    QUARVEL_PERCENT_ROW("patternTextureBrightness", patternTextureBrightness, setPatternTextureBrightness),
    QUARVEL_PERCENT_ROW("patternTextureContrast", patternTextureContrast, setPatternTextureContrast),
};

#undef QUARVEL_PERCENT_ROW

struct DynamicsRow {
    // The full object name of the combo box, unlike in PercentRow, where it is only a prefix.
    const char* name;
    BrushDynamicsMode (*get)(const BrushPreset&);
    void (*set)(BrushPreset&, BrushDynamicsMode);
};

// The index of the chosen entry is used as the BrushDynamicsMode value, so the entries of these
// boxes in the form must be in the enum's order.
const DynamicsRow kDynamicsRows[] = {
    {"flowDynamicsComboBox", [](const BrushPreset& p) { return p.flowDynamics(); },
     [](BrushPreset& p, BrushDynamicsMode v) { p.setFlowDynamics(v); }},
    {"positionDynamicsComboBox", [](const BrushPreset& p) { return p.positionDynamics(); },
     [](BrushPreset& p, BrushDynamicsMode v) { p.setPositionDynamics(v); }},
    {"radiusDynamicsComboBox", [](const BrushPreset& p) { return p.radiusDynamics(); },
     [](BrushPreset& p, BrushDynamicsMode v) { p.setRadiusDynamics(v); }},
    {"shapeDynamicsComboBox", [](const BrushPreset& p) { return p.shapeDynamics(); },
     [](BrushPreset& p, BrushDynamicsMode v) { p.setShapeDynamics(v); }},
    {"rotationDynamicsComboBox", [](const BrushPreset& p) { return p.rotationDynamics(); },
     [](BrushPreset& p, BrushDynamicsMode v) { p.setRotationDynamics(v); }},
};

struct CheckRow {
    const char* name;
    bool (*get)(const BrushPreset&);
    void (*set)(BrushPreset&, bool);
};

// Adding a flag takes one line here: connectControls and setControls both loop over this table.
// The two shapeFlip boxes stand for the preset's rotationFlip flags.
const CheckRow kCheckRows[] = {
    {"behindCheckBox", [](const BrushPreset& p) { return p.behind(); }, [](BrushPreset& p, bool v) { p.setBehind(v); }},
    {"lockTransparencyCheckBox", [](const BrushPreset& p) { return p.lockTransparency(); },
     [](BrushPreset& p, bool v) { p.setLockTransparency(v); }},
    {"smoothingCheckBox", [](const BrushPreset& p) { return p.smoothing(); },
     [](BrushPreset& p, bool v) { p.setSmoothing(v); }},
    {"shapeFlipXCheckBox", [](const BrushPreset& p) { return p.rotationFlipX(); },
     [](BrushPreset& p, bool v) { p.setRotationFlipX(v); }},
    {"shapeFlipYCheckBox", [](const BrushPreset& p) { return p.rotationFlipY(); },
     [](BrushPreset& p, bool v) { p.setRotationFlipY(v); }},
    {"sampleTextureActiveCheckBox", [](const BrushPreset& p) { return p.sampleTextureActive(); },
     [](BrushPreset& p, bool v) { p.setSampleTextureActive(v); }},
    {"sampleTextureInvertCheckBox", [](const BrushPreset& p) { return p.sampleTextureInvert(); },
     [](BrushPreset& p, bool v) { p.setSampleTextureInvert(v); }},
    {"patternTextureActiveCheckBox", [](const BrushPreset& p) { return p.patternTextureActive(); },
     [](BrushPreset& p, bool v) { p.setPatternTextureActive(v); }},
    {"patternTextureInvertCheckBox", [](const BrushPreset& p) { return p.patternTextureInvert(); },
     [](BrushPreset& p, bool v) { p.setPatternTextureInvert(v); }},
};

template <class T>
T* control(QWidget* palette, const char* name) {
    // Searches all descendants by object name. The compiler cannot check these names: a row that
    // does not match the form gives a null pointer at run time, so renaming a control in the form
    // means changing the table too.
    return palette->findChild<T*>(QLatin1String(name));
}

template <class T>
T* control(QWidget* palette, const char* prefix, const char* suffix) {
    return palette->findChild<T*>(QLatin1String(prefix) + QLatin1String(suffix));
}

// Finds the entry whose value equals the preset's exactly. The result -1 for no match is also the
// index with which a combo box shows no selection. The 5 is the number of levels and is repeated
// in connectControls.
int stabilisationIndex(int value) {
    for (int i = 0; i < 5; ++i)
        if (kBrushStabilisationLevels[i].value == value)
            return i;
    return -1;
}

// Uses the workspace's message box when there is a current workspace, and a plain modal Qt box
// otherwise.
void showCritical(const QString& title, const QString& text) {
    if (Workspace* workspace = CurrentWorkspace()) {
        workspace->showMsgBox(WorkspaceMsgBoxCritical, title.toStdString(), text.toStdString());
        return;
    }
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

// Stores the folder of the path, not the file, under the key that the next dialog passes to
// startFolder.
void rememberFolder(const char* key, const std::string& path) {
    QSettings().setValue(QLatin1String(key), QString::fromStdString(G3D::FilePath::parent(path)));
}

} // namespace

// The order matters: setupUi creates the controls, the combo boxes are then filled, and
// connectControls comes last. Adding the first entry to an empty combo box changes its current
// index, and with the signals already connected that would write entry 0 into the user's brush.
QCanvasBrushEditorWidget::QCanvasBrushEditorWidget(QWidget* parent) : QPaletteWidget(parent) {
    m_ui = std::make_unique<Ui_CanvasBrushEditorWidget>();
    m_ui->setupUi(this);

    m_strokePreviewPool = std::make_shared<ThreadPool>(-1);
    m_strokePreviewTimer = new QTimer(this);
    m_strokePreviewTimer->setInterval(kPreviewPollMs);
    // Fires once per start. drawBrushPreview starts it again as long as it has no picture to show,
    // so it stops by itself once the preview is there.
    m_strokePreviewTimer->setSingleShot(true);
    connect(m_strokePreviewTimer, &QTimer::timeout, this, &QCanvasBrushEditorWidget::drawBrushPreview);

    m_strokePreviewLabel = new QCanvasBrushPreviewWidget(m_ui->previewWidget);
    // The preview is drawn at the label's width: were the label to ask for
    // its picture's width, each preview would widen the palette by the
    // layout's margins and start the next, one resize after another.
    m_strokePreviewLabel->setSizePolicy(QSizePolicy::Ignored, m_strokePreviewLabel->sizePolicy().verticalPolicy());
    m_ui->previewWidget->layout()->addWidget(m_strokePreviewLabel);
    m_ui->verticalLayout_3->setContentsMargins(2, 12, 2, 0);

    // The flip flags are shown but not edited here.
    m_ui->behindWidget_5->setEnabled(false);

    for (const BrushStabilisationLevel& level : kBrushStabilisationLevels)
        m_ui->stabilisationComboBox->addItem(tr(level.label));
    for (const char* mode : kBlendModes)
        m_ui->patternTextureBlendModeComboBox->addItem(tr(mode));

    m_ui->previewWidget->setStyleSheet(
        QStringLiteral("border-radius: 10px; background-color: rgba(255, 255, 255, 255); color: black;"));
    m_ui->sampleTextureThumbnailLabel->setStyleSheet(QStringLiteral("padding: 0px;"));
    m_ui->patternTextureThumbnailLabel->setStyleSheet(QStringLiteral("padding: 0px;"));

    connectControls();
}

QCanvasBrushEditorWidget::~QCanvasBrushEditorWidget() = default;

QString QCanvasBrushEditorWidget::paletteInfo() const {
    return QStringLiteral("Edit all the detailed settings of the current active Paint/Eraser brush Canvas Tool. ");
}

void QCanvasBrushEditorWidget::initTooltips() { logStream() << "QCanvasBrushEditorWidget::initTooltips" << std::endl; }

// Returns the tool's own brush, and edits are made on that object directly. It is asked for anew
// at each use, because switching tools changes which brush it is. Other tools give null, which
// updateUI shows by disabling the whole palette.
std::shared_ptr<BrushPreset> QCanvasBrushEditorWidget::brushPreset() const {
    if (!g_customApplication || !g_customApplication->canvasToolsSettings())
        return nullptr;
    const auto& tools = g_customApplication->canvasToolsSettings();
    switch (tools->currentTool()) {
    case CanvasToolPaint:
        return tools->paintBrush();
    case CanvasToolEraser:
        return tools->eraseBrush();
    default:
        return nullptr;
    }
}

// Refreshes this editor first, then the Canvas Tools palette, which is looked up by its name and
// skipped if there is none.
void QCanvasBrushEditorWidget::updateAllUIs() {
    updateUI();
    if (!g_customApplication)
        return;
    if (QPaletteWidget* tools = g_customApplication->paletteWidget(QStringLiteral("Canvas Tools")))
        tools->updateUI_toolsChanged();
}

// Runs once, from the constructor. The lambdas copy edit and the table's setter by value, since
// both locals are gone when the signals fire.
void QCanvasBrushEditorWidget::connectControls() {
    // Each edit writes the preset, mirrors into the row's twin with its signals
    // blocked, and refreshes everything that shows the preset.
    auto edit = [this](const std::function<void(BrushPreset&)>& apply) {
        // With no brush the edit is dropped without a refresh. The function passed in runs before
        // this call returns, so the callers may safely capture their locals by reference.
        const std::shared_ptr<BrushPreset> preset = brushPreset();
        if (!preset)
            return;
        apply(*preset);
        updateAllUIs();
    };

    for (const PercentRow& row : kPercentRows) {
        auto* slider = control<QSlider>(this, row.name, "HorizontalSlider");
        auto* spin = control<QDoubleSpinBox>(this, row.name, "DoubleSpinBox");
        auto set = row.set;
        // A slider at 37 stores 0.37 and puts 37 into the box.
        connect(slider, &QSlider::valueChanged, this, [edit, set, spin](int v) {
            edit([&](BrushPreset& p) {
                set(p, static_cast<float>(v) / 100.0f);
                QtUtils::set(spin, v, true);
            });
        });
        // The box may hold a fraction that the slider cannot show: 37.5 stores 0.375, and the
        // slider gets 37. If the slider's signal were not blocked, it would write 0.37 back over
        // the finer value.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [edit, set, slider](double v) {
            edit([&](BrushPreset& p) {
                set(p, static_cast<float>(v / 100.0));
                QtUtils::set(slider, static_cast<int>(v), true);
            });
        });
    }

    // Spacing never goes below 1 percent here: a slider at 0 stores 0.01. The refresh after the
    // edit then shows the stored value.
    connect(m_ui->spacingHorizontalSlider, &QSlider::valueChanged, this, [this, edit](int v) {
        edit([&](BrushPreset& p) {
            p.setSpacing(static_cast<float>(std::max(1, v)) / 100.0f);
            QtUtils::set(m_ui->spacingDoubleSpinBox, v, true);
        });
    });
    // The same lower limit for typed values: 0.4 is raised to 1 and stored as 0.01, while 2.5 is
    // stored as 0.025.
    connect(m_ui->spacingDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, [this, edit](double v) {
        edit([&](BrushPreset& p) {
            p.setSpacing(static_cast<float>(std::max(1.0, v) / 100.0));
            QtUtils::set(m_ui->spacingHorizontalSlider, static_cast<int>(v), true);
        });
    });
    // The slider is not a percentage: brushRadiusFromSlider turns its position into a radius, and
    // brushSliderFromRadius does the reverse. The two must stay a matching pair, or the handle
    // would jump after each edit.
    connect(m_ui->radiusHorizontalSlider, &QSlider::valueChanged, this, [this, edit](int v) {
        edit([&](BrushPreset& p) {
            p.setRadius(brushRadiusFromSlider(v));
            QtUtils::set(m_ui->radiusDoubleSpinBox, std::floor(2.0 * p.radius()), true);
        });
    });
    // The box shows the diameter while the preset stores the radius, so 25 is stored as 12.5.
    connect(m_ui->radiusDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, [this, edit](double v) {
        edit([&](BrushPreset& p) {
            p.setRadius(static_cast<float>(v * 0.5));
            QtUtils::set(m_ui->radiusHorizontalSlider, brushSliderFromRadius(p.radius()), true);
        });
    });
    // The control shows hardness and the preset stores its complement, the fall-off: 80 percent
    // hardness is stored as 0.2. The twin box is not set here; the refresh at the end of the edit
    // brings it into line.
    connect(m_ui->fallOffHorizontalSlider, &QSlider::valueChanged, this,
            [edit](int v) { edit([&](BrushPreset& p) { p.setFallOff(1.0f - static_cast<float>(v) / 100.0f); }); });
    connect(m_ui->fallOffDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            [edit](double v) { edit([&](BrushPreset& p) { p.setFallOff(static_cast<float>(1.0 - v / 100.0)); }); });
    // Shown in degrees and stored in radians: 90 becomes about 1.5708.
    connect(m_ui->angleHorizontalSlider, &QSlider::valueChanged, this, [this, edit](int v) {
        edit([&](BrushPreset& p) {
            p.setRotation(static_cast<float>(v) * kBrushEditorPi / 180.0f);
            QtUtils::set(m_ui->angleDoubleSpinBox, v, true);
        });
    });
    connect(m_ui->angleDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, [this, edit](double v) {
        edit([&](BrushPreset& p) {
            p.setRotation(static_cast<float>(v) * kBrushEditorPi / 180.0f);
            QtUtils::set(m_ui->angleHorizontalSlider, static_cast<int>(v), true);
        });
    });

    for (const DynamicsRow& row : kDynamicsRows) {
        auto set = row.set;
        connect(control<QComboBox>(this, row.name), &QComboBox::currentIndexChanged, this, [edit, set](int index) {
            // An index of -1 means that no entry is selected, and casting it would store a value
            // outside the enum.
            if (index >= 0)
                edit([&](BrushPreset& p) { set(p, static_cast<BrushDynamicsMode>(index)); });
        });
    }
    connect(m_ui->patternTextureBlendModeComboBox, &QComboBox::currentIndexChanged, this, [edit](int index) {
        if (index >= 0)
            edit([&](BrushPreset& p) { p.setPatternTextureMode(static_cast<BrushPatternBlendMode>(index)); });
    });
    connect(m_ui->stabilisationComboBox, &QComboBox::currentIndexChanged, this, [edit](int index) {
        // The index is looked up in the table of levels, so it is checked at both ends. Here the
        // preset gets the level's value, not its index.
        if (index >= 0 && index < 5)
            edit([&](BrushPreset& p) { p.setStabilisation(kBrushStabilisationLevels[index].value); });
    });

    for (const CheckRow& row : kCheckRows) {
        auto set = row.set;
        connect(control<QCheckBox>(this, row.name), &QCheckBox::toggled, this,
                [edit, set](bool on) { edit([&](BrushPreset& p) { set(p, on); }); });
    }

    connect(m_ui->sampleTextureImportToolButton, &QToolButton::released, this,
            &QCanvasBrushEditorWidget::setSampleTextureImportToolButton);
    connect(m_ui->patternTextureImportToolButton, &QToolButton::released, this,
            &QCanvasBrushEditorWidget::setPatternTextureImportToolButton);
    connect(m_ui->sampleTextureExportToolButton, &QToolButton::released, this,
            &QCanvasBrushEditorWidget::setSampleTextureExportToolButton);
    connect(m_ui->patternTextureExportToolButton, &QToolButton::released, this,
            &QCanvasBrushEditorWidget::setPatternTextureExportToolButton);
    connect(m_ui->sampleTextureClearToolButton, &QToolButton::released, this,
            &QCanvasBrushEditorWidget::setSampleTextureClearToolButton);
    connect(m_ui->patternTextureClearToolButton, &QToolButton::released, this,
            &QCanvasBrushEditorWidget::setPatternTextureClearToolButton);
}

// The reverse of connectControls: reads the preset into the controls and changes nothing in it.
// The last argument of QtUtils::set blocks the control's signals; without it each value shown
// would come back as an edit, with the slider's rounding in it.
void QCanvasBrushEditorWidget::setControls(BrushPreset& p) {
    for (const PercentRow& row : kPercentRows) {
        const float value = row.get(p);
        // The slider takes the whole percent and the box keeps the fraction: 0.375 shows as 37 and
        // 37.5.
        QtUtils::set(control<QSlider>(this, row.name, "HorizontalSlider"), static_cast<int>(value * 100.0f), true);
        QtUtils::set(control<QDoubleSpinBox>(this, row.name, "DoubleSpinBox"), value * 100.0, true);
    }
    QtUtils::set(m_ui->spacingHorizontalSlider, static_cast<int>(p.spacing() * 100.0f), true);
    QtUtils::set(m_ui->spacingDoubleSpinBox, p.spacing() * 100.0, true);
    QtUtils::set(m_ui->radiusHorizontalSlider, brushSliderFromRadius(p.radius()), true);
    QtUtils::set(m_ui->radiusDoubleSpinBox, 2.0 * p.radius(), true);
    // Fall-off back to hardness: 0.25 shows as 75 percent.
    const float hardness = 1.0f - p.fallOff();
    QtUtils::set(m_ui->fallOffHorizontalSlider, static_cast<int>(hardness * 100.0f), true);
    QtUtils::set(m_ui->fallOffDoubleSpinBox, hardness * 100.0, true);
    const float degrees = p.rotation() * 180.0f / kBrushEditorPi;
    QtUtils::set(m_ui->angleHorizontalSlider, static_cast<int>(degrees), true);
    QtUtils::set(m_ui->angleDoubleSpinBox, degrees, true);

    for (const DynamicsRow& row : kDynamicsRows)
        QtUtils::set(control<QComboBox>(this, row.name), static_cast<int>(row.get(p)), true);
    QtUtils::set(m_ui->patternTextureBlendModeComboBox, static_cast<int>(p.patternTextureMode()), true);
    // A value with no level shows no entry; the preset keeps it until the user picks one.
    QtUtils::set(m_ui->stabilisationComboBox, stabilisationIndex(p.stabilisation()), true);
    for (const CheckRow& row : kCheckRows)
        QtUtils::set(control<QCheckBox>(this, row.name), row.get(p), true);
}

// The one place that brings the whole palette into line with the preset: controls, enabled states,
// thumbnails and preview. It runs after each edit, and on show and resize.
void QCanvasBrushEditorWidget::updateUI() {
    logStream() << "QCanvasBrushEditorWidget::updateUI " << std::endl;
    // A hidden palette is treated as one without a brush, which saves the thumbnails and the
    // preview job. showEvent calls this again when the palette appears, so nothing stays out of
    // date.
    const std::shared_ptr<BrushPreset> preset = isVisible() ? brushPreset() : nullptr;
    if (!preset) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    setControls(*preset);

    // An active tip texture sets the edge of the stamp in place of the hardness, so the hardness
    // controls are disabled. Switching the texture off, or clearing it, enables them again.
    const bool tipActive = preset->sampleTexture() && preset->sampleTextureActive();
    m_ui->hardnessWidget->setEnabled(!tipActive);
    m_ui->hardnessJitterWidget->setEnabled(!tipActive);

    updateThumbnail(preset->sampleTextureAdjusted(), m_ui->sampleTextureThumbnailFrame,
                    m_ui->sampleTextureThumbnailLabel, false);
    updateThumbnail(preset->patternTextureAdjusted(), m_ui->patternTextureThumbnailFrame,
                    m_ui->patternTextureThumbnailLabel, true);

    // This depends on the texture being there, not on its being active. Otherwise switching it off
    // would also disable the check box needed to switch it back on.
    const bool hasTip = preset->sampleTexture() != nullptr;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->sampleTextureButtonsWidget),
                       static_cast<QWidget*>(m_ui->sampleTextureActiveCheckBox),
                       static_cast<QWidget*>(m_ui->sampleTextureInvertCheckBox),
                       static_cast<QWidget*>(m_ui->sampleTextureBrightnessWidget),
                       static_cast<QWidget*>(m_ui->sampleTextureContrastWidget)})
        w->setEnabled(hasTip);
    const bool hasPaper = preset->patternTexture() != nullptr;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->patternTextureButtonWidget),
                       static_cast<QWidget*>(m_ui->patternTextureActiveCheckBox),
                       static_cast<QWidget*>(m_ui->patternTextureInvertCheckBox),
                       static_cast<QWidget*>(m_ui->patternTextureOpacityWidget),
                       static_cast<QWidget*>(m_ui->patternTextureBlendModeWidget),
                       static_cast<QWidget*>(m_ui->patternTextureScaleWidget),
                       static_cast<QWidget*>(m_ui->patternTextureBrightnessWidget),
                       static_cast<QWidget*>(m_ui->patternTextureContrastWidget)})
        w->setEnabled(hasPaper);

    // A job still running keeps its own references and finishes unseen.
    m_strokePreviewDone.reset();
    m_strokePreviewImage.reset();
    // With the flag and image dropped just above, this call starts a new job rather than showing
    // the previous stroke.
    drawBrushPreview();
}

// Shows the texture in grey, inverted and scaled to fit the square. A missing or empty image gives
// an empty frame; one that cannot be scaled gives the error text.
void QCanvasBrushEditorWidget::updateThumbnail(const std::shared_ptr<SimpleImage>& adjusted, QFrame* frame,
                                               QLabel* label, bool roundUp) {
    if (!adjusted || !adjusted->data || adjusted->width <= 0 || adjusted->height <= 0) {
        frame->setStyleSheet(QLatin1String(kEmptyFrameStyle));
        label->setPixmap(QPixmap());
        return;
    }
    const float ratio = QCustomApplication::devicePixelRatio(this);
    // In device pixels, so the thumbnail stays sharp on dense screens. The two callers differ only
    // in how a fraction is rounded: at a ratio of 1.3 the side is 124.8, which gives 124 for the
    // tip and 125 for the paper.
    const float box = kThumbnailBox * ratio;
    const int s = roundUp ? static_cast<int>(std::ceil(box)) : static_cast<int>(box);
    const float w = static_cast<float>(adjusted->width);
    const float h = static_cast<float>(adjusted->height);
    // The longer side fills the square and the other keeps the proportion. For 200 x 100 and a
    // side of 96 this gives 96 x 48; a square image takes the second branch of both lines and
    // gives 96 x 96.
    const int tw = w > h ? s : static_cast<int>(w / h * s);
    const int th = w > h ? static_cast<int>(h / w * s) : s;
    std::shared_ptr<SimpleImage> thumbnail;
    // A very long, thin image can round down to nothing: 1000 x 5 gives a height of 0.48, cut to
    // 0. It is not resampled then and ends in the error branch below.
    if (tw > 0 && th > 0)
        thumbnail = adjusted->resampleImageFastGreyBilinear(static_cast<float>(tw), static_cast<float>(th));
    if (!thumbnail || !thumbnail->data || thumbnail->width <= 0 || thumbnail->height <= 0) {
        frame->setStyleSheet(QLatin1String(kEmptyFrameStyle));
        label->setPixmap(QPixmap());
        // Set after the pixmap, because a label holds either a picture or a text and setPixmap
        // clears the text.
        label->setText(tr("Texture Error."));
        return;
    }
    thumbnail->fastGreyInvert();
    // Must come before the QImage below, which reads four bytes per pixel and a row length of
    // width * 4.
    thumbnail->greyToRgba();
    const QImage image(thumbnail->data, thumbnail->width, thumbnail->height, thumbnail->width * 4,
                       QImage::Format_RGBX8888);
    // The QImage only points at the thumbnail's memory, which is freed when this method returns.
    // The copy gives the pixmap data of its own.
    QPixmap pixmap = QPixmap::fromImage(image.copy());
    pixmap.setDevicePixelRatio(ratio);
    frame->setStyleSheet(QLatin1String(kFilledFrameStyle));
    label->setPixmap(pixmap);
    label->setText(QString());
}

// True only between the start of a job and its end. Without a flag no job has been asked for, and
// the answer is false.
bool QCanvasBrushEditorWidget::previewPending() const {
    return m_strokePreviewDone && !m_strokePreviewDone->load();
}

// Works in three states, told apart by m_strokePreviewDone. No flag means that a job must be
// started, a flag still false that one is running, and a flag set to true that its image can be
// shown. updateUI, an early finish and the timer all come through here.
void QCanvasBrushEditorWidget::drawBrushPreview() {
    logStream() << "QCanvasBrushEditorWidget::drawBrushPreview() " << std::endl;
    m_strokePreviewTimer->stop();
    const float ratio = QCustomApplication::devicePixelRatio(this);
    const int width = m_strokePreviewLabel->width();
    const int height = m_strokePreviewLabel->height();
    const std::shared_ptr<BrushPreset> preset = brushPreset();

    std::shared_ptr<SimpleImage> shown;
    if (m_strokePreviewDone) {
        // The image belongs to the worker until the flag is true, so it must not be touched
        // before. While the job runs, shown stays null and the lower branch starts the timer
        // again.
        if (m_strokePreviewDone->load())
            shown = m_strokePreviewImage;
    } else if (preset) {
        logStream() << "Regen Brush Stroke Preview: " << preset->label() << std::endl;
        // Each job gets a flag and an image of its own. A job overtaken by a newer edit then
        // writes into objects that nothing here reads any more, and needs no cancelling.
        m_strokePreviewDone = std::make_shared<std::atomic<bool>>(false);
        m_strokePreviewImage = std::make_shared<SimpleImage>();
        // The job's own copy, taken here on the GUI thread, shares the texture
        // images, which are replaced, never changed in place.
        auto copy = std::make_shared<BrushPreset>(*preset, false);
        // Everything is captured by value and the widget is not captured at all, so the job does
        // not depend on the palette's members while it runs.
        m_strokePreviewPool->AddJob([done = m_strokePreviewDone, image = m_strokePreviewImage, copy, width, height,
                                     ratio] { generateStrokeThumbnail(done, image, copy, width, height, ratio); });
        // Most of the gain is for quick previews: one that is ready within these waits appears at
        // once, without a flash of the waiting state.
        for (int i = 0; i < kPreviewWaits; ++i) {
            std::this_thread::sleep_for(kPreviewWait);
            if (m_strokePreviewDone->load()) {
                // Goes only one level deep: the flag now exists and is true, so the call takes the
                // first branch and shows the image.
                drawBrushPreview();
                return;
            }
        }
    }

    // The size is checked too, since the image object exists from the start of the job, before it
    // holds a picture.
    if (shown && shown->data && shown->size > 0) {
        m_strokePreviewLabel->updateUI(false);
        const QImage image(shown->data, shown->width, shown->height, shown->width * 4, QImage::Format_RGBA8888);
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        m_strokePreviewLabel->setPixmap(pixmap);
    } else {
        m_strokePreviewLabel->updateUI(true);
        logStream() << "QCanvasBrushEditorWidget delayedUpdateUI required" << std::endl;
        m_strokePreviewTimer->start();
    }
}

void QCanvasBrushEditorWidget::showEvent(QShowEvent*) { updateUI(); }

// The stroke is drawn for the label's width and height, so a new size needs a new preview.
void QCanvasBrushEditorWidget::resizeEvent(QResizeEvent*) { updateUI(); }

// Asks for a file, checks it and reads it. Only a successful read sets label and returns a new
// texture; a cancelled dialog, a refused file and a failed read all return fallback and leave
// label as it was.
std::shared_ptr<SimpleImage> QCanvasBrushEditorWidget::importTextureDialog(std::string& label,
                                                                           std::shared_ptr<SimpleImage> fallback) {
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!access)
        return fallback;
    const std::map<std::string, std::string> types = {
        {"bmp", tr("Bitmap Image").toStdString()}, {"dds", tr("DirectDraw Image").toStdString()},
        {"jpeg", tr("JPEG Image").toStdString()},  {"jpg", tr("JPEG Image").toStdString()},
        {"png", tr("PNG Image").toStdString()},    {"tga", tr("TARGA Image").toStdString()},
        {"tif", tr("TIFF Image").toStdString()},
    };
    std::string path;
    if (!access->openFile(PaletteContext::startFolder(kBrushImageImportFolderKey).toStdString(), path, types,
                          tr("Open Image File:").toStdString()) ||
        path.empty())
        return fallback;
    // Done as soon as a file is chosen, so the next dialog opens in the same folder even if this
    // file is refused below.
    rememberFolder(kBrushImageImportFolderKey, path);

    // The header's checks first: a small file can declare more pixels than
    // memory holds. A picture past the size is said so; one refused for
    // what its file holds, with the check's own line.
    if (const std::string refused = G3D::Image::isReadableImageFile(path)
                                        ? G3D::Image::refusalWithin(path, BrushTextureImage::kMaxPixels)
                                        : std::string();
        !refused.empty()) {
        unsigned long long width = 0, height = 0;
        // Only the wording depends on this, as the file is already refused. The sides are tested
        // alone as well: 20000 x 100 is just 2,000,000 pixels but still too wide. The product is
        // taken in 64 bits, because 100000 x 100000 would not fit in 32.
        const bool larger = G3D::Image::declaredSize(path, width, height) &&
                            (width > 8192 || height > 8192 || width * height > BrushTextureImage::kMaxPixels);
        showCritical(tr("Error"), larger ? tr("Image larger than 8192 x 8192 pixels: ") + QString::fromStdString(path)
                                         : QString::fromStdString(refused));
        return fallback;
    }
    // Read off the interface thread; a cancelled read changes nothing.
    struct Read {
        std::shared_ptr<SimpleImage> texture;
        bool read = false;
        std::string why;
    };
    // Shared with the reading function, which holds its own reference. After a cancelled read this
    // method can return without leaving the reader a dangling pointer.
    auto read = std::make_shared<Read>();
    if (!QReadProgressSheet::run(tr("Import Image..."), read.get(),
                                 [read, path] { read->read = BrushTextureImage::readTexture(path, read->texture, read->why); }))
        return fallback;
    const std::shared_ptr<SimpleImage> texture = read->texture;
    // The results are looked at only after run has returned true. The reasons for a failure are
    // tried from the most to the least specific, down to a general message with the path.
    if (!read->read) {
        // A file of no format read says so; a readable one the decoder
        // refused, the decoder's reason.
        std::string refusal = G3D::Image::pictureRefusal(path);
        if (refusal.empty())
            refusal = read->why;
        showCritical(tr("Error"), refusal.empty()
                                      ? tr("Image not in recognisable format: ") + QString::fromStdString(path)
                                      : QString::fromStdString(refusal));
        return fallback;
    }
    // The file name without folder and extension becomes the texture's label: chalk.png gives
    // chalk.
    label = G3D::FilePath::base(path);
    return texture;
}

// Writes a PNG to a path the user picks. The folder is remembered even if writing then fails, and
// only a failed write is reported; a cancelled dialog ends quietly.
void QCanvasBrushEditorWidget::exportTextureDialog(const std::shared_ptr<SimpleImage>& texture) {
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!access || !texture)
        return;
    std::string path;
    if (!access->saveFile(PaletteContext::startFolder(kBrushImageExportFolderKey).toStdString(), path,
                          {{"png", tr("PNG Image").toStdString()}}, tr("Save Image File:").toStdString()) ||
        path.empty())
        return;
    rememberFolder(kBrushImageExportFolderKey, path);
    if (!BrushTextureImage::saveTexture(*texture, path))
        showCritical(tr("Error"), tr("Could not write the image file: ") + QString::fromStdString(path));
}

// Serves both texture buttons: paper chooses between the pattern texture and the tip texture. The
// preset is held from before the dialog opens, so the texture goes into the brush the user started
// from.
void QCanvasBrushEditorWidget::importTexture(bool paper) {
    const std::shared_ptr<BrushPreset> preset = brushPreset();
    if (!preset)
        return;
    std::string label;
    std::shared_ptr<SimpleImage> texture =
        importTextureDialog(label, paper ? preset->patternTexture() : preset->sampleTexture());
    // Null here means that no file was read and the brush had no texture to fall back on.
    if (!texture)
        return;
    if (!g_customApplication || !g_customApplication->brushTextures())
        return;
    auto& store = g_customApplication->brushTextures();
    if (!store)
        return;
    // The preset is given the uuid and the image that the store returns for it, not the image just
    // read. Both then refer to the same entry of the store.
    const std::string uuid = store->add(texture, label, true);
    if (paper)
        preset->setPatternTexture(uuid, store->get(uuid));
    else
        preset->setSampleTexture(uuid, store->get(uuid));
    updateAllUIs();
}

void QCanvasBrushEditorWidget::setSampleTextureImportToolButton() { importTexture(false); }

void QCanvasBrushEditorWidget::setPatternTextureImportToolButton() { importTexture(true); }

void QCanvasBrushEditorWidget::setSampleTextureExportToolButton() {
    const std::shared_ptr<BrushPreset> preset = brushPreset();
    if (!preset || !preset->sampleTexture())
        return;
    // Exports the texture as it was imported into the preset, without the brightness, contrast and
    // inversion that the thumbnail shows through sampleTextureAdjusted.
    exportTextureDialog(preset->sampleTexture());
    updateAllUIs();
}

void QCanvasBrushEditorWidget::setPatternTextureExportToolButton() {
    const std::shared_ptr<BrushPreset> preset = brushPreset();
    if (!preset || !preset->patternTexture())
        return;
    exportTextureDialog(preset->patternTexture());
    updateAllUIs();
}

void QCanvasBrushEditorWidget::setSampleTextureClearToolButton() {
    if (const std::shared_ptr<BrushPreset> preset = brushPreset()) {
        // With no image left, the refresh empties the thumbnail frame, disables the tip's controls
        // and enables the hardness again. The texture store is not touched.
        preset->setSampleTexture(std::string(), nullptr);
        updateAllUIs();
    }
}

void QCanvasBrushEditorWidget::setPatternTextureClearToolButton() {
    if (const std::shared_ptr<BrushPreset> preset = brushPreset()) {
        // The refresh then empties the paper's frame and disables its controls; the tip texture
        // stays as it is.
        preset->setPatternTexture(std::string(), nullptr);
        updateAllUIs();
    }
}
