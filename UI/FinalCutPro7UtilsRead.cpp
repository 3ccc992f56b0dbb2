// The Edit XML scan. Kept free of widgets so that the fuzz target can build
// it on its own.

#include "UI/FinalCutPro7Utils.h"

#include "Base/FileSystem.h"
#include "Base/ReaderProcess.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "UI/QXmlStreamReaderPlus.h"

#include <QBuffer>
#include <QObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamEntityDeclaration>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An entity's reference grows the text by its expansion, and Qt's reader
// holds all of an element's text at once: the scan reads documents whose
// every entity expands to at most this many times the length of its
// reference, so the text read stays within that multiple of the input.
constexpr qint64 kMaxEntityGrowth = 16;

// The bounds a document is counted against, each with its refusal.
enum class Bound {
    Clips,
    Tracks,
    Elements,
    DocumentAttributes,
    PrefixedNames,
    Uuids,
    Declarations,
    OtherMarkup,
    CharacterReferences,
    Expansions
};

struct BoundText {
    qint64 limit;
    const char* text;
};

constexpr BoundText kBoundTexts[] = {
    {FinalCutPro7Utils::kMaxClips, QT_TRANSLATE_NOOP("QObject", "The edit holds more than %1 clips; the document was "
                                                                "not read.")},
    {FinalCutPro7Utils::kMaxTracks, QT_TRANSLATE_NOOP("QObject", "The edit holds more than %1 tracks; the document "
                                                                 "was not read.")},
    {FinalCutPro7Utils::kMaxElements, QT_TRANSLATE_NOOP("QObject", "The document holds more than %1 elements; the "
                                                                   "document was not read.")},
    {FinalCutPro7Utils::kMaxDocumentAttributes, QT_TRANSLATE_NOOP("QObject", "The document holds more than %1 "
                                                                             "attributes; the document was not read.")},
    {FinalCutPro7Utils::kMaxPrefixedNames, QT_TRANSLATE_NOOP("QObject", "The document holds more than %1 prefixed "
                                                                        "names; the document was not read.")},
    {FinalCutPro7Utils::kMaxUuids, QT_TRANSLATE_NOOP("QObject", "The edit holds more than %1 uuids; the document was "
                                                                "not read.")},
    {FinalCutPro7Utils::kMaxEntityDeclarations, QT_TRANSLATE_NOOP("QObject", "The document declares more than %1 "
                                                                             "entities; the document was not read.")},
    {FinalCutPro7Utils::kMaxOtherMarkup, QT_TRANSLATE_NOOP("QObject", "The document holds more than %1 comments, "
                                                                      "processing instructions and CDATA sections; "
                                                                      "the document was not read.")},
    {FinalCutPro7Utils::kMaxCharacterReferences, QT_TRANSLATE_NOOP("QObject", "The document holds more than %1 "
                                                                              "character references; the document "
                                                                              "was not read.")},
    {FinalCutPro7Utils::kMaxEntityExpansions, QT_TRANSLATE_NOOP("QObject", "The document's references expand more "
                                                                           "than %1 entities in all; the document "
                                                                           "was not read.")},
};

static_assert(std::size(kBoundTexts) == size_t(Bound::Expansions) + 1);

QString tooMany(Bound bound) {
    const BoundText& bounded = kBoundTexts[size_t(bound)];
    return QObject::tr(bounded.text).arg(bounded.limit);
}

// Qt's reader takes a document type anywhere, and another after it: an
// edit has one, and its entities are measured once.
QString secondDocumentType() {
    return QObject::tr("The document has more than one document type; the document was not read.");
}

// What the declared internal entities expand to, or why the document is
// not read. The names are views of the declarations measured: nothing of a
// declaration is copied.
template <typename Char>
struct EntityMeasure {
    using Text = std::basic_string_view<Char>;
    // Each declared name once, in order, with the characters it stands
    // for once every entity it refers to is expanded too; exact for a
    // document that is read.
    std::vector<Text> names;
    std::vector<qint64> lengths;
    // How many entities Qt's reader opens for one reference to each, its
    // own among them: every reference inside is expanded again at each
    // use. At most one past the document's bound.
    std::vector<qint64> opens;
    // The references Qt's reader replaces itself (character references,
    // the predefined entities) in one reference's expansion. At most one
    // past the document's bound.
    std::vector<qint64> references;
    QString refusal;
};

// Measured with a stack of its own: a file chooses how deep its entities
// nest, so the walk must not take a frame of the call stack per level.
// Qt's reader binds a name's first declaration: a name is measured by the
// longest of its values, so the one Qt binds is never the one left out.
// declarations are (name, value) pairs in document order; shown gives a
// name as the message shows it.
template <typename Char, typename Shown>
EntityMeasure<Char> measureEntities(const std::vector<std::pair<std::basic_string_view<Char>,
                                                                std::basic_string_view<Char>>>& declarations,
                                    Shown shown) {
    using Text = std::basic_string_view<Char>;
    EntityMeasure<Char> measure;
    // The declarations by name, each name's values in the order declared:
    // the values of names[i] are values[first[i]] up to values[first[i + 1]].
    std::vector<int> order(declarations.size());
    for (size_t i = 0; i < declarations.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return declarations[size_t(a)].first < declarations[size_t(b)].first; });
    std::vector<Text> values;
    std::vector<size_t> first;
    values.reserve(order.size());
    for (const int i : order) {
        const Text name = declarations[size_t(i)].first;
        if (measure.names.empty() || measure.names.back() != name) {
            measure.names.push_back(name);
            first.push_back(values.size());
        }
        values.push_back(declarations[size_t(i)].second);
    }
    first.push_back(values.size());
    const auto find = [&](Text name) {
        const auto found = std::lower_bound(measure.names.begin(), measure.names.end(), name);
        return found != measure.names.end() && *found == name ? int(found - measure.names.begin()) : -1;
    };
    // One cap for all: no name may pass its own growth, so a walk that
    // passes the largest of them has its answer.
    qint64 cap = 0;
    for (const Text name : measure.names)
        cap = std::max<qint64>(cap, (qint64(name.size()) + 2) * kMaxEntityGrowth);
    const size_t count = measure.names.size();
    // -1 until measured; then at most cap + 1.
    std::vector<qint64>& length = measure.lengths;
    length.assign(count, -1);
    // Levels of entities a reference to each opens, its own among them.
    std::vector<int> depth(count, 0);
    std::vector<qint64>& opens = measure.opens;
    opens.assign(count, 0);
    const auto addOpens = [](qint64 a, qint64 b) {
        return std::min<qint64>(a + b, FinalCutPro7Utils::kMaxEntityExpansions + 1);
    };
    std::vector<qint64>& references = measure.references;
    references.assign(count, 0);
    const auto addReferences = [](qint64 a, qint64 b) {
        return std::min<qint64>(a + b, FinalCutPro7Utils::kMaxCharacterReferences + 1);
    };
    std::vector<bool> open(count, false);
    struct Frame {
        int entity;
        size_t value;
        size_t at;
        qint64 length;
        qint64 longest;
        int deepest;
        // Entities the value being walked opens, and the most of any value;
        // the same for the references Qt's reader replaces itself.
        qint64 opens;
        qint64 mostOpens;
        qint64 references;
        qint64 mostReferences;
    };
    std::vector<Frame> stack;
    const auto tooDeep = [&](int entity) {
        measure.refusal = QObject::tr("The entity \"%1\" nests other entities more than %2 levels deep; "
                                      "the document was not read.")
                              .arg(shown(measure.names[size_t(entity)]))
                              .arg(FinalCutPro7Utils::kMaxEntityDepth);
        measure.names.clear();
        measure.lengths.clear();
        measure.opens.clear();
        measure.references.clear();
        return measure;
    };
    const auto push = [&](int entity) {
        open[size_t(entity)] = true;
        const size_t value = first[size_t(entity)];
        stack.push_back({entity, value, 0, qint64(values[value].size()), 0, 0, 1, 0, 0, 0});
    };
    for (int root = 0; root < int(count); ++root) {
        if (length[size_t(root)] >= 0)
            continue;
        push(root);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const size_t last = first[size_t(frame.entity) + 1];
            if (frame.value < last) {
                const Text text = values[frame.value];
                const size_t amp = frame.length <= cap ? text.find(Char('&'), frame.at) : Text::npos;
                const size_t end = amp != Text::npos ? text.find(Char(';'), amp) : Text::npos;
                if (end == Text::npos) {
                    // A name is measured by the longest of its values.
                    frame.longest = std::max(frame.longest, std::min(std::max<qint64>(frame.length, 0), cap + 1));
                    frame.mostOpens = std::max(frame.mostOpens, frame.opens);
                    frame.opens = 1;
                    frame.mostReferences = std::max(frame.mostReferences, frame.references);
                    frame.references = 0;
                    frame.at = 0;
                    frame.value = frame.longest > cap ? last : frame.value + 1;
                    if (frame.value < last)
                        frame.length = qint64(values[frame.value].size());
                    continue;
                }
                frame.at = end + 1;
                const Text inner = text.substr(amp + 1, end - amp - 1);
                const int child = find(inner);
                // A character reference or a predefined entity is Qt's to
                // replace at each use (an undeclared one Qt refuses); its
                // text stays as written.
                if (child < 0) {
                    frame.references = addReferences(frame.references, 1);
                    continue;
                }
                frame.length -= qint64(inner.size()) + 2;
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
                frame.opens = addOpens(frame.opens, opens[size_t(child)]);
                frame.references = addReferences(frame.references, references[size_t(child)]);
                continue;
            }
            const int done = frame.entity;
            length[size_t(done)] = frame.longest;
            depth[size_t(done)] = frame.deepest + 1;
            opens[size_t(done)] = frame.mostOpens;
            references[size_t(done)] = frame.mostReferences;
            open[size_t(done)] = false;
            stack.pop_back();
            if (depth[size_t(done)] > FinalCutPro7Utils::kMaxEntityDepth)
                return tooDeep(done);
            if (!stack.empty()) {
                stack.back().length += length[size_t(done)];
                stack.back().deepest = std::max(stack.back().deepest, depth[size_t(done)]);
                stack.back().opens = addOpens(stack.back().opens, opens[size_t(done)]);
                stack.back().references = addReferences(stack.back().references, references[size_t(done)]);
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (length[i] > (qint64(measure.names[i].size()) + 2) * kMaxEntityGrowth) {
            measure.refusal = QObject::tr("The entity \"%1\" expands to more than %2 times the length of its "
                                          "reference; the document was not read.")
                                  .arg(shown(measure.names[i]))
                                  .arg(kMaxEntityGrowth);
            measure.names.clear();
            measure.lengths.clear();
            measure.opens.clear();
            measure.references.clear();
            return measure;
        }
    }
    return measure;
}

// The entities Qt's reader keeps, measured as the check measures them: the
// scan judges them itself, whoever calls it.
QString entitiesRefusal(const QXmlStreamReader& reader) {
    const QXmlStreamEntityDeclarations declarations = reader.entityDeclarations();
    if (declarations.size() > FinalCutPro7Utils::kMaxEntityDeclarations)
        return tooMany(Bound::Declarations);
    std::vector<std::pair<std::u16string_view, std::u16string_view>> internal;
    const auto view = [](QStringView text) {
        return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    };
    for (const QXmlStreamEntityDeclaration& declaration : declarations)
        if (declaration.systemId().isEmpty() && declaration.publicId().isEmpty())
            internal.emplace_back(view(declaration.name()), view(declaration.value()));
    return measureEntities(internal, [](std::u16string_view name) {
               return QString(reinterpret_cast<const QChar*>(name.data()), qsizetype(name.size()));
           }).refusal;
}

// The names the scan acts on, their lengths known when compiled.
constexpr QStringView kClipItem = u"clipitem";
constexpr QStringView kSequence = u"sequence";
constexpr QStringView kName = u"name";
constexpr QStringView kStart = u"start";
constexpr QStringView kEnd = u"end";
constexpr QStringView kIn = u"in";
constexpr QStringView kOut = u"out";
constexpr QStringView kDuration = u"duration";
constexpr QStringView kUuid = u"uuid";
constexpr QStringView kFile = u"file";
constexpr QStringView kEffect = u"effect";
constexpr QStringView kPathUrl = u"pathurl";
constexpr QStringView kStillFrame = u"stillframe";
constexpr QStringView kTrack = u"track";
constexpr QStringView kTransitionItem = u"transitionitem";
constexpr QStringView kAlignment = u"alignment";
constexpr QStringView kRate = u"rate";
constexpr QStringView kTimebase = u"timebase";
constexpr QStringView kNtsc = u"ntsc";
constexpr QStringView kSampleCharacteristics = u"samplecharacteristics";
constexpr QStringView kWidth = u"width";
constexpr QStringView kHeight = u"height";
constexpr QStringView kVideo = u"video";
constexpr QStringView kAudio = u"audio";
constexpr QStringView kXmeml = u"xmeml";

// Qt's reader as the scan reads it: each element it gives, those its
// entities bring among them, is counted against the document's bounds as
// it comes, and the first bound passed ends the reading with its reason.
// The text walk of the check has bounded what it can see in the text
// before; Qt's reader reads the document once.
// A read on a job the user cancelled stops within this many steps of its
// walks (a character of the text walk, a token of the reader's).
constexpr uint32_t kCancelCheckSteps = 4096;

QString cancelledRead() { return QObject::tr("The read was cancelled."); }

class BoundedReader {
public:
    explicit BoundedReader(QXmlStreamReader& reader) : m_reader(reader) {}

    QXmlStreamReader& reader() { return m_reader; }
    bool ended() const { return m_reader.atEnd() || m_reader.hasError(); }

    QXmlStreamReader::TokenType next() {
        if (++m_tokens % kCancelCheckSteps == 0 && G3D::ReaderProcess::cancelled()) {
            m_reader.raiseError(cancelledRead());
            return QXmlStreamReader::Invalid;
        }
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            count();
        } else if (token == QXmlStreamReader::EndElement) {
            if (!m_declaredAt.empty()) {
                m_namespaces -= m_declaredAt.back();
                m_declaredAt.pop_back();
            }
        } else if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction ||
                   (token == QXmlStreamReader::Characters && m_reader.isCDATA())) {
            if (++m_otherMarkup > FinalCutPro7Utils::kMaxOtherMarkup)
                m_reader.raiseError(tooMany(Bound::OtherMarkup));
        }
        return token;
    }

    // From a start element to just past its end, every element inside
    // counted.
    void skipElement() {
        for (int depth = 1; depth > 0 && !ended();) {
            const QXmlStreamReader::TokenType token = next();
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
    }

private:
    void count() {
        // Held const: a loop over a list that is not would copy it first.
        const QXmlStreamAttributes attributes = m_reader.attributes();
        const QXmlStreamNamespaceDeclarations declarations = m_reader.namespaceDeclarations();
        m_declaredAt.push_back(qint64(declarations.size()));
        m_namespaces += m_declaredAt.back();
        // Counted as the text walk counts them: Qt's reader keeps
        // namespace declarations apart from the attributes.
        m_attributes += attributes.size() + m_declaredAt.back();
        m_prefixedNames += !m_reader.prefix().isEmpty();
        for (const QXmlStreamAttribute& attribute : attributes)
            m_prefixedNames += !attribute.prefix().isEmpty();
        for (const QXmlStreamNamespaceDeclaration& declaration : declarations)
            m_prefixedNames += !declaration.prefix().isEmpty();
        QString why;
        if (qint64(m_declaredAt.size()) > FinalCutPro7Utils::kMaxElementDepth)
            why = QObject::tr("The document's elements nest more than %1 levels deep; the document was not read.")
                      .arg(FinalCutPro7Utils::kMaxElementDepth);
        else if (++m_elements > FinalCutPro7Utils::kMaxElements)
            why = tooMany(Bound::Elements);
        else if (m_attributes > FinalCutPro7Utils::kMaxDocumentAttributes)
            why = tooMany(Bound::DocumentAttributes);
        else if (m_prefixedNames > FinalCutPro7Utils::kMaxPrefixedNames)
            why = tooMany(Bound::PrefixedNames);
        else if (m_namespaces > FinalCutPro7Utils::kMaxNamespaceDeclarations)
            why = QObject::tr("The document has more than %1 namespace declarations in scope at once; the document "
                              "was not read.")
                      .arg(FinalCutPro7Utils::kMaxNamespaceDeclarations);
        else if (m_reader.name() == kTrack && ++m_tracks > FinalCutPro7Utils::kMaxTracks)
            why = tooMany(Bound::Tracks);
        else if (m_reader.name() == kUuid && ++m_uuids > FinalCutPro7Utils::kMaxUuids)
            why = tooMany(Bound::Uuids);
        if (!why.isEmpty())
            m_reader.raiseError(why);
    }

    QXmlStreamReader& m_reader;
    // The namespace declarations of each open element, innermost last.
    std::vector<qint64> m_declaredAt;
    qint64 m_namespaces = 0;
    qint64 m_elements = 0;
    qint64 m_attributes = 0;
    qint64 m_prefixedNames = 0;
    qint64 m_tracks = 0;
    qint64 m_uuids = 0;
    qint64 m_otherMarkup = 0;
    uint32_t m_tokens = 0;
};

// The text of the token after the start element the reader stands on.
QString nextText(BoundedReader& in) {
    if (in.ended())
        return QString();
    in.next();
    return in.reader().isCharacters() ? in.reader().text().toString() : QString();
}

// Reads up to the end element name (or the end of the input), handing each
// start element inside to onStart.
template <typename OnStart>
void readUntilEnd(BoundedReader& in, QStringView name, OnStart onStart) {
    while (!in.ended()) {
        const QXmlStreamReader::TokenType token = in.next();
        if (token == QXmlStreamReader::EndElement && in.reader().name() == name)
            return;
        if (token == QXmlStreamReader::StartElement)
            onStart();
    }
}

// Each copy let go as soon as the next is made: a path may be as long as
// the document.
QString decodePathURL(QString text) {
    // Without an escape (or a surrogate, which UTF-8 may not carry alone)
    // the text reads back as it is: no copy of the largest path is made.
    QString path;
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'%' || c.isSurrogate(); })) {
        path = std::move(text);
    } else {
        QByteArray bytes = text.toUtf8();
        text = QString();
        bytes = QByteArray::fromPercentEncoding(bytes);
        path = QString::fromUtf8(bytes);
    }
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
    BoundedReader& in;
    QXmlStreamReader& reader;
    FinalCut7XML& xml;
    std::map<QString, QString> filePaths;
    std::set<QString> usedUuids;
    int mediaKind = 0;
    qint64 clipCount = 0;

    void readFile(FinalCut7XMLClip& clip) {
        const QString id = reader.attributes().value(QStringLiteral("id")).toString();
        if (!id.isEmpty()) {
            const auto known = filePaths.find(id);
            if (known != filePaths.end())
                clip.pathurl = known->second;
        }
        readUntilEnd(in, kFile, [&] {
            if (reader.name() == kPathUrl) {
                clip.pathurl = decodePathURL(nextText(in));
                if (!id.isEmpty())
                    filePaths[id] = clip.pathurl;
            } else if (reader.name() == kStillFrame) {
                clip.stillframe = nextText(in);
            }
        });
    }

    void readEffect(FinalCut7XMLClip& clip) {
        readUntilEnd(in, kEffect, [&] {
            if (reader.name() != kName || nextText(in) != QStringLiteral("Scale"))
                return;
            for (int i = 0; i < 4 && !in.ended(); ++i)
                in.next();
            if (!in.ended() && reader.isCharacters())
                clip.scale = reader.text().toString();
        });
    }

    // False when the input ended inside the clip item.
    bool readClip(FinalCut7XMLClip& clip) {
        clip.name = reader.attributes().value(QStringLiteral("id")).toString();
        while (!in.ended()) {
            const QXmlStreamReader::TokenType token = in.next();
            if (token == QXmlStreamReader::EndElement && reader.name() == kClipItem)
                return true;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.name();
            if (name == kSequence) {
                // A nested sequence is one clip of the nest's own length:
                // its inner clips' times and names are not this clip's.
                in.skipElement();
            } else if (name == kName) {
                const QString text = nextText(in);
                if (!text.isEmpty())
                    clip.name = text;
            } else if (name == kStart) {
                clip.timeStart = nextText(in);
            } else if (name == kEnd) {
                clip.timeEnd = nextText(in);
            } else if (name == kIn) {
                clip.clipIn = nextText(in);
            } else if (name == kOut) {
                clip.clipOut = nextText(in);
            } else if (name == kDuration) {
                clip.duration = nextText(in);
            } else if (name == kUuid) {
                const QString text = nextText(in);
                if (!text.isEmpty()) {
                    clip.uuids.push_back(text);
                    if (!usedUuids.count(text))
                        clip.uuid = text;
                }
            } else if (name == kFile) {
                readFile(clip);
            } else if (name == kEffect) {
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
        readUntilEnd(in, kTransitionItem, [&] {
            if (reader.name() == kStart)
                start = nextText(in);
            else if (reader.name() == kEnd)
                end = nextText(in);
            else if (reader.name() == kAlignment)
                alignment = nextText(in);
            else
                in.skipElement();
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
        readUntilEnd(in, kTrack, [&] {
            if (reader.name() == kTransitionItem) {
                readTransition(previous, pendingStart);
                return;
            }
            if (reader.name() != kClipItem)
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
                reader.raiseError(tooMany(Bound::Clips));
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
    BoundedReader in(reader);
    Scan scan{in, reader, xml, {}, {}, 0, 0};
    // A root of another version is read as one of this version, and the
    // question asked once the whole document has read: none is asked of a
    // document that is then refused.
    bool otherVersion = false;
    int documentTypes = 0;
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
        if (in.ended())
            return QString();
        in.next();
        if (reader.isEndElement())
            --depth;
        else if (reader.isStartElement())
            ++depth;
        return reader.isCharacters() ? reader.text().toString() : QString();
    };
    auto readRate = [&](QString& timebase, QString& ntsc) {
        readUntilEnd(in, kRate, [&] {
            if (reader.name() == kTimebase)
                timebase = nextText(in);
            else if (reader.name() == kNtsc)
                ntsc = nextText(in);
        });
        --depth;
    };
    while (!in.ended()) {
        const QXmlStreamReader::TokenType token = in.next();
        if (token == QXmlStreamReader::DTD) {
            // Checked before the body is parsed, whoever calls the scan.
            const QString refusal = ++documentTypes > 1 ? secondDocumentType() : entitiesRefusal(reader);
            if (!refusal.isEmpty())
                reader.raiseError(refusal);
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
            if (name != kXmeml)
                continue;
            const QStringView version = reader.attributes().value(QStringLiteral("version"));
            otherVersion = version != u"5" && version != u"4";
            project.accepted = true;
            continue;
        }
        const bool inSequence = sequenceDepth > 0 && depth == sequenceDepth + 1;
        if (name == kSequence) {
            project.id = reader.attributes().value(QStringLiteral("id")).toString();
            sequenceDepth = depth;
        } else if (name == kUuid) {
            project.uuid = elementText();
        } else if (name == kName) {
            const QString text = elementText();
            if (inSequence)
                project.name = text;
        } else if (name == kRate && inSequence) {
            readRate(sequenceTimebase, sequenceNtsc);
        } else if (name == kSampleCharacteristics) {
            readUntilEnd(in, kSampleCharacteristics, [&] {
                if (reader.name() == kWidth)
                    project.width = nextText(in);
                else if (reader.name() == kHeight)
                    project.height = nextText(in);
                else if (reader.name() == kTimebase)
                    project.timebase = nextText(in);
                else if (reader.name() == kNtsc)
                    formatNtsc = nextText(in);
            });
            --depth;
        } else if (name == kVideo) {
            scan.mediaKind = 1;
            logStream() << "isVideoTrack\n";
        } else if (name == kAudio) {
            scan.mediaKind = 2;
            logStream() << "isAudioTrack\n";
        } else if (name == kTrack) {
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
    // A document Qt's reader cannot read keeps what was read before its
    // fault; Qt's reader has limits of its own (one entity's expansion
    // among them), and its refusal is said to be its own. Nothing of a
    // document refused by a bound, or declined, is kept.
    const bool damaged = reader.hasError() && reader.error() != QXmlStreamReader::CustomError;
    if (damaged)
        reader.raiseError(QObject::tr("Qt's XML reader refused the file: %1").arg(reader.errorString()));
    if ((reader.hasError() && !damaged) ||
        (otherVersion && (damaged || !(acceptOtherVersion && acceptOtherVersion())))) {
        xml.project = std::make_shared<FinalCut7XMLProject>();
        xml.tracks.clear();
        xml.clips.clear();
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

// A document walked once as Qt's reader will expand it, before the reader
// parses any of it past its declaration. The document type may declare
// internal entities and nothing else (what an editor writes is no document
// type, or one without an internal subset); each text value (an element's
// text or an attribute's value) is measured with its references expanded,
// and so is the whole document; the clip items are counted and each tag's
// attributes on the way. Markup characters are the same in UTF-8, in
// ISO-8859-1 and in any decoded text, so one walk serves all; UTF-8 is
// walked as its bytes, which never count fewer than its characters, and
// ISO-8859-1 as its bytes, one a character.
template <typename Char>
class ExpansionWalk {
public:
    using Text = std::basic_string_view<Char>;
    using Key = std::basic_string<Char>;

    ExpansionWalk(Text text, bool latin1, qint64 documentSize)
        : m_text(text), m_latin1(latin1), m_expanded(documentSize) {}

    // Empty when the document type holds only what an edit may hold and
    // every value and the whole stay within their bounds.
    QString refusal() {
        qsizetype at = 0;
        const qsizetype size = qsizetype(m_text.size());
        // A byte order mark: its bytes where UTF-8 is walked as such, else
        // the character, should a decoder have kept it.
        if (sizeof(Char) == 1 && !m_latin1 && startsWith(0, "\xEF\xBB\xBF"))
            at = 3;
        else if (sizeof(Char) == 2 && !m_text.empty() && m_text[0] == Char(0xFEFF))
            at = 1;
        for (uint32_t steps = 1; at < size && m_refusal.isEmpty(); ++steps) {
            if (steps % kCancelCheckSteps == 0 && G3D::ReaderProcess::cancelled()) {
                m_refusal = cancelledRead();
                break;
            }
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
    QString shown(Text name) const {
        if constexpr (sizeof(Char) == 1)
            return m_latin1 ? QString::fromLatin1(name.data(), qsizetype(name.size()))
                            : QString::fromUtf8(name.data(), qsizetype(name.size()));
        else
            return QString(reinterpret_cast<const QChar*>(name.data()), qsizetype(name.size()));
    }

    // The position of the entity named name among those measured, or -1.
    qsizetype entityOf(Text name) const {
        const auto found = std::lower_bound(m_names.begin(), m_names.end(), name);
        return found != m_names.end() && *found == name ? qsizetype(found - m_names.begin()) : -1;
    }

    static Key ascii(const char* text) {
        Key wide;
        for (; *text; ++text)
            wide.push_back(Char(*text));
        return wide;
    }

    static bool startsWith(Text text, qsizetype at, const char* prefix) {
        for (; *prefix; ++prefix, ++at)
            if (size_t(at) >= text.size() || text[size_t(at)] != Char(*prefix))
                return false;
        return true;
    }
    bool startsWith(qsizetype at, const char* prefix) const { return startsWith(m_text, at, prefix); }

    static bool isSpace(Char c) { return c == Char(' ') || c == Char('\n') || c == Char('\t') || c == Char('\r'); }

    qsizetype skipSpace(qsizetype at) const {
        while (size_t(at) < m_text.size() && isSpace(m_text[size_t(at)]))
            ++at;
        return at;
    }

    // Just past the first closing text at or after from, or the end.
    qsizetype past(qsizetype from, const char* closing) const {
        const Key needle = ascii(closing);
        const size_t found = m_text.find(needle, size_t(from));
        return found == Text::npos ? qsizetype(m_text.size()) : qsizetype(found + needle.size());
    }

    // Just past the quoted literal whose opening quote is at at, or the end.
    qsizetype pastLiteral(qsizetype at) const {
        const size_t closing = m_text.find(m_text[size_t(at)], size_t(at + 1));
        return closing == Text::npos ? qsizetype(m_text.size()) : qsizetype(closing + 1);
    }

    // The name that starts at at: up to a space, "/", ">" or the end.
    static qsizetype nameEnd(Text text, qsizetype at) {
        const qsizetype size = qsizetype(text.size());
        while (at < size && !isSpace(text[size_t(at)]) && text[size_t(at)] != Char('/') &&
               text[size_t(at)] != Char('>'))
            ++at;
        return at;
    }

    // How many attributes the start tag at at carries: the "=" outside
    // its quoted values. Where the tag ends goes to end.
    static qint64 attributesOf(Text text, size_t at, size_t& end) {
        qint64 count = 0;
        for (++at; at < text.size() && text[at] != Char('>'); ++at) {
            const Char c = text[at];
            if (c == Char('"') || c == Char('\'')) {
                const size_t closing = text.find(c, at + 1);
                at = closing == Text::npos ? text.size() - 1 : closing;
            } else if (c == Char('=')) {
                ++count;
            }
        }
        end = at;
        return count;
    }

    QString tooManyAttributes() const {
        return QObject::tr("An element of the document carries more than %1 attributes; the document was not read.")
            .arg(FinalCutPro7Utils::kMaxAttributes);
    }

    // A comment, CDATA section, processing instruction, document type or
    // tag, from its "<"; attribute values are measured on the way.
    qsizetype markup(qsizetype at) {
        // Each of these is a token of Qt's reader's, counted so that a file
        // of a great many is refused before it reads any.
        const bool comment = startsWith(at, "<!--");
        const bool section = !comment && startsWith(at, "<![CDATA[");
        const bool instruction = !comment && !section && startsWith(at, "<?");
        if ((comment || section || instruction) && ++m_otherMarkup > FinalCutPro7Utils::kMaxOtherMarkup &&
            m_refusal.isEmpty())
            refuse(at, tooMany(Bound::OtherMarkup));
        if (comment)
            return past(at + 4, "-->");
        if (section)
            return past(at + 9, "]]>");
        if (instruction)
            return past(at + 2, "?>");
        if (startsWith(at, "<!DOCTYPE")) {
            if (++m_documentTypes > 1) {
                refuse(at, secondDocumentType());
                return qsizetype(m_text.size());
            }
            return documentType(at + 9);
        }
        const qsizetype size = qsizetype(m_text.size());
        const qsizetype start = at;
        const bool startTag =
            at + 1 < size && m_text[size_t(at + 1)] != Char('/') && m_text[size_t(at + 1)] != Char('!');
        if (startTag) {
            countClip(at, m_text.substr(size_t(at + 1), size_t(nameEnd(m_text, at + 1) - at - 1)));
            // The tags as written, so that a file of a great many is
            // refused before Qt's reader reads any; those entities bring
            // are counted as the reader gives them.
            if (++m_elements > FinalCutPro7Utils::kMaxElements && m_refusal.isEmpty())
                refuse(start, tooMany(Bound::Elements));
        }
        // Attributes are counted before Qt's reader compares each name
        // with those before it: one "=" each outside the values. A name
        // with a prefix is one with a ":", counted once however many.
        qint64 attributes = 0;
        bool inPrefixedName = false;
        for (++at; at < size && m_text[size_t(at)] != Char('>') && m_refusal.isEmpty();) {
            const Char c = m_text[size_t(at)];
            if (c == Char('"') || c == Char('\'')) {
                at = literal(at);
                inPrefixedName = false;
                continue;
            }
            if (c == Char('=') && startTag) {
                if (++attributes > FinalCutPro7Utils::kMaxAttributes)
                    refuse(start, tooManyAttributes());
                else if (++m_attributes > FinalCutPro7Utils::kMaxDocumentAttributes)
                    refuse(start, tooMany(Bound::DocumentAttributes));
            }
            if (c == Char(':') && startTag && !inPrefixedName) {
                inPrefixedName = true;
                if (++m_prefixedNames > FinalCutPro7Utils::kMaxPrefixedNames && m_refusal.isEmpty())
                    refuse(start, tooMany(Bound::PrefixedNames));
            } else if (c == Char('=') || c == Char('/') || isSpace(c)) {
                inPrefixedName = false;
            }
            ++at;
        }
        m_value = 0;
        m_grown = false;
        return at + 1;
    }

    // A quoted value from its opening quote, measured as one text value.
    // Just past its closing quote.
    qsizetype literal(qsizetype at) {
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
        return at + 1;
    }

    // Past the document type, from after its keyword: its name, its
    // external identifier (Qt's reader does not fetch it), its internal
    // subset. The entities it declares are measured at its end, before any
    // reference to them.
    qsizetype documentType(qsizetype at) {
        const qsizetype size = qsizetype(m_text.size());
        for (uint32_t steps = 1; at < size && m_refusal.isEmpty(); ++steps) {
            if (steps % kCancelCheckSteps == 0 && G3D::ReaderProcess::cancelled()) {
                m_refusal = cancelledRead();
                break;
            }
            const Char c = m_text[size_t(at)];
            if (c == Char('"') || c == Char('\'')) {
                at = pastLiteral(at);
            } else if (c == Char('[')) {
                at = subset(at + 1);
            } else if (c == Char('>')) {
                measure(at);
                return at + 1;
            } else {
                ++at;
            }
        }
        return size;
    }

    // The internal subset from after its "[": just past its "]".
    qsizetype subset(qsizetype at) {
        const qsizetype size = qsizetype(m_text.size());
        const auto unused = [&](const char* what) {
            refuse(at, QObject::tr("The document declares %1, which an edit does not use; the document was not "
                                   "read.")
                           .arg(QObject::tr(what)));
            return size;
        };
        for (uint32_t steps = 1; at < size && m_refusal.isEmpty(); ++steps) {
            if (steps % kCancelCheckSteps == 0 && G3D::ReaderProcess::cancelled()) {
                m_refusal = cancelledRead();
                break;
            }
            const Char c = m_text[size_t(at)];
            if (isSpace(c))
                ++at;
            else if (c == Char(']'))
                return at + 1;
            else if (startsWith(at, "<!--"))
                at = past(at + 4, "-->");
            else if (startsWith(at, "<!ENTITY"))
                at = entityDeclaration(at);
            else if (startsWith(at, "<!ATTLIST"))
                return unused(QT_TR_NOOP("attribute lists"));
            else if (startsWith(at, "<!ELEMENT"))
                return unused(QT_TR_NOOP("element types"));
            else if (startsWith(at, "<!NOTATION"))
                return unused(QT_TR_NOOP("notations"));
            else if (startsWith(at, "<?"))
                return unused(QT_TR_NOOP("processing instructions in its document type"));
            else if (c == Char('%'))
                return unused(QT_TR_NOOP("parameter entities"));
            else
                return unused(QT_TR_NOOP("markup in its document type"));
        }
        return size;
    }

    // One entity declaration from its "<!ENTITY": a name and a quoted
    // value, nothing else. Just past its ">".
    qsizetype entityDeclaration(qsizetype at) {
        const qsizetype size = qsizetype(m_text.size());
        const qsizetype start = at;
        const auto refused = [&](const char* what) {
            refuse(start, QObject::tr("The document declares %1, which an edit does not use; the document was not "
                                      "read.")
                              .arg(QObject::tr(what)));
            return size;
        };
        // Counted from the text, so that a file of a great many is refused
        // before any is kept.
        if (++m_declarationCount > FinalCutPro7Utils::kMaxEntityDeclarations) {
            refuse(at, tooMany(Bound::Declarations));
            return size;
        }
        at = skipSpace(at + 8);
        if (at < size && m_text[size_t(at)] == Char('%'))
            return refused(QT_TR_NOOP("parameter entities"));
        const qsizetype nameStart = at;
        while (at < size && !isSpace(m_text[size_t(at)]) && m_text[size_t(at)] != Char('"') &&
               m_text[size_t(at)] != Char('\'') && m_text[size_t(at)] != Char('>'))
            ++at;
        const Text name = m_text.substr(size_t(nameStart), size_t(at - nameStart));
        at = skipSpace(at);
        if (startsWith(at, "SYSTEM") || startsWith(at, "PUBLIC"))
            return refused(QT_TR_NOOP("external entities"));
        if (name.empty() || at >= size || (m_text[size_t(at)] != Char('"') && m_text[size_t(at)] != Char('\'')))
            return refused(QT_TR_NOOP("markup in its document type"));
        const qsizetype end = pastLiteral(at);
        Text value = m_text.substr(size_t(at + 1), size_t(std::max<qsizetype>(end - at - 2, 0)));
        if (value.find(Char('%')) != Text::npos)
            return refused(QT_TR_NOOP("parameter entities"));
        at = skipSpace(end);
        if (at >= size || m_text[size_t(at)] != Char('>'))
            return refused(QT_TR_NOOP("markup in its document type"));
        value = replaced(value);
        // An entity's text is parsed as content where it is used: its
        // tags are bounded as the body's are, each walked once.
        for (size_t tag = value.find(Char('<')); tag != Text::npos; tag = value.find(Char('<'), tag + 1)) {
            if (tag + 1 >= value.size() || value[tag + 1] == Char('/') || value[tag + 1] == Char('!') ||
                value[tag + 1] == Char('?'))
                continue;
            if (attributesOf(value, tag, tag) > FinalCutPro7Utils::kMaxAttributes) {
                refuse(start, tooManyAttributes());
                return size;
            }
        }
        m_declarations.emplace_back(name, value);
        return at + 1;
    }

    // value with its character references replaced, as Qt's reader keeps
    // it: a reference may write "&" or "<", which are then read where the
    // entity is used. Characters past ASCII keep their reference, which is
    // longer than they are and holds no markup.
    Text replaced(Text value) {
        if (value.find(ascii("&#")) == Text::npos)
            return value;
        Key& copy = m_replacedValues.emplace_back();
        copy.reserve(value.size());
        for (size_t i = 0; i < value.size();) {
            const size_t end = value[i] == Char('&') && i + 1 < value.size() && value[i + 1] == Char('#')
                                   ? value.find(Char(';'), i)
                                   : Text::npos;
            if (end == Text::npos) {
                copy.push_back(value[i++]);
                continue;
            }
            const bool hex = i + 2 < end && (value[i + 2] == Char('x'));
            char32_t code = 0;
            bool digits = end > i + (hex ? 3 : 2);
            for (size_t j = i + (hex ? 3 : 2); j < end && digits; ++j) {
                const char32_t d = char32_t(value[j]);
                const int digit = d >= '0' && d <= '9'                   ? int(d - '0')
                                  : hex && d >= 'a' && d <= 'f'          ? int(d - 'a' + 10)
                                  : hex && d >= 'A' && d <= 'F'          ? int(d - 'A' + 10)
                                                                         : -1;
                digits = digit >= 0 && code < 0x110000;
                code = code * (hex ? 16 : 10) + char32_t(std::max(digit, 0));
            }
            if (digits && code > 0 && code < 0x80)
                copy.push_back(Char(code));
            else
                copy.append(value.substr(i, end + 1 - i));
            i = end + 1;
        }
        return Text(copy);
    }

    // The declared entities measured, and known by name from here on.
    void measure(qsizetype at) {
        if (!m_refusal.isEmpty())
            return;
        EntityMeasure<Char> measured = measureEntities(m_declarations, [this](Text name) { return shown(name); });
        if (!measured.refusal.isEmpty()) {
            refuse(at, measured.refusal);
            return;
        }
        m_names = std::move(measured.names);
        m_lengths = std::move(measured.lengths);
        m_opens = std::move(measured.opens);
        m_references = std::move(measured.references);
    }

    // A clip item, with or without a prefix, is a clip of the edit (or of
    // a sequence nested in it): each costs the scan a clip of the model.
    void countClip(qsizetype at, Text element) {
        static const Key clipitem = ascii("clipitem");
        const size_t colon = element.rfind(Char(':'));
        const Text local = colon == Text::npos ? element : element.substr(colon + 1);
        if (local == Text(clipitem) && ++m_clips > FinalCutPro7Utils::kMaxClips && m_refusal.isEmpty())
            refuse(at, tooMany(Bound::Clips));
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
        const qsizetype entity = entityOf(m_text.substr(size_t(at + 1), size_t(written - 2)));
        if (entity < 0) {
            value += written;
            // Qt's reader replaces it itself, at a cost of its own.
            if (++m_characterReferences > FinalCutPro7Utils::kMaxCharacterReferences)
                refuse(at, tooMany(Bound::CharacterReferences));
            return end + 1;
        }
        const qint64 length = m_lengths[size_t(entity)];
        value += length;
        // Qt's reader opens every entity inside again at each reference:
        // its work is the levels opened, summed over the document.
        m_expansions += m_opens[size_t(entity)];
        m_characterReferences += m_references[size_t(entity)];
        if (m_expansions > FinalCutPro7Utils::kMaxEntityExpansions) {
            refuse(at, tooMany(Bound::Expansions));
            return end + 1;
        }
        if (m_characterReferences > FinalCutPro7Utils::kMaxCharacterReferences) {
            refuse(at, tooMany(Bound::CharacterReferences));
            return end + 1;
        }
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
    // The entities declared, as (name, value) in document order; values
    // with character references point into copies of their own.
    std::vector<std::pair<Text, Text>> m_declarations;
    std::deque<Key> m_replacedValues;
    qint64 m_declarationCount = 0;
    // Each entity's name and its length, by name.
    std::vector<Text> m_names;
    std::vector<qint64> m_lengths;
    std::vector<qint64> m_opens;
    std::vector<qint64> m_references;
    qint64 m_expanded;
    // Entities opened by the references met so far, and the references
    // Qt's reader replaces itself, theirs among them.
    qint64 m_expansions = 0;
    qint64 m_characterReferences = 0;
    qint64 m_documentTypes = 0;
    qint64 m_clips = 0;
    qint64 m_elements = 0;
    qint64 m_attributes = 0;
    qint64 m_prefixedNames = 0;
    // Comments, CDATA sections and processing instructions, the
    // declaration among them.
    qint64 m_otherMarkup = 0;
    // Characters of the text value being walked, and whether a declared
    // entity grew it: only growth is bounded, a long text as written costs
    // no more than the file.
    qint64 m_value = 0;
    bool m_grown = false;
    QString m_refusal;
};

// The document's characters as Qt's reader will decode them. The reader
// takes the encoding its first bytes show (a byte order mark, or "<" as
// UTF-16 or UTF-32), else UTF-8; a declared encoding then decodes the
// whole input again from its first byte with the decoder Qt makes for its
// name (ICU's, for the names Qt does not know itself), and the reader goes
// on where the declaration ended. The check decodes the same way, so it
// reads exactly what the reader will, stateful encodings (UTF-7,
// ISO-2022-JP) too: the decoder sees the whole input as the reader's does.
struct Characters {
    enum class Form { Utf8, Latin1, Decoded };
    Form form = Form::Utf8;
    // The whole text, for the forms that are not walked as their bytes.
    QString decoded;
};

// Empty when the document's characters can be read as the reader reads
// them; the reason otherwise. declarationEnd is where the reader stands
// after the declaration, in characters of the first bytes' encoding.
QString readCharacters(const QByteArray& data, const QString& declared, qint64 declarationEnd,
                       Characters& characters) {
    using Encoding = QStringConverter::Encoding;
    const Encoding first = QStringConverter::encodingForData(data, u'<').value_or(Encoding::Utf8);
    if (declared.isEmpty()) {
        characters.form = first == Encoding::Utf8 ? Characters::Form::Utf8 : Characters::Form::Decoded;
        if (first != Encoding::Utf8)
            characters.decoded = QStringDecoder(first).decode(data);
        return QString();
    }
    const QByteArray name = declared.toUtf8();
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return QObject::tr("The document is written in the encoding \"%1\", and Qt's reader does not decode it; "
                           "the document was not read.")
            .arg(declared);
    // The declaration read both ways must agree, or the reader would go on
    // in the middle of other characters. Four bytes at most a character.
    const QByteArray head = data.left(qsizetype(std::min<qint64>(data.size(), (declarationEnd + 2) * 4 + 4)));
    QStringDecoder firstDecoder(first);
    QStringDecoder declaredDecoder(name.constData());
    const QString before = QString(firstDecoder.decode(head)).left(qsizetype(declarationEnd));
    const QString after = QString(declaredDecoder.decode(head)).left(qsizetype(declarationEnd));
    if (before != after)
        return QObject::tr("The document declares the encoding \"%1\", but its first bytes are written in %2; the "
                           "document was not read.")
            .arg(declared, QString::fromLatin1(QStringConverter::nameForEncoding(first)));
    const std::optional<Encoding> named = QStringConverter::encodingForName(name.constData());
    if (named == Encoding::Utf8) {
        characters.form = Characters::Form::Utf8;
    } else if (named == Encoding::Latin1) {
        characters.form = Characters::Form::Latin1;
    } else {
        characters.form = Characters::Form::Decoded;
        characters.decoded = decoder.decode(data);
    }
    return QString();
}

// The encoding the declaration names, read from the first bytes: Qt's
// reader keeps it only when it decodes it.
QString declaredEncoding(const QByteArray& data) {
    QStringDecoder decoder(QStringConverter::encodingForData(data, u'<').value_or(QStringConverter::Utf8));
    const QString head = decoder.decode(data.left(1024));
    const qsizetype end = head.indexOf(QLatin1String("?>"));
    if (!head.startsWith(QLatin1String("<?xml")) || end < 0)
        return QString();
    static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*(["'])([^"']*)\1)"));
    const QRegularExpressionMatch match = encoding.match(head.left(end));
    return match.hasMatch() ? match.captured(2) : QString();
}

// The document walked in its characters.
QString walkCharacters(const QByteArray& data, const Characters& characters) {
    if (characters.form == Characters::Form::Decoded) {
        ExpansionWalk<char16_t> walk(std::u16string_view(reinterpret_cast<const char16_t*>(characters.decoded.utf16()),
                                                         size_t(characters.decoded.size())),
                                     false, data.size());
        return walk.refusal();
    }
    ExpansionWalk<char> walk(std::string_view(data.constData(), size_t(data.size())),
                             characters.form == Characters::Form::Latin1, data.size());
    return walk.refusal();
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
    // nothing past the declaration has been read yet.
    reader.readNext();
    Characters characters;
    QString declared = reader.documentEncoding().toString();
    if (reader.hasError() && declared.isEmpty())
        declared = declaredEncoding(data);
    error = readCharacters(data, declared, reader.characterOffset(), characters);
    if (!error.isEmpty()) {
        error = located(reader, error);
        return false;
    }
    // The whole text once, before Qt's reader parses the document type or
    // keeps anything of the body. What Qt's reader makes of the body, its
    // entities expanded, the scan bounds as it reads it: Qt's reader reads
    // the document once.
    error = walkCharacters(data, characters);
    return error.isEmpty();
}
