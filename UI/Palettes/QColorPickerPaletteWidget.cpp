/*
 * Keeps the pickers, the channel sliders and the stored tool colour in step. An edit in any
 * control ends in a slot that writes the tool colour, corrects the paired control and then
 * notifies the application; updateUI goes the other way, reading the colour and filling only the
 * picker and slider set now chosen. Percentage and 8-bit sliders pass their value on through their
 * spin boxes, while hexadecimal sliders store it themselves. The two combo boxes choose what is
 * shown, which also changes the height the palette asks for. The order of store, then notify,
 * matters, because a refresh trusts only the stored colour.
 */
#include "UI/Palettes/QColorPickerPaletteWidget.h"
#include "ui_QColorPickerPaletteWidget.h"

#include "App/App/Application.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/Log.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/QColorCubePickerWidget.h"
#include "UI/Palettes/QColorDiscPickerWidget.h"
#include "UI/Palettes/QColorWheelPickerWidget.h"
#include "UI/QtUtils.h"
#include "UI/SettingsSession.h"

#include <QHBoxLayout>
#include <QSettings>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const int kColorPickerWidth = 220;
const int kColorPickerMaxWidth = 500;
// The wheels' frame height, and the least they are drawn at in a short column
// (room for the Canvas layouts' column at 1280 x 800 with the interface font).
constexpr int kWheelFrameHeight = 175;
constexpr int kWheelLeastHeight = 100;
// minSize adds these heights up. The wheel and box figures are 5 more than the frame heights of
// 175 and 100 set in the constructor, so a changed frame height needs a matching change here.
const int kRowsHeight = 45;
const int kWheelHeight = 180;
const int kBoxHeight = 105;
const int kSlidersHeight = 75;

// The groove of a channel slider runs from the colour with that channel at
// 0 to the colour with it at 255.
const QString& sliderStyleTemplate() {
    // Built once and shared. The six places take the red, green and blue of the left end and then
    // of the right end. Both page parts are fully transparent so that the groove's gradient shows
    // along the whole slider, on either side of the handle.
    static const QString style = QStringLiteral(
        "QSlider::groove\n{\n  border-radius: 0px;\n  height: 4px;\n  background-color: qlineargradient(spread:pad, "
        "x1:0,y1:0, x2:1,y2:0, stop:0 rgba(%1,%2,%3,255), stop:01 rgba(%4,%5,%6,255));\n}\nQSlider::add-page\n{\n"
        "\tbackground-color: rgba(255, 255, 255, 0);}\nQSlider::sub-page\n{\n\tbackground-color: rgba(255, 255, 255, "
        "0);}\n");
    return style;
}

// The two expanding spacers take equal shares of the spare width, which keeps the picker in the
// middle. The layout is installed on the frame and owns the spacers, so nothing here needs
// deleting by hand.
void centreBetweenSpacers(QFrame* frame, QWidget* picker) {
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(picker);
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

} // namespace

// Builds in a fixed order: form, pickers, combo rows, first refresh, help texts, and signal
// connections last. The refresh and the help texts use the picker pointers, so the pickers must
// exist by then.
QColorPickerPaletteWidget::QColorPickerPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_ColorPickerPaletteWidget>()) {
    m_ui->setupUi(this);
    for (QFrame* frame : {m_ui->discWheelViewFrame, m_ui->triangleWheelViewFrame, m_ui->hueCubeViewFrame,
                          m_ui->rgbSliderViewFrame, m_ui->rgb8bitSliderViewFrame, m_ui->rgbHexSliderViewFrame}) {
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        frame->setLineWidth(1);
    }
    // The two wheels are 175 high wherever the palette has its room; in a
    // column too short for it they are drawn smaller rather than the column
    // scroll. Each wheel follows its frame's height, squarely.
    m_discPicker = new QColorDiscPickerWidget(m_ui->discWheelViewFrame);
    centreBetweenSpacers(m_ui->discWheelViewFrame, m_discPicker);
    // An explicit minimum takes the place of the disc's minimumSizeHint of 170 in the layout;
    // without it the frame could not shrink to 100.
    m_discPicker->setMinimumSize(kWheelLeastHeight, kWheelLeastHeight);
    addElasticPart(m_ui->discWheelViewFrame, kWheelLeastHeight, kWheelFrameHeight);
    m_wheelPicker = new QColorWheelPickerWidget(m_ui->triangleWheelViewFrame);
    centreBetweenSpacers(m_ui->triangleWheelViewFrame, m_wheelPicker);
    m_wheelPicker->setMinimumSize(kWheelLeastHeight, kWheelLeastHeight);
    addElasticPart(m_ui->triangleWheelViewFrame, kWheelLeastHeight, kWheelFrameHeight);
    // Unlike the wheels, the box gets no spacers and is not elastic: it fills the frame's width at
    // a fixed height.
    m_cubePicker = new QColorCubePickerWidget(m_ui->hueCubeViewFrame);
    auto* boxLayout = new QHBoxLayout(m_ui->hueCubeViewFrame);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    boxLayout->addWidget(m_cubePicker);
    m_ui->hueCubeViewFrame->setFixedHeight(100);

    m_ui->pickerLabel->setStyleSheet("color: #dadada;");
    m_ui->slidersLabel->setStyleSheet("color: #dadada;");
    // The rows must stay in the order of PickerType and SliderType, since a row number is stored
    // directly as the type. Adding the first row to an empty combo box makes row 0 current and
    // emits currentIndexChanged; were the slots already connected, that would switch the default
    // disc picker to hidden.
    m_ui->pickerComboBox->addItems({tr("Hidden"), tr("Colour Wheel"), tr("Classic Wheel"), tr("Box Slider")});
    m_ui->sliderComboBox->addItems({tr("Hidden"), tr("RGB Percentage"), tr("RGB 8bit Value"), tr("RGB Hex Value")});

    // Runs before the connections, so filling the controls for the first time cannot reach the
    // edit slots and write the colour back.
    updateUI();
    initTooltips();

    connect(m_ui->pickerComboBox, &QComboBox::currentIndexChanged, this, &QColorPickerPaletteWidget::setPickerComboBox);
    connect(m_ui->sliderComboBox, &QComboBox::currentIndexChanged, this, &QColorPickerPaletteWidget::setSliderComboBox);
    // The disc and the wheel share one slot, which clamps what they report; the box has its own.
    connect(m_discPicker, &QColorDiscPickerWidget::colorHSVChange, this,
            &QColorPickerPaletteWidget::setColorPickerWidget);
    connect(m_wheelPicker, &QColorWheelPickerWidget::colorHSVChange, this,
            &QColorPickerPaletteWidget::setColorPickerWidget);
    connect(m_cubePicker, &QColorCubePickerWidget::colorHSVChange, this,
            &QColorPickerPaletteWidget::setHueCubePickerWidget);
    using P = QColorPickerPaletteWidget;
    connect(m_ui->rgbSliderRedDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &P::setRgbSliderRedDoubleSpinBox);
    connect(m_ui->rgbSliderGreenDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &P::setRgbSliderGreenDoubleSpinBox);
    connect(m_ui->rgbSliderBlueDoubleSpinBox, &QDoubleSpinBox::valueChanged, this, &P::setRgbSliderBlueDoubleSpinBox);
    connect(m_ui->rgbSliderRedHorizontalSlider, &QSlider::valueChanged, this, &P::setRgbSliderRedHorizontalSlider);
    connect(m_ui->rgbSliderGreenHorizontalSlider, &QSlider::valueChanged, this, &P::setRgbSliderGreenHorizontalSlider);
    connect(m_ui->rgbSliderBlueHorizontalSlider, &QSlider::valueChanged, this, &P::setRgbSliderBlueHorizontalSlider);
    connect(m_ui->rgb8bitSliderRedSpinBox, &QSpinBox::valueChanged, this, &P::setRgb8bitSliderRedSpinBox);
    connect(m_ui->rgb8bitSliderGreenSpinBox, &QSpinBox::valueChanged, this, &P::setRgb8bitSliderGreenSpinBox);
    connect(m_ui->rgb8bitSliderBlueSpinBox, &QSpinBox::valueChanged, this, &P::setRgb8bitSliderBlueSpinBox);
    connect(m_ui->rgb8bitSliderRedHorizontalSlider, &QSlider::valueChanged, this,
            &P::setRgb8bitSliderRedHorizontalSlider);
    connect(m_ui->rgb8bitSliderGreenHorizontalSlider, &QSlider::valueChanged, this,
            &P::setRgb8bitSliderGreenHorizontalSlider);
    connect(m_ui->rgb8bitSliderBlueHorizontalSlider, &QSlider::valueChanged, this,
            &P::setRgb8bitSliderBlueHorizontalSlider);
    connect(m_ui->rgbHexSliderRedHorizontalSlider, &QSlider::valueChanged, this,
            &P::setRgbHexSliderRedHorizontalSlider);
    connect(m_ui->rgbHexSliderGreenHorizontalSlider, &QSlider::valueChanged, this,
            &P::setRgbHexSliderGreenHorizontalSlider);
    connect(m_ui->rgbHexSliderBlueHorizontalSlider, &QSlider::valueChanged, this,
            &P::setRgbHexSliderBlueHorizontalSlider);
    // textEdited is emitted for typing only, not for setText, so the code may rewrite these fields
    // without coming back into the slots.
    connect(m_ui->rgbHexSliderRedLineEdit, &QLineEdit::textEdited, this, &P::setRgbHexSliderRedLineEdit);
    connect(m_ui->rgbHexSliderGreenLineEdit, &QLineEdit::textEdited, this, &P::setRgbHexSliderGreenLineEdit);
    connect(m_ui->rgbHexSliderBlueLineEdit, &QLineEdit::textEdited, this, &P::setRgbHexSliderBlueLineEdit);
}

// Defined here, where the form's full type is known, because the unique_ptr in the header sees
// only a forward declaration and could not delete it there.
QColorPickerPaletteWidget::~QColorPickerPaletteWidget() = default;

QString QColorPickerPaletteWidget::paletteInfo() const {
    return tr("Quickly and accurately select the current Canvas workspace tool colour. ");
}

// The height follows the two chosen types. The starting state, disc and no sliders, gives 45 + 180
// = 225; adding a slider set gives 300. A hidden picker or slider set adds nothing.
QSize QColorPickerPaletteWidget::minSize() const {
    int height = kRowsHeight;
    if (m_pickerType == PickerDisc || m_pickerType == PickerWheel)
        height += kWheelHeight;
    else if (m_pickerType == PickerBox)
        height += kBoxHeight;
    if (m_sliderType >= SlidersPercentage && m_sliderType <= SlidersHex)
        height += kSlidersHeight;
    return QSize(kColorPickerWidth, height);
}

// Only the width may grow, from 220 to 500; the height is pinned to the minimum.
QSize QColorPickerPaletteWidget::maxSize() const { return QSize(kColorPickerMaxWidth, minSize().height()); }

// Gathers one channel's controls so that the shared handlers can work by index. Every index other
// than 0 and 1 yields blue, so callers must keep to 0, 1 and 2.
QColorPickerPaletteWidget::Channel QColorPickerPaletteWidget::channel(int index) const {
    switch (index) {
    case 0:
        return {m_ui->rgbSliderRedHorizontalSlider,     m_ui->rgbSliderRedDoubleSpinBox,
                m_ui->rgb8bitSliderRedHorizontalSlider, m_ui->rgb8bitSliderRedSpinBox,
                m_ui->rgbHexSliderRedHorizontalSlider,  m_ui->rgbHexSliderRedLineEdit};
    case 1:
        return {m_ui->rgbSliderGreenHorizontalSlider,     m_ui->rgbSliderGreenDoubleSpinBox,
                m_ui->rgb8bitSliderGreenHorizontalSlider, m_ui->rgb8bitSliderGreenSpinBox,
                m_ui->rgbHexSliderGreenHorizontalSlider,  m_ui->rgbHexSliderGreenLineEdit};
    default:
        return {m_ui->rgbSliderBlueHorizontalSlider,     m_ui->rgbSliderBlueDoubleSpinBox,
                m_ui->rgb8bitSliderBlueHorizontalSlider, m_ui->rgb8bitSliderBlueSpinBox,
                m_ui->rgbHexSliderBlueHorizontalSlider,  m_ui->rgbHexSliderBlueLineEdit};
    }
}

// Never fails: reading stops at the first character that is not a digit. "ff" gives 15 * 16 + 15 =
// 255, " +a" gives 10, "1g" gives 1, and an empty text gives 0.
unsigned QColorPickerPaletteWidget::hexFieldValue(const QString& text) {
    // Returns 0 to 15, or -1 for anything that is not a hexadecimal digit, which is what ends the
    // loop below.
    auto digitOf = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return int(u - u'0');
        if (u >= u'a' && u <= u'f')
            return int(u - u'a') + 10;
        if (u >= u'A' && u <= u'F')
            return int(u - u'A') + 10;
        return -1;
    };
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('+'))
        ++i;
    unsigned value = 0;
    for (; i < text.size() && digitOf(text[i]) >= 0; ++i) {
        // The field holds two characters; a longer text is held at a
        // bound rather than wrapping.
        value = std::min(value * 16 + unsigned(digitOf(text[i])), 0xffffu);
    }
    return value;
}

// 10 becomes "A" and 255 becomes "FF"; 0 gives "0", not an empty text.
QString QColorPickerPaletteWidget::hexText(int value) { return QString::number(value, 16).toUpper(); }

// Fills the visible controls from the stored tool colour. Without tool settings it returns early
// and leaves m_parentRefresh as it was, so a pending parent update waits for a later refresh.
void QColorPickerPaletteWidget::updateUI() {
    CanvasToolsSettings* tools = applicationToolSettings();
    if (!tools)
        return;
    // Both forms of the colour are copied before any control is touched, so the whole refresh
    // works from one consistent reading.
    const G3D::Color3 rgb = tools->currentToolColorRGB();
    const G3D::Vector3 hsv = tools->currentToolColorHSV();

    // loadUISettings does not check the stored numbers, so the range is tested here and again for
    // the sliders. A type outside the enum leaves that section as it is.
    if (m_pickerType >= PickerHidden && m_pickerType <= PickerBox) {
        QtUtils::set(m_ui->pickerComboBox, m_pickerType, true);
        m_ui->discWheelViewFrame->setVisible(m_pickerType == PickerDisc);
        m_ui->triangleWheelViewFrame->setVisible(m_pickerType == PickerWheel);
        m_ui->hueCubeViewFrame->setVisible(m_pickerType == PickerBox);
        // setColorHSV emits colorHSVChange, which would store the colour again and start another
        // notification in the middle of the refresh. The blocker lasts for this one call.
        auto push = [&hsv](auto* picker) {
            const QSignalBlocker blocker(picker);
            picker->setColorHSV(hsv);
        };
        // Only the shown picker gets the colour; the others catch up when they are chosen, as that
        // runs updateUI too. The frames are switched first because QColorHSVPickerBase::hueChanged
        // redraws its square only for a visible picker.
        if (m_pickerType == PickerDisc)
            push(m_discPicker);
        else if (m_pickerType == PickerWheel)
            push(m_wheelPicker);
        else if (m_pickerType == PickerBox)
            push(m_cubePicker);
    }

    if (m_sliderType >= SlidersHidden && m_sliderType <= SlidersHex) {
        // Unblocked: a real row change runs the combo slot once more.
        m_ui->sliderComboBox->setCurrentIndex(m_sliderType);
        m_ui->rgbSliderViewFrame->setVisible(m_sliderType == SlidersPercentage);
        m_ui->rgb8bitSliderViewFrame->setVisible(m_sliderType == Sliders8Bit);
        m_ui->rgbHexSliderViewFrame->setVisible(m_sliderType == SlidersHex);
        const float channels[3] = {rgb.r, rgb.g, rgb.b};
        // Fractions are cut off, not rounded: a channel of 0.5 gives 127.5 and so 127.
        const QString bytes[3] = {QString::number(int(rgb.r * 255.0f)), QString::number(int(rgb.g * 255.0f)),
                                  QString::number(int(rgb.b * 255.0f))};
        const QString zero = QStringLiteral("0"), full = QStringLiteral("255");
        // Each groove varies its own channel from 0 to 255 and holds the other two at their
        // present values. A change to one channel therefore alters the other two styles, and all
        // three are rebuilt on every refresh.
        const QString styles[3] = {
            sliderStyleTemplate().arg(zero, bytes[1], bytes[2], full, bytes[1], bytes[2]),
            sliderStyleTemplate().arg(bytes[0], zero, bytes[2], bytes[0], full, bytes[2]),
            sliderStyleTemplate().arg(bytes[0], bytes[1], zero, bytes[0], bytes[1], full),
        };
        for (int i = 0; i < 3; ++i) {
            const Channel c = channel(i);
            // The sliders of all three sets work in percent, the 8-bit and hexadecimal ones too;
            // only the field beside them differs in unit.
            const float percent = channels[i] * 100.0f;
            QSlider* slider = nullptr;
            if (m_sliderType == SlidersPercentage) {
                slider = c.percentSlider;
                QtUtils::set(c.percentSpinBox, double(percent), true);
            } else if (m_sliderType == Sliders8Bit) {
                slider = c.bit8Slider;
                QtUtils::set(c.bit8SpinBox, int(channels[i] * 255.0f), true);
            } else if (m_sliderType == SlidersHex) {
                slider = c.hexSlider;
                QtUtils::set(c.hexLineEdit, hexText(int(channels[i] * 255.0f)), true);
            }
            // Still null when the sliders are hidden, in which case there is nothing to fill.
            if (slider) {
                // The slider holds whole percents while the spin box takes the fraction as well.
                // The signals stay blocked, as the coarser slider value would otherwise be stored
                // as an edit: 33.3 would come back as 33.
                QtUtils::set(slider, int(percent), true);
                slider->setStyleSheet(styles[i]);
            }
        }
    }

    // Set at the start and by the two combo slots, because a change of type changes minSize. Plain
    // colour refreshes leave the parent alone.
    if (m_parentRefresh) {
        updateParentUI();
        m_parentRefresh = false;
    }
}

// A row outside the enum, such as the -1 of a combo box with no selection, keeps the present type,
// but the refresh still runs.
void QColorPickerPaletteWidget::setPickerComboBox(int index) {
    if (index >= PickerHidden && index <= PickerBox)
        m_pickerType = index;
    m_parentRefresh = true;
    updateUI();
}

void QColorPickerPaletteWidget::setSliderComboBox(int index) {
    if (index >= SlidersHidden && index <= SlidersHex)
        m_sliderType = index;
    m_parentRefresh = true;
    updateUI();
}

// Does nothing while there is no current application. Callers store the new colour first, since
// listeners read it back from the tool settings.
void QColorPickerPaletteWidget::notifyColorChanged() {
    if (Application* app = Application::current())
        app->updateUI_currentColorChanged();
}

void QColorPickerPaletteWidget::storeChannel(int index, float value) {
    CanvasToolsSettings* tools = applicationToolSettings();
    if (!tools)
        return;
    G3D::Color3 rgb = tools->currentToolColorRGB();
    (index == 0 ? rgb.r : index == 1 ? rgb.g : rgb.b) = value;
    tools->setCurrentToolColorRGB(rgb);
}

void QColorPickerPaletteWidget::setColorPickerWidget(const G3D::Vector3& hsv) {
    CanvasToolsSettings* tools = applicationToolSettings();
    if (!tools)
        return;
    // Each component is held to 0 to 1 before it is stored, so a picker that reports slightly past
    // an end cannot put such a value into the tool colour.
    tools->setCurrentToolColorHSV(
        G3D::Vector3(std::clamp(hsv.x, 0.0f, 1.0f), std::clamp(hsv.y, 0.0f, 1.0f), std::clamp(hsv.z, 0.0f, 1.0f)));
    // Lasts to the end of the function, keeping the wheel silent while the notification runs, so
    // that a colour written into it cannot re-enter this slot.
    const QSignalBlocker blocker(m_wheelPicker);
    notifyColorChanged();
}

void QColorPickerPaletteWidget::setHueCubePickerWidget(const G3D::Vector3& hsv) {
    CanvasToolsSettings* tools = applicationToolSettings();
    if (!tools)
        return;
    tools->setCurrentToolColorHSV(hsv);
    // Must stay in scope across the notification; a temporary would unblock the box before any
    // refresh reached it.
    const QSignalBlocker blocker(m_cubePicker);
    notifyColorChanged();
}

// 50.5 is stored as 0.505 and moves the slider to 50. The slider is set with its signals blocked,
// because its slot would write 50 back into the spin box and lose the half percent.
void QColorPickerPaletteWidget::percentSpinBoxChanged(int index, double value) {
    storeChannel(index, float(value / 100.0));
    QtUtils::set(channel(index).percentSlider, int(value), true);
    notifyColorChanged();
}

// 128 is stored as about 0.502 and puts the slider at 50. An unblocked slider would turn that 50
// into 127 and overwrite the number just entered.
void QColorPickerPaletteWidget::bit8SpinBoxChanged(int index, int value) {
    const float c = float(value) / 255.0f;
    storeChannel(index, c);
    QtUtils::set(channel(index).bit8Slider, int(c * 100.0f), true);
    notifyColorChanged();
}

// Stores nothing itself: setValue is left unblocked on purpose, so that the spin box's
// valueChanged runs bit8SpinBoxChanged, which stores and notifies. A position of 50 gives 127.5,
// cut to 127.
void QColorPickerPaletteWidget::bit8SliderChanged(int index, int value) {
    channel(index).bit8SpinBox->setValue(int(float(value) / 100.0f * 255.0f));
}

// Has to store and notify here, since setText does not emit textEdited and the field's slot will
// not run. A position of 50 stores 0.5 and shows "7F".
void QColorPickerPaletteWidget::hexSliderChanged(int index, int value) {
    const float c = float(value) / 100.0f;
    storeChannel(index, c);
    channel(index).hexLineEdit->setText(hexText(int(255.0f * c)));
    notifyColorChanged();
}

// Runs on each keystroke and rewrites the field in normal form: typing "ff" stores 1.0, puts the
// slider at 100 and shows "FF". An emptied field counts as 0 and shows "0" at once.
void QColorPickerPaletteWidget::hexLineEditChanged(int index) {
    const Channel ch = channel(index);
    const float c = float(hexFieldValue(ch.hexLineEdit->text())) / 255.0f;
    storeChannel(index, c);
    QtUtils::set(ch.hexSlider, int(c * 100.0f), true);
    ch.hexLineEdit->setText(hexText(int(c * 255.0f)));
    notifyColorChanged();
}

// The slots below only bind a control to its channel number, which must agree with channel(): red
// 0, green 1, blue 2.
void QColorPickerPaletteWidget::setRgbSliderRedDoubleSpinBox(double value) { percentSpinBoxChanged(0, value); }
void QColorPickerPaletteWidget::setRgbSliderGreenDoubleSpinBox(double value) { percentSpinBoxChanged(1, value); }
void QColorPickerPaletteWidget::setRgbSliderBlueDoubleSpinBox(double value) { percentSpinBoxChanged(2, value); }
// Moving a percentage slider sets the spin box, whose valueChanged then stores the colour; if the
// spin box already holds that value, nothing is emitted and nothing is stored.
void QColorPickerPaletteWidget::setRgbSliderRedHorizontalSlider(int value) {
    m_ui->rgbSliderRedDoubleSpinBox->setValue(value);
}
void QColorPickerPaletteWidget::setRgbSliderGreenHorizontalSlider(int value) {
    m_ui->rgbSliderGreenDoubleSpinBox->setValue(value);
}
void QColorPickerPaletteWidget::setRgbSliderBlueHorizontalSlider(int value) {
    m_ui->rgbSliderBlueDoubleSpinBox->setValue(value);
}
void QColorPickerPaletteWidget::setRgb8bitSliderRedSpinBox(int value) { bit8SpinBoxChanged(0, value); }
void QColorPickerPaletteWidget::setRgb8bitSliderGreenSpinBox(int value) { bit8SpinBoxChanged(1, value); }
void QColorPickerPaletteWidget::setRgb8bitSliderBlueSpinBox(int value) { bit8SpinBoxChanged(2, value); }
void QColorPickerPaletteWidget::setRgb8bitSliderRedHorizontalSlider(int value) { bit8SliderChanged(0, value); }
void QColorPickerPaletteWidget::setRgb8bitSliderGreenHorizontalSlider(int value) { bit8SliderChanged(1, value); }
void QColorPickerPaletteWidget::setRgb8bitSliderBlueHorizontalSlider(int value) { bit8SliderChanged(2, value); }
void QColorPickerPaletteWidget::setRgbHexSliderRedHorizontalSlider(int value) { hexSliderChanged(0, value); }
void QColorPickerPaletteWidget::setRgbHexSliderGreenHorizontalSlider(int value) { hexSliderChanged(1, value); }
void QColorPickerPaletteWidget::setRgbHexSliderBlueHorizontalSlider(int value) { hexSliderChanged(2, value); }
// The text argument is left unused because hexLineEditChanged reads the field itself.
void QColorPickerPaletteWidget::setRgbHexSliderRedLineEdit(const QString&) { hexLineEditChanged(0); }
void QColorPickerPaletteWidget::setRgbHexSliderGreenLineEdit(const QString&) { hexLineEditChanged(1); }
void QColorPickerPaletteWidget::setRgbHexSliderBlueLineEdit(const QString&) { hexLineEditChanged(2); }

void QColorPickerPaletteWidget::initTooltips() {
    logStream() << "QColorPickerPaletteWidget::initTooltips" << std::endl;
    // Composes one text and gives it to every widget in the group, so a label, its slider and its
    // field all show the same help.
    auto help = [](const std::initializer_list<QWidget*>& widgets, const QString& title, const QString& text,
                   const QString& anchor) {
        QString tip;
        QtUtils::composeToolTip(tip, title, text, anchor);
        for (QWidget* widget : widgets)
            widget->setWhatsThis(tip);
    };
    const QString click = tr("Click to Change the Current Tool Colour.");
    help({m_ui->pickerLabel, m_ui->pickerComboBox}, tr("Colour Picker Type Menu"),
         tr("Select the Colour Picker displayed below."), "Colour_Picker#Colour_Pickers");
    help({m_discPicker}, tr("Colour Wheel Picker"), click, "Colour_Picker#Colour_Disc_Wheel_Picker");
    help({m_wheelPicker}, tr("Classic Colour Wheel Picker"), click, "Colour_Picker#Colour_Box_Wheel_Picker");
    help({m_cubePicker}, tr("Colour Box Slider Picker"), click, "Colour_Picker#Colour_Box_Slider_Picker");
    help({m_ui->slidersLabel, m_ui->sliderComboBox}, tr("Colour Sliders Type Menu"),
         tr("Select the Colour Sliders displayed below."), "Colour_Picker#Colour_Sliders");
    help({m_ui->rgbSliderRedLabel, m_ui->rgbSliderGreenLabel, m_ui->rgbSliderBlueLabel,
          m_ui->rgbSliderRedHorizontalSlider, m_ui->rgbSliderGreenHorizontalSlider, m_ui->rgbSliderBlueHorizontalSlider,
          m_ui->rgbSliderRedDoubleSpinBox, m_ui->rgbSliderGreenDoubleSpinBox, m_ui->rgbSliderBlueDoubleSpinBox},
         tr("RGB Percentage Colour Values"), tr("Red, Green and Blue Colour Values as Percentages."),
         "Colour_Picker#Colour_RGB_Percentage_Sliders");
    help({m_ui->rgb8bitSliderRedLabel, m_ui->rgb8bitSliderGreenLabel, m_ui->rgb8bitSliderBlueLabel,
          m_ui->rgb8bitSliderRedHorizontalSlider, m_ui->rgb8bitSliderGreenHorizontalSlider,
          m_ui->rgb8bitSliderBlueHorizontalSlider, m_ui->rgb8bitSliderRedSpinBox, m_ui->rgb8bitSliderGreenSpinBox,
          m_ui->rgb8bitSliderBlueSpinBox},
         tr("RGB 8Bit Colour Values"), tr("Red, Green and Blue Colour Values as 8bit values."),
         "Colour_Picker#Colour_RGB_8bit_Sliders");
    help({m_ui->rgbHexSliderRedLabel, m_ui->rgbHexSliderGreenLabel, m_ui->rgbHexSliderBlueLabel,
          m_ui->rgbHexSliderRedHorizontalSlider, m_ui->rgbHexSliderGreenHorizontalSlider,
          m_ui->rgbHexSliderBlueHorizontalSlider, m_ui->rgbHexSliderRedLineEdit, m_ui->rgbHexSliderGreenLineEdit,
          m_ui->rgbHexSliderBlueLineEdit},
         tr("RGB Hex Colour Values"), tr("Red, Green and Blue Colour Values as two digit Hexadecimal values."),
         "Colour_Picker#Colour_RGB_8bit_Sliders");
}

// The present types serve as defaults, so a missing key changes nothing, while a stored value that
// is not a number reads as 0, the hidden row. The controls are not refreshed here; the new types
// show at the next updateUI.
void QColorPickerPaletteWidget::loadUISettings(const std::string& ui) {
    QPaletteWidget::loadUISettings(ui);
    logStream() << "QColorPickerPaletteWidget::loadUISettings" << std::endl;
    // The settings reference comes from this session object, which therefore has to live until the
    // last value is read.
    SessionSettings session;
    QSettings& settings = session.get();
    const QString group = settingsGroup(ui);
    m_pickerType = settings.value(group + "colorPickerType", m_pickerType).toInt();
    m_sliderType = settings.value(group + "colorSliderType", m_sliderType).toInt();
}

// Writes the same two keys under the same group that loadUISettings reads; renaming a key in one
// place only would lose the user's choice.
void QColorPickerPaletteWidget::saveUISettings(const std::string& ui) {
    QPaletteWidget::saveUISettings(ui);
    const QString group = settingsGroup(ui);
    logStream() << "QColorPickerPaletteWidget::saveUISettings " << group.toStdString() << std::endl;
    SessionSettings session;
    QSettings& settings = session.get();
    storeSetting(settings, group + "colorPickerType", m_pickerType);
    storeSetting(settings, group + "colorSliderType", m_sliderType);
}
