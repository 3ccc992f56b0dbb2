// The Edit XML scan. Kept free of widgets so that the fuzz target can build
// it on its own.

#include "UI/FinalCutPro7Utils.h"

#include "Base/FileSystem.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "UI/QXmlStreamReaderPlus.h"

#include <QObject>
#include <QUrl>
#include <QXmlStreamEntityDeclaration>

#include <algorithm>
#include <set>
#include <vector>

namespace {

bool ended(const QXmlStreamReader& reader) { return reader.atEnd() || reader.hasError(); }

// The internal entities the document type declares, by name, each with
// every value declared for that name. Qt's reader binds a name's first
// general declaration, and its list of declarations holds the parameter
// entities too without telling them apart: a name is measured by the
// longest of its values, so the one Qt binds is never the one left out.
using EntityValues = std::map<QString, std::vector<QString>>;

EntityValues declaredEntities(const QXmlStreamReader& reader) {
    EntityValues values;
    for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations())
        if (entity.systemId().isEmpty() && entity.publicId().isEmpty())
            values[entity.name().toString()].push_back(entity.value().toString());
    return values;
}

qint64 entityLength(const QString& name, const EntityValues& values, std::map<QString, qint64>& lengths,
                    std::set<QString>& open, qint64 cap);

// An entity's reference grows the text by its expansion, and Qt's reader
// holds all of an element's text at once: the scan reads documents whose
// every entity expands to at most this many times the length of its
// reference, so the text read stays within that multiple of the input.
constexpr qint64 kMaxEntityGrowth = 16;

// Empty when every declared entity stays within that growth, else the reason.
QString entityGrowthRefusal(const QXmlStreamReader& reader) {
    const EntityValues values = declaredEntities(reader);
    // One cap for all: lengths found on the way are kept for the next names.
    qint64 cap = 0;
    for (const auto& [name, value] : values)
        cap = std::max<qint64>(cap, (name.size() + 2) * kMaxEntityGrowth);
    std::map<QString, qint64> lengths;
    std::set<QString> open;
    for (const auto& [name, value] : values) {
        const qint64 reference = name.size() + 2;
        if (entityLength(name, values, lengths, open, cap) > reference * kMaxEntityGrowth)
            return QObject::tr("The entity \"%1\" expands to more than %2 times the length of its reference; "
                               "the document was not read.")
                .arg(name)
                .arg(kMaxEntityGrowth);
    }
    return QString();
}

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
    static const QString scheme = QStringLiteral("file://");
    if (path.startsWith(localhost))
        path.remove(0, localhost.size());
    else if (path.startsWith(scheme) && path.size() > scheme.size() && path[scheme.size()] == u'/')
        path.remove(0, scheme.size());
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
            if (name == u"sequence") {
                // A nested sequence is one clip of the nest's own length:
                // its inner clips' times and names are not this clip's.
                reader.skipCurrentElement();
            } else if (name == u"name") {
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

    // The cut point of a transition: where one clip gives way to the next.
    // A dissolve centred on the cut runs half before it, half after.
    static QString transitionCut(const QString& start, const QString& end, const QString& alignment) {
        const int64_t from = FinalCutPro7Utils::toFrames(start);
        const int64_t to = FinalCutPro7Utils::toFrames(end);
        if (alignment == QStringLiteral("start") || alignment == QStringLiteral("start-black"))
            return QString::number(from);
        if (alignment == QStringLiteral("end") || alignment == QStringLiteral("end-black"))
            return QString::number(to);
        return QString::number(from + (to - from) / 2);
    }

    void readTransition(std::shared_ptr<FinalCut7XMLClip>& previous, QString& pendingStart) {
        QString start;
        QString end;
        QString alignment;
        readUntilEnd(reader, u"transitionitem", [&] {
            if (reader.name() == u"start")
                start = nextText(reader);
            else if (reader.name() == u"end")
                end = nextText(reader);
            else if (reader.name() == u"alignment")
                alignment = nextText(reader);
            else
                reader.skipCurrentElement();
        });
        const QString cut = transitionCut(start, end, alignment);
        // The clips on either side of a transition give -1 for the time
        // that lies inside it.
        if (previous && FinalCutPro7Utils::toFrames(previous->timeEnd) == -1)
            previous->timeEnd = cut;
        pendingStart = cut;
    }

    void readTrack() {
        auto track = std::make_shared<FinalCut7XMLTrack>();
        track->type = mediaKind;
        xml.tracks.push_back(track);
        std::shared_ptr<FinalCut7XMLClip> previous;
        QString pendingStart;
        readUntilEnd(reader, u"track", [&] {
            if (reader.name() == u"transitionitem") {
                readTransition(previous, pendingStart);
                return;
            }
            if (reader.name() != u"clipitem")
                return;
            auto clip = std::make_shared<FinalCut7XMLClip>();
            if (!readClip(*clip))
                return;
            if (!pendingStart.isEmpty() && FinalCutPro7Utils::toFrames(clip->timeStart) == -1)
                clip->timeStart = pendingStart;
            pendingStart.clear();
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
            previous = clip;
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
    // Depth of the element the reader is in, and of the sequence being read
    // (0 outside one): a sequence's name and rate are its own children, not
    // the names of its effects or parameters.
    int depth = 0;
    int sequenceDepth = 0;
    QString sequenceTimebase;
    QString sequenceNtsc;
    QString formatNtsc;
    // The text of the element just started, keeping depth right when the
    // element is empty.
    auto elementText = [&]() {
        if (ended(reader))
            return QString();
        reader.readNext();
        if (reader.isEndElement())
            --depth;
        else if (reader.isStartElement())
            ++depth;
        return reader.isCharacters() ? reader.text().toString() : QString();
    };
    auto readRate = [&](QString& timebase, QString& ntsc) {
        readUntilEnd(reader, u"rate", [&] {
            if (reader.name() == u"timebase")
                timebase = nextText(reader);
            else if (reader.name() == u"ntsc")
                ntsc = nextText(reader);
        });
        --depth;
    };
    while (!ended(reader)) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Checked before the body is parsed, whoever calls the scan.
            const QString refusal = entityGrowthRefusal(reader);
            if (!refusal.isEmpty()) {
                reader.raiseError(refusal);
                return;
            }
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            if (depth == sequenceDepth)
                sequenceDepth = 0;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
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
        const bool inSequence = sequenceDepth > 0 && depth == sequenceDepth + 1;
        if (name == u"sequence") {
            project.id = reader.attributes().value(QStringLiteral("id")).toString();
            sequenceDepth = depth;
        } else if (name == u"uuid") {
            project.uuid = elementText();
        } else if (name == u"name") {
            const QString text = elementText();
            if (inSequence)
                project.name = text;
        } else if (name == u"rate" && inSequence) {
            readRate(sequenceTimebase, sequenceNtsc);
        } else if (name == u"samplecharacteristics") {
            readUntilEnd(reader, u"samplecharacteristics", [&] {
                if (reader.name() == u"width")
                    project.width = nextText(reader);
                else if (reader.name() == u"height")
                    project.height = nextText(reader);
                else if (reader.name() == u"timebase")
                    project.timebase = nextText(reader);
                else if (reader.name() == u"ntsc")
                    formatNtsc = nextText(reader);
            });
            --depth;
        } else if (name == u"video") {
            scan.mediaKind = 1;
            logStream() << "isVideoTrack\n";
        } else if (name == u"audio") {
            scan.mediaKind = 2;
            logStream() << "isAudioTrack\n";
        } else if (name == u"track") {
            scan.readTrack();
            --depth;
        }
    }
    if (project.timebase.isEmpty()) {
        project.timebase = sequenceTimebase;
        project.ntsc = sequenceNtsc;
    } else {
        project.ntsc = formatNtsc.isEmpty() ? sequenceNtsc : formatNtsc;
    }
}

int FinalCutPro7Utils::toFrames(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        // Past 64 bits: the sign still tells which bound it reaches.
        const QString trimmed = text.trimmed();
        const bool digits = !trimmed.isEmpty() && std::all_of(trimmed.begin() + (trimmed.front() == u'-'),
                                                              trimmed.end(), [](QChar c) { return c.isDigit(); });
        if (!digits || trimmed == QStringLiteral("-"))
            return 0;
        return trimmed.front() == u'-' ? -kMaxFrames : kMaxFrames;
    }
    return int(std::clamp<qlonglong>(value, -kMaxFrames, kMaxFrames));
}

int FinalCutPro7Utils::toTimebase(const QString& text) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok && value > 0 && value <= kMaxTimebase ? int(value) : 0;
}

namespace {

// Characters that entity name stands for once every entity it refers to is
// expanded too; at most cap (the caller only asks whether it passes it).
qint64 entityLength(const QString& name, const EntityValues& values, std::map<QString, qint64>& lengths,
                    std::set<QString>& open, qint64 cap) {
    const auto known = lengths.find(name);
    if (known != lengths.end())
        return known->second;
    const auto declared = values.find(name);
    // An undeclared or recursive entity is Qt's to refuse.
    if (declared == values.end() || !open.insert(name).second)
        return 0;
    qint64 longest = 0;
    for (const QString& text : declared->second) {
        qint64 length = text.size();
        for (qsizetype at = text.indexOf(u'&'); at >= 0 && length <= cap; at = text.indexOf(u'&', at + 1)) {
            const qsizetype end = text.indexOf(u';', at);
            if (end < 0)
                break;
            const QString inner = text.mid(at + 1, end - at - 1);
            length += entityLength(inner, values, lengths, open, cap) - (inner.size() + 2);
        }
        longest = std::max(longest, std::min(std::max<qint64>(length, 0), cap + 1));
        if (longest > cap)
            break;
    }
    open.erase(name);
    lengths[name] = longest;
    return longest;
}

QString located(const QXmlStreamReader& reader, const QString& what) {
    return QObject::tr("%1 (line %2, column %3)").arg(what).arg(reader.lineNumber()).arg(reader.columnNumber());
}

} // namespace

bool FinalCutPro7Utils::checkDocument(const QByteArray& data, QString& error) {
    error.clear();
    if (data.size() > kMaxDocumentBytes) {
        error = QObject::tr("The file is larger than %1 bytes.").arg(kMaxDocumentBytes);
        return false;
    }
    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::DTD)
            continue;
        // Declared entities are the one way a small file grows: every
        // reference adds its entity's expanded text. Both bounds are
        // judged here, before a byte of the body is expanded.
        const EntityValues values = declaredEntities(reader);
        std::map<QString, qint64> lengths;
        std::set<QString> open;
        qint64 expanded = data.size();
        for (const auto& [name, value] : values) {
            const qint64 length = entityLength(name, values, lengths, open, kMaxDocumentBytes);
            const QByteArray reference = "&" + name.toUtf8() + ";";
            const qint64 uses = data.count(reference);
            if (length > reference.size() && uses > 0)
                expanded += uses * std::min<qint64>(length - reference.size(), kMaxDocumentBytes + 1);
            if (expanded > kMaxDocumentBytes) {
                error = located(
                    reader,
                    QObject::tr("The document's entities expand it beyond %1 characters.").arg(kMaxDocumentBytes));
                return false;
            }
        }
        if (const QString refusal = entityGrowthRefusal(reader); !refusal.isEmpty()) {
            error = located(reader, refusal);
            return false;
        }
    }
    // Qt's reader has limits of its own (one entity's expansion among them):
    // its refusal is said to be its own.
    if (reader.hasError()) {
        error = located(reader, QObject::tr("Qt's XML reader refused the file: %1").arg(reader.errorString()));
        return false;
    }
    return true;
}
