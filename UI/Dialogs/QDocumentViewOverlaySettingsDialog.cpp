/*
 * Edits one overlay text record live: a changed control writes into the shared record at once,
 * marks the project as changed if a value differs, and has the viewport redrawn. Closing the
 * dialog therefore applies nothing further. setSettings supplies the record and updateUI must
 * follow to load it into the controls. Sliders do not write the record themselves; they set their
 * spin box, whose slot writes the value and silently brings the slider into line.
 */
#include "UI/Dialogs/QDocumentViewOverlaySettingsDialog.h"
#include "ui_QDocumentViewOverlaySettingsDialog.h"

#include "Core/OverlayText.h"
#include "Core/Project.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/SettingsSwatch.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/WorkspaceGL.h"

namespace {

// The vertical offset's percent is 2 (percent of the image height), the
// horizontal's 1, as the record, the project file and the drawers read them.
constexpr int32_t kHorizontalPercent = 1;
constexpr int32_t kVerticalPercent = 2;

// The slider of a pair shows its spin box's value truncated toward zero.
int sliderValueOf(double value) { return int(value); }

} // namespace

QDocumentViewOverlaySettingsDialog::QDocumentViewOverlaySettingsDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui_DocumentViewOverlaySettingsDialog>()) {
    Ui_DocumentViewOverlaySettingsDialog& ui = *m_ui;
    ui.setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog);
    DialogPictures::setHeaderPicture(ui.label_2, QCustomApplication::devicePixelRatio(this));

    using D = QDocumentViewOverlaySettingsDialog;
    // The slots are live before a record is set; a change that arrives that early finds none in
    // writeRecord and at most causes a redraw.
    connect(ui.textPrefixLineEdit, &QLineEdit::textChanged, this, &D::setTextPrefixLineEdit);
    connect(ui.textSizeDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &D::setTextSizeDoubleSpinBox);
    connect(ui.textSizeHorizontalSlider, &QSlider::valueChanged, this, &D::setTextSizeHorizontalSlider);
    connect(ui.textSizeUnitsComboBox, &QComboBox::currentIndexChanged, this, &D::setTextSizeUnitsComboBox);
    connect(ui.textColourToolButton, &QAbstractButton::released, this, &D::setTextColourToolButton);
    connect(ui.textTransparencyDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setTextTransparencyDoubleSpinBox);
    connect(ui.textTransparencyHorizontalSlider, &QSlider::valueChanged, this, &D::setTextTransparencyHorizontalSlider);
    connect(ui.backgroundColorToolButton, &QAbstractButton::released, this, &D::setBackgroundColourToolButton);
    connect(ui.backgroundTransparencyDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setBackgroundTransparencyDoubleSpinBox);
    connect(ui.backgroundTransparencyHorizontalSlider, &QSlider::valueChanged, this,
            &D::setBackgroundTransparencyHorizontalSlider);
    connect(ui.textHorizontalAlignmentComboBox, &QComboBox::currentIndexChanged, this,
            &D::setTextHorizontalAlignmentComboBox);
    connect(ui.textVerticalAlignmentComboBox, &QComboBox::currentIndexChanged, this,
            &D::setTextVerticalAlignmentComboBox);
    connect(ui.horizontalOffsetDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &D::setHorizontalOffsetDoubleSpinBox);
    connect(ui.horizontalOffsetHorizontalSlider, &QSlider::valueChanged, this, &D::setHorizontalOffsetHorizontalSlider);
    connect(ui.horizontalOffsetUnitsComboBox, &QComboBox::currentIndexChanged, this,
            &D::setHorizontalOffsetUnitsComboBox);
    connect(ui.verticalOffsetDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &D::setVerticalOffsetDoubleSpinBox);
    connect(ui.verticalOffsetHorizontalSlider, &QSlider::valueChanged, this, &D::setVerticalOffsetHorizontalSlider);
    connect(ui.verticalOffsetUnitsComboBox, &QComboBox::currentIndexChanged, this, &D::setVerticalOffsetUnitsComboBox);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

QDocumentViewOverlaySettingsDialog::~QDocumentViewOverlaySettingsDialog() = default;

// Only stores the pair, so the controls go on showing the former values until updateUI runs. The
// record is shared with its other holders, who see each edit as it is made.
void QDocumentViewOverlaySettingsDialog::setSettings(OverlayTextSettingsType type,
                                                     std::shared_ptr<OverlayText> record) {
    m_type = type;
    m_record = std::move(record);
}

void QDocumentViewOverlaySettingsDialog::updateUI() {
    // Without a project or a record the controls keep what they last showed.
    if (!g_customApplication || !g_customApplication->project() || !m_record)
        return;
    Ui_DocumentViewOverlaySettingsDialog& ui = *m_ui;
    const OverlayText& r = *m_record;
    QtUtils::set(ui.textPrefixLineEdit, QString::fromUtf8(r.prefix.c_str()), true);
    QtUtils::set(ui.textSizeDoubleSpinBox, double(r.textSize), true);
    // Set silently, like most controls here: a live slider would push its truncated value into the
    // spin box and from there into the record, turning a size of 12.5 into 12.
    QtUtils::set(ui.textSizeHorizontalSlider, sliderValueOf(r.textSize), true);
    // Units without a row in the list leave the list as it was, and the record keeps its value
    // until the user picks a row.
    if (r.textSizeUnits >= 0 && r.textSizeUnits <= 2)
        QtUtils::set(ui.textSizeUnitsComboBox, r.textSizeUnits, true);
    SettingsSwatch::paint(ui.textColourToolButton, r.textColor.rgb());
    // Alpha is a fraction and the control shows percent: 0.25 appears as 25. A higher number means
    // more opaque text, although the control is named for transparency.
    QtUtils::set(ui.textTransparencyDoubleSpinBox, double(r.textColor.a * 100.0f), true);
    QtUtils::set(ui.textTransparencyHorizontalSlider, sliderValueOf(r.textColor.a * 100.0f), true);
    SettingsSwatch::paint(ui.backgroundColorToolButton, r.backgroundColor.rgb());
    QtUtils::set(ui.backgroundTransparencyDoubleSpinBox, double(r.backgroundColor.a * 100.0f), true);
    QtUtils::set(ui.backgroundTransparencyHorizontalSlider, sliderValueOf(r.backgroundColor.a * 100.0f), true);
    // Live: a changed row stores the same alignment again and repaints.
    if (r.horizontalAlignment >= 0 && r.horizontalAlignment <= 2)
        QtUtils::set(ui.textHorizontalAlignmentComboBox, int(r.horizontalAlignment), false);
    if (r.verticalAlignment >= 0 && r.verticalAlignment <= 2)
        QtUtils::set(ui.textVerticalAlignmentComboBox, int(r.verticalAlignment), false);
    QtUtils::set(ui.horizontalOffsetDoubleSpinBox, double(r.horizontalOffset), true);
    QtUtils::set(ui.horizontalOffsetHorizontalSlider, sliderValueOf(r.horizontalOffset), true);
    // Row and stored code agree for the horizontal offset, 0 and 1. Another code changes neither
    // the list nor the record.
    if (r.horizontalOffsetUnits == 0 || r.horizontalOffsetUnits == kHorizontalPercent)
        QtUtils::set(ui.horizontalOffsetUnitsComboBox, r.horizontalOffsetUnits == 0 ? 0 : 1, true);
    QtUtils::set(ui.verticalOffsetDoubleSpinBox, double(r.verticalOffset), true);
    QtUtils::set(ui.verticalOffsetHorizontalSlider, sliderValueOf(r.verticalOffset), true);
    // Here the codes are 0 and 2, so a stored 2 selects row 1, and a stored 1 matches no row and
    // is passed over.
    if (r.verticalOffsetUnits == 0 || r.verticalOffsetUnits == kVerticalPercent)
        QtUtils::set(ui.verticalOffsetUnitsComboBox, r.verticalOffsetUnits == 0 ? 0 : 1, true);
}

// All edits of the record pass through here, which keeps the change mark and the redraw in one
// place. The function given is run before this returns, so callers may capture their locals by
// reference. Without a workspace nothing is written, even if a record is set.
void QDocumentViewOverlaySettingsDialog::writeRecord(const std::function<void(OverlayText&)>& write) {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace)
        return;
    if (m_record) {
        // The copy allows the comparison below: a write that stores the value already there, as
        // the live alignment rows of updateUI do, must not mark the project as changed.
        const OverlayText before = *m_record;
        write(*m_record);
        // The record is saved with the project; an unmarked edit would be
        // lost at the next save.
        if (!(before == *m_record))
            if (Project* project = g_customApplication->project())
                project->setChangedSinceSave(true);
    }
    // Done whether or not the record changed, or even exists. The overlays are marked first, so
    // that the viewport update requested next finds them dirty.
    if (WorkspaceGL* gl = workspace->gl())
        gl->setDrawOverlaysDirty(true);
    workspace->updateViewport(false);
}

void QDocumentViewOverlaySettingsDialog::setTextPrefixLineEdit(const QString& text) {
    const std::string prefix = text.toUtf8().toStdString();
    writeRecord([&](OverlayText& r) { r.prefix = prefix; });
}

void QDocumentViewOverlaySettingsDialog::setTextSizeDoubleSpinBox(double value) {
    // Silent, because the slider's own slot would set the spin box to the truncated number: typing
    // 12.5 would end as 12.
    QtUtils::set(m_ui->textSizeHorizontalSlider, sliderValueOf(value), true);
    writeRecord([&](OverlayText& r) { r.textSize = float(value); });
}

void QDocumentViewOverlaySettingsDialog::setTextSizeHorizontalSlider(int value) {
    // The spin box's valueChanged does the writing. If the box already holds this number it sends
    // no signal, and nothing is written.
    m_ui->textSizeDoubleSpinBox->setValue(value);
}

void QDocumentViewOverlaySettingsDialog::setTextSizeUnitsComboBox(int index) {
    // The row number itself is the stored code, unlike the offset units, which are translated.
    writeRecord([&](OverlayText& r) { r.textSizeUnits = index; });
}

void QDocumentViewOverlaySettingsDialog::chooseColour(bool text) {
    QWorkspaceWidget* workspace = g_customApplication ? g_customApplication->currentWorkSpaceWidget() : nullptr;
    if (!workspace)
        return;
    if (m_record) {
        G3D::Color4& stored = text ? m_record->textColor : m_record->backgroundColor;
        // Carries the present colour into the picker and the chosen one back out; the record is
        // untouched until writeRecord.
        G3D::Color3 colour = stored.rgb();
        if (SettingsSwatch::pick(this, colour)) {
            // The opacity is the transparency pair's: the alpha stays.
            const float alpha = stored.a;
            writeRecord([&](OverlayText& r) { (text ? r.textColor : r.backgroundColor) = G3D::Color4(colour, alpha); });
            SettingsSwatch::paint(text ? m_ui->textColourToolButton : m_ui->backgroundColorToolButton, colour);
            return;
        }
    }
    // Reached without a record or when the picker returns false. The empty write changes nothing,
    // so the project stays unmarked, but the overlays are still redrawn.
    writeRecord([](OverlayText&) {});
}

void QDocumentViewOverlaySettingsDialog::setTextColourToolButton() { chooseColour(true); }

void QDocumentViewOverlaySettingsDialog::setTextTransparencyDoubleSpinBox(double value) {
    QtUtils::set(m_ui->textTransparencyHorizontalSlider, sliderValueOf(value), true);
    // Percent back to a fraction, the reverse of the load: 25 is stored as 0.25. The colour's
    // other channels stay.
    writeRecord([&](OverlayText& r) { r.textColor.a = float(value / 100.0); });
}

void QDocumentViewOverlaySettingsDialog::setTextTransparencyHorizontalSlider(int value) {
    m_ui->textTransparencyDoubleSpinBox->setValue(value);
}

void QDocumentViewOverlaySettingsDialog::setBackgroundColourToolButton() { chooseColour(false); }

void QDocumentViewOverlaySettingsDialog::setBackgroundTransparencyDoubleSpinBox(double value) {
    // The slider shows whole percents only: 33.3 puts it at 33, while the record gets 0.333.
    QtUtils::set(m_ui->backgroundTransparencyHorizontalSlider, sliderValueOf(value), true);
    writeRecord([&](OverlayText& r) { r.backgroundColor.a = float(value / 100.0); });
}

void QDocumentViewOverlaySettingsDialog::setBackgroundTransparencyHorizontalSlider(int value) {
    m_ui->backgroundTransparencyDoubleSpinBox->setValue(value);
}

void QDocumentViewOverlaySettingsDialog::setTextHorizontalAlignmentComboBox(int index) {
    // The row is stored as it is, so reordering the list's entries would change the meaning of
    // saved records. updateUI also triggers this slot when the loaded row differs from the shown
    // one.
    writeRecord([&](OverlayText& r) { r.horizontalAlignment = index; });
}

void QDocumentViewOverlaySettingsDialog::setTextVerticalAlignmentComboBox(int index) {
    writeRecord([&](OverlayText& r) { r.verticalAlignment = index; });
}

void QDocumentViewOverlaySettingsDialog::setHorizontalOffsetDoubleSpinBox(double value) {
    QtUtils::set(m_ui->horizontalOffsetHorizontalSlider, sliderValueOf(value), true);
    // The number is stored as entered, in whichever unit the record holds at the time.
    writeRecord([&](OverlayText& r) { r.horizontalOffset = float(value); });
}

void QDocumentViewOverlaySettingsDialog::setHorizontalOffsetHorizontalSlider(int value) {
    m_ui->horizontalOffsetDoubleSpinBox->setValue(value);
}

void QDocumentViewOverlaySettingsDialog::setHorizontalOffsetUnitsComboBox(int index) {
    // Only the unit changes and the number is not converted: an offset of 10 becomes 10 percent.
    writeRecord([&](OverlayText& r) { r.horizontalOffsetUnits = index == 1 ? kHorizontalPercent : 0; });
}

void QDocumentViewOverlaySettingsDialog::setVerticalOffsetDoubleSpinBox(double value) {
    QtUtils::set(m_ui->verticalOffsetHorizontalSlider, sliderValueOf(value), true);
    writeRecord([&](OverlayText& r) { r.verticalOffset = float(value); });
}

void QDocumentViewOverlaySettingsDialog::setVerticalOffsetHorizontalSlider(int value) {
    // A drag to 7 sets the box to 7, and its slot stores 7 and sets the slider silently, which
    // ends the round.
    m_ui->verticalOffsetDoubleSpinBox->setValue(value);
}

void QDocumentViewOverlaySettingsDialog::setVerticalOffsetUnitsComboBox(int index) {
    // Row 1 must be stored as 2, not as the row number: updateUI accepts just 0 and 2 here, so a
    // stored 1 would not be shown at the next load.
    writeRecord([&](OverlayText& r) { r.verticalOffsetUnits = index == 1 ? kVerticalPercent : 0; });
}
