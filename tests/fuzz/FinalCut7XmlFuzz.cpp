// libFuzzer target for the Edit XML document check and scan, which read
// edits from outside. Built by tests/fuzz/run-final-cut-xml-fuzz.
//
// Any document is checked and scanned as the imports check and scan it
// (other versions accepted, so the whole scan runs). The scan keeps no
// more clips than their bound and a consistent model: every track's clip
// uuid is a key of the clip map, and every clip is listed by exactly one
// track entry; a document it refuses for a bound keeps no clip. A document
// both accept is then read as they promise: Qt's reader, reading the same
// bytes, gives no text token longer than the longest text value, no more
// text in all than the document's bound, no more entity declarations than
// their bound and no other declaration, and no element deeper, with more
// attributes or more namespace declarations in scope, nor more elements,
// attributes in all, prefixed names, tracks or uuids, than their bounds. A
// refusal must give its reason.

#include "UI/FinalCutPro7Utils.h"
#include "UI/QXmlStreamReaderPlus.h"

#include <QBuffer>
#include <QByteArray>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Reads what the check and the scan accepted as Qt's reader will, holding
// it to their bounds.
void readWithinTheBounds(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    qint64 text = 0;
    qint64 depth = 0;
    qint64 elements = 0;
    qint64 attributes = 0;
    qint64 prefixed = 0;
    qint64 namespaces = 0;
    qint64 tracks = 0;
    qint64 uuids = 0;
    std::vector<qsizetype> declared;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Internal entities and nothing else.
            if (reader.entityDeclarations().size() > FinalCutPro7Utils::kMaxEntityDeclarations ||
                !reader.notationDeclarations().isEmpty())
                std::abort();
            for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations())
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    std::abort();
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            namespaces -= declared.back();
            declared.pop_back();
        }
        if (token == QXmlStreamReader::StartElement) {
            declared.push_back(reader.namespaceDeclarations().size());
            namespaces += declared.back();
            tracks += reader.name() == u"track";
            uuids += reader.name() == u"uuid";
            attributes += reader.attributes().size() + reader.namespaceDeclarations().size();
            prefixed += !reader.prefix().isEmpty();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                prefixed += !attribute.prefix().isEmpty();
            for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations())
                prefixed += !declaration.prefix().isEmpty();
            if (attributes > FinalCutPro7Utils::kMaxDocumentAttributes || prefixed > FinalCutPro7Utils::kMaxPrefixedNames)
                std::abort();
            if (++depth > FinalCutPro7Utils::kMaxElementDepth || ++elements > FinalCutPro7Utils::kMaxElements ||
                reader.attributes().size() > FinalCutPro7Utils::kMaxAttributes ||
                namespaces > FinalCutPro7Utils::kMaxNamespaceDeclarations || tracks > FinalCutPro7Utils::kMaxTracks ||
                uuids > FinalCutPro7Utils::kMaxUuids)
                std::abort();
        }
        if (token == QXmlStreamReader::Characters) {
            if (reader.text().size() > FinalCutPro7Utils::kMaxTextValueChars)
                std::abort();
            text += reader.text().size();
        }
        if (token == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                if (attribute.value().size() > FinalCutPro7Utils::kMaxTextValueChars)
                    std::abort();
                text += attribute.value().size();
            }
        }
        if (text > FinalCutPro7Utils::kMaxDocumentBytes)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    if (!FinalCutPro7Utils::checkDocument(bytes, error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    QXmlStreamReaderPlus reader(bytes);
    FinalCut7XML xml;
    FinalCutPro7Utils::readFinalCut7XMLData(reader, xml, [] { return true; });
    if (reader.hasError()) {
        if (reader.errorString().isEmpty())
            std::abort();
        if (reader.error() == QXmlStreamReader::CustomError &&
            !reader.errorString().startsWith(QStringLiteral("Qt's XML reader refused the file: ")) &&
            !xml.clips.empty())
            std::abort();
    } else {
        readWithinTheBounds(bytes);
    }
    size_t listed = 0;
    for (const auto& track : xml.tracks) {
        if (!track)
            std::abort();
        for (const QString& uuid : track->clipUuids) {
            const auto clip = xml.clips.find(uuid);
            if (uuid.isEmpty() || clip == xml.clips.end() || !clip->second || clip->second->uuid != uuid)
                std::abort();
            (void)FinalCutPro7Utils::toFrames(clip->second->timeStart);
            ++listed;
        }
    }
    if (listed != xml.clips.size() || xml.clips.size() > size_t(FinalCutPro7Utils::kMaxClips))
        std::abort();
    return 0;
}
