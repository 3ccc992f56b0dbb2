/*
 * Fills the two controls of a null's page and writes the user's changes back into the selected
 * null. Data comes in through updateUI, which the palette calls with the shown entry; it goes out
 * through the two slots, which look up the selection again. Both slots follow one order: compare,
 * take the undo point, write, notify. The size slot hands its notification the m_updating flag,
 * which makes updateUI return at once while it is set.
 */
#include "UI/Palettes/QStageObjectAttributesNullWidget.h"
#include "ui_QStageObjectAttributesNullWidget.h"

#include "Core/Log.h"
#include "Core/StageEntryNull.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/StageObjectAttributePages.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

using namespace StageObjectAttributePages;

namespace {
constexpr const char* kNullContext = "QStageObjectAttributesNullWidget";
}

QStageObjectAttributesNullWidget::QStageObjectAttributesNullWidget(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_StageObjectAttributesNullWidget>()) {
    m_ui->setupUi(this);
    // The position in the list is the stored value: nullType 0 shows Group and 1 shows Locator.
    // Filling comes before the connect calls, so the first item's index change reaches no slot.
    for (const char* type : {"Group", "Locator"})
        m_ui->nullTypeComboBox->addItem(QCoreApplication::translate(kNullContext, type));
    connect(m_ui->nullDisplaySizeDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QStageObjectAttributesNullWidget::setNullDisplaySizeDoubleSpinBox);
    connect(m_ui->nullTypeComboBox, &QComboBox::currentIndexChanged, this,
            &QStageObjectAttributesNullWidget::setNullTypeComboBox);
}

// Defined here because the header only declares the form class, and unique_ptr needs its full type
// to delete it.
QStageObjectAttributesNullWidget::~QStageObjectAttributesNullWidget() = default;

void QStageObjectAttributesNullWidget::initTooltips() {
    logStream() << "QStageObjectAttributesNullWidget::initTooltips" << std::endl;
    setHelp(kNullContext, "Display Size: Multiplier of preview display object shown in Stage Viewport Previews.",
            {m_ui->nullDisplaySizeLabel, m_ui->nullDisplaySizeDoubleSpinBox});
    setHelp(kNullContext, "Null Type: Method used to display Null Object in Stage Viewport and UI Elements.",
            {m_ui->nullTypeLabel, m_ui->nullTypeComboBox});
}

void QStageObjectAttributesNullWidget::updateUI(std::shared_ptr<StageEntryNull> null) {
    if (m_updating || !null)
        return;
    showValue(m_ui->nullDisplaySizeDoubleSpinBox, null->nullDisplaySize);
    QtUtils::set(m_ui->nullTypeComboBox, int(null->nullType), true);
}

void QStageObjectAttributesNullWidget::setNullDisplaySizeDoubleSpinBox(double value) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryNull> null = selected<StageEntryNull>(widget);
    if (!null || value == double(null->nullDisplaySize))
        return;
    // Taken before the write, while the null still holds the old size.
    widget->addSetStageNullValueUndoPoint("setNullDisplaySize");
    null->nullDisplaySize = float(value);
    notifyStageChanged(&m_updating);
}

void QStageObjectAttributesNullWidget::setNullTypeComboBox(int index) {
    QWorkspaceWidget* widget = currentWorkspace();
    std::shared_ptr<StageEntryNull> null = selected<StageEntryNull>(widget);
    // A combo box reports index -1 when it has no current item, which must not be stored as a
    // type.
    if (!null || index < 0 || index == null->nullType)
        return;
    widget->addSetStageNullValueUndoPoint("setNullType");
    null->nullType = index;
    notifyStageChanged(nullptr);
}
