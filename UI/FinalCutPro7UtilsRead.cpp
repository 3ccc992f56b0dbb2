// The Edit XML scan. Kept free of widgets so that the fuzz target can build
// it on its own.

#include "UI/FinalCutPro7Utils.h"

#include "Base/FileSystem.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "UI/QXmlStreamReaderPlus.h"

#include <QUrl>

#include <set>

namespace {

bool ended(const QXmlStreamReader& reader) { return reader.atEnd() || reader.hasError(); }

// The text of the token after the start element the reader stands on.
QString nextText(QXmlStreamReader& reader) {
    if (ended(reader))
        return QString();
    reader.readNext();
    return reader.isCharacters() ? reader.text().toString() : QString();
}

// Reads up to the end element name (or the end of the input), handing each
// start element inside to onStart.
template <typename OnStart>
void readUntilEnd(QXmlStreamReader& reader, QStringView name, OnStart onStart) {
    while (!ended(reader)) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == name)
            return;
        if (token == QXmlStreamReader::StartElement)
            onStart();
    }
}

QString decodePathURL(const QString& text) {
    QString path = QUrl::fromPercentEncoding(text.toUtf8());
    static const QString localhost = QStringLiteral("file://localhost");
    if (path.startsWith(localhost))
        path.remove(0, localhost.size());
    return path;
}

bool isStillExtension(const QString& pathurl) {
    static const std::set<std::string> stills = {"tif", "tiff", "jpg", "jpeg", "bmp", "png", "gif", "tga", "dds"};
    return stills.count(G3D::FilePath::ext(pathurl.toStdString())) != 0;
}

struct Scan {
    QXmlStreamReader& reader;
    FinalCut7XML& xml;
    std::map<QString, QString> filePaths;
    std::set<QString> usedUuids;
    int mediaKind = 0;

    void readFile(FinalCut7XMLClip& clip) {
        const QString id = reader.attributes().value(QStringLiteral("id")).toString();
        if (!id.isEmpty()) {
            const auto known = filePaths.find(id);
            if (known != filePaths.end())
                clip.pathurl = known->second;
        }
        readUntilEnd(reader, u"file", [&] {
            if (reader.name() == u"pathurl") {
                clip.pathurl = decodePathURL(nextText(reader));
                if (!id.isEmpty())
                    filePaths[id] = clip.pathurl;
            } else if (reader.name() == u"stillframe") {
                clip.stillframe = nextText(reader);
            }
        });
    }

    void readEffect(FinalCut7XMLClip& clip) {
        readUntilEnd(reader, u"effect", [&] {
            if (reader.name() != u"name" || nextText(reader) != QStringLiteral("Scale"))
                return;
            for (int i = 0; i < 4 && !ended(reader); ++i)
                reader.readNext();
            if (!ended(reader) && reader.isCharacters())
                clip.scale = reader.text().toString();
        });
    }

    // False when the input ended inside the clip item.
    bool readClip(FinalCut7XMLClip& clip) {
        clip.name = reader.attributes().value(QStringLiteral("id")).toString();
        while (!ended(reader)) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && reader.name() == u"clipitem")
                return true;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.name();
            if (name == u"name") {
                const QString text = nextText(reader);
                if (!text.isEmpty())
                    clip.name = text;
            } else if (name == u"start") {
                clip.timeStart = nextText(reader);
            } else if (name == u"end") {
                clip.timeEnd = nextText(reader);
            } else if (name == u"in") {
                clip.clipIn = nextText(reader);
            } else if (name == u"out") {
                clip.clipOut = nextText(reader);
            } else if (name == u"duration") {
                clip.duration = nextText(reader);
            } else if (name == u"uuid") {
                const QString text = nextText(reader);
                if (!text.isEmpty()) {
                    clip.uuids.push_back(text);
                    if (!usedUuids.count(text))
                        clip.uuid = text;
                }
            } else if (name == u"file") {
                readFile(clip);
            } else if (name == u"effect") {
                readEffect(clip);
            }
        }
        return false;
    }

    void readTrack() {
        auto track = std::make_shared<FinalCut7XMLTrack>();
        track->type = mediaKind;
        xml.tracks.push_back(track);
        readUntilEnd(reader, u"track", [&] {
            if (reader.name() != u"clipitem")
                return;
            auto clip = std::make_shared<FinalCut7XMLClip>();
            if (!readClip(*clip))
                return;
            if (clip->stillframe != QStringLiteral("TRUE") && isStillExtension(clip->pathurl))
                clip->stillframe = QStringLiteral("TRUE");
            if (clip->uuid.isEmpty()) {
                std::string fresh;
                Guid::create(fresh, false);
                clip->uuid = QString::fromStdString(fresh);
            }
            xml.clips[clip->uuid] = clip;
            track->clipUuids.push_back(clip->uuid);
            usedUuids.insert(clip->uuid);
        });
    }
};

} // namespace

void FinalCutPro7Utils::readFinalCut7XMLData(QXmlStreamReaderPlus& reader, FinalCut7XML& xml,
                                             const std::function<bool()>& acceptOtherVersion) {
    if (!xml.project)
        xml.project = std::make_shared<FinalCut7XMLProject>();
    FinalCut7XMLProject& project = *xml.project;
    Scan scan{reader, xml, {}, {}, 0};
    while (!ended(reader)) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (!project.accepted) {
            if (name != u"xmeml")
                continue;
            const QStringView version = reader.attributes().value(QStringLiteral("version"));
            if (version == u"5" || version == u"4" || (acceptOtherVersion && acceptOtherVersion()))
                project.accepted = true;
            else
                return;
            continue;
        }
        if (name == u"sequence") {
            project.id = reader.attributes().value(QStringLiteral("id")).toString();
        } else if (name == u"uuid") {
            project.uuid = nextText(reader);
        } else if (name == u"name") {
            project.name = nextText(reader);
        } else if (name == u"samplecharacteristics") {
            readUntilEnd(reader, u"samplecharacteristics", [&] {
                if (reader.name() == u"width")
                    project.width = nextText(reader);
                else if (reader.name() == u"height")
                    project.height = nextText(reader);
                else if (reader.name() == u"timebase")
                    project.timebase = nextText(reader);
            });
        } else if (name == u"video") {
            scan.mediaKind = 1;
            logStream() << "isVideoTrack\n";
        } else if (name == u"audio") {
            scan.mediaKind = 2;
            logStream() << "isAudioTrack\n";
        } else if (name == u"track") {
            scan.readTrack();
        }
    }
}

int FinalCutPro7Utils::toFrames(const QString& text) { return text.toInt(); }
