/*
 * Runs the exports chosen in the settings one after another: images, video, project XML, Final Cut
 * edit, 3D scene, PDF and project copy. exec() first checks the export folder and sets the
 * progress range, then calls one method per job; these share the settings, the folder path, the
 * progress value and the error text, and a failure in one does not keep the next from running.
 * imagePanels() and imageFileName() serve both the image export and the Final Cut edit, so that
 * the edit links the names the image export writes.
 */
#include "UI/QExportProgressBarThread.h"

#include "App/App/Application.h"
#include "App/App/ProjectPanelManager.h"
#include "App/App/Workspace.h"
#include "App/Drawing/DrawSkiaCanvasGuidesOverlays.h"
#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Core/Canvas.h"
#include "Core/Layer.h"
#include "Core/Log.h"
#include "Core/PSD.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectSettings.h"
#include "Core/SimpleImage.h"
#include "UI/FinalCutPro7Export.h"
#include "UI/FreshFile.h"
#include "UI/MovieUtils.h"
#include "UI/PDFUtils.h"
#include "UI/ProjectXMLUtils.h"
#include "UI/QCustomApplication.h"
#include "UI/QXmlStreamWriterPlus.h"
#include "Viewport/CanvasBaseSettings.h"

#include <FreeImage.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

namespace fs = std::filesystem;


// FreeImage's JPEG quality flags by the row of the quality list.
int jpegFlags(int row, bool hiQualityChroma) {
    // Best quality first, in the order of the rows: row 0 is superb, row 4 is bad. Reordering the
    // list in the dialog means reordering this table too.
    static const int kQuality[] = {JPEG_QUALITYSUPERB, JPEG_QUALITYGOOD, JPEG_QUALITYNORMAL, JPEG_QUALITYAVERAGE,
                                   JPEG_QUALITYBAD};
    // A row outside 0 to 4 gives no quality flag, which leaves FreeImage at its default quality
    // instead of reading past the table.
    int flags = row >= 0 && row < 5 ? kQuality[row] : 0;
    if (hiQualityChroma)
        flags |= JPEG_SUBSAMPLING_444;
    return flags;
}

const char* kindEnding(QExportProgressBarThread::ImageKind kind) {
    switch (kind) {
    case QExportProgressBarThread::ImageKind::CanvasOnly:
        return "_canvas";
    case QExportProgressBarThread::ImageKind::StageOnly:
        return "_stage";
    // The full image has no ending, so the three kinds of one panel get different names:
    // "Shot.png", "Shot_canvas.png" and "Shot_stage.png".
    default:
        return "";
    }
}

// Moves a finished temporary file over its target; false (the temporary
// file removed) when that fails.
bool moveIntoPlace(const std::string& temp, const std::string& target) {
    std::error_code error;
    // A rename replaces an existing target in one step, so a reader sees the old file or the
    // complete new one. It works because the temporary file lies beside its target, on the same
    // file system.
    fs::rename(fs::path(temp), fs::path(target), error);
    if (error) {
        // The error object is passed again just to keep remove from throwing; the result is false
        // whether or not the temporary file could be removed.
        fs::remove(fs::path(temp), error);
        return false;
    }
    return true;
}

// The same path whatever the spelling: absolute and without "." or "..";
// symbolic links resolved for the part that exists.
QString canonicalOrClean(const QString& path) {
    // Qt returns an empty canonical path for something that does not exist. The cleaned absolute
    // path is used then, so "/a/b/../c" still becomes "/a/c" and can be compared.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// Makes path a folder of its own: a link planted at the name is removed
// (never followed, so nothing is written where it leads), then the folder is
// made with any missing parents. An existing folder is kept.
bool makeOwnFolder(const QString& path) {
    std::error_code error;
    const fs::path at(path.toStdString());
    // symlink_status looks at the link itself, where status would look at what it points to. If
    // the link cannot be removed the function stops before mkpath, which would accept a link to a
    // folder as the folder.
    if (fs::is_symlink(fs::symlink_status(at, error)) && !fs::remove(at, error))
        return false;
    return QDir().mkpath(path);
}

} // namespace

QExportProgressBarThread::QExportProgressBarThread(QWorkspaceWidget* workspace, const ExportSettings& settings)
    : m_workspace(workspace), m_settings(settings) {
    // Without an application or a project the members stay empty, and exec() returns at once.
    if (Application* app = Application::current()) {
        m_project = app->project();
        m_manager = app->projectPanelManager();
    }
    if (m_project) {
        // The current panel is noted here, once. The Current range and releasePanel() go by this
        // uuid, so choosing another panel during the job changes neither.
        m_currentPanelUuid = m_project->currentPanelUuid();
        // Brought up to date here, on the GUI thread, whose views read the
        // list while the job runs.
        if (std::shared_ptr<ProjectSettings> projectSettings = m_project->settings())
            projectSettings->updateTimingPanelDurationsList();
    }
}

QExportProgressBarThread::~QExportProgressBarThread() = default;

void QExportProgressBarThread::fail(const std::string& line) {
    // Records the failure and returns: it does not stop the job, so a caller that cannot go on has
    // to return by itself. The line comes without a newline, which is added here.
    setSucess(false);
    appendError(line + "\n");
}

bool QExportProgressBarThread::prepareExportFolder(std::string& folder, std::string& reason) const {
    // On failure, folder names the place the reason is about: the parent until it has passed its
    // check, the export folder after that. exec() puts both into one message.
    std::error_code error;
    const fs::path parent(m_settings.parentDirectory);
    folder = m_settings.parentDirectory;
    if (m_settings.parentDirectory.empty() || !fs::is_directory(parent, error)) {
        // The check may fail without an error code, for example when the path is empty, which
        // skips is_directory. The reason is then chosen here: ENOTDIR when something other than a
        // folder has the name, ENOENT when nothing has.
        reason = error ? error.message() : std::strerror(fs::exists(parent) ? ENOTDIR : ENOENT);
        return false;
    }
    folder = m_exportFolder;
    if (!m_settings.directoryName.empty() && !fs::is_directory(fs::path(m_exportFolder), error)) {
        // One level is enough, as the parent is known to exist. The error is tested and not the
        // return value, because create_directory also returns false when the folder is already
        // there.
        if (fs::create_directory(fs::path(m_exportFolder), error); error) {
            reason = error.message();
            return false;
        }
    }
    // A folder that is there may still refuse new files (a read-only
    // mount, no write permission); the system gives the reason.
    if (::access(m_exportFolder.c_str(), W_OK) != 0) {
        // errno is read straight after access(), before another call can change it.
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

void QExportProgressBarThread::exec() {
    if (!m_workspace || !m_project)
        return;

    // The parent folder must exist; the export folder in it is made when
    // missing and kept when it is there. Either must take new files. An
    // export that can write nothing (only the copy of a project that has no
    // folder yet) makes no folder: it says why at once.
    m_exportFolder = m_settings.exportFolder();
    const bool writesFiles = m_settings.exportImages || m_settings.exportVideo || m_settings.exportProjectXML ||
                             m_settings.exportFinalCutProXML || m_settings.exportScene3D || m_settings.exportPDF ||
                             (m_settings.exportProjectCopy && !m_project->projectFolder().empty());
    if (!writesFiles) {
        // One step, which exportProject() takes at its end even when it fails, so the bar still
        // fills.
        setMax(1);
        if (m_settings.exportProjectCopy)
            exportProject();
        return;
    }
    std::string folder;
    std::string reason;
    if (!prepareExportFolder(folder, reason)) {
        fail(std::string(kCouldNotWrite) + " \"" + folder + "\": " + reason + ".");
        return;
    }

    // The number of panels in the chosen range, before any are left out for having no duration.
    size_t count = m_project->panelCount();
    if (m_settings.panelRange == ExportPanelRange::Selected)
        count = m_project->selectedPanelsUuids().size();
    else if (m_settings.panelRange == ExportPanelRange::Current)
        count = 1;
    setValue(0);
    // One step per panel for each of the five jobs listed and one for the project copy. With 12
    // panels, images, PDF and the copy give 12 + 12 + 1 = 25. The Final Cut edit is not in the sum
    // because exportFinalCutProXML() does not move the progress value.
    int maximum = 0;
    for (bool counted : {m_settings.exportImages, m_settings.exportVideo, m_settings.exportProjectXML,
                         m_settings.exportScene3D, m_settings.exportPDF})
        if (counted)
            maximum += int(count);
    if (m_settings.exportProjectCopy)
        maximum += 1;
    setMax(maximum);

    if (m_settings.exportImages)
        exportImages();
    if (m_settings.exportVideo)
        exportVideo();
    if (m_settings.exportProjectXML)
        exportProjectXML();
    if (m_settings.exportFinalCutProXML)
        exportFinalCutProXML();
    if (m_settings.exportScene3D)
        export3DScene();
    if (m_settings.exportPDF)
        exportPDF();
    if (m_settings.exportProjectCopy)
        exportProject();
}

void QExportProgressBarThread::getExportPanels(std::map<std::string, bool>& panels) const {
    // The map form answers whether a panel is wanted: callers test whether the uuid is present
    // with count(), or walk the keys. It is sorted by uuid, so it says nothing about the order of
    // the panels.
    panels.clear();
    if (!m_project)
        return;
    switch (m_settings.panelRange) {
    case ExportPanelRange::Selected:
        // Entries marked false are dropped here, since a caller using count() would take their
        // mere presence as a yes.
        for (const auto& [uuid, selected] : m_project->currentSelectedPanelsUuids())
            if (selected)
                panels[uuid] = true;
        break;
    case ExportPanelRange::Current:
        if (!m_currentPanelUuid.empty())
            panels[m_currentPanelUuid] = true;
        break;
    case ExportPanelRange::All:
        m_project->allPanelsUuids(panels);
        break;
    }
}

void QExportProgressBarThread::getExportPanels(std::vector<std::string>& panels) const {
    // The list form, for the PDF export, keeps the order in which the project hands out the
    // panels. A Current range without a current panel leaves it empty.
    panels.clear();
    if (!m_project)
        return;
    switch (m_settings.panelRange) {
    case ExportPanelRange::Selected:
        m_project->selectedPanels(panels);
        break;
    case ExportPanelRange::Current:
        if (!m_currentPanelUuid.empty())
            panels.push_back(m_currentPanelUuid);
        break;
    case ExportPanelRange::All:
        m_project->allPanelsUuids(panels);
        break;
    }
}

std::string QExportProgressBarThread::imageFileName(const ExportSettings& settings, int position,
                                                    const std::string& panelName, ImageKind kind,
                                                    const std::string& extension) {
    // The parts are joined as number, name prefix, panel name, kind ending, suffix and extension.
    // Position 4 with the number on, the prefix "A_", the panel "Shot", the canvas kind, the
    // suffix "_v2" and "png" gives "005-A_Shot_canvas_v2.png".
    std::string head;
    if (settings.prefixSequencePosition) {
        // Room enough for any position: ten digits, the dash and the final zero take 12 bytes.
        // Three digits are a minimum, so position 999 gives "1000-".
        char number[16];
        std::snprintf(number, sizeof number, "%03d-", position + 1);
        head = number;
    }
    head += settings.namePrefix();
    const std::string tail = std::string(kindEnding(kind)) + settings.fileNameSuffix + "." + extension;
    // Sizes are in bytes, not characters, so an accented letter in UTF-8 counts more than once.
    // Prefix, ending, suffix and extension are kept whole; the panel name alone is shortened to
    // what they leave.
    const size_t fixed = head.size() + tail.size();
    // At least one byte must be left for the panel name. An empty result tells the caller that no
    // name is possible: exportImages() reports it, and editXMLImageNames() leaves the panel out.
    if (fixed >= kMaxFileNameBytes)
        return std::string();
    return head + G3D::FilePath::makeLegalFilename(panelName, kMaxFileNameBytes - fixed) + tail;
}

QExportProgressBarThread::ImageKind QExportProgressBarThread::editXMLImageKind(const ExportSettings& settings) {
    // The edit links one image per panel, and the full one is preferred, then the canvas, then the
    // stage. With canvas and stage chosen but not full, it links the "_canvas" files. When no
    // images are exported it still uses the names of full images.
    if (settings.fullImage || !settings.exportImages)
        return ImageKind::Full;
    if (settings.canvasImage)
        return ImageKind::CanvasOnly;
    return settings.stageImage ? ImageKind::StageOnly : ImageKind::Full;
}

ProjectPlaybackType QExportProgressBarThread::editXMLTiming(const ExportSettings& settings) {
    // Audio in the edit forces the custom timing, whatever playback type is set. imagePanels() and
    // exportFinalCutProXML() both ask here, so they agree on which panels last any frames.
    return settings.finalCutEditAudio || settings.finalCutEditPlaybackType == 1 ? ProjectPlaybackTypeCustom
                                                                                 : ProjectPlaybackTypeFixed;
}

std::vector<QExportProgressBarThread::KeptPanel> QExportProgressBarThread::imagePanels() const {
    std::vector<KeptPanel> kept;
    std::shared_ptr<ProjectSettings> projectSettings = m_project ? m_project->settings() : nullptr;
    if (!projectSettings)
        return kept;
    // Used as a set: a panel is kept when its uuid is in it.
    std::map<std::string, bool> wanted;
    getExportPanels(wanted);
    // The edit may time its clips otherwise than the project plays: a panel
    // that lasts frames there is written, so that its clip is not offline.
    const bool editLinksImages = m_settings.exportFinalCutProXML && m_settings.finalCutEditPanels;
    // Two timings are followed side by side, each with its own running frame count: the project's
    // own playback and the one the edit will use.
    const ProjectPlaybackType playTiming = projectSettings->playbackType();
    const ProjectPlaybackType editTiming = editXMLTiming(m_settings);
    int64_t playedFrames = 0;
    int64_t editedFrames = 0;
    // A copy: the views on the GUI thread keep using the list while the job runs.
    const std::deque<std::shared_ptr<Panel>> panels = m_project->panels();
    for (size_t i = 0; i < panels.size(); ++i) {
        const std::shared_ptr<Panel>& panel = panels[i];
        if (!panel)
            continue;
        // Both calls come before the test that may skip the panel. The frame counts are handed on
        // from panel to panel, so a panel outside the chosen range has to pass through them as
        // well.
        const bool played = projectSettings->advancePastPanel(playedFrames, panel->uuid(), playTiming) != 0;
        const bool edited =
            editLinksImages && projectSettings->advancePastPanel(editedFrames, panel->uuid(), editTiming) != 0;
        // A panel is dropped for its duration when it lasts no frames in either timing. One with 0
        // frames in playback and 12 in the edit is kept if the edit links images, and dropped if
        // it does not.
        if ((m_settings.skipZeroDurationPanels && !played && !edited) || !wanted.count(panel->uuid()))
            continue;
        // The position is the index in the whole project, not among the kept panels. If panels 0
        // and 2 are kept, their files are numbered 001 and 003, and the numbers do not shift with
        // the chosen range.
        kept.push_back({panel, int(i)});
    }
    return kept;
}

void QExportProgressBarThread::editXMLImageNames(std::map<std::string, std::string>& names) const {
    names.clear();
    if (!m_project || !m_project->settings())
        return;
    // Kind, extension and position go into the same imageFileName() call as in exportImages(). A
    // change to how one of them is chosen has to be made for both, or the links point to files
    // that do not exist.
    const ImageKind kind = editXMLImageKind(m_settings);
    const std::string extension = m_settings.imageExtension();
    // The panels the image export writes. One it passes over lasts no
    // frames in the edit either, so leaving its clip out moves no other.
    for (const KeptPanel& kept : imagePanels())
        if (const std::string name = imageFileName(m_settings, kept.position, kept.panel->name(), kind, extension);
            !name.empty())
            names[kept.panel->uuid()] = name;
}

bool QExportProgressBarThread::waitForCanvas(const std::shared_ptr<Panel>& panel) {
    // Polls every 10 ms while another load is under way, and ends when the canvas is there or its
    // load has failed. It blocks the calling thread for that time.
    while (!panel->canvasLoaded() && !panel->canvasLoadFailed()) {
        if (!panel->canvasLoading()) {
            // Not (or no longer) on its way: load it here.
            std::string errors;
            if (m_manager)
                m_manager->loadPanel(panel->uuid(), true, false, PanelLoadPriorityNow, errors);
            appendError(errors);
            // One try is made here and the loop is left whatever came of it, so a canvas that
            // cannot be loaded does not keep the job waiting.
            break;
        }
        QThread::msleep(10);
    }
    // The panel is asked again, since the loop also ends on a failed load.
    return panel->canvasLoaded();
}

void QExportProgressBarThread::releasePanel(const std::shared_ptr<Panel>& panel) {
    // Unloading keeps a long export from holding the canvas of each panel it has passed. A panel
    // with unsaved changes stays loaded, and so does the one that was current when the job was
    // made.
    if (m_manager && panel && !panel->changedSinceSave() && panel->uuid() != m_currentPanelUuid)
        m_manager->unloadPanel(panel->uuid());
}

void QExportProgressBarThread::exportImages() {
    const std::string extension = m_settings.imageExtension();
    if (!m_project->settings())
        return;

    // One file is written per kind and panel, in this order.
    std::vector<ImageKind> kinds;
    if (m_settings.fullImage)
        kinds.push_back(ImageKind::Full);
    if (m_settings.canvasImage)
        kinds.push_back(ImageKind::CanvasOnly);
    if (m_settings.stageImage)
        kinds.push_back(ImageKind::StageOnly);
    if (m_project->panels().empty() || kinds.empty())
        return;
    setText(tr("Exporting Image Files...").toStdString());

    const std::vector<KeptPanel> kept = imagePanels();
    for (size_t k = 0; k < kept.size(); ++k) {
        std::shared_ptr<Panel> panel = kept[k].panel;
        std::string errors;
        // Just the first panel is requested here. Each later one was already requested by the
        // round before it: round 0 asks for panels 0 and 1, round 1 for panel 2.
        if (k == 0 && m_manager)
            m_manager->loadPanel(panel->uuid(), true, false, PanelLoadPriorityNow, errors);
        // The next panel loads while this one is written.
        if (k + 1 < kept.size() && m_manager)
            m_manager->loadPanel(kept[k + 1].panel->uuid(), true, false, PanelLoadPriorityUrgent, errors);
        appendError(errors);

        // Needed although the panel was requested earlier: a load started ahead may still be
        // running.
        if (waitForCanvas(panel)) {
            for (ImageKind kind : kinds) {
                const std::string name = imageFileName(m_settings, kept[k].position, panel->name(), kind, extension);
                if (name.empty()) {
                    fail(tr("The file name prefix and suffix leave no room for the name of panel '%1'.")
                             .arg(QString::fromStdString(panel->name()))
                             .toStdString());
                    // The other kinds are still tried, as their endings differ in length:
                    // "_canvas" takes 7 bytes, and the full image takes none, so one may fit where
                    // another does not.
                    continue;
                }
                const std::string path = m_exportFolder + "/" + name;
                if (m_settings.imageFileType == ExportSettings::ImagePSD)
                    writePSD(panel, kind, path);
                else
                    writeRasterImage(panel, kind, path);
            }
        }
        // After the last kind is written, so that the files of one panel share a single load.
        releasePanel(panel);
        // One step per panel, however many kinds were written, to match the count in exec().
        setValue(value() + 1);
    }
}

void QExportProgressBarThread::writeRasterImage(std::shared_ptr<Panel>& panel, ImageKind kind,
                                                const std::string& path) {
    CanvasBaseSettings render;
    render.resetSettings();
    m_settings.imageOverlays.applyTo(render);
    // A see-through background is asked for with PNG and its alpha option alone; other types get
    // an opaque one.
    render.setTransparentBackground(m_settings.imageFileType == ExportSettings::ImagePNG &&
                                    m_settings.pngSaveAlphaChannel);
    render.setWidth(panel->canvasWidth());
    render.setHeight(panel->canvasHeight());
    // The two switches are crossed: the stage image drops the canvas layers, the canvas image
    // drops the stage layer, and the full image keeps both.
    render.setIncludeCanvasLayers(kind != ImageKind::StageOnly);
    render.setIncludeStageLayer(kind != ImageKind::CanvasOnly);

    const std::string panelName = "'" + panel->name() + "'";
    std::shared_ptr<SimpleImage> image = Workspace::generatePanelImage(render, m_project, panel);
    // An image object without pixels counts as a failed rendering too.
    if (!image || !image->data) {
        fail(tr("Could not render the image of panel %1.").arg(QString::fromStdString(panelName)).toStdString());
        return;
    }
    const bool jpeg = m_settings.imageFileType == ExportSettings::ImageJPEG;
    // The flags are FreeImage's JPEG flags, so the other file types get 0.
    const int flags = jpeg ? jpegFlags(m_settings.jpegQuality, m_settings.jpegHiQualityChroma) : 0;
    // Written to a ".temp" name first and moved into place when complete.
    std::string reason;
    const bool saved = image->saveImage(path, flags, reason);
    logStream() << "SAVE IMAGE: " << path << "\n  Done: " << (saved ? 1 : 0) << "\n";
    if (!saved)
        fail(tr("Could not save the image file \"%1\": %2.")
                 .arg(QString::fromStdString(path), QString::fromStdString(reason))
                 .toStdString());
}

void QExportProgressBarThread::writePSD(std::shared_ptr<Panel>& panel, ImageKind kind, const std::string& path) {
    PSD::Settings psd;
    psd.backgroundLayer = m_settings.psdBackgroundColorLayer;
    const G3D::Color3 background = m_project->settings()->canvasBackgroundColor();
    // Colour parts from 0 to 1 become bytes from 0 to 255, cut off and not rounded: 0.5 gives 127.
    psd.backgroundRed = G3D::uint8(background.r * 255.0f);
    psd.backgroundGreen = G3D::uint8(background.g * 255.0f);
    psd.backgroundBlue = G3D::uint8(background.b * 255.0f);
    psd.cropLayers = m_settings.psdCropLayers;

    // Held while the canvas is read, so that no unload frees it meanwhile.
    std::lock_guard<std::mutex> lock(panel->canvasIOMutex());
    // Tested under the lock. The canvas was there when waitForCanvas() returned, but may have been
    // unloaded before the lock was taken.
    const Canvas* canvas = panel->canvasLoaded() ? panel->canvas() : nullptr;
    if (!canvas) {
        fail(tr("The canvas of panel '%1' is not loaded.").arg(QString::fromStdString(panel->name())).toStdString());
        return;
    }
    const std::shared_ptr<Layer> stageLayer = canvas->getStageLayer();
    std::unique_ptr<Canvas> withOverlays;
    if (kind == ImageKind::CanvasOnly) {
        // The canvas and stage files hold their layers without a background. The canvas file names
        // each layer except the stage layer; when the panel has no stage layer the list stays
        // empty, which writes every layer and so the whole canvas.
        psd.backgroundLayer = false;
        if (stageLayer)
            for (const std::shared_ptr<Layer>& layer : canvas->getLayers())
                if (layer && layer != stageLayer)
                    psd.layerUuids.push_back(layer->uuid());
    } else if (kind == ImageKind::StageOnly) {
        psd.backgroundLayer = false;
        // An empty list would write every layer: a panel without a stage
        // layer has no stage file.
        if (!stageLayer) {
            fail(tr("Panel '%1' has no stage layer: its stage image was not written.")
                     .arg(QString::fromStdString(panel->name()))
                     .toStdString());
            return;
        }
        psd.layerUuids.push_back(stageLayer->uuid());
    } else if (m_settings.imageOverlays.any()) {
        // The guides and overlays go into a copy of the canvas, on top of
        // its root group; the panel's own canvas is never changed.
        const int W = canvas->width();
        const int H = canvas->height();
        CanvasBaseSettings render;
        render.resetSettings();
        m_settings.imageOverlays.applyTo(render);
        render.setWidth(W);
        render.setHeight(H);
        QImage surface(W, H, QImage::Format_RGBA8888_Premultiplied);
        // An image whose memory could not be had is null, with a size of 0 by 0. The file is then
        // written without the guides and overlays.
        if (surface.width() != W || surface.height() != H) {
            logStream() << "Skia Size missmatch: " << surface.width() << " " << surface.height() << "\n";
        } else {
            DrawSkiaCanvasGuidesOverlays drawer;
            // A new QImage holds undefined pixels, so it is cleared before anything is drawn on
            // it.
            drawer.clear(surface);
            drawer.drawGuides(surface, render, m_project->settings()->overlaysGuidesSettings(), panel);
            drawer.drawOverlays(surface, render, m_project->settings(), panel);
            // Drawing was done with colours multiplied by their alpha; this divides it out again.
            // Half-transparent white goes from 128, 128, 128, 128 to 255, 255, 255, 128.
            const QImage straight = surface.convertToFormat(QImage::Format_RGBA8888);
            SimpleImage pixels(W, H, 4);
            if (pixels.data) {
                const size_t rowBytes = size_t(W) * 4;
                // Copied row by row, since each scan line is asked for by its number. A row is W *
                // 4 bytes: 7680 for a width of 1920.
                for (int y = 0; y < H; ++y)
                    std::memcpy(pixels.data + size_t(y) * rowBytes, straight.constScanLine(y), rowBytes);
                withOverlays = std::make_unique<Canvas>(*canvas);
                auto overlays = std::make_shared<Layer>(pixels, kOverlaysLayerName);
                std::shared_ptr<Layer> root = withOverlays->getRootLayerGroup();
                overlays->setParent(root);
                // The front of the list is the top of the group, so the overlays cover the
                // drawing.
                root->children().insert(root->children().begin(), overlays);
                // The layer was put into the tree by hand, so the layer order has to be built
                // again from the tree before the copy is saved.
                withOverlays->updateLayersOrderFromHierarchy();
            }
        }
    }
    logStream() << "SAVE PSD: " << path << "\n";
    std::string errors;
    PSD writer;
    if (!writer.save(path, errors, withOverlays ? withOverlays.get() : canvas, psd))
        setSucess(false);
    // Text is passed on even when the save succeeded, as it may hold remarks. The newline is added
    // if missing, so that messages of later panels start on their own line.
    if (!errors.empty())
        appendError(errors.back() == '\n' ? errors : errors + "\n");
}

void QExportProgressBarThread::exportVideo() {
    CanvasBaseSettings render;
    render.resetSettings();
    MovieUtils::applyRenderSettings(m_settings, render);
    MovieUtils writer(m_project, m_manager, MovieUtils::settingsFor(m_settings));
    std::string errors;
    // This object goes along to the writer, and again to the PDF and 3D exporters, so the long
    // work runs inside that one call.
    if (!writer.exportVideoFile(render, errors, this, MovieUtils::videoTypeFor(m_settings),
                                MovieUtils::audioTypeFor(m_settings)))
        setSucess(false);
    if (!errors.empty())
        appendError(errors.back() == '\n' ? errors : errors + "\n");
}

void QExportProgressBarThread::exportFinalCutProXML() {
    setText(tr("Exporting Final Cut Pro 7 XML File...").toStdString());
    // The edit links the full images the image export writes under the same
    // names, beside the edit.
    std::map<std::string, std::string> images;
    // Filled whether or not the images are exported in this run. A panel for which no name was
    // possible has no entry.
    editXMLImageNames(images);
    const std::string path = m_exportFolder + "/" + m_settings.namePrefix() + m_settings.finalCutFileName + ".xml";
    const ProjectPlaybackType timing = editXMLTiming(m_settings);
    std::string errors;
    if (!FinalCutPro7Export::exportXMLSequence(*m_project, path, images, timing,
                                               m_settings.finalCutEditPanels, m_settings.finalCutEditAudio, errors))
        setSucess(false);
    if (!errors.empty())
        appendError(errors.back() == '\n' ? errors : errors + "\n");
}

void QExportProgressBarThread::exportPDF() {
    std::vector<std::string> uuids;
    getExportPanels(uuids);
    // The full-page layout draws each panel with the image export's guides
    // and overlays; the other layouts draw the bare panel.
    CanvasBaseSettings render;
    render.resetSettings();
    m_settings.imageOverlays.applyTo(render);
    // Pages show the finished panel, canvas and stage layers on an opaque background, whatever
    // kinds of image were chosen for the image export.
    render.setIncludeCanvasLayers(true);
    render.setIncludeStageLayer(true);
    render.setTransparentBackground(false);
    PDFUtils writer(m_project, m_manager, PDFUtils::settingsFor(m_settings, uuids));
    std::string errors;
    if (!writer.exportPDF(render, errors, this))
        setSucess(false);
    if (!errors.empty())
        appendError(errors.back() == '\n' ? errors : errors + "\n");
}

void QExportProgressBarThread::exportProjectXML() {
    setText(tr("Exporting Project XML File...").toStdString());
    const std::string path = m_exportFolder + "/" + m_settings.namePrefix() + m_settings.projectXMLName + ".xml";
    // Written under a temporary name beside the target, so that an earlier export stays whole
    // until the new file is complete.
    const std::string temp = path + G3D::SaveFile::kTempSuffix;
    std::map<std::string, bool> wanted;
    getExportPanels(wanted);

    std::string failure;
    QFile file;
    if (!openFreshFile(file, temp, failure)) {
        fail(tr("Could not open the project XML file \"%1\" for writing: %2.")
                 .arg(QString::fromStdString(path), QString::fromStdString(failure))
                 .toStdString());
        return;
    }
    QXmlStreamWriterPlus writer(&file);
    // The three calls build one document and must stay in this order: the opening part, a part per
    // wanted panel, then the closing part.
    ProjectXMLUtils::exportProjectXMLPre(m_workspace, writer, wanted);
    // A copy, because loading and writing the panels takes time in which the project's own list
    // may change.
    const std::deque<std::shared_ptr<Panel>> panels = m_project->panels();
    for (const std::shared_ptr<Panel>& panel : panels) {
        if (panel && wanted.count(panel->uuid())) {
            std::string errors;
            if (m_manager)
                m_manager->loadPanel(panel->uuid(), false, true, PanelLoadPriorityNow, errors);
            appendError(errors);
            ProjectXMLUtils::exportProjectXMLPanel(m_workspace, writer, panel);
            releasePanel(panel);
        }
        setValue(value() + 1);
    }
    ProjectXMLUtils::exportProjectXMLPost(m_workspace, writer);
    // Output is buffered, so a full disk may not show until flush(). The file's error is read
    // after it for that reason.
    const bool written = !writer.hasError() && file.flush() && file.error() == QFileDevice::NoError;
    // Taken before close(), which can reset the error. Without a file error it is empty, and the
    // message ends after the file name.
    const QString reason = file.error() == QFileDevice::NoError ? QString() : ": " + file.errorString();
    file.close();
    // An incomplete file is not moved, so the old target stays. After a failed move the temporary
    // file is already gone, and the remove below finds nothing.
    if (!written || !moveIntoPlace(temp, path)) {
        QFile::remove(QString::fromStdString(temp));
        fail(tr("Could not write the project XML file \"%1\"%2.").arg(QString::fromStdString(path), reason).toStdString());
    }
}

void QExportProgressBarThread::export3DScene() {
    setText(tr("Exporting 3D Scene File...").toStdString());
    const bool usd = m_settings.scene3DFileType == ExportSettings::SceneUSD;
    const std::string path =
        m_exportFolder + "/" + m_settings.namePrefix() + m_settings.scene3DName + (usd ? ".usd" : ".abc");
    std::map<std::string, bool> wanted;
    getExportPanels(wanted);
    std::map<std::string, std::string> names;
    // The exporter gets the panels as uuid and name. A uuid that the project no longer knows is
    // left out.
    for (const auto& [uuid, on] : wanted)
        if (std::shared_ptr<Panel> panel = m_project->panel(uuid))
            names[uuid] = panel->name();

    std::shared_ptr<ModelExportBase> exporter;
    // Without an application object the exporter stays null as well, and ends in the same message
    // as a missing plug-in.
    if (g_customApplication)
        exporter = usd ? g_customApplication->modelUSDExport() : g_customApplication->modelAlembicExport();
    if (!exporter) {
        fail((usd ? tr("The USD exporter plug-in is not installed: the 3D scene was not written.")
                  : tr("The Alembic exporter plug-in is not installed: the 3D scene was not written."))
                 .toStdString());
        return;
    }
    // Each exporter has its own settings type, so the shared options are copied in both branches.
    // Step keyframes exist for USD alone.
    if (usd) {
        ModelUSDExportSettings settings;
        settings.exportPanelCamera = m_settings.scene3DExportPanelCamera;
        settings.exportStageObjects = m_settings.scene3DExportStageObjects;
        settings.addStepKeyframes = m_settings.scene3DAddStepKeyframes;
        settings.visibilityAsZeroScale = m_settings.scene3DVisibilityZeroScale;
        exporter->save(path, names, settings, this);
    } else {
        ModelAlembicExportSettings settings;
        // Reached for the Alembic types only: 1 stands for Ogawa, 0 for the other.
        settings.archiveType = m_settings.scene3DFileType == ExportSettings::SceneAlembicOgawa ? 1 : 0;
        settings.exportPanelCamera = m_settings.scene3DExportPanelCamera;
        settings.exportStageObjects = m_settings.scene3DExportStageObjects;
        settings.visibilityAsZeroScale = m_settings.scene3DVisibilityZeroScale;
        exporter->save(path, names, settings, this);
    }
}

void QExportProgressBarThread::exportProject() {
    setText(tr("Exporting Project Directory...").toStdString());
    // The folder that holds the project file is what gets copied. Its trailing slash is removed.
    const QString source =
        QString::fromStdString(G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(m_project->currentFilePath())));
    const QString target = QString::fromStdString(m_exportFolder + "/" + m_settings.namePrefix() +
                                                  m_settings.projectExportName);
    std::string errors;
    // Tested first, because a project without a folder gives no useful source path for the checks
    // that follow. makeOwnFolder() comes last, so no empty folder is left behind when there is
    // nothing to copy.
    if (m_project->projectFolder().empty()) {
        // Nothing of a project without a file is on disk yet: the reason
        // every save of it gives.
        std::string reason = Project::kNoFolderText;
        // fail() adds its own newline, so those at the end of the shared text are taken off.
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        fail(tr("The project was not copied: ").toStdString() + reason);
    } else if (source.isEmpty() || !QFileInfo(source).isDir()) {
        fail(tr("The project folder \"%1\" was not found: the project was not copied.").arg(source).toStdString());
    } else if (!makeOwnFolder(target)) {
        fail(tr("Could not create the folder \"%1\".").arg(target).toStdString());
    } else {
        // An export folder (or the copy itself) inside the project folder is
        // left out, or the copy would copy itself without end.
        if (!copyPath(source, target, {QString::fromStdString(m_exportFolder), target}, errors)) {
            // Not fail(): copyPath() has already ended each of its lines with a newline.
            setSucess(false);
            appendError(errors);
        }
    }
    // Taken on success and failure alike, for the one step that exec() counted.
    setValue(value() + 1);
}

bool QExportProgressBarThread::copyPath(const QString& source, const QString& target, const QStringList& excluded,
                                        std::string& errors) {
    QDir from(source);
    // A source that is not there counts as copied, with nothing to do; exportProject() has checked
    // the top folder before.
    if (!from.exists())
        return true;
    // Brought to one spelling, so that comparing text finds the same folder. With the project in
    // "/p" and the export folder "/p/out", the folder "out" is skipped when "/p" is listed, and
    // the copy inside it is not reached.
    QStringList skip;
    for (const QString& folder : excluded)
        if (!folder.isEmpty())
            skip << canonicalOrClean(folder);
    bool ok = true;
    // Without NoDotAndDotDot the list would hold "." and the recursion would not end. Links are
    // left out, as one pointing to a parent folder would lead round in a circle.
    const QFileInfoList folders = from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders) {
        if (folder.isSymLink() || skip.contains(canonicalOrClean(folder.absoluteFilePath())))
            continue;
        const QString into = target + "/" + folder.fileName();
        if (!makeOwnFolder(into)) {
            errors += tr("Could not create the folder \"%1\".").arg(into).toStdString() + "\n";
            // Notes the failure and goes on with the next folder, so one bad folder costs its own
            // contents and not the rest of the copy.
            ok = false;
            continue;
        }
        // The call stands before "&& ok" on purpose: the other way round, one earlier failure
        // would keep the folders after it from being copied.
        ok = copyPath(folder.absoluteFilePath(), into, excluded, errors) && ok;
    }
    const QFileInfoList files = from.entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (file.isSymLink())
            continue;
        const std::string to = (target + "/" + file.fileName()).toStdString();
        // A file of an earlier copy is replaced, so the copy is the project
        // as it is now: through a fresh ".temp" file moved over the name, so
        // a link planted there is replaced, never written through.
        std::string reason;
        if (!G3D::FileSystem::copyFile(file.absoluteFilePath().toStdString(), to, reason)) {
            errors += tr("Could not copy the file \"%1\" to \"%2\": %3.")
                          .arg(file.absoluteFilePath(), QString::fromStdString(to), QString::fromStdString(reason))
                          .toStdString() +
                      "\n";
            // The remaining files are still tried; errors collects a line for each one that
            // failed.
            ok = false;
        }
    }
    return ok;
}
