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
#include <QXmlStreamEntityDeclaration>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool ended(const QXmlStreamReader& reader) { return reader.atEnd() || reader.hasError(); }

// An entity's reference grows the text by its expansion, and Qt's reader
// holds all of an element's text at once: the scan reads documents whose
// every entity expands to at most this many times the length of its
// reference, so the text read stays within that multiple of the input.
constexpr qint64 kMaxEntityGrowth = 16;

QString tooManyClips() {
    return QObject::tr("The edit holds more than %1 clips; the document was not read.")
        .arg(FinalCutPro7Utils::kMaxClips);
}

QString tooManyDeclarations() {
    return QObject::tr("The document declares more than %1 entities; the document was not read.")
        .arg(FinalCutPro7Utils::kMaxEntityDeclarations);
}

// What the declared internal entities expand to, or why the document is
// not read. The names are views of the reader's own declarations, valid
// while it stands on the document type: nothing of a declaration is
// copied.
struct EntityMeasure {
    // Each declared name once, in order, with the characters it stands
    // for once every entity it refers to is expanded too; exact for a
    // document that is read.
    std::vector<QStringView> names;
    std::vector<qint64> lengths;
    QString refusal;
};

// Measured with a stack of its own: a file chooses how deep its entities
// nest, so the walk must not take a frame of the call stack per level.
// Qt's reader binds a name's first general declaration, and its list of
// declarations holds the parameter entities too without telling them
// apart: a name is measured by the longest of its values, so the one Qt
// binds is never the one left out.
EntityMeasure measureEntities(const QXmlStreamReader& reader) {
    EntityMeasure measure;
    const QXmlStreamEntityDeclarations declarations = reader.entityDeclarations();
    if (declarations.size() > FinalCutPro7Utils::kMaxEntityDeclarations) {
        measure.refusal = tooManyDeclarations();
        return measure;
    }
    // The internal declarations by name, each name's values in the order
    // declared: the values of names[i] are values[first[i]] up to
    // values[first[i + 1]].
    std::vector<int> order;
    for (qsizetype i = 0; i < declarations.size(); ++i)
        if (declarations[i].systemId().isEmpty() && declarations[i].publicId().isEmpty())
            order.push_back(int(i));
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return declarations[a].name() < declarations[b].name(); });
    std::vector<QStringView> values;
    std::vector<size_t> first;
    values.reserve(order.size());
    for (const int i : order) {
        const QStringView name = declarations[i].name();
        if (measure.names.empty() || measure.names.back() != name) {
            measure.names.push_back(name);
            first.push_back(values.size());
        }
        values.push_back(declarations[i].value());
    }
    first.push_back(values.size());
    const auto find = [&](QStringView name) {
        const auto found = std::lower_bound(measure.names.begin(), measure.names.end(), name);
        return found != measure.names.end() && *found == name ? int(found - measure.names.begin()) : -1;
    };
    // One cap for all: no name may pass its own growth, so a walk that
    // passes the largest of them has its answer.
    qint64 cap = 0;
    for (const QStringView name : measure.names)
        cap = std::max<qint64>(cap, (name.size() + 2) * kMaxEntityGrowth);
    const size_t count = measure.names.size();
    // -1 until measured; then at most cap + 1.
    std::vector<qint64>& length = measure.lengths;
    length.assign(count, -1);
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
                              .arg(measure.names[size_t(entity)])
                              .arg(FinalCutPro7Utils::kMaxEntityDepth);
        measure.names.clear();
        measure.lengths.clear();
        return measure;
    };
    const auto push = [&](int entity) {
        open[size_t(entity)] = true;
        const size_t value = first[size_t(entity)];
        stack.push_back({entity, value, 0, values[value].size(), 0, 0});
    };
    for (int root = 0; root < int(count); ++root) {
        if (length[size_t(root)] >= 0)
            continue;
        push(root);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const size_t last = first[size_t(frame.entity) + 1];
            if (frame.value < last) {
                const QStringView text = values[frame.value];
                const qsizetype amp = frame.length <= cap ? text.indexOf(u'&', frame.at) : -1;
                const qsizetype end = amp >= 0 ? text.indexOf(u';', amp) : -1;
                if (end < 0) {
                    // A name is measured by the longest of its values.
                    frame.longest = std::max(frame.longest, std::min(std::max<qint64>(frame.length, 0), cap + 1));
                    frame.at = 0;
                    frame.value = frame.longest > cap ? last : frame.value + 1;
                    if (frame.value < last)
                        frame.length = values[frame.value].size();
                    continue;
                }
                frame.at = end + 1;
                const QStringView inner = text.mid(amp + 1, end - amp - 1);
                const int child = find(inner);
                // An undeclared entity is Qt's to refuse; its text stays as
                // written.
                if (child < 0)
                    continue;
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
        if (length[i] > (measure.names[i].size() + 2) * kMaxEntityGrowth) {
            measure.refusal = QObject::tr("The entity \"%1\" expands to more than %2 times the length of its "
                                          "reference; the document was not read.")
                                  .arg(measure.names[i])
                                  .arg(kMaxEntityGrowth);
            measure.names.clear();
            measure.lengths.clear();
            return measure;
        }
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

// Each copy let go as soon as the next is made: a path may be as long as
// the document.
QString decodePathURL(QString text) {
    QByteArray bytes = text.toUtf8();
    text = QString();
    bytes = QByteArray::fromPercentEncoding(bytes);
    QString path = QString::fromUtf8(bytes);
    bytes = QByteArray();
    static const QString localhost = QStringLiteral("file://localhost");
    static const QString scheme = QStringLiteral("file://");
    if (path.startsWith(localhost))
        path.remove(0, localhost.size());
    else if (path.startsWith(scheme) && path.size() > scheme.size() && path[scheme.size()] == u'/')
        path.remove(0, scheme.size());
    return path;
}

// The text after the last full stop of the file name, as the path helper
// takes it, without copying the whole path.
bool isStillExtension(const QString& pathurl) {
    static const std::set<std::string> stills = {"tif", "tiff", "jpg", "jpeg", "bmp", "png", "gif", "tga", "dds"};
    const qsizetype dot = pathurl.lastIndexOf(u'.');
    if (dot < 0 || pathurl.indexOf(u'/', dot) >= 0 || pathurl.size() - dot > 5)
        return false;
    return stills.count(pathurl.mid(dot + 1).toStdString()) != 0;
}

struct Scan {
    QXmlStreamReader& reader;
    FinalCut7XML& xml;
    std::map<QString, QString> filePaths;
    std::set<QString> usedUuids;
    int mediaKind = 0;
    qint64 clipCount = 0;
    bool tooMany = false;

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
            // The document check counts clip items first; an entity can
            // still hold them, so the scan counts what it keeps.
            if (++clipCount > FinalCutPro7Utils::kMaxClips) {
                reader.raiseError(tooManyClips());
                tooMany = true;
                return;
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
    Scan scan{reader, xml, {}, {}, 0, 0, false};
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
    // Nothing of an edit refused for its size is kept.
    if (scan.tooMany) {
        xml.tracks.clear();
        xml.clips.clear();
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
// value of its own; the clip items are counted on the way. Markup
// characters are the same in UTF-8, in ISO-8859-1 and in any decoded text,
// so one walk serves all; UTF-8 is walked as its bytes, which never count
// fewer than its characters, and ISO-8859-1 as its bytes, one a character.
template <typename Char>
class ExpansionWalk {
public:
    using Text = std::basic_string_view<Char>;
    using Key = std::basic_string<Char>;

    ExpansionWalk(Text text, bool latin1, qint64 documentSize)
        : m_text(text), m_latin1(latin1), m_expanded(documentSize) {}

    // The entities as measured, names in the characters walked.
    void setEntities(const EntityMeasure& measure) {
        m_lengths.clear();
        m_lengths.reserve(measure.names.size());
        for (size_t i = 0; i < measure.names.size(); ++i)
            m_lengths.emplace_back(key(measure.names[i]), measure.lengths[i]);
        std::sort(m_lengths.begin(), m_lengths.end());
    }

    // The prolog only, before Qt's reader parses the document type: empty
    // unless it declares more entities than the bound.
    QString declarationsRefusal() {
        qsizetype at = 0;
        const qsizetype size = qsizetype(m_text.size());
        // A byte order mark: its bytes where UTF-8 is walked as such, else
        // the character, should a decoder have kept it.
        if (sizeof(Char) == 1 && !m_latin1 && startsWith(0, "\xEF\xBB\xBF"))
            at = 3;
        else if (sizeof(Char) == 2 && !m_text.empty() && m_text[0] == Char(0xFEFF))
            at = 1;
        while (at < size && m_refusal.isEmpty()) {
            if (isSpace(m_text[size_t(at)])) {
                ++at;
            } else if (startsWith(at, "<?")) {
                at = past(at + 2, "?>");
            } else if (startsWith(at, "<!--")) {
                at = past(at + 4, "-->");
            } else {
                if (startsWith(at, "<!DOCTYPE"))
                    documentType(at + 9);
                break;
            }
        }
        return m_refusal;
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
    Key key(QStringView name) const {
        if constexpr (sizeof(Char) == 1) {
            // A name of characters past ISO-8859-1 cannot be written in it:
            // no reference in the text matches it.
            const QByteArray bytes = m_latin1 ? name.toLatin1() : name.toUtf8();
            return Key(bytes.constData(), size_t(bytes.size()));
        } else {
            return Key(reinterpret_cast<const Char*>(name.utf16()), size_t(name.size()));
        }
    }

    // The measured length of the entity named text, or -1.
    qint64 lengthOf(Text name) const {
        const auto found = std::lower_bound(
            m_lengths.begin(), m_lengths.end(), name,
            [](const std::pair<Key, qint64>& entry, Text wanted) { return Text(entry.first) < wanted; });
        return found != m_lengths.end() && Text(found->first) == name ? found->second : -1;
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
        if (at + 1 < size && m_text[size_t(at + 1)] != Char('/') && m_text[size_t(at + 1)] != Char('!')) {
            const Text element = m_text.substr(size_t(at + 1), size_t(nameEnd(at + 1) - at - 1));
            addDefaults(at, element);
            countClip(at, element);
        }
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
            } else if (subset && startsWith(at, "<!ENTITY")) {
                // Counted from the text, so that a file of a great many is
                // refused before Qt's reader keeps each of them.
                if (++m_declarations > FinalCutPro7Utils::kMaxEntityDeclarations)
                    refuse(at, tooManyDeclarations());
                at += 8;
            } else if (subset && c == Char('%')) {
                // A parameter entity's reference ("%" of a declaration has
                // a space after it). What it declares is not read here: all
                // it expands to may be given to every element.
                qsizetype end = at + 1;
                while (end < size && !endsName(m_text[size_t(end)]))
                    ++end;
                if (end > at + 1 && end < size && m_text[size_t(end)] == Char(';')) {
                    m_everyElement +=
                        std::max<qint64>(lengthOf(m_text.substr(size_t(at + 1), size_t(end - at - 1))), 0);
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
        if (m_defaults.empty() && m_everyElement == 0)
            return;
        const auto found = m_defaults.find(element);
        const qint64 added = m_everyElement + (found == m_defaults.end() ? 0 : found->second);
        if (added <= 0)
            return;
        m_expanded += added;
        if (m_expanded > FinalCutPro7Utils::kMaxDocumentBytes)
            refuse(at, QObject::tr("The default attribute values of the document type expand the document beyond %1 "
                                   "characters.")
                           .arg(FinalCutPro7Utils::kMaxDocumentBytes));
    }

    // A clip item, with or without a prefix, is a clip of the edit (or of
    // a sequence nested in it): each costs the scan a clip of the model.
    void countClip(qsizetype at, Text element) {
        static const Key clipitem = ascii("clipitem");
        const size_t colon = element.rfind(Char(':'));
        const Text local = colon == Text::npos ? element : element.substr(colon + 1);
        if (local == Text(clipitem) && ++m_clips > FinalCutPro7Utils::kMaxClips && m_refusal.isEmpty())
            refuse(at, tooManyClips());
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
        const qint64 length = lengthOf(m_text.substr(size_t(at + 1), size_t(written - 2)));
        if (length < 0) {
            value += written;
            return end + 1;
        }
        value += length;
        grown = true;
        m_expanded += std::max<qint64>(length - written, 0);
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
            if (sizeof(Char) != 1 || m_latin1 || (uchar(m_text[size_t(i)]) & 0xC0) != 0x80)
                ++column;
        m_refusal = QObject::tr("%1 (line %2, column %3)").arg(why).arg(line).arg(column);
    }

    Text m_text;
    bool m_latin1;
    // Each entity's name in the characters walked and its length, by name.
    std::vector<std::pair<Key, qint64>> m_lengths;
    qint64 m_expanded;
    qint64 m_declarations = 0;
    qint64 m_clips = 0;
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

// The document's characters as Qt's reader will decode them. The reader
// takes the encoding its first bytes show (a byte order mark, or "<" as
// UTF-16 or UTF-32), else UTF-8; a declared encoding then decodes the
// whole input again from its first byte, and the reader goes on where the
// declaration ended. Only a declaration whose characters read the same
// both ways, in an encoding the check decodes itself, is read: the check
// then reads exactly what the reader will.
struct Characters {
    enum class Form { Utf8, Latin1, Decoded };
    Form form = Form::Utf8;
    // The whole text, for the forms that are not walked as their bytes.
    QString decoded;
};

bool isAscii(const QByteArray& data) {
    return std::all_of(data.begin(), data.end(), [](char c) { return uchar(c) < 0x80; });
}

// Empty when the document's characters can be read as the reader reads
// them; the reason otherwise.
QString readCharacters(const QByteArray& data, const QString& declared, Characters& characters) {
    using Encoding = QStringConverter::Encoding;
    const std::optional<Encoding> shown = QStringConverter::encodingForData(data, u'<');
    const Encoding first = shown.value_or(Encoding::Utf8);
    Encoding encoding = first;
    if (!declared.isEmpty()) {
        const std::optional<Encoding> named = QStringConverter::encodingForName(declared.toLatin1().constData());
        // Text that is all ASCII reads the same in US-ASCII as in UTF-8.
        const bool ascii = declared.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) == 0 ||
                           declared.compare(QLatin1String("ASCII"), Qt::CaseInsensitive) == 0;
        if (ascii && !shown && isAscii(data)) {
            encoding = Encoding::Utf8;
        } else if (!named || *named == Encoding::System) {
            return QObject::tr("The document's encoding \"%1\" is not one the import reads (UTF-8, UTF-16, UTF-32 "
                               "or ISO-8859-1); the document was not read.")
                .arg(declared);
        } else {
            // UTF-8 and ISO-8859-1 read the declaration's ASCII alike; a
            // byte order mark of UTF-16 or UTF-32 is honoured by the
            // decoder of either order, which the declaration may name.
            const bool markOrder =
                QStringConverter::encodingForData(data.left(4)).has_value() &&
                ((*named == Encoding::Utf16 && (first == Encoding::Utf16LE || first == Encoding::Utf16BE)) ||
                 (*named == Encoding::Utf32 && (first == Encoding::Utf32LE || first == Encoding::Utf32BE)));
            const bool alike =
                *named == first || markOrder || (!shown && (*named == Encoding::Latin1 || *named == Encoding::Utf8));
            if (!alike)
                return QObject::tr("The document declares the encoding \"%1\", but its first bytes are written in "
                                   "another; the document was not read.")
                    .arg(declared);
            encoding = *named;
        }
    }
    if (encoding == Encoding::Utf8) {
        characters.form = Characters::Form::Utf8;
    } else if (encoding == Encoding::Latin1) {
        characters.form = Characters::Form::Latin1;
    } else {
        characters.form = Characters::Form::Decoded;
        QStringDecoder decoder(encoding);
        characters.decoded = decoder.decode(data);
    }
    return QString();
}

// Hands work a walk over the document's characters.
template <typename Work>
QString walkCharacters(const QByteArray& data, const Characters& characters, Work work) {
    if (characters.form == Characters::Form::Decoded) {
        ExpansionWalk<char16_t> walk(std::u16string_view(reinterpret_cast<const char16_t*>(characters.decoded.utf16()),
                                                         size_t(characters.decoded.size())),
                                     false, data.size());
        return work(walk);
    }
    ExpansionWalk<char> walk(std::string_view(data.constData(), size_t(data.size())),
                             characters.form == Characters::Form::Latin1, data.size());
    return work(walk);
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
    // The first token is the document's start, with its declared encoding:
    // nothing of the body has been read yet.
    reader.readNext();
    Characters characters;
    error = readCharacters(data, reader.documentEncoding().toString(), characters);
    if (!error.isEmpty()) {
        error = located(reader, error);
        return false;
    }
    // Counted before Qt's reader keeps every declaration of the document
    // type.
    error = walkCharacters(data, characters, [](auto& walk) { return walk.declarationsRefusal(); });
    if (!error.isEmpty())
        return false;
    bool walked = false;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (walked || (token != QXmlStreamReader::DTD && token != QXmlStreamReader::StartElement))
            continue;
        // Declared entities are the one way a small file grows: every
        // reference adds its entity's expanded text. The bounds are judged
        // here, before a byte of the body is expanded; a document without
        // a document type is walked for its clips at its first element.
        walked = true;
        EntityMeasure measure;
        if (token == QXmlStreamReader::DTD) {
            measure = measureEntities(reader);
            if (!measure.refusal.isEmpty()) {
                error = located(reader, measure.refusal);
                return false;
            }
        }
        error = walkCharacters(data, characters, [&](auto& walk) {
            walk.setEntities(measure);
            return walk.refusal();
        });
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
