// The stage block: Stage::streamOut and Stage::streamIn, side by side.

#include "Core/Stage.h"

#include "Core/Log.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"

namespace {
// Versions that changed the layout.
constexpr G3D::int32 kFirstVersionWithoutSpareWord = 3;
constexpr G3D::int32 kFirstVersionWithOrthoCameras = 2;
constexpr G3D::int32 kFirstVersionWithStoredCamera = 4;
constexpr G3D::int32 kFirstVersionWithCameraVisibility = 6;
constexpr G3D::int32 kFirstVersionWithMaterials = 5;

// Every stored string or record takes at least one byte, so a count above
// the bytes that remain cannot be honest.
bool countFits(G3D::uint32 count, const G3D::BinaryInput& input) {
    return static_cast<G3D::int64>(count) <= input.remaining();
}
} // namespace

bool Stage::streamOut(G3D::BinaryOutput& output, std::string& errors) const {
    output.writeUInt32(fileVersion);
    output.writeUInt32(static_cast<G3D::uint32>(d->currentStageCamera));
    d->panelCamera->streamOut(output, errors);
    d->editCamera->streamOut(output, errors);
    d->leftCamera->streamOut(output, errors);
    d->topCamera->streamOut(output, errors);
    d->frontCamera->streamOut(output, errors);

    logStream() << "stageMaterials Count Out " << d->stageMaterials.size() << "\n";
    output.writeUInt32(static_cast<G3D::uint32>(d->stageMaterials.size()));
    for (const auto& [uuid, material] : d->stageMaterials)
        material->streamOut(output, errors);
    output.writeString(d->selectedMaterial);

    logStream() << "StageEntryType Out " << d->root->type() << "\n";
    output.writeUInt32(static_cast<G3D::uint32>(d->root->type()));
    d->root->streamOut(output, errors);

    logStream() << "stageEntriesCount Out " << d->entries.size() << " " << d->entries.size() << "\n";
    output.writeUInt32(static_cast<G3D::uint32>(d->entries.size()));
    for (const auto& [uuid, entry] : d->entries) {
        output.writeUInt32(static_cast<G3D::uint32>(entry->type()));
        entry->streamOut(output, errors);
    }

    output.writeUInt32(static_cast<G3D::uint32>(d->selection.size()));
    for (const auto& uuid : d->selection)
        output.writeString(uuid);
    return true;
}

bool Stage::streamIn(G3D::BinaryInput& input, std::string& errors) {
    try {
        return streamInBlock(input, errors);
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Stage block is truncated\n";
        return false;
    }
}

bool Stage::streamInBlock(G3D::BinaryInput& input, std::string& errors) {
    const G3D::int32 v = input.readInt32();
    logStream() << "Stage::streamIn " << v << "\n";
    if (v > static_cast<G3D::int32>(fileVersion)) {
        errors += "Stage version " + std::to_string(v) + " is not supported\n";
        return false;
    }
    if (v < kFirstVersionWithoutSpareWord)
        input.readUInt32();
    d->currentStageCamera = static_cast<StageCamera>(input.readInt32());
    logStream() << "currentStageCamera " << d->currentStageCamera << "\n";
    if (v < kFirstVersionWithStoredCamera)
        d->currentStageCamera = StageCameraPanel;

    for (const auto& camera : {d->panelCamera, d->editCamera}) {
        if (!camera->streamIn(input, errors))
            return false;
        camera->updateEntryFrame();
        camera->updateEntryDetails();
    }
    if (v >= kFirstVersionWithOrthoCameras) {
        for (const auto& camera : {d->leftCamera, d->topCamera, d->frontCamera})
            if (!camera->streamIn(input, errors))
                return false;
    } else {
        // A retired camera's three records; the orthographic cameras keep
        // their constructed state.
        for (int i = 0; i < 3; ++i) {
            StageEntryCamera discarded("dc");
            if (!discarded.streamIn(input, errors))
                return false;
        }
    }
    if (v < kFirstVersionWithCameraVisibility)
        for (const auto& camera : {d->editCamera, d->leftCamera, d->topCamera, d->frontCamera})
            camera->setVisibility(false);

    if (v >= kFirstVersionWithMaterials) {
        d->stageMaterials.clear();
        const G3D::uint32 count = input.readUInt32();
        logStream() << "stageMaterialsCount In " << count << "\n";
        if (!countFits(count, input)) {
            errors += "Stage material count exceeds the block\n";
            return false;
        }
        for (G3D::uint32 i = 0; i < count; ++i) {
            auto material = std::make_shared<StageMaterial>("Unnamed Material");
            if (!material->streamIn(input, errors))
                return false;
            d->stageMaterials[material->uuid()] = material;
        }
        d->selectedMaterial = input.readString();
    }

    const G3D::int32 rootType = input.readInt32();
    logStream() << "StageEntryType In " << rootType << "\n";
    if (rootType != StageEntryTypeNull) {
        errors += "Stage does not have Root Entry";
        return false;
    }
    d->root = std::make_shared<StageEntryNull>("Untitled Null");
    if (!d->root->streamIn(input, errors))
        return false;

    d->entries.clear();
    const G3D::uint32 entryCount = input.readUInt32();
    logStream() << "stageEntriesCount In " << entryCount << "\n";
    if (!countFits(entryCount, input)) {
        errors += "Stage entry count exceeds the block\n";
        return false;
    }
    if (entryCount > kMaxStreamEntries) {
        errors += "Stage entry count exceeds what a stage holds\n";
        return false;
    }
    for (G3D::uint32 i = 0; i < entryCount; ++i) {
        const G3D::int32 type = input.readInt32();
        // Primitive entries have no stored form: a block never holds them.
        const bool stored = type != StageEntryTypePrimitive && type != StageEntryTypePrimitivePoints;
        std::shared_ptr<StageEntry> entry = stored ? newEntry(static_cast<StageEntryType>(type)) : nullptr;
        if (!entry) {
            errors += "Unkown Stage entry type found.";
            return false;
        }
        if (!entry->streamIn(input, errors))
            return false;
        d->entries[entry->uuid()] = entry;
    }

    d->selection.clear();
    const G3D::uint32 selectionCount = input.readUInt32();
    if (!countFits(selectionCount, input)) {
        errors += "Stage selection count exceeds the block\n";
        return false;
    }
    for (G3D::uint32 i = 0; i < selectionCount; ++i)
        d->selection.push_back(input.readString());

    rebuildTreeLinks();
    return true;
}
