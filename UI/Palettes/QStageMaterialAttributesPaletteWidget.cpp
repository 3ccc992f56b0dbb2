/*
 * Shows the stage material selected in the current workspace and writes edits of its label,
 * amounts, diffuse colour and three texture maps back to it. updateUI looks the material up afresh
 * and either fills the fields through showMaterial or turns to the empty page. Field edits run the
 * other way: a widget signal reaches a slot, which finds the selected material, adds an undo
 * point, calls the setter and announces the change through the application. No copy of the
 * material is kept between calls, so the edit slots return early when nothing is selected.
 * m_editGuard keeps an amount edit from refreshing the palette it came from.
 */
#include "UI/Palettes/QStageMaterialAttributesPaletteWidget.h"
#include "ui_QStageMaterialAttributesPaletteWidget.h"

#include "Core/AssetsDirectory.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageMaterial.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/StageColorName.h"
#include "UI/Palettes/StageMaterialActions.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QSignalBlocker>

namespace {

constexpr int kMaterialAttributesWidth = 220;
constexpr int kMaterialHeight = 355;
constexpr int kEmptyHeight = 80;

// Null both without a workspace and without a selected material. A non-null result therefore also
// proves that there is a workspace, which is why the slots below test only the material before
// they use the workspace pointer.
std::shared_ptr<StageMaterial> selectedMaterial() {
    QWorkspaceWidget* workspace = currentWorkspace();
    return workspace ? workspace->selectedStageMaterial() : nullptr;
}

void notifyStageChanged() {
    if (g_customApplication)
        g_customApplication->updateUI_stageChanged();
}

// One map's library and file name in the material, and its edit types.
struct MapAccess {
    // Pointers to members let setMapSource and setMapPath serve all three maps with one body each.
    const std::string& (StageMaterial::*library)() const;
    void (StageMaterial::*setLibrary)(const std::string&);
    const std::string& (StageMaterial::*filename)() const;
    void (StageMaterial::*setFilename)(const std::string&);
    const char* libraryEditType;
    const char* filenameEditType;
};

// Indexed by int(MapKind), as are the widget arrays in setMapSource and setMapPath. The order
// diffuse, specular, normal must stay the same in all of them, or an edit would land in another
// map.
const MapAccess kMaps[] = {
    {&StageMaterial::diffuseLibrary, &StageMaterial::setDiffuseLibrary, &StageMaterial::diffuseFilename,
     &StageMaterial::setDiffuseFilename, "setDiffuseLibrary", "setDiffuseFilename"},
    {&StageMaterial::specularLibrary, &StageMaterial::setSpecularLibrary, &StageMaterial::specularFilename,
     &StageMaterial::setSpecularFilename, "setSpecularLibrary", "setSpecularFilename"},
    {&StageMaterial::normalLibrary, &StageMaterial::setNormalLibrary, &StageMaterial::normalFilename,
     &StageMaterial::setNormalFilename, "setNormalLibrary", "setNormalFilename"},
};

const char* const kHelpTopic = "Colour_Swatches#Quick_Colour_Swatches";

} // namespace

QStageMaterialAttributesPaletteWidget::QStageMaterialAttributesPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_StageMaterialAttributesPaletteWidget>()) {
    m_editGuard = false;
    m_ui->setupUi(this);
    // Stays disabled, with the empty page on view, until updateUI finds a selected material.
    setEnabled(false);

    m_ui->toolBarWidget->setStyleSheet(
        QStringLiteral("QToolButton { border: 0px; background-color: rgba(255, 255, 255, 0); }"));
    m_ui->emptyWidget->show();
    m_ui->materialWidget->hide();
    m_ui->moreToolButton->hide();

    PaletteIcons::setIcon(m_ui->moreToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconMore"));
    PaletteIcons::setIcon(m_ui->getToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconGetMaterial"));
    PaletteIcons::setIcon(m_ui->assignToolButton, this, QStringLiteral(":/PaletteIcons/PaletteIconApplyMaterial"));

    initTooltips();

    using Palette = QStageMaterialAttributesPaletteWidget;
    using Spin = QDoubleSpinBox;
    using Combo = QComboBox;
    // The line edits report through editingFinished, on Enter or loss of focus, so the material is
    // not rewritten at each keystroke. The spin boxes use valueChanged and write each new value as
    // it comes.
    connect(m_ui->labelLineEdit, &QLineEdit::editingFinished, this, &Palette::setLabelLineEdit);
    connect(m_ui->diffuseAmountDoubleSpinBox, &Spin::valueChanged, this, &Palette::setDiffuseAmountDoubleSpinBox);
    connect(m_ui->diffuseColorToolButton, &QToolButton::released, this, &Palette::setDiffuseColorToolButton);
    connect(m_ui->diffuseSourceComboBox, &Combo::currentIndexChanged, this, &Palette::setDiffuseSourceComboBox);
    connect(m_ui->diffusePathLineEdit, &QLineEdit::editingFinished, this, &Palette::setDiffusePathLineEdit);
    connect(m_ui->specularAmountDoubleSpinBox, &Spin::valueChanged, this, &Palette::setSpecularAmountDoubleSpinBox);
    connect(m_ui->specularRoughnessDoubleSpinBox, &Spin::valueChanged, this,
            &Palette::setSpecularRoughnessDoubleSpinBox);
    connect(m_ui->specularSharpnessDoubleSpinBox, &Spin::valueChanged, this,
            &Palette::setSpecularSharpnessDoubleSpinBox);
    connect(m_ui->reflectAmountDoubleSpinBox, &Spin::valueChanged, this, &Palette::setReflectAmountDoubleSpinBox);
    connect(m_ui->specularSourceComboBox, &Combo::currentIndexChanged, this, &Palette::setSpecularSourceComboBox);
    connect(m_ui->specularPathLineEdit, &QLineEdit::editingFinished, this, &Palette::setSpecularPathLineEdit);
    connect(m_ui->normalSourceComboBox, &Combo::currentIndexChanged, this, &Palette::setNormalSourceComboBox);
    connect(m_ui->normalPathLineEdit, &QLineEdit::editingFinished, this, &Palette::setNormalPathLineEdit);
    connect(m_ui->normalAmountDoubleSpinBox, &Spin::valueChanged, this, &Palette::setNormalAmountDoubleSpinBox);
    connect(m_ui->assignToolButton, &QToolButton::released, this, &Palette::setAssignToolButton);
    connect(m_ui->getToolButton, &QToolButton::released, this, &Palette::setGetToolButton);
}

QStageMaterialAttributesPaletteWidget::~QStageMaterialAttributesPaletteWidget() = default;

// The height follows the selection: 220 by 355 with a material, 220 by 80 with just the empty
// page.
QSize QStageMaterialAttributesPaletteWidget::minSize() const {
    return QSize(kMaterialAttributesWidth, selectedMaterial() ? kMaterialHeight : kEmptyHeight);
}

void QStageMaterialAttributesPaletteWidget::fillSourceComboBox(QComboBox* combo, const std::string& library) {
    // clear() and setCurrentIndex() below move the current index. Unblocked, the signal would
    // reach setMapSource, which would take a passing entry, such as the empty library of entry 0,
    // for the user's choice and write it into the material.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(tr("Absolute Path"), QString());
    combo->insertSeparator(1);
    combo->addItem(tr("Primitive"), QStringLiteral("primitive"));
    combo->addItem(tr("Local"), QStringLiteral("local"));
    // Inserted at 3, the separator pushes Local from 3 to 4. The list is then 0 Absolute Path, 1
    // separator, 2 Primitive, 3 separator, 4 Local, and the fixed indexes 2 and 4 below rely on
    // that.
    combo->insertSeparator(3);
    // Entry 0 stays current when the library is empty or matches nothing in the list; the material
    // itself is not touched here.
    combo->setCurrentIndex(0);
    if (library == "primitive")
        combo->setCurrentIndex(2);
    else if (library == "local")
        combo->setCurrentIndex(4);
    // Without a project the list ends at Local.
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    if (!project)
        return;
    for (const std::shared_ptr<AssetsDirectory>& directory : project->externalAssetsFilePathsConst()) {
        if (!directory)
            continue;
        // The label is what the user sees; the uuid is the item data that setMapSource later
        // stores as the library. The first directory lands at index 5, after the five fixed
        // entries, and count() - 1 is the entry just added.
        combo->addItem(QString::fromStdString(directory->label), QString::fromStdString(directory->uuid));
        if (!library.empty() && directory->uuid == library)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

void QStageMaterialAttributesPaletteWidget::updateUI() {
    // A hidden palette can skip the work because showEvent refreshes it when it comes back. A set
    // m_editGuard means that setAmount is still announcing its own change.
    if (m_editGuard || !isVisible())
        return;
    QWorkspaceWidget* workspace = currentWorkspace();
    Project* project = g_customApplication ? g_customApplication->project() : nullptr;
    Stage* stage = workspace ? workspace->stage() : nullptr;
    if (!project || !stage || workspace->viewportMode() != ViewportModeStage) {
        // Outside the stage the last values stay on view, greyed.
        setEnabled(false);
        return;
    }
    // An empty id means no selection and is not looked up. An id for which the stage returns null
    // leads to the empty page just the same.
    const std::shared_ptr<StageMaterial> material =
        stage->stageMaterialSelected().empty() ? nullptr : stage->stageMaterial(stage->stageMaterialSelected());
    setEnabled(material != nullptr);
    m_ui->emptyWidget->setVisible(!material);
    m_ui->materialWidget->setVisible(material != nullptr);
    if (material)
        showMaterial(*material);
    // Comes after the pages are switched, as minSize() gives another height once a material is
    // gained or lost.
    updateParentUI();
}

// The source lists are rebuilt at each call, so they follow asset directories that were added,
// removed or relabelled in the project since the last refresh.
void QStageMaterialAttributesPaletteWidget::showMaterial(const StageMaterial& m) {
    Ui_StageMaterialAttributesPaletteWidget& ui = *m_ui;
    QtUtils::set(ui.labelLineEdit, QString::fromStdString(m.label()), true);
    // Greyed for the built-in material, by the same uuid test that setLabelLineEdit makes before
    // it writes.
    ui.labelLineEdit->setEnabled(m.uuid() != Stage::defaultMaterialUuid);
    ui.diffuseColorToolButton->setStyleSheet(StageColorName::buttonStyleSheet(StageColorName::name(m.diffuseColor())));
    QtUtils::set(ui.diffuseAmountDoubleSpinBox, m.diffuseAmount(), true);
    fillSourceComboBox(ui.diffuseSourceComboBox, m.diffuseLibrary());
    QtUtils::set(ui.diffusePathLineEdit, QString::fromStdString(m.diffuseFilename()), true);
    fillSourceComboBox(ui.specularSourceComboBox, m.specularLibrary());
    QtUtils::set(ui.specularPathLineEdit, QString::fromStdString(m.specularFilename()), true);
    QtUtils::set(ui.specularAmountDoubleSpinBox, m.specularAmount(), true);
    QtUtils::set(ui.specularRoughnessDoubleSpinBox, m.specularRoughness(), true);
    QtUtils::set(ui.specularSharpnessDoubleSpinBox, m.specularSharpness(), true);
    fillSourceComboBox(ui.normalSourceComboBox, m.normalLibrary());
    QtUtils::set(ui.normalPathLineEdit, QString::fromStdString(m.normalFilename()), true);
    QtUtils::set(ui.normalAmountDoubleSpinBox, m.normalAmount(), true);
    QtUtils::set(ui.reflectAmountDoubleSpinBox, m.reflectAmount(), true);
}

// ---------------------------------------------------------------- edits

void QStageMaterialAttributesPaletteWidget::setLabelLineEdit() {
    QWorkspaceWidget* workspace = currentWorkspace();
    const std::shared_ptr<StageMaterial> material = selectedMaterial();
    if (!material)
        return;
    // The stage's built-in material keeps its label.
    if (material->uuid() != Stage::defaultMaterialUuid) {
        // Added while the material still holds its old label. The other edits keep this order too:
        // first the undo point, then the setter.
        workspace->addSetStageMaterialValueUndoPoint("setLabel");
        material->setLabel(m_ui->labelLineEdit->text().toStdString());
    }
    notifyStageChanged();
}

// Common body of the six amount slots. editType names the edit for the undo point and setter is
// the StageMaterial member that takes the value, narrowed from the spin box's double to float.
void QStageMaterialAttributesPaletteWidget::setAmount(const char* editType, void (StageMaterial::*setter)(float),
                                                      double value) {
    QWorkspaceWidget* workspace = currentWorkspace();
    const std::shared_ptr<StageMaterial> material = selectedMaterial();
    if (!material)
        return;
    workspace->addSetStageMaterialValueUndoPoint(editType);
    ((*material).*setter)(static_cast<float>(value));
    // The guard spans just the notification: an updateUI call made during it returns at once, so
    // the spin box in use is not rewritten under the user's hands. It must be cleared afterwards,
    // or the palette would stop refreshing.
    m_editGuard = true;
    notifyStageChanged();
    m_editGuard = false;
}

void QStageMaterialAttributesPaletteWidget::setDiffuseAmountDoubleSpinBox(double value) {
    setAmount("setDiffuseAmount", &StageMaterial::setDiffuseAmount, value);
}

void QStageMaterialAttributesPaletteWidget::setSpecularAmountDoubleSpinBox(double value) {
    setAmount("setSpecularAmount", &StageMaterial::setSpecularAmount, value);
}

void QStageMaterialAttributesPaletteWidget::setSpecularRoughnessDoubleSpinBox(double value) {
    setAmount("setSpecularRoughness", &StageMaterial::setSpecularRoughness, value);
}

void QStageMaterialAttributesPaletteWidget::setSpecularSharpnessDoubleSpinBox(double value) {
    setAmount("setSpecularSharpness", &StageMaterial::setSpecularSharpness, value);
}

void QStageMaterialAttributesPaletteWidget::setReflectAmountDoubleSpinBox(double value) {
    setAmount("setReflectAmount", &StageMaterial::setReflectAmount, value);
}

void QStageMaterialAttributesPaletteWidget::setNormalAmountDoubleSpinBox(double value) {
    setAmount("setNormalAmount", &StageMaterial::setNormalAmount, value);
}

void QStageMaterialAttributesPaletteWidget::setDiffuseColorToolButton() {
    QWorkspaceWidget* workspace = currentWorkspace();
    const std::shared_ptr<StageMaterial> material = selectedMaterial();
    if (!material)
        return;
    QColor chosen;
    // Nothing is recorded or changed before a valid colour is accepted, so cancelling leaves no
    // undo point. The local shared_ptr keeps the material alive while the user chooses.
    if (!StageColorName::choose(this, StageColorName::initialColor(material->diffuseColor()), chosen) ||
        !chosen.isValid())
        return;
    m_ui->diffuseColorToolButton->setStyleSheet(StageColorName::buttonStyleSheet(chosen.name()));
    // QColor channels run from 0 to 255 and become fractions of 1: (255, 128, 0) gives about (1.0,
    // 0.502, 0.0), while the button is styled with the name #ff8000.
    const G3D::Color3 color(chosen.red() / 255.0f, chosen.green() / 255.0f, chosen.blue() / 255.0f);
    workspace->addSetStageMaterialValueUndoPoint("setDiffuseColor");
    material->setDiffuseColor(color);
    notifyStageChanged();
}

void QStageMaterialAttributesPaletteWidget::setMapSource(MapKind kind) {
    QWorkspaceWidget* workspace = currentWorkspace();
    const std::shared_ptr<StageMaterial> material = selectedMaterial();
    if (!material)
        return;
    QComboBox* const combos[] = {m_ui->diffuseSourceComboBox, m_ui->specularSourceComboBox, m_ui->normalSourceComboBox};
    const MapAccess& map = kMaps[int(kind)];
    // The item data, not the visible text, is the library: empty for Absolute Path, "primitive" or
    // "local" for the fixed entries, otherwise the uuid of an assets directory.
    const std::string library = combos[int(kind)]->currentData().toString().toStdString();
    // Choosing the library the material already has ends here, with no undo point and no stage
    // update.
    if (library == ((*material).*map.library)())
        return;
    workspace->addSetStageMaterialValueUndoPoint(map.libraryEditType);
    ((*material).*map.setLibrary)(library);
    // Runs after the setter, so that the stage elements are updated from the new library, and
    // before the rest of the interface is told. Amount, label and colour edits do without this
    // step.
    workspace->updateStageElements(workspace->panel(), true);
    notifyStageChanged();
}

void QStageMaterialAttributesPaletteWidget::setMapPath(MapKind kind) {
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!g_customApplication || !g_customApplication->project() || !workspace || !workspace->panel())
        return;
    const std::shared_ptr<StageMaterial> material = workspace->selectedStageMaterial();
    if (!material)
        return;
    QLineEdit* const fields[] = {m_ui->diffusePathLineEdit, m_ui->specularPathLineEdit, m_ui->normalPathLineEdit};
    const MapAccess& map = kMaps[int(kind)];
    // The user's own text: a name that finds no file leaves the map empty.
    const std::string filename = fields[int(kind)]->text().toStdString();
    // editingFinished also comes when the field merely loses focus, and again after Enter.
    // Comparing with the stored name keeps such repeats from adding undo points and updating the
    // stage for nothing.
    if (filename == ((*material).*map.filename)())
        return;
    workspace->addSetStageMaterialValueUndoPoint(map.filenameEditType);
    ((*material).*map.setFilename)(filename);
    workspace->updateStageElements(workspace->panel(), true);
    notifyStageChanged();
}

// The index argument is ignored: setMapSource reads the combo's current data, so these slots do
// not depend on where an entry stands in the list.
void QStageMaterialAttributesPaletteWidget::setDiffuseSourceComboBox(int) { setMapSource(MapKind::Diffuse); }
void QStageMaterialAttributesPaletteWidget::setSpecularSourceComboBox(int) { setMapSource(MapKind::Specular); }
void QStageMaterialAttributesPaletteWidget::setNormalSourceComboBox(int) { setMapSource(MapKind::Normal); }
void QStageMaterialAttributesPaletteWidget::setDiffusePathLineEdit() { setMapPath(MapKind::Diffuse); }
void QStageMaterialAttributesPaletteWidget::setSpecularPathLineEdit() { setMapPath(MapKind::Specular); }
void QStageMaterialAttributesPaletteWidget::setNormalPathLineEdit() { setMapPath(MapKind::Normal); }

void QStageMaterialAttributesPaletteWidget::setAssignToolButton() {
    // Works on the workspace's own selection and takes no value from the fields; this slot and the
    // next add no undo point and send no notification themselves.
    StageMaterialActions::assignSelectedMaterial(currentWorkspace());
}

void QStageMaterialAttributesPaletteWidget::setGetToolButton() {
    StageMaterialActions::getSelectedEntryMaterial(currentWorkspace());
}

// ---------------------------------------------------------------- show, help

void QStageMaterialAttributesPaletteWidget::showEvent(QShowEvent* event) {
    QPaletteWidget::showEvent(event);
    // Catches up on changes that updateUI ignored while the palette was hidden. Qt marks a widget
    // visible before it sends the show event, so the isVisible() test passes here.
    updateUI();
}

// Reads widget pointers out of m_ui, so the constructor must call it after setupUi.
void QStageMaterialAttributesPaletteWidget::initTooltips() {
    logStream() << "QStageMaterialAttributesPaletteWidget::initTooltips\n";
    const QString link = QStringLiteral("<br><br> <a href=\"") + QLatin1String(QtUtils::documentationBaseAddress) +
                         QLatin1String(kHelpTopic) + QStringLiteral("\">More Info</a>");
    Ui_StageMaterialAttributesPaletteWidget& ui = *m_ui;
    // QT_TR_NOOP only marks the literals for the translation tools; the lookup happens in
    // tr(row.text) below. The two tool buttons have no separate label, so they stand in the label
    // column with a null field.
    const struct {
        QWidget* label;
        QWidget* field;
        const char* text;
    } rows[] = {
        {ui.labelLabel, ui.labelLineEdit, QT_TR_NOOP("Label/Name of current Material.")},
        {ui.diffuseAmountLabel, ui.diffuseAmountDoubleSpinBox, QT_TR_NOOP("Diffuse Shading Multiplier.")},
        {ui.diffuseColorLabel, ui.diffuseColorToolButton, QT_TR_NOOP("Diffuse Shading colour Multiplier.")},
        {ui.diffuseSourceLabel, ui.diffuseSourceComboBox,
         QT_TR_NOOP("Diffuse Shading texture Multiplier Asset Library source.")},
        {ui.diffusePathLabel, ui.diffusePathLineEdit, QT_TR_NOOP("Diffuse Shading texture Multiplier location path.")},
        {ui.specularAmountLabel, ui.specularAmountDoubleSpinBox, QT_TR_NOOP("Specular Highlight Shading Multiplier.")},
        {ui.specularRoughnessLabel, ui.specularRoughnessDoubleSpinBox,
         QT_TR_NOOP("Specular Highlight Phong Shading Roughness.")},
        {ui.specularSharpnessLabel, ui.specularSharpnessDoubleSpinBox,
         QT_TR_NOOP("Specular Highlight Shading Sharpness Multiplier.")},
        {ui.reflectAmountLabel, ui.reflectAmountDoubleSpinBox,
         QT_TR_NOOP("Environment Reflection Map Shading Multiplier.")},
        {ui.specularSourceLabel, ui.specularSourceComboBox,
         QT_TR_NOOP("Specular Highlight Shading texture Multiplier Asset Library source.")},
        {ui.specularPathLabel, ui.specularPathLineEdit,
         QT_TR_NOOP("Specular Highlight Shading texture Multiplier location path.")},
        {ui.normalAmountLabel, ui.normalAmountDoubleSpinBox, QT_TR_NOOP("Normal Map Shading Multiplier.")},
        {ui.normalSourceLabel, ui.normalSourceComboBox,
         QT_TR_NOOP("Normal Map Shading texture Multiplier Asset Library source.")},
        {ui.normalPathLabel, ui.normalPathLineEdit, QT_TR_NOOP("Normal Map Shading texture Multiplier location path")},
        {ui.getToolButton, nullptr,
         QT_TR_NOOP("Get Material: Select the Stage Material applied to the currently selected Stage Object.")},
        {ui.assignToolButton, nullptr,
         QT_TR_NOOP("Assign Material: Apply the current Stage Material to the currently selected Stage Object.")},
    };
    for (const auto& row : rows) {
        // The link is joined on after the lookup, so the translated texts need not contain it.
        // Label and field get the same help, and What's This answers on either.
        const QString help = tr(row.text) + link;
        row.label->setWhatsThis(help);
        if (row.field)
            row.field->setWhatsThis(help);
    }
}
