/*
 * Edits the seven transform vectors of the selected stage entry and its rotation order. The spin
 * box and reset slots are tied to setField and resetField, which reach the entry through read and
 * write, so the choice of getter and setter for a field sits in those two alone. After a change
 * updateWorkspaceUI brings the viewport, the child entries and the rest of the interface up to
 * date, and that refresh can come back into updateUI here. The m_updating flag stops it there
 * while the user is typing. Rotations are kept in radians and shown in degrees.
 */
#include "UI/Palettes/QStageObjectTransformsWidget.h"
#include "ui_QStageObjectTransformsWidget.h"

#include "Commands-Qt/Stage/StageEntryCommands.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/StageEntry.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteIcons.h"
#include "UI/Palettes/QStageObjectAttributesPaletteWidget.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QStageViewWidget.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

#include <array>

QStageObjectTransformsWidget::QStageObjectTransformsWidget(QWidget* parent) : QWidget(parent)
{
    m_ui = std::make_unique<Ui_StageObjectTransformsWidget>();
    m_ui->setupUi(this);
    m_showPivotsSettings = false;
    m_updating = false;
    // The list position is cast to and from TransformRotationOrder, so this sequence must match
    // that enum's values: index 0 is XYZ and index 3 is YXZ. The items are added before the signal
    // is connected, so filling the list edits no entry.
    for (const char* order : {"XYZ", "XZY", "YZX", "YXZ", "ZXY", "ZYX"})
        m_ui->rotationOrderComboBox->addItem(QLatin1String(order));

    for (QToolButton* button : {m_ui->positionResetToolButton, m_ui->rotationResetToolButton, m_ui->scaleResetToolButton,
                                m_ui->rotatePivotResetToolButton, m_ui->scalePivotResetToolButton,
                                m_ui->rotatePivotTranslateResetToolButton, m_ui->scalePivotTranslateResetToolButton})
        PaletteIcons::setIcon(button, this, QStringLiteral(":/PaletteIcons/paletteReset"));

    using W = QStageObjectTransformsWidget;
    using Spin = QDoubleSpinBox;
    // One row for each of three axes in seven fields, hence 21. The size is written out, so a
    // removed row would compile and leave a null pair at the end for connect to refuse at run
    // time.
    const std::array<std::pair<Spin*, void (W::*)(double)>, 21> spins = {{
        {m_ui->positionXDoubleSpinBox, &W::setPositionXDoubleSpinBox},
        {m_ui->positionYDoubleSpinBox, &W::setPositionYDoubleSpinBox},
        {m_ui->positionZDoubleSpinBox, &W::setPositionZDoubleSpinBox},
        {m_ui->rotationXDoubleSpinBox, &W::setRotationXDoubleSpinBox},
        {m_ui->rotationYDoubleSpinBox, &W::setRotationYDoubleSpinBox},
        {m_ui->rotationZDoubleSpinBox, &W::setRotationZDoubleSpinBox},
        {m_ui->scaleXDoubleSpinBox, &W::setScaleXDoubleSpinBox},
        {m_ui->scaleYDoubleSpinBox, &W::setScaleYDoubleSpinBox},
        {m_ui->scaleZDoubleSpinBox, &W::setScaleZDoubleSpinBox},
        {m_ui->rotatePivotXDoubleSpinBox, &W::setRotatePivotXDoubleSpinBox},
        {m_ui->rotatePivotYDoubleSpinBox, &W::setRotatePivotYDoubleSpinBox},
        {m_ui->rotatePivotZDoubleSpinBox, &W::setRotatePivotZDoubleSpinBox},
        {m_ui->scalePivotXDoubleSpinBox, &W::setScalePivotXDoubleSpinBox},
        {m_ui->scalePivotYDoubleSpinBox, &W::setScalePivotYDoubleSpinBox},
        {m_ui->scalePivotZDoubleSpinBox, &W::setScalePivotZDoubleSpinBox},
        {m_ui->rotatePivotTranslateXDoubleSpinBox, &W::setRotatePivotTranslateXDoubleSpinBox},
        {m_ui->rotatePivotTranslateYDoubleSpinBox, &W::setRotatePivotTranslateYDoubleSpinBox},
        {m_ui->rotatePivotTranslateZDoubleSpinBox, &W::setRotatePivotTranslateZDoubleSpinBox},
        {m_ui->scalePivotTranslateXDoubleSpinBox, &W::setScalePivotTranslateXDoubleSpinBox},
        {m_ui->scalePivotTranslateYDoubleSpinBox, &W::setScalePivotTranslateYDoubleSpinBox},
        {m_ui->scalePivotTranslateZDoubleSpinBox, &W::setScalePivotTranslateZDoubleSpinBox},
    }};
    // valueChanged also fires when code sets a value, which is why updateUI fills these boxes with
    // signals blocked.
    for (const auto& [spin, slot] : spins)
        connect(spin, &Spin::valueChanged, this, slot);
    // The seven reset buttons and the one that folds the pivots.
    const std::array<std::pair<QToolButton*, void (W::*)()>, 8> buttons = {{
        {m_ui->positionResetToolButton, &W::setPositionResetToolButton},
        {m_ui->rotationResetToolButton, &W::setRotationResetToolButton},
        {m_ui->scaleResetToolButton, &W::setScaleResetToolButton},
        {m_ui->pivotsVisibilityToolButton, &W::setPivotsVisibilityToolButton},
        {m_ui->rotatePivotResetToolButton, &W::setRotatePivotResetToolButton},
        {m_ui->scalePivotResetToolButton, &W::setScalePivotResetToolButton},
        {m_ui->rotatePivotTranslateResetToolButton, &W::setRotatePivotTranslateResetToolButton},
        {m_ui->scalePivotTranslateResetToolButton, &W::setScalePivotTranslateResetToolButton},
    }};
    for (const auto& [button, slot] : buttons)
        connect(button, &QToolButton::released, this, slot);
    connect(m_ui->rotationOrderComboBox, &QComboBox::currentIndexChanged, this, &W::setRotationOrderComboBox);
}

// Turns a stored angle into one for display: 1.5707964 gives about 90.
float QStageObjectTransformsWidget::degreesFromRadians(float radians)
{
    return radians * 180.0f / 3.1415927f;
}

// Works in double and narrows once at the end, so the typed angle loses precision only in the
// final step: 90 gives about 1.5707963.
float QStageObjectTransformsWidget::radiansFromDegrees(double degrees)
{
    return float(degrees * 3.1415926535898 / 180.0);
}

// Returns a copy, so a caller may change one axis without touching the entry until it calls write.
G3D::Vector3 QStageObjectTransformsWidget::read(const StageEntry& entry, Field field)
{
    switch (field) {
    case Field::Position:
        return entry.translation();
    case Field::Rotation:
        return entry.rotation();
    case Field::Scale:
        return entry.scale();
    case Field::RotatePivot:
        return entry.rotationPivotPoint();
    case Field::ScalePivot:
        return entry.scalePivotPoint();
    case Field::RotatePivotTranslate:
        return entry.rotationPivotTranslation();
    case Field::ScalePivotTranslate:
        return entry.scalePivotTranslation();
    }
    // Reached only by a value outside the enum, since each named field returns above.
    return G3D::Vector3::zero();
}

// The counterpart of read: a field added to the enum needs a case in both, or its edits are
// dropped here without a message.
void QStageObjectTransformsWidget::write(StageEntry& entry, Field field, const G3D::Vector3& value)
{
    switch (field) {
    case Field::Position:
        entry.setTranslation(value);
        break;
    case Field::Rotation:
        entry.setRotation(value);
        break;
    case Field::Scale:
        entry.setScale(value);
        break;
    case Field::RotatePivot:
        entry.setRotationPivotPoint(value);
        break;
    case Field::ScalePivot:
        entry.setScalePivotPoint(value);
        break;
    case Field::RotatePivotTranslate:
        entry.setRotationPivotTranslation(value);
        break;
    case Field::ScalePivotTranslate:
        entry.setScalePivotTranslation(value);
        break;
    }
}

// Changes one axis of one field in the selected entry. Typing 90 into the Y rotation of an
// unrotated entry turns (0, 0, 0) into about (0, 1.5708, 0). Nothing happens without a selection.
void QStageObjectTransformsWidget::setField(Field field, int axis, double value, const char* editType)
{
    QWorkspaceWidget* workspace = currentWorkspace();
    std::shared_ptr<StageEntry> entry = workspace ? workspace->selectedStageEntry() : nullptr;
    if (!entry)
        return;
    // A scale of 0 would flatten the object beyond recovery by scaling.
    if (field == Field::Scale && value == 0.0)
        return;
    // Must come before the write, while the entry still has its old transform.
    workspace->addSetStageEntryTransformUndoPoint(editType);
    // The vector is read from the entry and not from the three spin boxes, so the other two axes
    // keep their exact values instead of the rounded ones on display.
    G3D::Vector3 vector = read(*entry, field);
    vector[axis] = field == Field::Rotation ? radiansFromDegrees(value) : float(value);
    write(*entry, field, vector);
    updateWorkspaceUI(entry, true);
}

// Sets all three axes of a field at once to the value that has no effect.
void QStageObjectTransformsWidget::resetField(Field field, const char* editType)
{
    QWorkspaceWidget* workspace = currentWorkspace();
    std::shared_ptr<StageEntry> entry = workspace ? workspace->selectedStageEntry() : nullptr;
    if (!entry)
        return;
    workspace->addSetStageEntryTransformUndoPoint(editType);
    // Scale multiplies, so its neutral value is 1 on each axis; the other fields are offsets or
    // angles and go to 0.
    write(*entry, field, field == Field::Scale ? G3D::Vector3(1, 1, 1) : G3D::Vector3::zero());
    // The boxes still show the old numbers after a reset, so this refresh is allowed to rewrite
    // them, unlike the one after typing.
    updateWorkspaceUI(entry, false);
}

void QStageObjectTransformsWidget::setRotationOrderComboBox(int index)
{
    QWorkspaceWidget* workspace = currentWorkspace();
    std::shared_ptr<StageEntry> entry = workspace ? workspace->selectedStageEntry() : nullptr;
    // The command below needs the panel's id, so a selection alone is not enough here.
    if (!entry || !workspace->panel())
        return;
    workspace->addSetStageEntryTransformUndoPoint("RotationOrder");
    if (index != int(entry->rotationOrder()))
        workspace->execAndAddUndoPoint(
            new SetEntryRotationOrderCommand(workspace->panel()->uuid(), entry->uuid(), TransformRotationOrder(index)),
            "");
}

// Called after the entry has been written. With keepFields the notification leaves this widget's
// own boxes untouched; without it they are filled again from the entry.
void QStageObjectTransformsWidget::updateWorkspaceUI(std::shared_ptr<StageEntry>& entry, bool keepFields)
{
    QWorkspaceWidget* workspace = currentWorkspace();
    if (!workspace || !entry)
        return;
    if (WorkspaceGL* gl = workspace->gl())
        if (QStageViewWidget* views = gl->stageViewWidget())
            views->updateTransformMaipulator(false);
    // Done before the notification, so whatever refreshes in response finds the children already
    // moved with their parent.
    entry->updateChildrenDisplayTransforms();
    // Rewriting a box in the middle of an edit would disturb the text and cursor: someone typing
    // 1.25 passes through 1 first. The flag holds only during the call below and is then cleared,
    // so later refreshes work as usual.
    if (keepFields)
        m_updating = true;
    g_customApplication->updateUI_stageChanged();
    m_updating = false;
}

// Folding the pivots changes the palette's height as well, 200 against 110 for this section, so
// the whole palette is refreshed and not just this widget.
void QStageObjectTransformsWidget::setPivotsVisibilityToolButton()
{
    logStream() << "QStageObjectTransformsWidget::setPivotsVisibilityToolButton() " << m_showPivotsSettings << "\n";
    m_showPivotsSettings = !m_showPivotsSettings;
    // The transform frame, the palette's main widget, the palette.
    QWidget* up = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    // The cast gives null if the widget sits somewhere else; the fold is then changed but not
    // shown until the next updateUI.
    if (auto* palette = qobject_cast<QStageObjectAttributesPaletteWidget*>(up ? up->parentWidget() : nullptr))
        palette->updateUI();
}

// Fills the fields from the given entry, which may be null.
void QStageObjectTransformsWidget::updateUI(std::shared_ptr<StageEntry> entry)
{
    if (m_updating)
        return;
    // The fold is applied before the test for an entry, so the button and frame are right even
    // with nothing to show.
    QtUtils::toggleVisibilityToolButton(this, m_showPivotsSettings, m_ui->pivotsVisibilityToolButton);
    m_ui->pivotsFrame->setVisible(m_showPivotsSettings);
    if (!entry)
        return;
    // Shows one vector in three boxes with signals blocked; otherwise each box set here would call
    // its slot and write the shown number back as an edit.
    auto show = [](QDoubleSpinBox* x, QDoubleSpinBox* y, QDoubleSpinBox* z, const G3D::Vector3& v) {
        QtUtils::set(x, v.x, true);
        QtUtils::set(y, v.y, true);
        QtUtils::set(z, v.z, true);
    };
    show(m_ui->positionXDoubleSpinBox, m_ui->positionYDoubleSpinBox, m_ui->positionZDoubleSpinBox, entry->translation());
    QtUtils::set(m_ui->rotationOrderComboBox, int(entry->rotationOrder()), true);
    const G3D::Vector3& r = entry->rotation();
    show(m_ui->rotationXDoubleSpinBox, m_ui->rotationYDoubleSpinBox, m_ui->rotationZDoubleSpinBox,
         G3D::Vector3(degreesFromRadians(r.x), degreesFromRadians(r.y), degreesFromRadians(r.z)));
    show(m_ui->scaleXDoubleSpinBox, m_ui->scaleYDoubleSpinBox, m_ui->scaleZDoubleSpinBox, entry->scale());
    // Folded pivot boxes are left with old values. Opening them refreshes the palette, which comes
    // back here and fills them before use.
    if (!m_showPivotsSettings)
        return;
    show(m_ui->rotatePivotXDoubleSpinBox, m_ui->rotatePivotYDoubleSpinBox, m_ui->rotatePivotZDoubleSpinBox, entry->rotationPivotPoint());
    show(m_ui->scalePivotXDoubleSpinBox, m_ui->scalePivotYDoubleSpinBox, m_ui->scalePivotZDoubleSpinBox, entry->scalePivotPoint());
    show(m_ui->rotatePivotTranslateXDoubleSpinBox, m_ui->rotatePivotTranslateYDoubleSpinBox, m_ui->rotatePivotTranslateZDoubleSpinBox,
         entry->rotationPivotTranslation());
    show(m_ui->scalePivotTranslateXDoubleSpinBox, m_ui->scalePivotTranslateYDoubleSpinBox, m_ui->scalePivotTranslateZDoubleSpinBox,
         entry->scalePivotTranslation());
}

void QStageObjectTransformsWidget::initTooltips()
{
    logStream() << "QStageObjectTransformsWidget::initTooltips\n";
    const QString page = tr("Stage_Object_Attributes");
    // Composes the text once per group and gives it to the label and all its fields, so a new
    // control has only to join the right list.
    auto apply = [&](const char* title, const char* text, std::initializer_list<QWidget*> controls) {
        QString help;
        QtUtils::composeToolTip(help, tr(title), tr(text), page);
        for (QWidget* control : controls)
            control->setWhatsThis(help);
    };
    apply("Position", "Object position offset with respect to Parent Object/Stage.",
          {m_ui->positionLabel, m_ui->positionXDoubleSpinBox, m_ui->positionYDoubleSpinBox, m_ui->positionZDoubleSpinBox});
    apply("Rotation Order", "Axis order used for Euler rotation.", {m_ui->rotationOrderLabel, m_ui->rotationOrderComboBox});
    apply("Rotation", "Angles in Degrees used for Euler Rotation with respect to Parent Object/Stage.",
          {m_ui->rotationLabel, m_ui->rotationXDoubleSpinBox, m_ui->rotationYDoubleSpinBox, m_ui->rotationZDoubleSpinBox});
    apply("Scale", "Multiplier of Object size with respect to Parent Object/Stage.",
          {m_ui->scaleLabel, m_ui->scaleXDoubleSpinBox, m_ui->scaleYDoubleSpinBox, m_ui->scaleZDoubleSpinBox});
    // All four pivot fields share this one text, together with the button that folds them.
    apply("Pivots", "Set the position of the object's pivots used during rotation/scale.",
          {m_ui->pivotsVisibilityToolButton, m_ui->rotatePivotLabel, m_ui->scalePivotLabel, m_ui->rotatePivotTranslationLabel,
           m_ui->scalePivotTranslationLabel, m_ui->rotatePivotXDoubleSpinBox, m_ui->rotatePivotYDoubleSpinBox, m_ui->rotatePivotZDoubleSpinBox,
           m_ui->scalePivotXDoubleSpinBox, m_ui->scalePivotYDoubleSpinBox, m_ui->scalePivotZDoubleSpinBox,
           m_ui->rotatePivotTranslateXDoubleSpinBox, m_ui->rotatePivotTranslateYDoubleSpinBox, m_ui->rotatePivotTranslateZDoubleSpinBox,
           m_ui->scalePivotTranslateXDoubleSpinBox, m_ui->scalePivotTranslateYDoubleSpinBox, m_ui->scalePivotTranslateZDoubleSpinBox});
}

// The controls made by setupUi are children of this widget, so Qt deletes them with it and nothing
// needs freeing by hand.
QStageObjectTransformsWidget::~QStageObjectTransformsWidget() = default;
