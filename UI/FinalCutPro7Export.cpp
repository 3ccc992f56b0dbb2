/*
 * Writes a project's panels and sounds as a Final Cut Pro 7 XML edit. exportXMLSequence first
 * works out the sequence length, since the duration element comes before the tracks, then streams
 * the document from top to bottom into a temporary file and renames it into place. One DocumentIds
 * object goes through the video track and then the audio tracks, so ids stay unique over the whole
 * document and a media file is described only at its first use. Start and end elements are paired
 * by hand across the helpers, so each helper must close what it opens, apart from the
 * appSpecificStart and appSpecificEnd pair.
 */
#include "UI/FinalCutPro7Export.h"

#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Base/StringUtils.h"
#include "Core/Clip.h"
#include "Core/FrameTime.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Track.h"
#include "UI/CurrentApplication.h"
#include "UI/FreshFile.h"
#include "UI/QXmlStreamWriterPlus.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace {

// The ids of one document. Readers look elements up by id, so no two
// elements may share one: a name met again gets the first free "-N" suffix.
// A media file's element is written once under its id and referred to by
// that id alone afterwards.
class DocumentIds {
public:
    // The suffix counts from 2 and skips ids already taken: the names "Shot-2", "Shot", "Shot" in
    // that order give "Shot-2", "Shot" and "Shot-3".
    std::string unique(const std::string& name) {
        if (m_used.insert(name).second)
            return name;
        for (int n = 2;; ++n) {
            const std::string candidate = name + "-" + std::to_string(n);
            if (m_used.insert(candidate).second)
                return candidate;
        }
    }
    // name + "-N" with the first N from 1 that no element holds yet.
    std::string numbered(const std::string& name) {
        // Unlike unique, this adds a number even to the first use: two clips labelled "Kick"
        // become "Kick-1" and "Kick-2". Both methods draw on the same set, so their results cannot
        // clash.
        for (int n = 1;; ++n) {
            const std::string candidate = name + "-" + std::to_string(n);
            if (m_used.insert(candidate).second)
                return candidate;
        }
    }
    // The id of the file element for url, and whether it was written already.
    std::pair<std::string, bool> file(const std::string& url, const std::string& name) {
        // The URL alone identifies the file; the name counts only the first time. Asking for a new
        // URL already marks it as written, so a caller that gets false must write the full file
        // element at once, or later references would point at nothing.
        const auto known = m_files.find(url);
        if (known != m_files.end())
            return {known->second, true};
        const std::string id = unique(name);
        m_files.emplace(url, id);
        return {id, false};
    }

private:
    // Holds each id handed out by the three methods, whatever kind of element it is for.
    std::set<std::string> m_used;
    // Maps a media URL to the id of its file element.
    std::map<std::string, std::string> m_files;
};

// String literals as values pick this overload and integers the next one. The stream writer
// escapes characters such as "&" and "<", so names can be passed in as they are.
void textElement(QXmlStreamWriterPlus& xml, const char* name, const std::string& value) {
    xml.writeTextElement(QString::fromLatin1(name), toQ(value));
}

void textElement(QXmlStreamWriterPlus& xml, const char* name, int64_t value) {
    xml.writeTextElement(QString::fromLatin1(name), QString::number(value));
}

// The ntsc argument decides whether the ntsc element is written at all, not its value: when
// present it is false, so the timebase is the exact whole frame rate.
void rate(QXmlStreamWriterPlus& xml, int fps, bool ntsc = true) {
    xml.writeStartElement("rate");
    if (ntsc)
        xml.writeTextBoolElement("ntsc", false);
    textElement(xml, "timebase", fps);
    xml.writeEndElement();
}

// Leaves two elements open, appspecificdata and data. The caller writes its own balanced content
// into data and then has to call appSpecificEnd.
void appSpecificStart(QXmlStreamWriterPlus& xml) {
    xml.writeStartElement("appspecificdata");
    textElement(xml, "appname", "Final Cut Pro");
    textElement(xml, "appmanufacturer", "Apple Inc.");
    textElement(xml, "appversion", "7.0");
    xml.writeStartElement("data");
}

void appSpecificEnd(QXmlStreamWriterPlus& xml) {
    xml.writeEndElement(); // data
    xml.writeEndElement(); // appspecificdata
}

// Only the frame size and the rate come from the project; the codec and processing values are the
// same for each export. The size is the project's default canvas, while videoTrack gives each
// image file its own panel's canvas size.
void sequenceFormat(QXmlStreamWriterPlus& xml, const Project& project, int fps) {
    xml.writeStartElement("format");
    xml.writeStartElement("samplecharacteristics");
    textElement(xml, "width", project.defaultCanvasWidth());
    textElement(xml, "height", project.defaultCanvasheight());
    xml.writeTextBoolElement("anamorphic", false);
    textElement(xml, "pixelaspectratio", "Square");
    textElement(xml, "fielddominance", "none");
    rate(xml, fps);
    textElement(xml, "colordepth", "24");
    xml.writeStartElement("codec");
    textElement(xml, "name", "Apple ProRes 422");
    appSpecificStart(xml);
    xml.writeStartElement("qtcodec");
    textElement(xml, "codecname", "Apple ProRes 422");
    textElement(xml, "codectypename", "Apple ProRes 422 (HQ)");
    textElement(xml, "codectypecode", "apch");
    textElement(xml, "codecvendorcode", "appl");
    textElement(xml, "spatialquality", "1023");
    textElement(xml, "temporalquality", "0");
    textElement(xml, "keyframerate", "0");
    textElement(xml, "datarate", "0");
    xml.writeEndElement(); // qtcodec
    appSpecificEnd(xml);
    xml.writeEndElement(); // codec
    xml.writeEndElement(); // samplecharacteristics
    appSpecificStart(xml);
    xml.writeStartElement("fcpimageprocessing");
    xml.writeTextBoolElement("useyuv", true);
    xml.writeTextBoolElement("usesuperwhite", false);
    textElement(xml, "rendermode", "Float10BPP");
    xml.writeEndElement(); // fcpimageprocessing
    appSpecificEnd(xml);
    xml.writeEndElement(); // format
}

void videoTrack(QXmlStreamWriterPlus& xml, DocumentIds& ids, const Project& project, const std::string& path,
                const std::map<std::string, std::string>& panelImages, ProjectPlaybackType timing, int fps) {
    xml.writeStartElement("track");
    // The images are looked for beside the XML file. Their names are appended to this string with
    // nothing between, so it has to end with a separator.
    const std::string folder = G3D::FilePath::parent(path);
    // The clips stand end to end from 0 in the order written, each spanning
    // its own panel's frames as the timing list counts them, so with every
    // panel written each clip spans its panel's entries of the list.
    const ProjectSettings& settings = *project.settings();
    int64_t start = 0;
    for (const std::shared_ptr<Panel>& panel : project.panels()) {
        if (!panel)
            continue;
        // A panel without an exported image gets no clip and moves nothing on, so the next clip
        // closes the gap. The duration sum in exportXMLSequence skips the same panels; the two
        // tests must stay alike.
        const auto image = panelImages.find(panel->uuid());
        if (image == panelImages.end())
            continue;
        // advancePastPanel moves end forward from start and returns the panel's frames. Panels of
        // 24 and 36 frames give clips from 0 to 24 and from 24 to 60.
        int64_t end = start;
        const int64_t frames = settings.advancePastPanel(end, panel->uuid(), timing);
        const std::string id = ids.unique(panel->name());
        const std::string url = FinalCutPro7Export::fileURL(folder + image->second);
        // The ending keeps the file's id apart from the clip's: a panel "1A" gets clip id "1A" and
        // file id "1A 2". Panels that share an image get the file id of the first one.
        const auto [fileId, fileWritten] = ids.file(url, panel->name() + " 2");
        xml.writeStartElement("clipitem");
        xml.writeAttribute("id", toQ(id));
        textElement(xml, "name", panel->name());
        // A still lasts as long as its panel: the source range is the clip's.
        textElement(xml, "duration", frames);
        rate(xml, fps);
        textElement(xml, "in", int64_t(0));
        textElement(xml, "out", frames);
        textElement(xml, "start", start);
        textElement(xml, "end", end);
        textElement(xml, "pixelaspectratio", "Square");
        xml.writeTextBoolElement("stillframe", true);
        xml.writeTextBoolElement("anamorphic", false);
        textElement(xml, "alphatype", "none");
        // Built from the unique id and not from the panel's name, so two panels called "A" have
        // the masters "A 1" and "A-2 1".
        textElement(xml, "masterclipid", id + " 1");
        xml.writeStartElement("logginginfo");
        xml.writeTextBoolElement("good", false);
        xml.writeEndElement();
        xml.writeStartElement("file");
        xml.writeAttribute("id", toQ(fileId));
        // Later uses of the same image write a file element with nothing but its id.
        if (!fileWritten) {
            textElement(xml, "name", image->second);
            textElement(xml, "pathurl", url);
            rate(xml, fps, false);
            // The image itself counts as one frame; how long it stays on screen is set by the clip
            // item above.
            textElement(xml, "duration", "1");
            textElement(xml, "width", panel->canvasWidth());
            textElement(xml, "height", panel->canvasHeight());
            xml.writeStartElement("media");
            xml.writeStartElement("video");
            textElement(xml, "duration", "1");
            xml.writeTextBoolElement("stillframe", true);
            xml.writeStartElement("samplecharacteristics");
            textElement(xml, "width", panel->canvasWidth());
            textElement(xml, "height", panel->canvasHeight());
            xml.writeEndElement(); // samplecharacteristics
            xml.writeEndElement(); // video
            xml.writeEndElement(); // media
        }
        xml.writeEndElement(); // file
        xml.writeStartElement("sourcetrack");
        textElement(xml, "mediatype", "video");
        xml.writeEndElement();
        textElement(xml, "fielddominance", "none");
        xml.writeStartElement("itemhistory");
        textElement(xml, "uuid", FinalCutPro7Export::upperUuid(panel->uuid()));
        xml.writeEndElement();
        xml.writeEndElement(); // clipitem
        start = end;
    }
    xml.writeEndElement(); // track
}

// Writes one track element for each project track, with clips at their own timeline times rather
// than end to end as in videoTrack. The format, the two output channels and the closing level
// filter are fixed and take nothing from the project.
void audioTracks(QXmlStreamWriterPlus& xml, DocumentIds& ids, const Project& project, int fps) {
    xml.writeStartElement("audio");
    xml.writeStartElement("format");
    xml.writeStartElement("samplecharacteristics");
    textElement(xml, "depth", "24");
    textElement(xml, "samplerate", "48000");
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement("outputs");
    xml.writeStartElement("group");
    textElement(xml, "index", "1");
    textElement(xml, "numchannels", "2");
    textElement(xml, "downmix", "0");
    for (const char* index : {"1", "2"}) {
        xml.writeStartElement("channel");
        textElement(xml, "index", index);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // group
    xml.writeEndElement(); // outputs
    textElement(xml, "in", "-1");
    textElement(xml, "out", "-1");

    // The first clip item of each media file's URL, across all tracks: the
    // later uses name it as their master clip.
    std::map<std::string, std::string> masters;
    // Numbers the tracks in the order written, from 1. A null track is passed over without using
    // up a number.
    int outputChannel = 1;
    for (const std::shared_ptr<Track>& track : project.tracks()) {
        if (!track)
            continue;
        xml.writeStartElement("track");
        xml.writeTextBoolElement("enabled", track->enabled());
        xml.writeTextBoolElement("locked", track->locked());
        textElement(xml, "outputchannelindex", outputChannel++);
        // The track holds only clip ids; one that the project cannot resolve is left out, and
        // lastAudioFrame leaves it out as well.
        for (const std::string& uuid : track->clips()) {
            std::shared_ptr<const Clip> clip = project.clip(uuid);
            if (!clip)
                continue;
            const std::string url = FinalCutPro7Export::fileURL(clip->fullFilepath());
            const std::string& label = clip->label();
            const std::string id = ids.numbered(label);
            // emplace keeps an existing entry and returns it. If one sound is used as "Kick-1" and
            // then "Kick-2", both name "Kick-1" as master, so the first use is its own master.
            const std::string master = masters.emplace(url, id).first->second;
            const auto [fileId, fileWritten] = ids.file(url, label + " file");
            xml.writeStartElement("clipitem");
            xml.writeAttribute("id", toQ(id));
            textElement(xml, "name", label);
            textElement(xml, "masterclipid", master);
            xml.writeTextBoolElement("enabled", clip->enabled());
            // In and out are places in the source, start and end places in the sequence. At 24 fps
            // a clip with clipIn at 1 s, placed from 4 s to 6 s, gets in 24, out 72, start 96 and
            // end 144. The out time is added up in microseconds and converted once, so rounding
            // errors do not add up.
            textElement(xml, "in", FinalCutPro7Export::frameOfTime(clip->clipIn(), fps));
            textElement(xml, "out",
                        FinalCutPro7Export::frameOfTime(clip->clipIn() + clip->timelineOut() - clip->timelineIn(),
                                                        fps));
            textElement(xml, "start", FinalCutPro7Export::frameOfTime(clip->timelineIn(), fps));
            textElement(xml, "end", FinalCutPro7Export::frameOfTime(clip->timelineOut(), fps));
            // This length is the clip's own value, not the span between start and end.
            textElement(xml, "duration", FinalCutPro7Export::frameOfTime(clip->duration(), fps));
            rate(xml, fps, false);
            xml.writeStartElement("sourcetrack");
            textElement(xml, "mediatype", "audio");
            textElement(xml, "mediatype", "1");
            xml.writeEndElement();
            xml.writeStartElement("file");
            xml.writeAttribute("id", toQ(fileId));
            // As with the images, the name, URL and length are written at the first use of the
            // file, even when a later use is on another track.
            if (!fileWritten) {
                textElement(xml, "name", G3D::FilePath::baseExt(clip->fullFilepath()));
                textElement(xml, "pathurl", url);
                rate(xml, fps, false);
                textElement(xml, "duration", FinalCutPro7Export::frameOfTime(clip->duration(), fps));
                xml.writeStartElement("media");
                xml.writeEmptyElement("audio");
                xml.writeEndElement(); // media
            }
            xml.writeEndElement(); // file
            xml.writeEndElement(); // clipitem
        }
        xml.writeEndElement(); // track
    }

    xml.writeStartElement("filter");
    xml.writeStartElement("effect");
    textElement(xml, "name", "Audio Levels");
    textElement(xml, "effectid", "audiolevels");
    textElement(xml, "effectcategory", "audiolevels");
    textElement(xml, "effecttype", "audiolevels");
    textElement(xml, "mediatype", "audio");
    xml.writeStartElement("effect");
    textElement(xml, "name", "Level");
    textElement(xml, "parameterid", "level");
    textElement(xml, "valuemin", "0");
    textElement(xml, "valuemax", "3.98109");
    textElement(xml, "value", "1");
    xml.writeEndElement(); // effect
    xml.writeEndElement(); // effect
    xml.writeEndElement(); // filter
    xml.writeEndElement(); // audio
}

// The frame at which the last audio clip written ends, 0 without one.
int64_t lastAudioFrame(const Project& project, int fps) {
    int64_t last = 0;
    // Walks the same tracks and clips as audioTracks. Disabled ones count too, because they are
    // also written to the document, with enabled set to false.
    for (const std::shared_ptr<Track>& track : project.tracks()) {
        if (!track)
            continue;
        for (const std::string& uuid : track->clips())
            if (std::shared_ptr<const Clip> clip = project.clip(uuid))
                last = std::max(last, FinalCutPro7Export::frameOfTime(clip->timelineOut(), fps));
    }
    return last;
}

} // namespace

// The audio times all go through this one conversion, so two clips that meet at the same
// microsecond also meet at the same frame.
int64_t FinalCutPro7Export::frameOfTime(long long microseconds, int fps) {
    return FrameTime::frameOfMicroseconds(microseconds, fps);
}

std::string FinalCutPro7Export::fileURL(const std::string& path) {
    const QByteArray encoded = QByteArray::fromStdString("file://localhost" + path).toPercentEncoding("/\\:");
    return encoded.toStdString();
}

// "{ab-1}" becomes "AB-1"; text without both braces is only put in upper case. The size test comes
// first because front() and back() may not be called on an empty string.
std::string FinalCutPro7Export::upperUuid(const std::string& uuid) {
    if (uuid.size() >= 2 && uuid.front() == '{' && uuid.back() == '}')
        return G3D::toUpper(uuid.substr(1, uuid.size() - 2));
    return G3D::toUpper(uuid);
}

bool FinalCutPro7Export::exportXMLSequence(const Project& project, const std::string& path,
                                           const std::map<std::string, std::string>& panelImages,
                                           ProjectPlaybackType timing, bool video, bool audio, std::string& errors) {
    // Replaces the caller's timing before anything is measured, so that the duration sum below and
    // the clips of videoTrack count by the same type.
    if (audio)
        timing = ProjectPlaybackTypeCustom;
    const int fps = project.settings()->framesPerSecond();
    // The sequence lasts to the end of its last clip. The exported panels
    // stand end to end from 0 (with every panel exported, the project's
    // length), while the sounds keep their project frames: a selection's
    // sounds can end after its panels do.
    int64_t duration = 0;
    // Exported panels of 24 and 36 frames give 60; a sound ending at frame 72 then raises the
    // duration to 72. The panels count even when no video track is asked for.
    for (const std::shared_ptr<Panel>& panel : project.panels())
        if (panel && panelImages.count(panel->uuid()))
            project.settings()->advancePastPanel(duration, panel->uuid(), timing);
    if (audio)
        duration = std::max(duration, lastAudioFrame(project, fps));

    // Made afresh, so a link or FIFO planted at the temporary name is
    // removed rather than written through.
    const std::string tempPath = path + G3D::SaveFile::kTempSuffix;
    std::string failure;
    QFile file;
    if (!openFreshFile(file, tempPath, failure)) {
        // The system's reason (a folder in the way, no free inode), as a
        // failed write or move gives its own.
        errors += "Could not create the Final Cut Pro XML file '" + path + "': " + failure + "\n";
        return false;
    }
    QXmlStreamWriterPlus xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD("<!DOCTYPE xmeml>");
    xml.writeStartElement("xmeml");
    xml.writeAttribute("version", kXmemlVersion);

    const std::string name = G3D::FilePath::base(project.currentFilePath());
    DocumentIds ids;
    xml.writeStartElement("sequence");
    // The sequence takes its id first, so a panel with the same name as the project file gets
    // "-2".
    xml.writeAttribute("id", toQ(ids.unique(name)));
    textElement(xml, "uuid", upperUuid(project.uuid()));
    textElement(xml, "updatebehavior", "add");
    textElement(xml, "name", name);
    textElement(xml, "duration", duration);
    rate(xml, fps);
    xml.writeStartElement("timecode");
    rate(xml, fps);
    textElement(xml, "string", "01:00:00:00");
    textElement(xml, "frame", "90000");
    textElement(xml, "source", "source");
    textElement(xml, "displayformat", "NDF");
    xml.writeEndElement();
    textElement(xml, "in", "-1");
    textElement(xml, "out", "-1");
    xml.writeStartElement("media");
    // The video element and its format are written even without a video track, so a sound-only
    // edit still states its frame size and rate.
    xml.writeStartElement("video");
    sequenceFormat(xml, project, fps);
    if (video)
        videoTrack(xml, ids, project, path, panelImages, timing, fps);
    xml.writeEndElement(); // video
    if (audio)
        audioTracks(xml, ids, project, fps);
    xml.writeTextBoolElement("ismasterclip", false);
    xml.writeEndElement(); // media
    xml.writeEndElement(); // sequence
    xml.writeEndElement(); // xmeml
    xml.writeEndDocument();

    // The tests run from left to right, and flush pushes out buffered bytes only if nothing has
    // failed so far. The result is taken before close, and the file's error is asked for again
    // afterwards, since closing can fail too.
    const bool written = !xml.hasError() && file.error() == QFileDevice::NoError && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // The system's reason (a full disk, a file too large), as the
        // images beside the edit give theirs.
        const std::string reason =
            file.error() != QFileDevice::NoError ? ": " + file.errorString().toStdString() : std::string();
        errors += "Could not write the Final Cut Pro XML file '" + path + "'" + reason + "\n";
        // Only the temporary file is removed; a file from an earlier export at the target path is
        // left as it was.
        QFile::remove(toQ(tempPath));
        return false;
    }
    std::error_code renamed;
    // The overload with an error code reports failure without throwing. An existing file at the
    // path is replaced only at this step, after the new one has been written and closed.
    std::filesystem::rename(tempPath, path, renamed);
    if (renamed) {
        errors += "Could not move the Final Cut Pro XML file into place at '" + path + "': " + renamed.message() +
                  "\n";
        QFile::remove(toQ(tempPath));
        return false;
    }
    return true;
}
