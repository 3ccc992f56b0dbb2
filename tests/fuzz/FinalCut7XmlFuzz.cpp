// libFuzzer target for the Edit XML scan, which reads edits from outside.
// Built by tests/fuzz/run-final-cut-xml-fuzz.
//
// Any document is checked as the imports check it (well-formed, within the
// size bounds), then scanned whatever the check said (other versions
// accepted, so the whole scan runs);
// the model must stay consistent: every track's clip uuid is a key of the
// clip map, and every clip is listed by exactly one track entry.

#include "UI/FinalCutPro7Utils.h"
#include "UI/QXmlStreamReaderPlus.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    if (!FinalCutPro7Utils::checkDocument(bytes, error) && error.isEmpty())
        std::abort();
    QXmlStreamReaderPlus reader(bytes);
    FinalCut7XML xml;
    FinalCutPro7Utils::readFinalCut7XMLData(reader, xml, [] { return true; });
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
    if (listed != xml.clips.size())
        std::abort();
    return 0;
}
