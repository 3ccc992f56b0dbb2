// The Edit XML scan. Kept free of widgets so that the fuzz target can build
// it on its own.

#include "UI/FinalCutPro7Utils.h"

#include "Base/FileSystem.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "UI/QXmlStreamReaderPlus.h"

#include <QBuffer>
#include <QObject>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamEntityDeclaration>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

// An entity's reference grows the text by its expansion, and Qt's reader
// holds all of an element's text at once: the scan reads documents whose
// every entity expands to at most this many times the length of its
// reference, so the text read stays within that multiple of the input.
constexpr qint64 kMaxEntityGrowth = 16;

// What the declared entities expand to, or why the document is not read.
struct EntityMeasure {
    // Characters each declared name stands for once every entity it refers
    // to is expanded too; exact for a document that is read.
    std::map<QString, qint64> lengths;
    QString refusal;
};

// Measured with a stack of its own: a file chooses how deep its entities
// nest, so the walk must not take a frame of the call stack per level.
EntityMeasure measureEntities(const QXmlStreamReader& reader) {
    EntityMeasure measure;
    const EntityValues values = declaredEntities(reader);
    std::vector<const QString*> names;
    std::vector<const std::vector<QString>*> texts;
    std::map<QStringView, int, std::less<>> index;
    // One cap for all: no name may pass its own growth, so a walk that
    // passes the largest of them has its answer.
    qint64 cap = 0;
    for (const auto& [name, value] : values) {
        index.emplace(name, int(names.size()));
        names.push_back(&name);
        texts.push_back(&value);
        cap = std::max<qint64>(cap, (name.size() + 2) * kMaxEntityGrowth);
    }
    const size_t count = names.size();
    // -1 until measured; then at most cap + 1.
    std::vector<qint64> length(count, -1);
    // Levels of entities a reference to each opens, its own among them.
    std::vector<int> depth(count, 0);
    std::vector<bool> open(count, false);
    struct Frame {
        int entity;
        size_t value;
        qsizetype at;
        qint64 length;
        qint64 longest;
        int deepest;
    };
    std::vector<Frame> stack;
    const auto tooDeep = [&](int entity) {
        measure.refusal = QObject::tr("The entity \"%1\" nests other entities more than %2 levels deep; "
                                      "the document was not read.")
                              .arg(*names[size_t(entity)])
                              .arg(FinalCutPro7Utils::kMaxEntityDepth);
        return measure;
    };
    const auto push = [&](int entity) {
        open[size_t(entity)] = true;
        stack.push_back({entity, 0, 0, texts[size_t(entity)]->front().size(), 0, 0});
    };
    for (int root = 0; root < int(count); ++root) {
        if (length[size_t(root)] >= 0)
            continue;
        push(root);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const std::vector<QString>& declared = *texts[size_t(frame.entity)];
            if (frame.value < declared.size()) {
                const QString& text = declared[frame.value];
                const qsizetype amp = frame.length <= cap ? text.indexOf(u'&', frame.at) : -1;
                const qsizetype end = amp >= 0 ? text.indexOf(u';', amp) : -1;
                if (end < 0) {
                    // A name is measured by the longest of its values.
                    frame.longest = std::max(frame.longest, std::min(std::max<qint64>(frame.length, 0), cap + 1));
                    frame.at = 0;
                    frame.value = frame.longest > cap ? declared.size() : frame.value + 1;
                    if (frame.value < declared.size())
                        frame.length = declared[frame.value].size();
                    continue;
                }
                frame.at = end + 1;
                const QStringView inner = QStringView(text).mid(amp + 1, end - amp - 1);
                const auto found = index.find(inner);
                // An undeclared entity is Qt's to refuse; its text stays as
                // written.
                if (found == index.end())
                    continue;
                const int child = found->second;
                frame.length -= inner.size() + 2;
                // So is a recursive one.
                if (open[size_t(child)])
                    continue;
                if (length[size_t(child)] < 0) {
                    if (stack.size() >= size_t(FinalCutPro7Utils::kMaxEntityDepth))
                        return tooDeep(stack.front().entity);
                    // Its length joins this one's when it is done.
                    push(child);
                    continue;
                }
                frame.length += length[size_t(child)];
                frame.deepest = std::max(frame.deepest, depth[size_t(child)]);
                continue;
            }
            const int done = frame.entity;
            length[size_t(done)] = frame.longest;
            depth[size_t(done)] = frame.deepest + 1;
            open[size_t(done)] = false;
            stack.pop_back();
            if (depth[size_t(done)] > FinalCutPro7Utils::kMaxEntityDepth)
                return tooDeep(done);
            if (!stack.empty()) {
                stack.back().length += length[size_t(done)];
                stack.back().deepest = std::max(stack.back().deepest, depth[size_t(done)]);
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (length[i] > (names[i]->size() + 2) * kMaxEntityGrowth) {
            measure.refusal = QObject::tr("The entity \"%1\" expands to more than %2 times the length of its "
                                          "reference; the document was not read.")
                                  .arg(*names[i])
                                  .arg(kMaxEntityGrowth);
            return measure;
        }
        measure.lengths.emplace(*names[i], length[i]);
    }
    return measure;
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
            const QString refusal = measureEntities(reader).refusal;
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

QString located(const QXmlStreamReader& reader, const QString& what) {
    return QObject::tr("%1 (line %2, column %3)").arg(what).arg(reader.lineNumber()).arg(reader.columnNumber());
}

// A document walked once as Qt's reader will expand it: each text value
// (an element's text or an attribute's value) is measured with its
// references expanded, and so is the whole document, with the default
// attribute values its document type gives every element that names no
// value of its own. Markup characters are the same in UTF-8 and in any
// decoded text, so one walk serves both; UTF-8 is walked as its bytes,
// which never count fewer than its characters.
template <typename Char>
class ExpansionWalk {
public:
    using Text = std::basic_string_view<Char>;
    using Key = std::basic_string<Char>;

    ExpansionWalk(Text text, const std::map<QString, qint64>& lengths, qint64 documentSize)
        : m_text(text), m_expanded(documentSize) {
        for (const auto& [name, length] : lengths)
            m_lengths.emplace(key(name), length);
    }

    // Empty when every value and the whole stay within their bounds.
    QString refusal() {
        qsizetype at = 0;
        const qsizetype size = qsizetype(m_text.size());
        while (at < size && m_refusal.isEmpty()) {
            const Char c = m_text[size_t(at)];
            if (c == Char('&')) {
                at = reference(at, m_value, m_grown);
            } else if (c == Char('<')) {
                m_value = 0;
                m_grown = false;
                at = markup(at);
            } else {
                ++m_value;
                ++at;
            }
        }
        return m_refusal;
    }

private:
    static Key key(const QString& name) {
        if constexpr (sizeof(Char) == 1) {
            const QByteArray utf8 = name.toUtf8();
            return Key(utf8.constData(), size_t(utf8.size()));
        } else {
            return Key(reinterpret_cast<const Char*>(name.utf16()), size_t(name.size()));
        }
    }

    static Key ascii(const char* text) {
        Key wide;
        for (; *text; ++text)
            wide.push_back(Char(*text));
        return wide;
    }

    bool startsWith(qsizetype at, const char* prefix) const {
        for (; *prefix; ++prefix, ++at)
            if (size_t(at) >= m_text.size() || m_text[size_t(at)] != Char(*prefix))
                return false;
        return true;
    }

    static bool isSpace(Char c) { return c == Char(' ') || c == Char('\n') || c == Char('\t') || c == Char('\r'); }

    // Just past the first closing text at or after from, or the end.
    qsizetype past(qsizetype from, const char* closing) const {
        const Key needle = ascii(closing);
        const size_t found = m_text.find(needle, size_t(from));
        return found == Text::npos ? qsizetype(m_text.size()) : qsizetype(found + needle.size());
    }

    // The name that starts at at: up to a space, "/", ">" or the end.
    qsizetype nameEnd(qsizetype at) const {
        const qsizetype size = qsizetype(m_text.size());
        while (at < size && !isSpace(m_text[size_t(at)]) && m_text[size_t(at)] != Char('/') &&
               m_text[size_t(at)] != Char('>'))
            ++at;
        return at;
    }

    // A comment, CDATA section, processing instruction, document type or
    // tag, from its "<"; attribute values are measured on the way, and a
    // start tag takes the default values its element is given.
    qsizetype markup(qsizetype at) {
        if (startsWith(at, "<!--"))
            return past(at + 4, "-->");
        if (startsWith(at, "<![CDATA["))
            return past(at + 9, "]]>");
        if (startsWith(at, "<?"))
            return past(at + 2, "?>");
        if (startsWith(at, "<!DOCTYPE"))
            return documentType(at + 9);
        const qsizetype size = qsizetype(m_text.size());
        if (at + 1 < size && m_text[size_t(at + 1)] != Char('/') && m_text[size_t(at + 1)] != Char('!'))
            addDefaults(at, m_text.substr(size_t(at + 1), size_t(nameEnd(at + 1) - at - 1)));
        for (++at; at < size && m_text[size_t(at)] != Char('>') && m_refusal.isEmpty();) {
            const Char c = m_text[size_t(at)];
            if (c == Char('"') || c == Char('\''))
                at = literal(at, nullptr);
            else
                ++at;
        }
        m_value = 0;
        m_grown = false;
        return at + 1;
    }

    // A quoted value from its opening quote: measured as one text value,
    // its expanded length added to expanded when given. Just past its
    // closing quote.
    qsizetype literal(qsizetype at, qint64* expanded) {
        const qsizetype size = qsizetype(m_text.size());
        const Char quote = m_text[size_t(at)];
        qint64 value = 0;
        bool grown = false;
        for (++at; at < size && m_text[size_t(at)] != quote && m_refusal.isEmpty();) {
            if (m_text[size_t(at)] == Char('&')) {
                at = reference(at, value, grown);
            } else {
                ++value;
                ++at;
            }
        }
        if (expanded)
            *expanded += value;
        return at + 1;
    }

    // Past the document type. Its literals and its internal subset may hold
    // any markup character; the default values of each element's
    // attributes, and whatever a parameter entity brings in, are added up
    // for the start tags of the body.
    qsizetype documentType(qsizetype at) {
        const qsizetype size = qsizetype(m_text.size());
        bool subset = false;
        while (at < size && m_refusal.isEmpty()) {
            const Char c = m_text[size_t(at)];
            if (c == Char('"') || c == Char('\'')) {
                const size_t closing = m_text.find(c, size_t(at + 1));
                at = closing == Text::npos ? size : qsizetype(closing + 1);
            } else if (startsWith(at, "<!--")) {
                at = past(at + 4, "-->");
            } else if (startsWith(at, "<?")) {
                at = past(at + 2, "?>");
            } else if (subset && startsWith(at, "<!ATTLIST")) {
                at = attributeList(at + 9);
            } else if (subset && c == Char('%')) {
                // A parameter entity's reference ("%" of a declaration has
                // a space after it). What it declares is not read here: all
                // it expands to may be given to every element.
                qsizetype end = at + 1;
                while (end < size && !endsName(m_text[size_t(end)]))
                    ++end;
                if (end > at + 1 && end < size && m_text[size_t(end)] == Char(';')) {
                    const auto found = m_lengths.find(Key(m_text.substr(size_t(at + 1), size_t(end - at - 1))));
                    if (found != m_lengths.end())
                        m_everyElement += found->second;
                    at = end + 1;
                } else {
                    ++at;
                }
            } else {
                if (c == Char('['))
                    subset = true;
                else if (c == Char(']'))
                    subset = false;
                else if (c == Char('>') && !subset)
                    return at + 1;
                ++at;
            }
        }
        return size;
    }

    // An attribute-list declaration after its keyword: the element's name,
    // then its attributes, whose quoted defaults are the values that
    // element takes when it names none.
    qsizetype attributeList(qsizetype at) {
        const qsizetype size = qsizetype(m_text.size());
        while (at < size && isSpace(m_text[size_t(at)]))
            ++at;
        const qsizetype end = nameEnd(at);
        qint64& defaults = m_defaults[Key(m_text.substr(size_t(at), size_t(end - at)))];
        for (at = end; at < size && m_text[size_t(at)] != Char('>') && m_refusal.isEmpty();) {
            const Char c = m_text[size_t(at)];
            if (c == Char('"') || c == Char('\''))
                at = literal(at, &defaults);
            else
                ++at;
        }
        return at + 1;
    }

    void addDefaults(qsizetype at, Text element) {
        const auto found = m_defaults.find(Key(element));
        const qint64 added = m_everyElement + (found == m_defaults.end() ? 0 : found->second);
        if (added <= 0)
            return;
        m_expanded += added;
        if (m_expanded > FinalCutPro7Utils::kMaxDocumentBytes)
            refuse(at, QObject::tr("The default attribute values of the document type expand the document beyond %1 "
                                   "characters.")
                           .arg(FinalCutPro7Utils::kMaxDocumentBytes));
    }

    static bool endsName(Char c) {
        return c == Char(';') || c == Char('&') || c == Char('<') || c == Char('"') || c == Char('\'') || isSpace(c);
    }

    // A reference from its "&", counted into value: a declared entity
    // counts its expansion, anything else (character references, the
    // predefined five, a name Qt will refuse) its own text.
    qsizetype reference(qsizetype at, qint64& value, bool& grown) {
        const qsizetype size = qsizetype(m_text.size());
        qsizetype end = at + 1;
        while (end < size && !endsName(m_text[size_t(end)]))
            ++end;
        if (end >= size || m_text[size_t(end)] != Char(';')) {
            ++value;
            return at + 1;
        }
        const qsizetype written = end + 1 - at;
        const auto found = m_lengths.find(Key(m_text.substr(size_t(at + 1), size_t(written - 2))));
        if (found == m_lengths.end()) {
            value += written;
            return end + 1;
        }
        value += found->second;
        grown = true;
        m_expanded += std::max<qint64>(found->second - written, 0);
        if (m_expanded > FinalCutPro7Utils::kMaxDocumentBytes)
            refuse(at, QObject::tr("The document's entities expand it beyond %1 characters.")
                           .arg(FinalCutPro7Utils::kMaxDocumentBytes));
        else if (value > FinalCutPro7Utils::kMaxTextValueChars)
            refuse(at, QObject::tr("One of the document's text values expands to more than %1 characters; the "
                                   "document was not read.")
                           .arg(FinalCutPro7Utils::kMaxTextValueChars));
        return end + 1;
    }

    // The reason, with the line and column where the bound was passed.
    void refuse(qsizetype at, const QString& why) {
        qint64 line = 1;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i < at; ++i)
            if (m_text[size_t(i)] == Char('\n')) {
                ++line;
                lineStart = i + 1;
            }
        qint64 column = 1;
        for (qsizetype i = lineStart; i < at; ++i)
            if (sizeof(Char) != 1 || (uchar(m_text[size_t(i)]) & 0xC0) != 0x80)
                ++column;
        m_refusal = QObject::tr("%1 (line %2, column %3)").arg(why).arg(line).arg(column);
    }

    Text m_text;
    std::map<Key, qint64, std::less<>> m_lengths;
    qint64 m_expanded;
    // Characters of the text value being walked, and whether a declared
    // entity grew it: only growth is bounded, a long text as written costs
    // no more than the file.
    qint64 m_value = 0;
    bool m_grown = false;
    // The default values each element name takes, and those that any
    // element may take (from parameter entities).
    std::map<Key, qint64, std::less<>> m_defaults;
    qint64 m_everyElement = 0;
    QString m_refusal;
};

// The walk over the document's characters in the encoding Qt's reader
// chose for it.
QString expansionRefusal(const QByteArray& data, const QXmlStreamReader& reader,
                         const std::map<QString, qint64>& lengths) {
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(data, u'<');
    const QString declared = reader.documentEncoding().toString();
    if ((!encoding || *encoding == QStringConverter::Utf8) && !declared.isEmpty())
        encoding = QStringConverter::encodingForName(declared.toLatin1().constData());
    if (!encoding || *encoding == QStringConverter::Utf8) {
        return ExpansionWalk<char>(std::string_view(data.constData(), size_t(data.size())), lengths, data.size())
            .refusal();
    }
    QStringDecoder decoder(*encoding);
    const QString text = decoder.decode(data);
    return ExpansionWalk<char16_t>(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                       size_t(text.size())),
                                   lengths, data.size())
        .refusal();
}

} // namespace

bool FinalCutPro7Utils::checkDocument(const QByteArray& data, QString& error) {
    error.clear();
    if (data.size() > kMaxDocumentBytes) {
        error = QObject::tr("The file is larger than %1 bytes.").arg(kMaxDocumentBytes);
        return false;
    }
    // Read through a device: Qt's reader then decodes a little at a time
    // instead of the whole file at once.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::DTD)
            continue;
        // Declared entities are the one way a small file grows: every
        // reference adds its entity's expanded text. The bounds are judged
        // here, before a byte of the body is expanded.
        const EntityMeasure measure = measureEntities(reader);
        if (!measure.refusal.isEmpty()) {
            error = located(reader, measure.refusal);
            return false;
        }
        error = expansionRefusal(data, reader, measure.lengths);
        if (!error.isEmpty())
            return false;
    }
    // Qt's reader has limits of its own (one entity's expansion among them):
    // its refusal is said to be its own.
    if (reader.hasError()) {
        error = located(reader, QObject::tr("Qt's XML reader refused the file: %1").arg(reader.errorString()));
        return false;
    }
    return true;
}
