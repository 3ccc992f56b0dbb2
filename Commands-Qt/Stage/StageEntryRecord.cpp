/*
 * Turns stage entries and materials into a byte record and back. collect gathers the listed
 * entries with their descendants, write and writeMaterials append them to a stream, and read
 * rebuilds detached entries with their uuids and parent uuids beside them, leaving it to the
 * caller to link them into a stage. read returns either what the record held or emptied contents
 * with a message, so a caller never sees half a record.
 */
#include "Commands-Qt/Stage/StageEntryRecord.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Core/Log.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"
#include "Core/StageMaterial.h"

#include <deque>
#include <map>

namespace StageEntryRecord {

namespace {

// The smallest entry: its type and the empty parent uuid's NUL.
constexpr uint64_t kMinEntryBytes = 5;

// Returns false so that read can leave with a single return. Entries already read are dropped: if
// the third of five is damaged, the first two do not reach the caller.
bool fail(Contents& contents, std::string& error, const std::string& why)
{
    contents = Contents();
    error = "The stage data on the clipboard is damaged: " + why;
    return false;
}

} // namespace

std::vector<std::shared_ptr<StageEntry>> collect(const Stage& stage, const std::vector<std::string>& uuids)
{
    std::map<std::string, std::shared_ptr<StageEntry>> gathered;
    std::deque<std::shared_ptr<StageEntry>> queue;
    for (const std::string& uuid : uuids)
        if (std::shared_ptr<StageEntry> entry = stage.stageEntry(uuid, false))
            queue.push_back(entry);
    while (!queue.empty()) {
        std::shared_ptr<StageEntry> entry = queue.front();
        queue.pop_front();
        // The uuid map doubles as the visited set. With A and its child B both listed, B is queued
        // twice, and the second time emplace fails and B is skipped along with its children.
        if (!entry || !gathered.emplace(entry->uuid(), entry).second)
            continue;
        for (const auto& child : entry->children())
            queue.push_back(child);
    }
    std::vector<std::shared_ptr<StageEntry>> ordered;
    ordered.reserve(gathered.size());
    // The map iterates in ascending uuid order, so a child can come before its parent; links can
    // be made only once all entries are known.
    for (const auto& [uuid, entry] : gathered)
        ordered.push_back(entry);
    return ordered;
}

// The counts go out in the byte order of output, while read expects little-endian, so the caller
// must have set output to that.
void write(G3D::BinaryOutput& output, const std::vector<std::shared_ptr<StageEntry>>& entries, std::string& errors)
{
    // Each entry is written on its own first, so that one that cannot be
    // stored leaves nothing half-written behind.
    std::vector<G3D::BinaryOutput> records;
    records.reserve(entries.size());
    for (const auto& entry : entries) {
        if (!entry)
            continue;
        G3D::BinaryOutput record;
        record.setEndian(G3D::G3D_LITTLE_ENDIAN);
        record.writeUInt32(static_cast<G3D::uint32>(entry->type()));
        record.writeString(entry->parent() ? entry->parent()->uuid() : std::string());
        if (entry->streamOut(record, errors))
            records.push_back(std::move(record));
        else
            errors += "Stage entry " + entry->label() + " can not be copied\n";
    }
    // Counts the records that were stored, not the entries passed in: of five entries with one
    // refused, the count is 4 and four records follow.
    output.writeUInt32(static_cast<G3D::uint32>(records.size()));
    for (const auto& record : records)
        output.writeBytes(record.getCArray(), record.size());
}

void writeMaterials(G3D::BinaryOutput& output, const std::vector<std::shared_ptr<StageMaterial>>& materials,
                    std::string& errors)
{
    output.writeString(kMaterialsTag);
    output.writeUInt32(static_cast<G3D::uint32>(materials.size()));
    for (const auto& material : materials)
        material->streamOut(output, errors);
}

bool read(const uint8_t* data, size_t length, bool readMaterials, Contents& contents, std::string& error)
{
    contents = Contents();
    error.clear();
    if (!data || length == 0)
        return fail(contents, error, "it is empty.");
    // Reads the caller's buffer in place, without copying it, so data must stay valid until this
    // returns.
    G3D::BinaryInput input(data, static_cast<G3D::int64>(length), G3D::G3D_LITTLE_ENDIAN, false, false);
    const auto remaining = [&input] { return static_cast<uint64_t>(input.getLength() - input.getPosition()); };
    try {
        const G3D::uint32 count = input.readUInt32();
        logStream() << "stageEntriesCount In " << count << "\n";
        // Checked before any entry is made. A count of 3 needs at least 15 bytes, so with 10
        // remaining the record is refused at once.
        if (count > kMaxEntries || uint64_t(count) * kMinEntryBytes > remaining())
            return fail(contents, error, "it announces more entries than it holds.");
        for (G3D::uint32 k = 0; k < count; ++k) {
            const G3D::uint32 type = input.readUInt32();
            // The number is compared before it is cast, so a value beyond the last known type
            // never becomes an enum value; a type newEntry makes nothing for is refused just the
            // same.
            std::shared_ptr<StageEntry> entry =
                type <= G3D::uint32(StageEntryTypePrimitivePoints) ? Stage::newEntry(StageEntryType(type)) : nullptr;
            if (!entry)
                return fail(contents, error, "unknown stage entry type " + std::to_string(type) + ".");
            std::string parentUuid = input.readString();
            if (parentUuid.size() > kMaxUuidLength)
                return fail(contents, error, "a parent uuid is too long.");
            std::string entryErrors;
            if (!entry->streamIn(input, entryErrors))
                return fail(contents, error, "an entry can not be read.\n" + entryErrors);
            // The record says where each copy goes; links the entry's own
            // stream carries name the originals.
            entry->parentUuid().clear();
            entry->childUuids().clear();
            contents.entries.push_back({entry, entry->uuid(), std::move(parentUuid)});
        }
        // When materials are not wanted, whatever follows the entries is left unread.
        if (!readMaterials || !input.hasMore())
            return true;
        // A different string here means there is no materials block; the entries stand and the
        // rest is ignored.
        if (input.readString() != kMaterialsTag)
            return true;
        const G3D::uint32 materialCount = input.readUInt32();
        // Each material is taken to need at least one byte, so a count above the remaining bytes
        // cannot be honest.
        if (materialCount > kMaxMaterials || materialCount > remaining())
            return fail(contents, error, "it announces more materials than it holds.");
        for (G3D::uint32 k = 0; k < materialCount; ++k) {
            auto material = std::make_shared<StageMaterial>("");
            std::string materialErrors;
            if (!material->streamIn(input, materialErrors))
                return fail(contents, error, "a material can not be read.\n" + materialErrors);
            contents.materials.push_back(material);
        }
        if (input.hasMore())
            return fail(contents, error, "bytes follow the last material.");
        return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
        // Reached from a read past the end anywhere above, in an entry's or material's own stream
        // too, so the single reads need no length test.
        return fail(contents, error, "it ends too early.");
    }
}

} // namespace StageEntryRecord
