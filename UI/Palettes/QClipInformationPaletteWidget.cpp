/*
 * Shows one selected clip in a form and turns edits of that form into commands. updateUI looks up
 * the clip, keeps it in m_clip and fills the controls; it runs on construction, on show, on
 * selectWidget and on a project change. The editing slots read the controls back, compare them
 * with m_clip and pass a command to PaletteContext::run only when something differs, so they do
 * nothing while m_clip is null. The three time rows share one path, in which a row number from 0
 * to 2 picks the boxes, the clip's time and the timing type.
 */
#include "UI/Palettes/QClipInformationPaletteWidget.h"

#include "ui_QClipInformationPaletteWidget.h"

#include "Commands-Qt/AudioTrackCommands.h"
#include "Core/AssetsDirectory.h"
#include "Core/Clip.h"
#include "Core/Log.h"
#include "Core/Project.h"
#include "Core/Track.h"
#include "UI/CurrentApplication.h"
#include "UI/Palettes/PaletteContext.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

// The three time rows top to bottom and the timing each one sets.
constexpr ClipTimingType kRowTypes[3] = {ClipTimingTypeTimelineIn, ClipTimingTypeTimelineOut, ClipTimingTypeClipIn};

// Each field clamped to its box's range: what the box shows for that time.
std::array<int, 3> shownFields(const std::array<QSpinBox*, 3>& boxes, long long time)
{
    // The clamp works on long long before the cast to int, so a very large minute count ends at
    // the box's maximum instead of wrapping. With a maximum of 59, for example, 75 minutes is
    // shown as 59.
    const QClipInformationPaletteWidget::TimeFields fields = QClipInformationPaletteWidget::timeFields(time);
    const long long values[3] = {fields.minutes, fields.seconds, fields.milliseconds};
    std::array<int, 3> shown{};
    for (int i = 0; i < 3; ++i)
        shown[i] = int(std::clamp<long long>(values[i], boxes[i]->minimum(), boxes[i]->maximum()));
    return shown;
}

} // namespace

QClipInformationPaletteWidget::QClipInformationPaletteWidget(QWidget* parent)
    : QPaletteWidget(parent), m_ui(std::make_unique<Ui_ClipInformationPaletteWidget>())
{
    m_ui->setupUi(this);
    // Runs before the connections below, so filling the controls for the first time cannot reach
    // the editing slots.
    updateUI();

    connect(m_ui->labelLineEdit, &QLineEdit::editingFinished, this, &QClipInformationPaletteWidget::setLabelLineEdit);
    connect(m_ui->enableCheckBox, &QCheckBox::toggled, this, &QClipInformationPaletteWidget::setEnableCheckBox);
    connect(m_ui->referenceSourceOrderComboBox, &QComboBox::currentIndexChanged, this,
            &QClipInformationPaletteWidget::setReferenceSourceOrderComboBox);
    connect(m_ui->referencePathLineEdit, &QLineEdit::editingFinished, this,
            &QClipInformationPaletteWidget::setReferencePathLineEdit);
    connect(m_ui->volumeDoubleSpinBox, &QDoubleSpinBox::valueChanged, this,
            &QClipInformationPaletteWidget::setVolumeDoubleSpinBox);
    connect(m_ui->volumeHorizontalSlider, &QSlider::valueChanged, this,
            &QClipInformationPaletteWidget::setVolumeHorizontalSlider);
    // valueChanged only keeps the spin box and the slider in step; the volume command waits for
    // editingFinished or sliderReleased, so dragging the slider does not run a command for each
    // value it passes.
    connect(m_ui->volumeDoubleSpinBox, &QDoubleSpinBox::editingFinished, this,
            &QClipInformationPaletteWidget::setVolume);
    connect(m_ui->volumeHorizontalSlider, &QSlider::sliderReleased, this, &QClipInformationPaletteWidget::setVolume);
    for (QSpinBox* box : {m_ui->timelineInMinsSpinBox, m_ui->timelineInSecSpinBox, m_ui->timelineInMilliSpinBox})
        connect(box, &QSpinBox::editingFinished, this, &QClipInformationPaletteWidget::setTimelineInSpinBox);
    for (QSpinBox* box : {m_ui->timelineOutMinsSpinBox, m_ui->timelineOutSecSpinBox, m_ui->timelineOutMilliSpinBox})
        connect(box, &QSpinBox::editingFinished, this, &QClipInformationPaletteWidget::setTimelineOutSpinBox);
    for (QSpinBox* box : {m_ui->clipInMinsSpinBox, m_ui->clipInSecSpinBox, m_ui->clipInMilliSpinBox})
        connect(box, &QSpinBox::editingFinished, this, &QClipInformationPaletteWidget::setClipInSpinBox);
}

QClipInformationPaletteWidget::~QClipInformationPaletteWidget() = default;

QString QClipInformationPaletteWidget::paletteInfo() const
{
    return tr("Adjust settings of the currently selected Audio clip.");
}

bool QClipInformationPaletteWidget::eventFilter(QObject* watched, QEvent* event)
{
    return QPaletteWidget::eventFilter(watched, event);
}

void QClipInformationPaletteWidget::showEvent(QShowEvent* event)
{
    QPaletteWidget::showEvent(event);
    updateUI();
}

void QClipInformationPaletteWidget::initTooltips()
{
    logStream() << "QClipInformationPaletteWidget::initTooltips\n";
}

// Integer division drops what is finer than a millisecond: 65432100 gives 1 minute, 5 seconds and
// 432 milliseconds, and the last 100 microseconds are lost. Minutes are not split into hours, so
// they can exceed 59.
QClipInformationPaletteWidget::TimeFields QClipInformationPaletteWidget::timeFields(long long microseconds)
{
    const long long seconds = microseconds / 1000000;
    return {seconds / 60, seconds % 60, (microseconds / 1000) % 1000};
}

// The inverse of timeFields for whole milliseconds: 1, 5 and 432 give 65432000. The seconds and
// milliseconds need not be below 60 or 1000, as the parts are simply added up.
long long QClipInformationPaletteWidget::microseconds(long long minutes, long long seconds, long long milliseconds)
{
    return minutes * 60000000LL + seconds * 1000000LL + milliseconds * 1000LL;
}

void QClipInformationPaletteWidget::updateUI()
{
    // Dropped first, so that each early return leaves no old clip behind for the editing slots to
    // change. Without a project the controls keep their last contents and are only disabled.
    m_clip.reset();
    Project* project = openProject();
    if (!project) {
        setEnabled(false);
        return;
    }
    // The first track whose first selected clip can be found supplies the clip; other selected
    // clips are ignored. An id that the project cannot resolve does not end the search, which goes
    // on with the next track.
    for (const auto& track : project->tracks()) {
        if (!track || track->selectedClips().empty() || track->selectedClips().front().empty())
            continue;
        if (std::shared_ptr<Clip> clip = project->clip(track->selectedClips().front())) {
            m_clip = clip;
            break;
        }
    }

    QComboBox* combo = m_ui->referenceSourceOrderComboBox;
    if (!m_clip) {
        setEnabled(false);
        QtUtils::set(m_ui->labelLineEdit, QString(), true);
        QtUtils::set(m_ui->referencePathLineEdit, QString(), true);
        QtUtils::set(m_ui->enableCheckBox, false, true);
        {
            const QSignalBlocker blocker(combo);
            combo->clear();
        }
        QtUtils::set(m_ui->volumeDoubleSpinBox, 100.0, true);
        QtUtils::set(m_ui->volumeHorizontalSlider, 100, true);
        for (int row = 0; row < 3; ++row)
            showTime(row, 0);
        return;
    }

    setEnabled(true);
    QtUtils::set(m_ui->labelLineEdit, QString::fromStdString(m_clip->label()), true);
    QtUtils::set(m_ui->enableCheckBox, m_clip->enabled(), true);
    QtUtils::set(m_ui->referencePathLineEdit, QString::fromStdString(m_clip->referenceFilename()), true);
    {
        // clear() and the first addItem change the current index. Unblocked, that signal would
        // reach setReferencePathLineEdit while the list is half filled, and its library would be
        // compared with the clip's and could be sent as an edit.
        const QSignalBlocker blocker(combo);
        combo->clear();
        const QString library = QString::fromStdString(m_clip->referenceLibraryUuid());
        // The visible text is only a label; the item data holds the library id that is compared
        // here and read back on an edit. An empty id matches the "Absolute Path" entry, whose data
        // is a null string, because Qt treats null and empty strings as equal.
        auto add = [&](const QString& text, const QString& data) {
            combo->addItem(text, data);
            if (data == library)
                combo->setCurrentIndex(combo->count() - 1);
        };
        add(tr("Absolute Path"), QString());
        combo->insertSeparator(1);
        add(tr("Primitive"), QStringLiteral("primitive"));
        add(tr("Local"), QStringLiteral("local"));
        combo->insertSeparator(3);
        for (const auto& directory : project->externalAssetsFilePathsConst())
            if (directory)
                add(QString::fromStdString(directory->label), QString::fromStdString(directory->uuid));
    }
    // The spin box moves the slider through its own slot; the slider is then
    // set to the truncated percentage, which the spin box shows unchanged.
    m_ui->volumeDoubleSpinBox->setValue(double(m_clip->volume()) * 100.0);
    QtUtils::set(m_ui->volumeHorizontalSlider, int(double(m_clip->volume()) * 100.0), true);
    showTime(0, m_clip->timelineIn());
    showTime(1, m_clip->timelineOut());
    showTime(2, m_clip->clipIn());
}

std::array<QSpinBox*, 3> QClipInformationPaletteWidget::timeBoxes(int row) const
{
    switch (row) {
    case 0: return {m_ui->timelineInMinsSpinBox, m_ui->timelineInSecSpinBox, m_ui->timelineInMilliSpinBox};
    case 1: return {m_ui->timelineOutMinsSpinBox, m_ui->timelineOutSecSpinBox, m_ui->timelineOutMilliSpinBox};
    default: return {m_ui->clipInMinsSpinBox, m_ui->clipInSecSpinBox, m_ui->clipInMilliSpinBox};
    }
}

void QClipInformationPaletteWidget::showTime(int row, long long time)
{
    const std::array<QSpinBox*, 3> boxes = timeBoxes(row);
    const std::array<int, 3> shown = shownFields(boxes, time);
    for (int i = 0; i < 3; ++i)
        QtUtils::set(boxes[i], shown[i], true);
}

// Runs one timing command for the row, built from all three of its boxes, whichever of them was
// left.
void QClipInformationPaletteWidget::runTimeCommand(int row)
{
    if (!m_clip)
        return;
    const std::array<QSpinBox*, 3> boxes = timeBoxes(row);
    // Same order as kRowTypes and timeBoxes; the three must be changed together.
    const long long current[3] = {m_clip->timelineIn(), m_clip->timelineOut(), m_clip->clipIn()};
    // Compared with what the boxes show, so that leaving the boxes of a time
    // beyond their range unchanged does not cut the time to that range.
    const std::array<int, 3> shown = shownFields(boxes, current[row]);
    // This also protects the part below a millisecond. A time of 1234567 shows as 1 second and 234
    // milliseconds, and leaving a box untouched keeps the remaining 567 microseconds; changing the
    // milliseconds to 235 sends 1235000. editingFinished also comes when a box merely loses focus,
    // so without this test that would run a command.
    if (boxes[0]->value() == shown[0] && boxes[1]->value() == shown[1] && boxes[2]->value() == shown[2])
        return;
    PaletteContext::run(new SetTimingClipCommand(
        m_clip->uuid(), microseconds(boxes[0]->value(), boxes[1]->value(), boxes[2]->value()), kRowTypes[row]));
}

void QClipInformationPaletteWidget::setLabelLineEdit()
{
    if (!m_clip)
        return;
    const std::string label = m_ui->labelLineEdit->text().toStdString();
    if (label != m_clip->label())
        PaletteContext::run(new RenameClipCommand(m_clip->uuid(), label));
}

void QClipInformationPaletteWidget::setEnableCheckBox(bool checked)
{
    // updateUI stores the clip before it fills the check box, so a value that came from the clip
    // equals it here and runs no command.
    if (m_clip && checked != m_clip->enabled())
        PaletteContext::run(new SetEnableClipCommand(m_clip->uuid(), checked));
}

// The index is not needed: the shared slot reads the current item's data, and the command takes
// library and file name together.
void QClipInformationPaletteWidget::setReferenceSourceOrderComboBox(int)
{
    setReferencePathLineEdit();
}

void QClipInformationPaletteWidget::setReferencePathLineEdit()
{
    if (!m_clip)
        return;
    const std::string library = m_ui->referenceSourceOrderComboBox->currentData().toString().toStdString();
    const std::string file = m_ui->referencePathLineEdit->text().toStdString();
    if (library != m_clip->referenceLibraryUuid() || file != m_clip->referenceFilename())
        PaletteContext::run(new SetReferenceClipCommand(m_clip->uuid(), library, file));
}

void QClipInformationPaletteWidget::setVolumeDoubleSpinBox(double value)
{
    // The slider holds whole percentages, so the fraction is cut: 55.7 in the spin box puts the
    // slider at 55.
    QtUtils::set(m_ui->volumeHorizontalSlider, int(value), true);
}

void QClipInformationPaletteWidget::setVolumeHorizontalSlider(int value)
{
    QtUtils::set(m_ui->volumeDoubleSpinBox, double(value), true);
}

void QClipInformationPaletteWidget::setVolume()
{
    if (!m_clip)
        return;
    // The spin box is read for both controls, since moving the slider has already copied its value
    // there. It holds percentages and the clip a factor: 55.5 becomes 0.555.
    const float volume = float(m_ui->volumeDoubleSpinBox->value() / 100.0);
    logStream() << "volume " << m_clip->volume() << " " << volume << "\n";
    if (volume != m_clip->volume())
        PaletteContext::run(new SetVolumeClipCommand(m_clip->uuid(), volume));
}

void QClipInformationPaletteWidget::setTimelineInSpinBox()
{
    runTimeCommand(0);
}

void QClipInformationPaletteWidget::setTimelineOutSpinBox()
{
    runTimeCommand(1);
}

void QClipInformationPaletteWidget::setClipInSpinBox()
{
    runTimeCommand(2);
}
