/*
 * Turns a Final Cut Pro 7 XML edit into a new project of panels, into audio tracks of the open
 * project, or into a new order and timing of the open project's panels. The three entry points run
 * on the interface thread and share openEditXML, which reads the file on a job behind a progress
 * sheet. An edit without a usable timebase is turned away before any project is built or altered
 * from it. The two panel imports then hand the clips to a job of their own, which computes cut
 * points, finds images and writes panel files, and sends its work on the project and window back
 * through onMainThread. Clip times stay frame counts for panels and become microseconds for audio.
 */
#include "UI/FinalCutPro7Import.h"

#include "UI/FinalCutPro7SequenceStages.h"

#include "App/App/Application.h"
#include "App/App/FileAccessUtils.h"
#include "App/App/Preferences/ApplicationPreferences.h"
#include "Base/FileSystem.h"
#include "Base/Image.h"
#include "Base/Matrix2.h"
#include "Base/StringUtils.h"
#include "Base/Vector2.h"
#include "Core/AssetsDirectory.h"
#include "Core/Canvas.h"
#include "Core/Clip.h"
#include "Core/ClipData.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/Matrix2D.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "Core/Track.h"
#include "UI/CurrentApplication.h"
#include "UI/Dialogs/QClipImportLocationsDialog.h"
#include "UI/Dialogs/QManageFinalCutPro7Dialog.h"
#include "UI/Dialogs/QNewProjectDialog.h"
#include "UI/Dialogs/QProgressBarDialog.h"
#include "UI/ClipDataOpening.h"
#include "UI/QCustomApplication.h"
#include "UI/QProjectPanelManager.h"
#include "UI/QXmlStreamReaderPlus.h"
#include "UI/ThreadSanitizerHints.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <FreeImagePlus.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>

namespace {

// Reads an Edit XML file on its own thread, so that a large edit (tens of
// megabytes) holds the sheet, not the window. Cancel stops the read (its
// walks look at the job's cancel flag) and drops what it had read.
class EditXMLReadJob : public QProgressBarThread {
public:
    // The job writes straight into the caller's xml from its own thread, so the caller must keep
    // that object alive and leave it alone until the progress dialog has returned.
    EditXMLReadJob(const QString& path, FinalCut7XML& xml) : m_path(path), m_xml(xml) { setCancellable(true); }
    void exec() override {
        QFile file(m_path);
        // A file that cannot be opened is told apart from one that opens but is damaged, because
        // the owner has a different message for each.
        if (!file.open(QIODevice::ReadOnly)) {
            m_opened = false;
            return;
        }
        m_problem = FinalCutPro7Import::readEditXML(file, m_xml);
    }
    // Read by the owner once the job has ended.
    bool opened() const { return m_opened; }
    const QString& problem() const { return m_problem; }

private:
    QString m_path;
    // Owned by openEditXML, which passes a local and moves it to its own caller once the job has
    // ended.
    FinalCut7XML& m_xml;
    // Starts true, so just a failed open turns it off and the owner need not know whether exec got
    // that far.
    bool m_opened = true;
    QString m_problem;
};

// Shows a box with an Ok button and waits for it. With a workspace the box goes through
// runMessageBox, without one it runs on its own, so callers may pass null.
void showBox(QWorkspaceWidget* workspace, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setStyle(QApplication::style());
    if (workspace)
        workspace->runMessageBox(box);
    else
        box.exec();
}

// Lets queued work (previews, repaints) run while the command lock is held
// by the menu's command.
void stepAside(QWorkspaceWidget* workspace) {
    // The result is kept because the lock is resumed below just where this call paused it; a lock
    // that was not paused here is left as it was.
    const bool paused = workspace->commandLock.pauseLock();
    QCoreApplication::processEvents();
    if (paused)
        workspace->commandLock.continueLock();
}

// The timebase as frames per second; 0 with a message when it cannot be
// used (every frame time is divided by it).
int usableTimebase(QWorkspaceWidget* workspace, const FinalCut7XML& xml) {
    // A missing project element counts as a timebase of 0, so a positive result also tells the
    // caller that xml.project is not null.
    const int timebase = xml.project ? FinalCutPro7Utils::toTimebase(xml.project->timebase) : 0;
    if (timebase > 0)
        return timebase;
    showBox(workspace, QMessageBox::Critical, QObject::tr("Error"),
            QObject::tr("The sequence has no usable frame rate (timebase \"%1\"); nothing was imported.")
                .arg(xml.project ? xml.project->timebase : QString()));
    return 0;
}

// Null for a uuid the edit has no clip for. Callers skip such an entry, or treat it as having no
// following clip, so a track may list uuids that lead nowhere.
std::shared_ptr<FinalCut7XMLClip> clipOf(const FinalCut7XML& xml, const QString& uuid) {
    const auto found = xml.clips.find(uuid);
    return found == xml.clips.end() ? nullptr : found->second;
}

// Reads a field by its object name. A dialog without that field gives an empty string instead of a
// crash, so a renamed widget shows up as an empty setting.
QString lineEdit(QDialog& dialog, const char* name) {
    auto* edit = dialog.findChild<QLineEdit*>(name);
    return edit ? edit->text() : QString();
}

} // namespace

// ---------------------------------------------------------------- helpers

bool FinalCutPro7Import::openEditXML(const char* key, FinalCut7XML& xml, std::string& path, QString& xmlError) {
    // False tells the caller to stop. A file that cannot be opened or is damaged has had its
    // message box by then, while a dismissed file dialog or a cancelled read ends quietly. When
    // the document is damaged, xml may still hold what was read from it, so it must not be used
    // after false.
    xmlError.clear();
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!access)
        return false;
    // The folder is remembered per key: the sequence and audio imports share one, the timing
    // import has its own. Without a stored value the search starts at the default document path.
    QSettings settings;
    const QString fallback = g_customApplication->defaultDocumentFilePath();
    const std::string start = settings.value(key, fallback).toString().toStdString();
    path.clear();
    if (!access->openFile(start, path, "xml", QObject::tr("File Cut 7 XML").toStdString(),
                          QObject::tr("Import Final Cut 7 XML Sequence:").toStdString()) ||
        path.empty())
        return false;
    // Stored before the file is read, so the next file dialog opens in this folder even if the
    // read fails or is cancelled.
    settings.setValue(key, toQ(G3D::FilePath::parent(path)));
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    // The read fills a local, so a cancelled read or a file that does not open leaves the caller's
    // xml untouched.
    FinalCut7XML read;
    EditXMLReadJob job(toQ(path), read);
    {
        // The dialog holds a pointer to the job, so it lives in an inner scope and is gone before
        // the job's results are looked at and the job itself is destroyed.
        QProgressBarDialog dialog(workspace ? workspace->workspaceWindow() : nullptr, &job,
                                  QObject::tr("Reading Edit XML..."));
        dialog.exec();
    }
    // Asked before the other results: a stopped read may have left half a document behind, and the
    // user who stopped it should not be shown an error about that.
    if (job.cancelled())
        return false;
    if (!job.opened()) {
        showBox(workspace, QMessageBox::Critical, QObject::tr("Error"),
                QObject::tr("The file \"%1\" could not be opened.").arg(toQ(path)));
        return false;
    }
    xml = std::move(read);
    const QString problem = job.problem();
    if (!problem.isEmpty()) {
        xmlError = QObject::tr("XML error: ") + problem;
        showBox(workspace, QMessageBox::Critical, QObject::tr("Error"),
                QObject::tr("The file \"%1\" is not a readable Edit XML file; nothing was imported.\n%2")
                    .arg(toQ(path), xmlError));
        return false;
    }
    return true;
}

// Gives an empty string when the document was read in full, otherwise the reason as text for the
// user. The steps go from cheap to costly, size, then the check of the whole document, then the
// real read, and each runs just while no problem has been found. A reader error in the last step
// leaves xml partly filled, so the returned text decides whether it may be used.
QString FinalCutPro7Import::readEditXML(QIODevice& file, FinalCut7XML& xml) {
    // A damaged file imports nothing: the whole document is checked before
    // any of it is used.
    QString problem;
    QByteArray data;
    // The size is compared before readAll, so an oversized file is refused without being loaded
    // into memory.
    if (file.size() > FinalCutPro7Utils::kMaxDocumentBytes)
        problem = QObject::tr("The file is larger than %1 bytes.").arg(FinalCutPro7Utils::kMaxDocumentBytes);
    else
        data = file.readAll();
    if (problem.isEmpty())
        FinalCutPro7Utils::checkDocument(data, problem);
    if (problem.isEmpty()) {
        // Through a device, so that Qt's reader decodes a little at a time
        // instead of holding the whole file twice over.
        QBuffer buffer;
        // The data has to be set before the buffer is opened, since QBuffer ignores setData while
        // it is open. The byte array is shared, not copied.
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReaderPlus reader(&buffer);
        FinalCutPro7Utils::getFinalCut7XMLData(reader, xml);
        FinalCutPro7Utils::printFinalCut7XMLData(xml);
        // The reader can still stop on an error of its own during the walk, and it knows the line
        // and column, so its position is added to the text here.
        if (reader.error() != QXmlStreamReader::NoError)
            problem = QObject::tr("%1 (line %2, column %3)")
                          .arg(reader.errorString())
                          .arg(reader.lineNumber())
                          .arg(reader.columnNumber());
    }
    return problem;
}

// Settles where a clip begins and ends in sequence frames, given the clip after it and the frame
// where the previous one ended. A time of -1 is one the edit leaves open, as Final Cut Pro does
// where a transition covers the cut. Example: a clip from 100 to -1 is followed by one from -1 to
// 200. Its end becomes (100 + 200) / 2 = 150, and the next call, with position 150, starts the
// second clip there, so the two meet in the middle of the transition with no gap.
FinalCutPro7Import::CutPoints FinalCutPro7Import::resolveCutPoints(const FinalCut7XMLClip& clip,
                                                                   const FinalCut7XMLClip* next, int64_t position) {
    int64_t start = FinalCutPro7Utils::toFrames(clip.timeStart);
    int64_t end = FinalCutPro7Utils::toFrames(clip.timeEnd);
    // The end is settled while start may still be -1, because the midpoint makes sense just for a
    // start the file really gives. Filling in start first would hide that difference.
    if (end == -1) {
        // A missing neighbour and a neighbour with open times look alike from here on. With
        // neither to lean on, the clip ends where it starts and lasts 0 frames.
        const int64_t nextStart = next ? FinalCutPro7Utils::toFrames(next->timeStart) : -1;
        const int64_t nextEnd = next ? FinalCutPro7Utils::toFrames(next->timeEnd) : -1;
        if (next && nextStart != -1)
            end = nextStart;
        else if (next && nextEnd != -1 && start != -1)
            end = (start + nextEnd) / 2;
        else
            end = start != -1 ? start : position;
    }
    // An open start takes over where the previous clip ended, so the clip joins it without a
    // blank.
    if (start == -1)
        start = position;
    // A file may give an end before its start: the clip then lasts nothing.
    if (end < start)
        end = start;
    // The end is at or after the start for callers that subtract them. The start may still lie
    // before position, when the edit's clips overlap.
    return {start, end};
}

// Panel lengths are ints, while frame arithmetic is done in 64 bits. A negative length becomes 0,
// and one of 3000000000 frames becomes 2147483647 instead of wrapping round to a negative number.
int FinalCutPro7Import::clampFrames(int64_t frames) { return int(std::clamp<int64_t>(frames, 0, INT_MAX)); }

// Makes a clip name into a panel name: drops the picture extension, then has names make it unique.
// Both "shot.png" and "shot.jpeg" start as "shot", so the second of them comes out as "shot_2".
std::string FinalCutPro7Import::panelName(const std::string& clipName, PanelNames& names) {
    std::string name = clipName;
    if (name.size() >= 4 && name[name.size() - 4] == '.')
        name.resize(name.size() - 4);
    // Tests the name as the step above left it, so a name with two extensions such as "a.jpeg.png"
    // loses both and gives "a".
    if (name.size() >= 5 && name[name.size() - 5] == '.')
        name.resize(name.size() - 5);
    return names.take(name);
}

// Compares names in the form makeLegalFilename gives them. Two panel names that differ on screen
// but would lead to the same file name count as the same name.
bool FinalCutPro7Import::PanelNames::free(const std::string& name) const {
    return !m_files.count(G3D::FilePath::makeLegalFilename(name));
}

// Hands out a name not given before by this object and records it. Three clips called "Shot" get
// "Shot", "Shot_2" and "Shot_3". One object has to serve a whole import, since uniqueness holds
// just among the names it has seen. The length limit applies to the base, so a number can make the
// result a little longer than kMaxBaseBytes.
std::string FinalCutPro7Import::PanelNames::take(const std::string& name) {
    std::string base = name;
    if (base.size() > kMaxBaseBytes) {
        size_t cut = kMaxBaseBytes;
        // base[cut] is the first byte to be dropped. If it is a UTF-8 continuation byte (binary
        // 10xxxxxx) the cut would split a character, so it moves back to that character's first
        // byte and the character goes as a whole.
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    std::string chosen = base;
    if (!free(chosen)) {
        // The next number is remembered per base, so many clips of one name do not count up from 2
        // again each time. try_emplace sets 2 for a new base and leaves an existing counter as it
        // is.
        int& next = m_next.try_emplace(base, 2).first->second;
        // The loop is still needed, because a clip may really be called "Shot_2". After that one,
        // two clips named "Shot" get "Shot" and "Shot_3".
        do
            chosen = base + "_" + std::to_string(next++);
        while (!free(chosen));
    }
    // The legal form is stored, as that is what free() looks up. Storing the plain name would miss
    // clashes that arise from replaced characters.
    m_files.insert(G3D::FilePath::makeLegalFilename(chosen));
    return chosen;
}

// Puts an image on the panel's bottom layer, centred on the canvas and scaled about the canvas
// centre by the clip's percentage. Without a canvas or a layer 0 it returns with nothing drawn.
void FinalCutPro7Import::placeImage(Panel& panel, fipImage& image, const QString& scale) {
    // The layer is filled from the image below, so the image is brought to 32 bits per pixel
    // first, whatever depth its file had.
    image.convertTo32Bits();
    Canvas* canvas = panel.canvas(true);
    if (!canvas)
        return;
    std::shared_ptr<Layer> layer = canvas->getLayer(0);
    if (!layer)
        return;
    layer->fromFreeImage(image);
    const int cw = canvas->width();
    const int ch = canvas->height();
    // An image 1000 wide on a canvas 1920 wide moves right by 960 - 500 = 460. One 4000 wide gets
    // 960 - 2000 = -1040, so it overhangs both sides equally.
    const int dx = cw / 2 - int(image.getWidth() / 2);
    const int dy = ch / 2 - int(image.getHeight() / 2);
    layer->translate(G3D::Vector2(float(dx), float(dy)), false);
    bool ok = false;
    const float value = scale.toFloat(&ok);
    // A scale that is empty, not a number or 0 leaves the centred image at its own size. A factor
    // of 0 would shrink it to nothing.
    if (scale.isEmpty() || !ok || value == 0.0f)
        return;
    const float factor = value / 100.0f;
    const float cx = float(cw) * 0.5f;
    const float cy = float(ch) * 0.5f;
    const G3D::Matrix2D to(1, 0, cx, 0, 1, cy, 0, 0, 1);
    const G3D::Matrix2D scaling(factor, 0, 0, 0, factor, 0, 0, 0, 1);
    const G3D::Matrix2D from(1, 0, -cx, 0, 1, -cy, 0, 0, 1);
    // The product works from right to left: the canvas centre moves to the origin, the scale is
    // applied, the centre moves back. With a centre at x = 960 and a scale of 50, the left edge at
    // 460 goes to -500, then -250, then 710, so the picture stays centred.
    layer->transform(to * scaling * from);
}

// Frames to microseconds. An NTSC rate runs slower than its whole timebase by 1000/1001, so each
// frame lasts longer: 30 frames at timebase 30 give 1001000 with ntsc and 1000000 without.
int64_t FinalCutPro7Import::microseconds(int64_t frames, int timebase, bool ntsc) {
    if (timebase <= 0)
        return 0;
    // Multiplied before dividing, and from the full frame count. The part lost to whole numbers
    // then stays below one microsecond and does not add up along the timeline.
    return ntsc ? frames * 1001000 / timebase : frames * 1000000 / timebase;
}

// ---------------------------------------------------------------- sequence

void FinalCutPro7Import::importXMLPanelSequence(QWorkspaceWidget* workspace) {
    // Goes on once the current project has been closed, as a new project takes its place below. Up
    // to the creation of that project, a return leaves nothing behind from the edit.
    logStream() << "FinalCutPro7Import::importXMLPanelSequence\n";
    if (!workspace || !g_customApplication || !workspace->closeProject(true, false))
        return;

    FinalCut7XML xml;
    std::string xmlPath;
    QString xmlError;
    if (!openEditXML(kSequenceFolderKey, xml, xmlPath, xmlError))
        return;
    // selectTrack may give no usable index, so it is range-checked before use. An index outside
    // the list ends the import without a message.
    const int trackIndex = FinalCutPro7Utils::selectTrack(xml.tracks);
    if (trackIndex < 0 || size_t(trackIndex) >= xml.tracks.size())
        return;
    const std::shared_ptr<FinalCut7XMLTrack> track = xml.tracks[size_t(trackIndex)];
    if (!track || track->clipUuids.empty()) {
        showBox(workspace, QMessageBox::Critical, QObject::tr("Error"),
                QObject::tr("No still image clips in edit's track. ") + xmlError);
        return;
    }
    // Must come before the project is created and before xml.project is read: a positive result
    // proves that the project element is there, and the lines below use it unchecked.
    if (usableTimebase(workspace, xml) <= 0)
        return;
    const int width = FinalCutPro7Utils::toFrames(xml.project->width);
    const int height = FinalCutPro7Utils::toFrames(xml.project->height);
    const int timebase = FinalCutPro7Utils::toTimebase(xml.project->timebase);

    // The size here is a starting value. The job sets the size chosen in the dialog before it
    // makes any panels.
    auto* project = new Project(1920, 1080);
    auto* manager = new QProjectPanelManager(workspace, project);
    if (const ApplicationPreferences* preferences = g_customApplication->preferences())
        manager->setMaximumLoadedPanels(preferences->maximumOpenPanels());
    g_customApplication->setProjectPanelManager(manager, true);
    // The project is open from here on, also when a dialog below is
    // cancelled: the window shows it, not the welcome page.
    workspace->setPanel(std::shared_ptr<Panel>(), true, false, false, false);

    // Collects what the user chose as plain values, so that the job's thread has no need to touch
    // the dialog's widgets.
    SequenceImportSettings settings;
    {
        // The normal new-project dialog, prefilled from the edit. Its fields are found by object
        // name, and one that is missing is skipped, so a change to the dialog's names has to be
        // repeated here.
        QNewProjectDialog dialog(nullptr, project);
        dialog.setWindowTitle(QObject::tr("New Project from 'Final Cut Pro 7' XML"));
        dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        dialog.setStyle(QApplication::style());
        dialog.setStyleSheet(QString());
        if (auto* resolution = dialog.findChild<QComboBox*>("resolutionComboBox"))
            resolution->setCurrentIndex(7);
        for (const char* name : {"resolutionLabel", "resolutionXLineEdit", "resolutionYLineEdit"})
            if (auto* widget = dialog.findChild<QWidget*>(name))
                widget->setEnabled(true);
        // An edit whose format is empty leaves the dialog's own size.
        if (auto* edit = dialog.findChild<QLineEdit*>("resolutionXLineEdit"); edit && width > 0 && height > 0)
            edit->setText(QString::number(width));
        if (auto* edit = dialog.findChild<QLineEdit*>("resolutionYLineEdit"); edit && width > 0 && height > 0)
            edit->setText(QString::number(height));
        if (auto* edit = dialog.findChild<QLineEdit*>("projectNameLineEdit"))
            edit->setText(xml.project->name);
        if (auto* box = dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox"))
            box->setValue(timebase);
        if (workspace->runDialog(dialog) != QDialog::Accepted)
            return;

        // The sequence's name comes from the file: it must name one folder
        // inside the chosen parent.
        const std::string name = lineEdit(dialog, "projectNameLineEdit").toStdString();
        if (!G3D::FilePath::isSingleName(name)) {
            showBox(workspace, QMessageBox::Critical, QObject::tr("Error"),
                    QObject::tr("\"%1\" is not a usable project name: it must be one folder name.").arg(toQ(name)));
            return;
        }
        // The trailing slash goes because one is added again below. Parent "Work/" and name "Edit"
        // give the folder "Work/Edit" and the file "Work/Edit/Edit.zqz".
        const std::string parent =
            G3D::FilePath::removeTrailingSlash(lineEdit(dialog, "parentDirectoryLineEdit").toStdString());
        settings.projectFolder = parent + "/" + name;
        settings.projectFile = settings.projectFolder + "/" + name + ".zqz";
        settings.panelFolder =
            G3D::FilePath::makeLegalFilename(lineEdit(dialog, "panelDirectoryLineEdit").toStdString());
        settings.localAssetsFolder =
            G3D::FilePath::makeLegalFilename(lineEdit(dialog, "localAssetsDirectoryLineEdit").toStdString());
        settings.width = lineEdit(dialog, "resolutionXLineEdit").toInt();
        settings.height = lineEdit(dialog, "resolutionYLineEdit").toInt();
        auto* fps = dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox");
        // The project keeps whole frame rates, so a fraction typed into the box is dropped: 29.97
        // becomes 29.
        settings.framesPerSecond = fps ? int(fps->value()) : timebase;
        auto* preview = dialog.findChild<QDoubleSpinBox*>("previewResolutionDoubleSpinBox");
        settings.previewSize = preview ? float(preview->value()) : project->previewSize();
        auto* units = dialog.findChild<QComboBox*>("previewResolutionUnitTypeComboBox");
        settings.previewUnits = units && units->currentIndex() != 0;
    }
    stepAside(workspace);

    std::deque<std::shared_ptr<FinalCut7XMLClip>> clips;
    for (const QString& uuid : track->clipUuids)
        if (std::shared_ptr<FinalCut7XMLClip> clip = clipOf(xml, uuid))
            clips.push_back(clip);
    // The search list begins with the folder of the XML file, where media often lies beside the
    // edit. Returning at the next step leaves the new project open but without panels.
    std::deque<std::string> folders = {G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(xmlPath))};
    if (!FinalCutPro7Utils::getMediaPaths(clips, folders))
        return;

    // Gives the window something to show while the job runs. The job relies on this: it closes the
    // canvases of the panels it has written, which it may do because the view is on the
    // placeholder.
    auto placeholder = std::make_shared<Panel>("Importing..", project->defaults());
    project->panelPushBack(placeholder);
    project->setCurrentPanelUuid(placeholder->uuid(), true, true);
    workspace->setPanel(placeholder, true, false, false, false);

    // The job keeps a pointer to xml, a local of this method. That holds because the job is
    // declared later, and so destroyed earlier, and the dialog below runs it to its end.
    QImportFinalCut7XMLSequenceProgressBarThread job(workspace, trackIndex, &xml, settings, folders);
    {
        QProgressBarDialog dialog(workspace->workspaceWindow(), &job, QObject::tr("Importing Media..."));
        dialog.exec();
    }
    job.showErrorDialog(QObject::tr("The following issues occurred during media importing:"));
    stepAside(workspace);

    if (project->panelCount() > 0) {
        // The placeholder goes just when at least one imported panel stands beside it. An import
        // that brought nothing keeps it, so the project is not left without a panel.
        if (project->panelCount() >= 2)
            manager->deletePanel(placeholder->uuid(), true);
        std::shared_ptr<Panel> first = project->panels().front();
        if (first) {
            project->setCurrentPanelUuid(first->uuid(), true, true);
            workspace->setPanel(first, true, false, false, false);
        }
    }
    g_customApplication->updateUI_projectChanged();
    workspace->saveAll(false, true);
}

QFinalCut7XMLImportProgressBarThread::QFinalCut7XMLImportProgressBarThread(QWorkspaceWidget* workspace)
    : m_workspace(workspace) {
    // With a blocking queued connection the emitting thread waits until the workspace's slot has
    // returned. The signal must therefore come from the job's thread; emitted on the workspace's
    // own thread it would wait for itself for good.
    if (workspace)
        connect(this, &QFinalCut7XMLImportProgressBarThread::generatePanelPreview, workspace,
                &QWorkspaceWidget::generatePanelPreviewSlot, Qt::BlockingQueuedConnection);
}

// Callers pass lambdas that capture their locals by reference and read the results on the next
// line, so they count on the work being finished when this returns. It needs a workspace, which
// the jobs' exec methods check first.
void QFinalCut7XMLImportProgressBarThread::onMainThread(const std::function<void()>& work) {
    m_workspace->runOnMainThread(work);
}

// Asks the interface for a panel's preview and waits for it. The first acquire claims the
// semaphore, the second has to wait for a release made on the other side, and the closing release
// frees it for the next request. The panel goes by address, which is fine while this call holds
// the caller's reference.
void QFinalCut7XMLImportProgressBarThread::requestPanelPreview(std::shared_ptr<Panel>& panel) {
    m_workspace->mainThreadSemaphore.acquire();
    // These two hints tell ThreadSanitizer about the hand-over between the threads, which it would
    // otherwise report as a race. They take no part in the locking itself.
    threadSanitizerRelease(&m_workspace->mainThreadSemaphore);
    emit generatePanelPreview(&panel);
    m_workspace->mainThreadSemaphore.acquire();
    threadSanitizerAcquire(&m_workspace->mainThreadSemaphore);
    m_workspace->mainThreadSemaphore.release();
}

// Returns the refusal as text, empty when the folder is allowed or when there is no access helper
// to ask. It records nothing in the job, so the presenter's thread can put the text among its
// batch's issues.
std::string QFinalCut7XMLImportProgressBarThread::folderRefusal(const std::string& folder) {
    FileAccessUtils* access = g_customApplication ? g_customApplication->fileAccess() : nullptr;
    if (!access || access->allowFolder(folder, "", false))
        return std::string();
    return "Access to the folder \"" + folder + "\" was refused.\n";
}

// The form for the job's own thread: a refusal is added to the job's errors and marks the job as
// failed, and the caller then has to stop.
bool QFinalCut7XMLImportProgressBarThread::folderAllowed(const std::string& folder) {
    const std::string refusal = folderRefusal(folder);
    if (refusal.empty())
        return true;
    appendError(refusal);
    setSucess(false);
    return false;
}

// xml stays the caller's and has to outlive the job, which reads the tracks and clips from its own
// thread.
QImportFinalCut7XMLSequenceProgressBarThread::QImportFinalCut7XMLSequenceProgressBarThread(
    QWorkspaceWidget* workspace, int track, FinalCut7XML* xml, const SequenceImportSettings& settings,
    const std::deque<std::string>& folders)
    : QFinalCut7XMLImportProgressBarThread(workspace), m_track(track), m_xml(xml), m_settings(settings),
      m_folders(folders) {}

namespace Sequence = FinalCutPro7Sequence;

// One run of the job's batches: the clips' panels gathered into batches,
// each prepared on the job's thread, presented by the presenter and written
// by the writers; their issues reported in clip order at the end.
class QImportFinalCut7XMLSequenceProgressBarThread::Run {
public:
    // Members are built in the order they are declared: m_canvas has to come before m_stillBytes,
    // which is made from its size, and the pool before the presenter, which hands batches to it.
    Run(QImportFinalCut7XMLSequenceProgressBarThread& job, Project& project, QProjectPanelManager& manager,
        bool validate, const std::string& projectParent)
        : m_job(job), m_project(project), m_manager(manager), m_validate(validate), m_projectParent(projectParent),
          m_canvas(canvasOf(job, project)), m_stillBytes(m_canvas.width, m_canvas.height),
          m_budget(Sequence::kOpenCanvasBytes, Sequence::kOpenImagePanels), m_pool(Sequence::kWriters, fileSteps()),
          m_presenter([this](Sequence::Batch& shown) { present(shown); }) {
        m_batch.reserve(Sequence::kBatchClips);
    }

    const Sequence::CanvasSetup& canvas() const { return m_canvas; }
    // The project's folder was refused: no more clips are taken.
    bool stopped() const { return m_stopped; }

    // Adds a panel in clip order; a full batch is prepared and handed to
    // the presenter.
    void queue(Sequence::PendingPanel pending) {
        // An image panel is weighed by the canvas memory its picture will need, a plain one by a
        // small fixed amount. A batch goes off at whichever comes first, the clip count or the
        // byte limit, so a few huge stills do not wait for a full batch.
        if (pending.image)
            pending.bytes = m_stillBytes(pending.imagePath, pending.scale);
        m_batchBytes += pending.image ? pending.bytes : Sequence::kPlainPanelBytes;
        // Moved in last, because the weight above is still read from pending.
        m_batch.push_back(std::move(pending));
        if (m_batch.size() >= Sequence::kBatchClips || m_batchBytes >= Sequence::kBatchBytes)
            flush();
    }

    // Presents the last batch, waits for every file, and reports each
    // batch's issues, in batch order.
    void finish() {
        // After a refused folder the gathered clips are dropped, as nothing more can be written.
        if (!m_stopped)
            flush();
        // The order matters: the presenter feeds the pool, so it has to be idle before the pool is
        // told to finish. Once both are done no other thread touches m_batches, and the loop below
        // can read them without a lock.
        m_presenter.wait();
        m_pool.finish();
        for (const Sequence::Batch& done : m_batches) {
            std::string issues = done.issues;
            // Each panel's messages are folded into one line, so one line of the report stands for
            // one panel. Panels saved without a message add nothing.
            for (const std::string& errors : done.saveErrors)
                if (!errors.empty())
                    issues += "Save issue: \"" + ProgressIndicator::joinedLine(errors) + "\".\n";
            if (!issues.empty()) {
                m_job.setSucess(false);
                m_job.appendError(issues);
            }
        }
    }

private:
    // Takes a copy of the project's canvas settings in one turn on the interface thread. Batches
    // can then be prepared from the copy without going back to the project. It is static because
    // it runs while the Run is still being built.
    static Sequence::CanvasSetup canvasOf(QImportFinalCut7XMLSequenceProgressBarThread& job, Project& project) {
        Sequence::CanvasSetup canvas;
        job.onMainThread([&] {
            canvas.width = project.defaultCanvasWidth();
            canvas.height = project.defaultCanvasheight();
            canvas.defaults = project.defaults();
            canvas.background = project.settings()->canvasBackgroundColor();
            canvas.previewSize = project.previewSize();
            canvas.previewUnits = int(project.previewUnits());
            canvas.pixelRatio = QCustomApplication::devicePixelRatio(job.m_workspace);
        });
        return canvas;
    }

    Sequence::PanelWriterPool::Steps fileSteps() {
        // The steps a batch goes through in the writer pool: write each panel's file to a staged
        // place, list those that got there, sync each of them, then finish the batch as a whole.
        // The lambdas hold this, so the Run has to outlive the pool.
        return {
            [this](Sequence::Batch& written, size_t clip) {
                // Each call writes to its clip's own slot in staged and saveErrors, which lets
                // several writers work on one batch without a lock.
                m_manager.stagePanel(written.clips[clip].panel, m_validate, true, written.staged[clip],
                                     written.saveErrors[clip]);
            },
            [](Sequence::Batch& written) {
                // A clip whose staging failed is left out, so no sync is tried for it; its message
                // already waits in saveErrors.
                std::vector<size_t> staged;
                for (size_t i = 0; i < written.staged.size(); ++i)
                    if (written.staged[i].staged())
                        staged.push_back(i);
                return staged;
            },
            [](Sequence::Batch& written, size_t clip) { written.staged[clip].sync(); },
            [this](Sequence::Batch& written) { finishBatch(written); },
        };
    }

    // The batch's files made durable and in their places, then its
    // canvases closed.
    void finishBatch(Sequence::Batch& written) {
        std::vector<std::shared_ptr<Panel>> panels;
        panels.reserve(written.clips.size());
        // Plain panels get a null entry instead of being left out, so that an index means the same
        // clip in panels, staged and saveErrors.
        for (const Sequence::PendingPanel& pending : written.clips)
            panels.push_back(pending.image ? pending.panel : nullptr);
        Panel::finishStaged(panels, written.staged, written.saveErrors);
        size_t bytes = 0;
        size_t images = 0;
        for (Sequence::PendingPanel& pending : written.clips) {
            if (!pending.image)
                continue;
            // Nothing else holds the new panel's canvas: the view shows the
            // placeholder until the import ends. Closed, it leaves the
            // manager's list of loaded panels, which would otherwise grow
            // with every panel imported.
            pending.panel->closeCanvas();
            pending.panel->closeStage();
            m_manager.recordPanelClosed(pending.panel);
            bytes += pending.bytes;
            ++images;
        }
        written.staged.clear();
        // Done last, once the canvases are really closed. The release may let flush go on and open
        // the next batch's canvases in the room that has just become free.
        m_budget.release(bytes, images);
    }

    // On the presenter's thread: the GUI thread adds the batch's panels, in
    // clip order, in one turn; then the writers take their files.
    void present(Sequence::Batch& shown) {
        m_job.onMainThread([&] {
            // Gathers the image panels whose preview has not been made yet, so that they are drawn
            // in one call for the batch.
            std::vector<std::shared_ptr<Panel>> previewed;
            for (Sequence::PendingPanel& pending : shown.clips)
                if (pending.image && !pending.previewed)
                    previewed.push_back(pending.panel);
            if (!previewed.empty())
                m_job.m_workspace->generatePanelPreviews(previewed);
            std::shared_ptr<ProjectSettings> settings = m_project.settings();
            for (Sequence::PendingPanel& pending : shown.clips) {
                // The length is set before the panel joins the project, so anything that reacts to
                // the new panel already finds its duration.
                if (settings)
                    settings->setCustomTimingPanelDuration(pending.panel->uuid(), pending.frames);
                m_project.panelPushBack(pending.panel);
            }
            // back() needs at least one clip. flush sees to that by returning early on an empty
            // batch.
            m_project.setCurrentPanelUuid(shown.clips.back().panel->uuid(), true, true);
        });
        // Asked again for each batch, after the panels are shown and before any of their files are
        // written, because access may be refused in the middle of an import.
        const std::string refusal = folderRefusal(m_projectParent);
        if (!refusal.empty()) {
            // Its panels stay in the project unsaved, their canvases open.
            shown.issues += refusal;
            // Set before the room is given back, so that a flush woken by the release already sees
            // that the run has ended. The pool does not get this batch, and finishBatch will not
            // release its share, so that is done here.
            m_stopped = true;
            size_t bytes = 0;
            size_t images = 0;
            for (const Sequence::PendingPanel& pending : shown.clips)
                if (pending.image) {
                    bytes += pending.bytes;
                    ++images;
                }
            m_budget.release(bytes, images);
            return;
        }
        // Both lists get their full size before the writers start. They write by index from
        // several threads, and growing a list then would move entries that others are using.
        shown.saveErrors.assign(shown.clips.size(), std::string());
        shown.staged.resize(shown.clips.size());
        std::vector<size_t> files;
        for (size_t i = 0; i < shown.clips.size(); ++i)
            if (shown.clips[i].image)
                files.push_back(i);
        m_pool.write(shown, files);
    }

    // The gathered batch prepared once its canvases fit beside those not
    // yet saved, then handed to the presenter once the one before is shown.
    void flush() {
        // An empty batch is not passed on; present relies on having a last clip.
        if (m_batch.empty())
            return;
        size_t imageBytes = 0;
        size_t imagePanels = 0;
        for (const Sequence::PendingPanel& pending : m_batch)
            if (pending.image) {
                imageBytes += pending.bytes;
                ++imagePanels;
            }
        // Waits until the open canvases leave room for this batch's images, and is given m_stopped
        // so that the wait can end when the folder is refused. Plain panels are not counted here.
        m_budget.take(imageBytes, imagePanels, m_stopped);
        Sequence::prepareBatch(m_batch, m_canvas, m_budget, m_manager);
        // The wait comes after the preparing, so one batch is made ready while the one before is
        // still being shown. It also means that m_stopped, which the presenter sets, is settled
        // when it is read below.
        m_presenter.wait();
        m_batchBytes = 0;
        if (m_stopped) {
            // The folder was refused while this batch was being prepared: its panels are thrown
            // away and the room taken for them is returned.
            m_batch.clear();
            m_budget.release(imageBytes, imagePanels);
            return;
        }
        Sequence::Batch& next = m_batches.emplace_back();
        next.clips.swap(m_batch);
        m_batch.clear();
        // Two passes, so that a batch's missing images are listed together ahead of its other
        // issues.
        for (const Sequence::PendingPanel& pending : next.clips)
            next.issues += pending.missing;
        for (const Sequence::PendingPanel& pending : next.clips)
            next.issues += pending.issue;
        // From here on the batch belongs to the presenter and the writers. This thread looks at it
        // again just in finish, after both have ended.
        m_presenter.present(next);
    }

    QImportFinalCut7XMLSequenceProgressBarThread& m_job;
    Project& m_project;
    QProjectPanelManager& m_manager;
    const bool m_validate;
    // The folder that holds the project file, which is the one asked about before each batch is
    // written.
    const std::string m_projectParent;
    const Sequence::CanvasSetup m_canvas;
    // The job's thread's alone: the batch being gathered.
    Sequence::StillCanvasBytes m_stillBytes;
    std::vector<Sequence::PendingPanel> m_batch;
    size_t m_batchBytes = 0;
    // Every batch handed on, kept (at stable places) until the end for the
    // report; the stages below hold references into it.
    std::deque<Sequence::Batch> m_batches;
    // Set by the presenter when the folder is refused; read by the job's
    // thread and the budget's waiting.
    std::atomic<bool> m_stopped{false};
    Sequence::CanvasBudget m_budget;
    Sequence::PanelWriterPool m_pool;
    // Declared last and so destroyed first. The stage that feeds the pool goes before the pool,
    // and both go before the batches they refer to.
    Sequence::BatchPresenter m_presenter;
};

// Applies the chosen settings to the new project, saves its file and makes its folders. It must
// run before the Run is built, which copies the canvas size and defaults from the project. False
// means the job cannot go on: the message comes from the save, and a missing project or manager
// just marks the failure.
bool QImportFinalCut7XMLSequenceProgressBarThread::setUpProject(bool validate, Project*& project,
                                                                QProjectPanelManager*& manager) {
    // The project is the GUI thread's: its settings and file are written there.
    bool saved = false;
    std::string saveErrors;
    onMainThread([&] {
        project = Application::current() ? Application::current()->project() : nullptr;
        manager = g_customApplication ? dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager())
                                      : nullptr;
        if (!project || !manager)
            return;
        project->setDefaultCanvasWidth(m_settings.width);
        project->setDefaultCanvasheight(m_settings.height);
        project->setCurrentFilePath(m_settings.projectFile);
        project->setPanelFilePath(m_settings.panelFolder);
        project->setLocalAssetsFilePath(m_settings.localAssetsFolder);
        project->setPreviewSize(m_settings.previewSize);
        project->setPreviewUnits(PreviewUnit(m_settings.previewUnits ? 1 : 0));
        if (std::shared_ptr<ProjectSettings> settings = project->settings()) {
            settings->setFramesPerSecond(m_settings.framesPerSecond);
            // Two seconds at the project's rate: 24 frames per second give 48 frames.
            settings->setFixedPlaybackFrameInterval(m_settings.framesPerSecond * 2);
            settings->setCustomTimingDefaultDuration(m_settings.framesPerSecond * 2);
        }
        saved = project->save(saveErrors, validate, true);
        // The folders for panels and assets are made once the project file itself could be
        // written, so a failed save does not leave empty folders behind.
        if (saved) {
            QDir().mkpath(toQ(m_settings.projectFolder + "/" + m_settings.panelFolder));
            QDir().mkpath(toQ(m_settings.projectFolder + "/" + m_settings.localAssetsFolder));
            if (std::shared_ptr<ProjectSettings> settings = project->settings()) {
                settings->setPlaybackType(ProjectPlaybackTypeCustom);
                settings->updateTimingPanelDurationsList();
            }
        }
    });
    if (!project || !manager) {
        setSucess(false);
        return false;
    }
    if (!saved) {
        setSucess(false);
        appendError(saveErrors);
        return false;
    }
    // A save can succeed and still have something to say, so its text is added to the report in
    // this case too.
    appendError(saveErrors);
    return true;
}

void QImportFinalCut7XMLSequenceProgressBarThread::exec() {
    logStream() << "QImportFinalCut7XMLSequenceProgressBarThread::exec\n";
    // Checked here because the constructor takes what it is given. The workspace matters most:
    // onMainThread uses it unchecked.
    if (!m_xml || !m_workspace || m_track < 0 || size_t(m_track) >= m_xml->tracks.size() ||
        !m_xml->tracks[size_t(m_track)])
        return;
    const FinalCut7XMLTrack& track = *m_xml->tracks[size_t(m_track)];
    if (track.clipUuids.empty())
        return;
    // The empty track has been turned away above, so there is no division by zero. With 8 clips a
    // step is 12.5, and the third clip shows 37 percent.
    const float step = 100.0f / float(track.clipUuids.size());
    const bool validate = validateSaves();
    const std::string projectParent = G3D::FilePath::parent(m_settings.projectFile);

    // Made before access is asked for, so that the question is about a folder that exists.
    QDir().mkpath(toQ(m_settings.projectFolder));
    if (!folderAllowed(projectParent))
        return;
    Project* project = nullptr;
    QProjectPanelManager* manager = nullptr;
    if (!setUpProject(validate, project, manager))
        return;

    Run run(*this, *project, *manager, validate, projectParent);
    const Sequence::CanvasSetup& canvas = run.canvas();
    // The frame where the previous clip ended, handed to resolveCutPoints for each clip and used
    // to spot gaps.
    int64_t position = 0;
    int blankNumber = 1;
    FinalCutPro7Import::PanelNames usedNames;
    // The sheet is told only when its percentage changes.
    int shown = -1;
    for (size_t i = 0; i < track.clipUuids.size() && !run.stopped(); ++i) {
        if (const int value = int(float(i + 1) * step); value != shown) {
            shown = value;
            setValue(value);
        }
        // An entry without a clip is passed over and leaves position alone, so its time shows up
        // as a gap before the next clip.
        const std::shared_ptr<FinalCut7XMLClip> clip = clipOf(*m_xml, track.clipUuids[i]);
        if (!clip)
            continue;
        const std::shared_ptr<FinalCut7XMLClip> next =
            i + 1 < track.clipUuids.size() ? clipOf(*m_xml, track.clipUuids[i + 1]) : nullptr;
        const FinalCutPro7Import::CutPoints cut = FinalCutPro7Import::resolveCutPoints(*clip, next.get(), position);

        // Overlapping clips need no blank: only a gap does.
        if (cut.start > position) {
            // A gap becomes a panel of its own, which keeps later clips at their time in the edit:
            // with position 100 and a clip starting at 124, the blank lasts 24 frames.
            Sequence::PendingPanel blank;
            blank.panel = std::make_shared<Panel>(G3D::format("Blank Panel %d", blankNumber), canvas.width,
                                                  canvas.height, canvas.defaults);
            blank.frames = FinalCutPro7Import::clampFrames(cut.start - position);
            run.queue(std::move(blank));
            ++blankNumber;
        }
        Sequence::PendingPanel pending;
        // The full length of the clip, also when it overlaps the one before. A clip from 90 to 120
        // after position 100 gets 30 frames.
        pending.frames = FinalCutPro7Import::clampFrames(cut.end - cut.start);
        position = cut.end;
        pending.imagePath = FinalCutPro7Utils::findMedia(m_folders, clip->pathurl);
        pending.name = FinalCutPro7Import::panelName(clip->name.toStdString(), usedNames);
        pending.uuid = clip->uuid.toStdString();
        pending.scale = clip->scale;
        pending.pathurl = clip->pathurl.toStdString();
        // A clip without its image still holds its place in the edit: a
        // plain panel of the clip's length.
        if (pending.imagePath.empty() || clip->pathurl.isEmpty() || !G3D::FileSystem::exists(pending.imagePath)) {
            // The message travels with the panel and is reported with its batch, which keeps the
            // report in clip order although the files are written by other threads.
            pending.missing = "Image not found: \"" + pending.name + "\"\n\"" + clip->pathurl.toStdString() +
                              "\" -> \"" + pending.imagePath + "\".\n";
            pending.panel = std::make_shared<Panel>(pending.name, canvas.width, canvas.height, canvas.defaults);
        } else {
            // The panel stays unset for now: the picture is loaded when its batch is prepared, so
            // a long edit does not hold all its images in memory at once.
            pending.image = true;
        }
        run.queue(std::move(pending));
    }
    // Has to end before the timing list is rebuilt, because the durations are set as the batches
    // are presented.
    run.finish();
    onMainThread([&] {
        if (std::shared_ptr<ProjectSettings> settings = project->settings())
            settings->updateTimingPanelDurationsList();
    });
}

// ---------------------------------------------------------------- audio

void FinalCutPro7Import::importXMLAudioTracks(QWorkspaceWidget* workspace) {
    // Adds the edit's audio tracks to the open project. First each clip is matched to a library or
    // a file, and the project is changed after that, so cancelling any of the dialogs leaves it as
    // it was.
    logStream() << "FinalCutPro7Import::importXMLAudioTracks\n";
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    if (!project || !g_customApplication)
        return;
    FinalCut7XML xml;
    std::string xmlPath;
    QString xmlError;
    if (!openEditXML(kSequenceFolderKey, xml, xmlPath, xmlError))
        return;

    bool external = false;
    std::set<std::string> libraries;
    {
        QClipImportLocationsDialog dialog(nullptr);
        dialog.setStyle(QApplication::style());
        dialog.setStyleSheet(QString());
        const int result = workspace ? workspace->runDialog(dialog) : dialog.exec();
        if (result != QDialog::Accepted)
            return;
        external = dialog.enternalCheckBox()->isChecked();
        // Holds the keys of the libraries to search. With the assets box off the set stays empty,
        // no library is tried, and every audio clip counts as unresolved.
        if (dialog.assetsCheckBox()->isChecked())
            for (const auto& [key, box] : dialog.libraryCheckBoxes())
                if (box && box->isChecked())
                    libraries.insert(key);
    }
    // Every frame time is divided by the timebase: refuse before anything
    // in the project changes.
    const int timebase = usableTimebase(workspace, xml);
    if (timebase <= 0)
        return;
    // The project keeps whole frame rates; audio lands where an NTSC edit
    // means it all the same.
    const bool ntsc = xml.project->ntsc.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;

    // Both maps are keyed by the clip's uuid and filled together. A clip in neither has no file
    // yet; an empty library key means that the file name is a complete path.
    std::map<std::string, std::string> clipLibrary;
    std::map<std::string, std::string> clipFile;
    std::deque<std::shared_ptr<FinalCut7XMLClip>> unresolved;
    const std::string projectFolder = G3D::FilePath::parent(project->currentFilePath());
    std::string primitive;
    application->primitiveAssetsFilePath(primitive);
    for (const auto& track : xml.tracks) {
        // Type 2 is the kind of track taken as audio, both here and in the loop that builds the
        // tracks.
        if (!track || track->type != 2)
            continue;
        for (const QString& uuid : track->clipUuids) {
            const std::shared_ptr<FinalCut7XMLClip> clip = clipOf(xml, uuid);
            if (!clip)
                continue;
            const std::string path = clip->pathurl.toStdString();
            std::string key;
            std::string name;
            bool found = false;
            // The search order decides when several libraries hold the file: the external ones in
            // project order, then the project's local assets, then the primitive ones. The first
            // match wins.
            for (const auto& library : project->externalAssetsFilePathsConst()) {
                if (!library || !libraries.count(library->uuid))
                    continue;
                if (FinalCutPro7Utils::getLocalAssetPath(library->path, path, name)) {
                    key = library->uuid;
                    found = true;
                    break;
                }
            }
            if (!found && libraries.count("local") &&
                FinalCutPro7Utils::getLocalAssetPath(projectFolder + project->localAssetsFilePath() + "/", path,
                                                     name)) {
                key = "local";
                found = true;
            }
            if (!found && libraries.count("primitive") && FinalCutPro7Utils::getLocalAssetPath(primitive, path, name)) {
                key = "primitive";
                found = true;
            }
            if (found) {
                clipLibrary[clip->uuid.toStdString()] = key;
                clipFile[clip->uuid.toStdString()] = name;
            } else {
                // Left for the media search below, which runs just if the user allowed files from
                // outside the libraries.
                unresolved.push_back(clip);
            }
        }
    }

    int notFound = 0;
    if (external) {
        std::deque<std::string> folders = {G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(xmlPath))};
        if (!FinalCutPro7Utils::getMediaPaths(unresolved, folders))
            return;
        for (const auto& clip : unresolved) {
            const std::string path = FinalCutPro7Utils::findMedia(folders, clip->pathurl);
            if (path.empty()) {
                ++notFound;
                continue;
            }
            clipLibrary[clip->uuid.toStdString()] = "";
            clipFile[clip->uuid.toStdString()] = path;
        }
    }

    // A single empty track is replaced by the imported ones instead of staying above them. Nothing
    // is lost, as it holds no clips.
    if (project->tracks().size() == 1 && project->tracks().front() && project->tracks().front()->clips().empty())
        project->removeTrack(project->tracks().front()->uuid());

    int number = 1;
    for (const auto& source : xml.tracks) {
        if (!source || source->type != 2)
            continue;
        // Numbered by audio track, so the names run 1, 2, 3 even when other tracks lie between
        // them in the edit.
        auto track = std::make_shared<Track>(G3D::format("FCP Audio Track %d", number++));
        track->setEnabled(source->enable);
        project->addTrack(track, -1);
        for (const QString& uuid : source->clipUuids) {
            const std::shared_ptr<FinalCut7XMLClip> item = clipOf(xml, uuid);
            if (!item)
                continue;
            auto clip = std::make_shared<Clip>(std::string(), std::string());
            clip->setLabel(item->name.toStdString());
            // The four times go through the same conversion and so stay in step. In an NTSC edit
            // at timebase 30, frame 90 lands at 3003000 microseconds, not 3000000.
            clip->setTimelineIn(microseconds(FinalCutPro7Utils::toFrames(item->timeStart), timebase, ntsc));
            clip->setTimelineOut(microseconds(FinalCutPro7Utils::toFrames(item->timeEnd), timebase, ntsc));
            clip->setClipIn(microseconds(FinalCutPro7Utils::toFrames(item->clipIn), timebase, ntsc));
            clip->setDuration(microseconds(FinalCutPro7Utils::toFrames(item->duration), timebase, ntsc));
            // The track holds just the clip's uuid and the project holds the clip, so both calls
            // are needed.
            track->addClip(clip->uuid());
            project->addClip(clip);

            const std::string key = item->uuid.toStdString();
            const auto library = clipLibrary.find(key);
            const auto file = clipFile.find(key);
            // A clip without a file still keeps its label and its place on the track; it merely
            // refers to no media.
            if (library == clipLibrary.end() || file == clipFile.end())
                continue;
            logStream() << "Found: " << library->second << "  " << file->second << "\n";
            clip->setReferenceLibraryUuid(library->second);
            clip->setReferenceFilename(file->second);
            std::string folder;
            // Starts as the file name itself, which is already the whole path for a file from
            // outside the libraries. For a library file getAssetFilePath is given it to fill in.
            std::string fullPath = file->second;
            if (!library->second.empty())
                application->getAssetFilePath(library->second, file->second, folder, fullPath);
            if (fullPath.empty())
                continue;
            // Set before the file is looked for, so a clip whose file is absent still records
            // where it was expected.
            clip->setFullFilepath(fullPath);
            if (!G3D::FileSystem::exists(fullPath))
                continue;
            // Opened off the interface thread; audio that could not be
            // opened has no length of its own, and the document's stays.
            ClipDataOpening::takeDuration(*project, clip->uuid(), ClipDataOpening::forProject(*project, fullPath),
                                          true);
        }
    }
    g_customApplication->updateUI_projectChanged();

    QMessageBox box(QMessageBox::Information, QString(),
                    notFound ? QObject::tr("Import Complete, ") + QString::number(notFound) +
                                   QObject::tr(" clips could not be found.")
                             : QObject::tr("Import Successful."),
                    QMessageBox::Ok);
    if (workspace)
        workspace->runMessageBox(box);
    else
        box.exec();
}

// ---------------------------------------------------------------- timing

namespace {

// Substring either way; an empty text counts as found, as in the edit's
// own matching.
bool overlaps(const std::string& a, const std::string& b) {
    return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// A panel whose name equals text, else the first in name order whose name
// and text overlap.
std::shared_ptr<Panel> panelNamed(const std::map<std::string, std::shared_ptr<Panel>>& panelsByName,
                                  const std::string& text) {
    // The exact name has to be tried first. With panels "Panel 1" and "Panel 10", the text "Panel
    // 10" also overlaps "Panel 1", which comes earlier in name order and would be taken instead.
    const auto exact = panelsByName.find(text);
    if (exact != panelsByName.end() && exact->second)
        return exact->second;
    for (const auto& [name, panel] : panelsByName)
        if (panel && overlaps(name, text))
            return panel;
    return nullptr;
}

// Drops one extension of three or four characters.
void stripExtension(QString& name) {
    // Takes off at most one extension, unlike panelName: "a.jpeg.png" becomes "a.jpeg". The length
    // checks keep the index inside short names.
    const int n = int(name.size());
    if (n >= 4 && name[n - 4] == u'.')
        name.chop(4);
    else if (n >= 5 && name[n - 5] == u'.')
        name.chop(5);
}

// Empty for a project without a folder: its panels are not written.
std::string temporaryPath(ProjectPanelManager& manager, const std::string& name) {
    // New files are written under a temporary name first, because a clip's new name may still
    // belong to another panel's file. If panels A and B swap names, A is written as B's name plus
    // ".temp" and B as A's, and neither overwrites the other. importXMLPanelTiming takes the
    // ending off once all clips are done.
    const std::string path = manager.panelFilePathForName(name);
    return path.empty() ? path : path + ".temp";
}

// A panel without a file (every panel of a project without one) takes its
// new name in memory: its file is written, under that name, at the save the
// project asks for. Any other panel's file is rewritten under the name.
bool renamePanel(Panel& panel, std::string& errors, const std::string& name, const std::string& path) {
    if (panel.currentFilePath().empty()) {
        panel.setName(name);
        return true;
    }
    return panel.rename(errors, name, path);
}

} // namespace

// Chooses a target for each clip, from the surest evidence to the weakest: 0 for a panel found by
// uuid, 2 by the media's file name, 1 by the clip's name, 4 for an image to bring in. The steps
// after the first act just on a clip still at 5, the value for no target, so clips have to arrive
// with 5 for them to take part.
void FinalCutPro7Import::matchClips(std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips,
                                    const std::map<std::string, std::shared_ptr<Panel>>& panelsByUuid,
                                    const std::map<std::string, std::shared_ptr<Panel>>& panelsByName) {
    for (const auto& clip : clips) {
        if (!clip)
            continue;
        for (const QString& text : clip->uuids) {
            // Brings the edit's uuid to the form of the map's keys, lower case and in braces:
            // "AB12" is looked up as "{ab12}".
            const std::string uuid = "{" + G3D::toLower(text.toStdString()) + "}";
            if (panelsByUuid.count(uuid)) {
                clip->targetType = 0;
                clip->targetPanelUuid = uuid;
                break;
            }
        }
        if (clip->targetType == 5 && !clip->pathurl.isEmpty()) {
            if (std::shared_ptr<Panel> panel =
                    panelNamed(panelsByName, G3D::FilePath::base(clip->pathurl.toStdString()))) {
                clip->targetType = 2;
                clip->targetPanelUuid = panel->uuid();
            }
        }
        if (clip->targetType == 5) {
            if (std::shared_ptr<Panel> panel = panelNamed(panelsByName, clip->name.toStdString())) {
                clip->targetType = 1;
                clip->targetPanelUuid = panel->uuid();
            }
        }
        // No panel fits but the clip names a media file, so the file itself is to be imported. A
        // clip without one stays at 5 and ends as a blank panel.
        if (clip->targetType == 5 && !clip->pathurl.isEmpty()) {
            clip->targetType = 4;
            clip->targetMediaPath = clip->pathurl.toStdString();
        }
    }
}

// Returns the clips with a blank one put into each gap, and writes the settled times back into the
// clips, so later code can subtract them without meeting -1. Clips at 0 to 24 and 48 to 72 give
// three entries: 0 to 24, a blank from 24 to 48, and 48 to 72. The clips are shared with the
// caller, whose own list shows the new times too.
std::deque<std::shared_ptr<FinalCut7XMLClip>>
FinalCutPro7Import::withBlankClips(const std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips) {
    std::deque<std::shared_ptr<FinalCut7XMLClip>> list;
    int64_t position = 0;
    int blank = 1;
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::shared_ptr<FinalCut7XMLClip>& clip = clips[i];
        if (!clip)
            continue;
        const FinalCut7XMLClip* next = i + 1 < clips.size() ? clips[i + 1].get() : nullptr;
        const CutPoints cut = resolveCutPoints(*clip, next, position);
        if (cut.start > position) {
            auto gap = std::make_shared<FinalCut7XMLClip>();
            gap->name = QString::fromStdString(G3D::format("Blank Panel %d", blank++));
            gap->timeStart = QString::number(position);
            gap->timeEnd = QString::number(cut.start);
            // The edit has no uuid for a gap, so the numbered name serves as one; the counter
            // keeps it different from the other gaps.
            gap->uuid = gap->name;
            list.push_back(gap);
        }
        clip->timeStart = QString::number(cut.start);
        clip->timeEnd = QString::number(cut.end);
        list.push_back(clip);
        position = cut.end;
    }
    return list;
}

// Rebuilds the open project's panel order and lengths from an edit. Up to the line that clears the
// panel list, each return leaves the project unchanged; after it the method runs through to the
// end.
void FinalCutPro7Import::importXMLPanelTiming(QWorkspaceWidget* workspace) {
    logStream() << "FinalCutPro7Import::importXMLPanelTiming\n";
    Application* application = Application::current();
    Project* project = application ? application->project() : nullptr;
    auto* manager =
        g_customApplication ? dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager()) : nullptr;
    if (!workspace || !project || !manager)
        return;
    {
        QMessageBox box(QMessageBox::Question, QString(),
                        QObject::tr("The updating of a project timing is not undoable.\n\nDo you wish to continue?"),
                        QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        if (workspace->runMessageBox(box) != box.button(QMessageBox::Yes))
            return;
    }
    FinalCut7XML xml;
    std::string xmlPath;
    QString xmlError;
    if (!openEditXML(kTimingFolderKey, xml, xmlPath, xmlError))
        return;
    const int trackIndex = FinalCutPro7Utils::selectTrack(xml.tracks);
    if (trackIndex < 0 || size_t(trackIndex) >= xml.tracks.size() || !xml.tracks[size_t(trackIndex)])
        return;
    const FinalCut7XMLTrack& track = *xml.tracks[size_t(trackIndex)];
    if (track.clipUuids.empty()) {
        showBox(workspace, QMessageBox::Critical, QObject::tr("Error"),
                QObject::tr("No still image clips in edit's track. ") + xmlError);
        return;
    }
    const int timebase = usableTimebase(workspace, xml);
    if (timebase <= 0)
        return;

    // A copy of the list, taken because the project's own is emptied below. It keeps the panels
    // alive meanwhile and later shows which of them the edit did not use.
    const std::deque<std::shared_ptr<Panel>> startingOrder = project->panels();
    std::map<std::string, std::shared_ptr<Panel>> panelsByUuid;
    std::map<std::string, std::shared_ptr<Panel>> panelsByName;
    for (const auto& panel : startingOrder) {
        if (!panel)
            continue;
        panelsByUuid[panel->uuid()] = panel;
        // Where panels share a name, the later one in project order takes the entry. The uuid map
        // keeps them all.
        panelsByName[panel->name()] = panel;
    }
    std::deque<std::shared_ptr<FinalCut7XMLClip>> collected;
    for (const QString& uuid : track.clipUuids)
        if (std::shared_ptr<FinalCut7XMLClip> clip = clipOf(xml, uuid))
            collected.push_back(clip);
    matchClips(collected, panelsByUuid, panelsByName);
    // Follows the matching, so that a blank's name is not compared with the names of the project's
    // panels.
    std::deque<std::shared_ptr<FinalCut7XMLClip>> clips = withBlankClips(collected);

    bool reincrement = false;
    bool skipUnknownMedia = false;
    {
        QManageFinalCutPro7Dialog dialog(nullptr, clips);
        dialog.setWindowTitle(QObject::tr("Manage Final Cut Pro 7 XML file Import"));
        dialog.setStyle(QApplication::style());
        dialog.setStyleSheet(QString());
        if (workspace->runDialog(dialog) != QDialog::Accepted)
            return;
        // Brings the dialog's choices into its clips, so it has to come before they are read back.
        dialog.updateClips();
        clips = dialog.clips();
        reincrement = dialog.reincrementPanelNames();
        skipUnknownMedia = dialog.findUnkownMedia();
    }
    // Done after the matching and the dialog, which work with the names as the edit gives them.
    // From here on the name is the one the panel will get.
    for (const auto& clip : clips)
        if (clip)
            stripExtension(clip->name);

    std::deque<std::string> folders;
    // With this choice no images are brought in: clips waiting for an import go back to 5 and
    // become blank panels of the same length.
    if (skipUnknownMedia) {
        for (const auto& clip : clips)
            if (clip && clip->targetType == 4)
                clip->targetType = 5;
    } else {
        std::deque<std::shared_ptr<FinalCut7XMLClip>> imports;
        for (const auto& clip : clips)
            if (clip && clip->targetType == 4)
                imports.push_back(clip);
        if (!imports.empty()) {
            // The media search starts where the edit is.
            folders.push_back(G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(xmlPath)));
            // The last point at which the user can leave without a change to the project.
            if (!FinalCutPro7Utils::getMediaPaths(imports, folders))
                return;
        }
    }

    std::map<std::shared_ptr<Panel>, bool> usedPanels;
    std::deque<std::shared_ptr<Panel>> temporaryPanels;
    // The job appends the panels one by one in edit order, so it has to start from an empty list.
    // Panels that find no place live on in startingOrder.
    project->panels().clear();
    {
        QImportFinalCut7XMLTimingProgressBarThread job(workspace, &clips, &panelsByUuid, &usedPanels, &temporaryPanels,
                                                       &folders);
        {
            QProgressBarDialog dialog(workspace->workspaceWindow(), &job, QObject::tr("Processing Re-timing..."));
            dialog.exec();
        }
        job.showErrorDialog(QObject::tr("The following issues occurred during media importing:"));
    }

    // Taken before the unused panels are put in front, so that the renumbering at the end covers
    // just the panels placed by the edit.
    const std::vector<std::string> placed = project->allPanelsUuids();
    std::deque<std::shared_ptr<Panel>> unused;
    for (const auto& panel : startingOrder)
        if (panel && !usedPanels.count(panel))
            unused.push_back(panel);
    std::string renameErrors;
    if (!unused.empty()) {
        std::string list;
        for (const auto& panel : unused)
            list += "\"" + panel->name() + "\".\n";
        QMessageBox box(QMessageBox::Warning, QString(),
                        QObject::tr("Unused Panels exist. Do you wish to retain the following unused panels:"),
                        QMessageBox::Yes | QMessageBox::No);
        // A long list would make the box taller than the screen, so above 19 names it shows the
        // count and puts the list under the details.
        if (unused.size() > 19) {
            box.setInformativeText(QString::number(unused.size()) + QObject::tr(" unused panels."));
            box.setDetailedText(toQ(list));
        } else {
            box.setInformativeText(toQ(list));
        }
        box.setDefaultButton(QMessageBox::Yes);
        if (workspace->runMessageBox(box) == box.button(QMessageBox::Yes)) {
            for (const auto& panel : unused) {
                const std::string name = "unused_" + panel->name();
                std::shared_ptr<Panel> kept = panel;
                renamePanel(*kept, renameErrors, name, temporaryPath(*manager, name));
                temporaryPanels.push_back(kept);
                // Each one goes to the very front, so the unused panels A and B end up as B, A
                // ahead of the edit. Their length of 0 keeps them from shifting its timing.
                project->panels().push_front(kept);
                project->settings()->setCustomTimingPanelDuration(kept->uuid(), 0);
            }
        } else {
            // The files are removed before the temporary ones get their final names. A placed
            // panel may have taken over the name of an unused one, and removing afterwards would
            // delete the new file.
            for (const auto& panel : unused)
                if (!panel->currentFilePath().empty())
                    G3D::FileSystem::removeFile(panel->currentFilePath());
        }
    }
    static const std::string kTemp = ".temp";
    for (const auto& panel : temporaryPanels) {
        const std::string path = panel ? panel->currentFilePath() : std::string();
        // The length is compared first, so the subtraction cannot go below zero. Panels without a
        // file, or with one not under a temporary name, are passed over.
        if (path.size() > kTemp.size() && path.compare(path.size() - kTemp.size(), kTemp.size(), kTemp) == 0)
            panel->rename(renameErrors, panel->name(), path.substr(0, path.size() - kTemp.size()));
    }

    if (std::shared_ptr<ProjectSettings> settings = project->settings()) {
        settings->setPlaybackType(ProjectPlaybackTypeCustom);
        settings->setFramesPerSecond(timebase);
        settings->setFixedPlaybackFrameInterval(timebase * 2);
        settings->setCustomTimingDefaultDuration(timebase * 2);
        settings->updateTimingPanelDurationsList();
    }
    project->setChangedSinceSave(true);
    if (!project->panels().empty() && project->panels().front()) {
        std::shared_ptr<Panel> first = project->panels().front();
        project->setCurrentPanelUuid(first->uuid(), true, true);
        workspace->setPanel(first, true, false, false, false);
    } else {
        project->setCurrentPanelUuid(std::string(), true, true);
        workspace->setPanel(nullptr, true, false, false, false);
    }
    // Saved before any renumbering, so the files are in their final places when the names change
    // again; the renumbered project is then saved a second time.
    workspace->saveAll(false, true);
    if (reincrement) {
        std::map<std::string, bool> selection;
        for (const std::string& uuid : placed)
            selection[uuid] = true;
        workspace->setPanelsNameIncremental(selection, 10, true);
        workspace->saveAll(false, true);
    }
    g_customApplication->updateUI_projectChanged();

    // Holds the problems from renaming the unused panels and from the final move. Those of the job
    // have been shown already by its own dialog.
    if (!renameErrors.empty()) {
        QMessageBox box(QMessageBox::Warning, QString(), QObject::tr("The Following issues occurred during import:"),
                        QMessageBox::Ok);
        const int lines = int(std::count(renameErrors.begin(), renameErrors.end(), '\n'));
        if (lines > 19) {
            box.setInformativeText(QString::number(lines) + QObject::tr(" issues occurred during import."));
            box.setDetailedText(toQ(renameErrors));
        } else {
            box.setInformativeText(toQ(renameErrors));
        }
        workspace->runMessageBox(box);
    } else {
        showBox(workspace, QMessageBox::Information, QObject::tr("Message"),
                QObject::tr("Timing updated successfully."));
    }
}

QImportFinalCut7XMLTimingProgressBarThread::QImportFinalCut7XMLTimingProgressBarThread(
    QWorkspaceWidget* workspace, std::deque<std::shared_ptr<FinalCut7XMLClip>>* clips,
    std::map<std::string, std::shared_ptr<Panel>>* panelsByUuid, std::map<std::shared_ptr<Panel>, bool>* usedPanels,
    std::deque<std::shared_ptr<Panel>>* temporaryPanels, std::deque<std::string>* folders)
    : QFinalCut7XMLImportProgressBarThread(workspace), m_clips(clips), m_panelsByUuid(panelsByUuid),
      m_usedPanels(usedPanels), m_temporaryPanels(temporaryPanels), m_folders(folders) {}

// Walks the clips in edit order and places one panel for each: an existing panel, a copy of one
// already placed, an imported image, or a blank. A target that fails turns into type 5 and drops
// down to the blank at the end of the loop, so the clip's time in the edit is kept.
void QImportFinalCut7XMLTimingProgressBarThread::exec() {
    logStream() << "QImportFinalCut7XMLTimingProgressBarThread::exec\n";
    if (!m_workspace || !m_clips || !m_panelsByUuid || !m_usedPanels || !m_temporaryPanels || !m_folders)
        return;
    Project* project = nullptr;
    QProjectPanelManager* manager = nullptr;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::shared_ptr<ProjectDefaults> defaults;
    std::string projectParent;
    // The project belongs to the interface thread, so what the loop needs from it is copied out in
    // one turn.
    onMainThread([&] {
        project = Application::current() ? Application::current()->project() : nullptr;
        manager = g_customApplication ? dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager())
                                      : nullptr;
        if (!project)
            return;
        canvasWidth = project->defaultCanvasWidth();
        canvasHeight = project->defaultCanvasheight();
        defaults = project->defaults();
        projectParent = G3D::FilePath::parent(project->currentFilePath());
    });
    if (!project || !manager) {
        setSucess(false);
        return;
    }
    const bool validate = validateSaves();
    const float step = m_clips->empty() ? 0.0f : 100.0f / float(m_clips->size());
    FinalCutPro7Import::PanelNames usedNames;
    // Appends a placed panel with its clip's length, on the GUI thread.
    auto place = [&](const std::shared_ptr<Panel>& panel, const FinalCut7XMLClip& clip) {
        // One side is widened to 64 bits before subtracting, so that extreme frame numbers cannot
        // overflow an int; clampFrames then brings the result into range.
        const int frames = FinalCutPro7Import::clampFrames(int64_t(FinalCutPro7Utils::toFrames(clip.timeEnd)) -
                                                           FinalCutPro7Utils::toFrames(clip.timeStart));
        onMainThread([&] {
            project->panels().push_back(panel);
            if (std::shared_ptr<ProjectSettings> settings = project->settings())
                settings->setCustomTimingPanelDuration(panel->uuid(), frames);
            (*m_usedPanels)[panel] = true;
        });
    };
    // Counts from 1, so that the last clip brings the bar to its full value. Each way through the
    // loop that goes on to the next clip has to advance it.
    int i = 1;
    bool stopped = false;
    for (const auto& clip : *m_clips) {
        if (!clip) {
            setValue(int(float(i++) * step));
            continue;
        }
        // Taken for each clip in order, also when the panel already has this name, so that a later
        // clip of the same name gets a number and a file of its own.
        const std::string name = usedNames.take(clip->name.toStdString());
        const std::string temporary = temporaryPath(*manager, name);

        int type = clip->targetType;
        if (type >= 0 && type <= 3) {
            const auto found = m_panelsByUuid->find(clip->targetPanelUuid);
            // The panel may be gone from the map, or the clip may have no panel chosen. Either way
            // the clip becomes a blank panel.
            if (found == m_panelsByUuid->end()) {
                type = 5;
            } else if (!found->second) {
                appendError("Clip Panel invalid \"" + name + "\".\n");
                type = 5;
            } else {
                std::shared_ptr<Panel> panel = found->second;
                bool taken = false;
                // Read on the interface thread because place writes the map there.
                onMainThread([&] { taken = m_usedPanels->count(panel) != 0; });
                std::string errors;
                if (taken) {
                    // A panel used twice in the edit: the copy has its own
                    // uuid and file.
                    std::shared_ptr<Panel> copy;
                    onMainThread([&] {
                        copy = std::make_shared<Panel>(*panel, false);
                        // Canvas and stage are loaded because the copy is about to be saved as a
                        // file of its own, under the path set just below.
                        copy->loadCanvas();
                        copy->loadStage();
                        project->setChangedSinceSave(true);
                        copy->setName(name);
                        copy->setCurrentFilePath(temporary);
                    });
                    if (!folderAllowed(projectParent)) {
                        // Leaves the loop with this and the remaining clips unplaced. The flag
                        // also skips the final step on the manager.
                        stopped = true;
                        break;
                    }
                    manager->savePanel(copy, validate, true, errors);
                    appendError(errors);
                    onMainThread([&] { m_temporaryPanels->push_back(copy); });
                    panel = copy;
                } else if (panel->name() != name) {
                    // The file, where the panel has one, is rewritten here;
                    // a name in memory is set where the interface reads it.
                    if (panel->currentFilePath().empty())
                        onMainThread([&] { panel->setName(name); });
                    else
                        panel->rename(errors, name, temporary);
                    appendError(errors);
                    onMainThread([&] { m_temporaryPanels->push_back(panel); });
                }
                place(panel, *clip);
                setValue(int(float(i++) * step));
                continue;
            }
        }
        // Three things can stop an import: the file is absent, it is refused before loading, or it
        // does not decode. Each is reported, and the clip goes on as a blank.
        if (type == 4) {
            const std::string imagePath =
                FinalCutPro7Utils::findMedia(*m_folders, QString::fromStdString(clip->targetMediaPath));
            G3D::Image::initFreeImage();
            fipImage image(FIT_BITMAP);
            if (imagePath.empty() || !G3D::FileSystem::exists(imagePath)) {
                appendError("Image file not found: \"" + imagePath + "\".\n");
                type = 5;
            } else if (const std::string refused = FinalCutPro7Sequence::stillRefusal(imagePath); !refused.empty()) {
                appendError(refused + "\n");
                type = 5;
            } else if (std::string unreadable; !FinalCutPro7Sequence::loadStill(image, imagePath, unreadable)) {
                // A file of no picture format is said by its own line; one
                // that fails to decode by the import's line and the reason.
                const std::string refusal = G3D::Image::pictureRefusal(imagePath);
                appendError(refusal.empty() ? "Image not in recognisable format: \"" + imagePath + "\".\n" + unreadable
                                            : unreadable);
                type = 5;
            } else {
                auto panel = std::make_shared<Panel>(name, canvasWidth, canvasHeight, defaults);
                FinalCutPro7Import::placeImage(*panel, image, clip->scale);
                // The pixels are in the layer now, so the image's own copy is let go before
                // previews and saving need memory.
                image.clear();
                // The layer's preview is made before the panel's preview is requested, and on the
                // interface thread.
                onMainThread([&] {
                    Canvas* canvas = panel->canvas();
                    std::shared_ptr<Layer> layer = canvas ? canvas->getLayer(0) : nullptr;
                    if (layer)
                        m_workspace->generateLayerPreview(layer);
                });
                requestPanelPreview(panel);
                panel->setCurrentFilePath(temporary);
                onMainThread([&] { m_temporaryPanels->push_back(panel); });
                std::string errors;
                // A refusal puts its reason into errors and skips the save. The panel is placed
                // all the same, so the order and timing of the edit stay whole.
                if (!manager->refusedWithoutPanelFolder(*panel, errors))
                    panel->save(errors, validate);
                appendError(errors);
                place(panel, *clip);
                setValue(int(float(i++) * step));
                continue;
            }
        }
        // Reached by clips with no target and by those whose target failed above. The panel
        // carries the clip's name and length and has an empty canvas.
        auto blank = std::make_shared<Panel>(name, canvasWidth, canvasHeight, defaults);
        blank->setCurrentFilePath(temporary);
        std::string errors;
        if (!manager->refusedWithoutPanelFolder(*blank, errors))
            blank->save(errors, validate);
        appendError(errors);
        onMainThread([&] { m_temporaryPanels->push_back(blank); });
        requestPanelPreview(blank);
        place(blank, *clip);
        setValue(int(float(i++) * step));
    }
    // Done once, after the last clip, since the list of panels was changed here directly and the
    // manager has to catch up with it.
    if (!stopped)
        onMainThread([&] { manager->rebuildLoadedPanels(true); });
}
