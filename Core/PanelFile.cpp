// The panel file: a fixed 1024-byte header, the JPEG preview, then the panel
// data, canvas and stage blocks, each compressed as a whole.
#include "Core/Panel.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Base/StringUtils.h"
#include "Base/System.h"
#include "Core/AssetsDirectory.h"
#include "Core/FileHeader.h"
#include "Core/Canvas.h"
#include "Core/Log.h"
#include "Core/PanelSizeLimits.h"
#include "Core/ProgressIndicator.h"
#include "Core/SimpleImage.h"
#include "Core/Stage.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <vector>

namespace {
constexpr const char* kHeaderKind = "ZQN";
// Header versions: 2 adds the panel data block and its size, 3 the stage
// block's size; before 4 the panel data block has no version of its own.
constexpr G3D::uint16 kHeaderPanelDataVersion = 2;
constexpr G3D::uint16 kHeaderStageVersion = 3;
constexpr G3D::uint16 kHeaderLegacyPanelDataBefore = 4;
// Panel data versions: 4 adds the camera's focal length, 5 the asset
// libraries the stage uses.
constexpr G3D::uint16 kPanelDataFocalLengthVersion = 4;
constexpr G3D::uint16 kPanelDataAssetsVersion = 5;
constexpr int kCompressionLevel = 6;

std::string quotedText(const std::string& value) { return "\"" + value + "\""; }

// The file's size, or -1 when it is not a readable file.
G3D::int64 fileSize(const std::string& path) { return path.empty() ? -1 : G3D::FileSystem::size(path); }

constexpr const char* kSaveFailedText = "Error occurred saving Panel file to disk.";
constexpr const char* kRenameFailedText = "Error occurred renaming Panel file to disk.";

// A failed write as one line, the file and the system's reason after the
// text: a job counts its errors by their lines.
std::string fileFailure(const char* text, const std::string& path, const std::string& reason) {
    return std::string(text) + " '" + path + "'" + (reason.empty() ? "" : ": " + reason) + ".\n";
}

// Reads size bytes at offset of the file at path; the size comes from a
// header and is checked against the file before anything is allocated.
bool readFileBytes(const std::string& path, G3D::int64 offset, G3D::int64 size, std::vector<G3D::uint8>& bytes) {
    const G3D::int64 total = fileSize(path);
    if (total < 0 || offset < 0 || size < 0 || offset > total || size > total - offset)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.resize(static_cast<size_t>(size));
    if (size == 0)
        return true;
    file.seekg(static_cast<std::streamoff>(offset));
    return bool(file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)));
}

} // namespace

// Named, not anonymous: a panel's encoded save (declared in its header)
// holds these.
namespace PanelFileParts {

// One block of the file: compressed now from memory, or the stored bytes
// of the old file copied unchanged.
struct FileBlock {
    G3D::BinaryOutput fresh;
    std::vector<G3D::uint8> stored;
    bool isFresh = false;

    const G3D::uint8* data() const { return isFresh ? fresh.getCArray() : stored.data(); }
    G3D::int64 size() const { return isFresh ? fresh.size() : static_cast<G3D::int64>(stored.size()); }
};

struct BlockSizes {
    uint32_t panelData = 0, canvas = 0, stage = 0;
};

} // namespace PanelFileParts

namespace {

using PanelFileParts::BlockSizes;
using PanelFileParts::FileBlock;

// Writes the file's parts in their order: header, preview, panel data, then
// the canvas and stage blocks.
void writeParts(G3D::SaveFile& file, const G3D::BinaryOutput& header, const std::shared_ptr<SimpleImage>& preview,
                const G3D::BinaryOutput& panelData, const FileBlock& canvasBlock, const FileBlock& stageBlock) {
    file.write(header);
    if (preview)
        file.write(preview->data, static_cast<G3D::int64>(preview->size));
    file.write(panelData);
    file.write(canvasBlock.data(), canvasBlock.size());
    file.write(stageBlock.data(), stageBlock.size());
}
} // namespace

// --- Header and panel data -----------------------------------------------------

namespace {

// The header and the panel data are written from values passed in: a save
// writes a rename's new name and the new block sizes without setting them on
// the panel, which the interface reads meanwhile.
void writeHeader(G3D::BinaryOutput& output, const std::string& uuid, const std::shared_ptr<SimpleImage>& preview,
                 const BlockSizes& sizes, G3D::uint16 version) {
    const G3D::int64 start = output.size();
    const bool hasPreview = preview && preview->data && preview->size > 0;
    output.writeString(FileHeader::tag(kHeaderKind, version));
    output.writeUInt16(version);
    output.writeString(uuid);
    output.writeUInt16(hasPreview ? static_cast<G3D::uint16>(preview->width) : 0);
    output.writeUInt16(hasPreview ? static_cast<G3D::uint16>(preview->height) : 0);
    output.writeUInt32(hasPreview ? static_cast<G3D::uint32>(preview->size) : 0);
    output.writeUInt32(sizes.panelData);
    output.writeUInt32(sizes.canvas);
    output.writeUInt32(sizes.stage);
    FileHeader::pad(output, start);
}

void writePanelData(G3D::BinaryOutput& output, const PanelData& d, const std::string& name, G3D::uint16 version) {
    output.writeUInt16(version);
    output.writeString(name);
    output.writeString(d.actionText);
    output.writeString(d.dialogueText);
    output.writeString(d.cameraText);
    output.writeString(d.notesText);
    output.writeUInt32(static_cast<G3D::uint32>(d.canvasWidth));
    output.writeUInt32(static_cast<G3D::uint32>(d.canvasHeight));
    output.writeFloat32(d.stageCameraFocalLength);
    AssetsDirectory::streamOutList(output, d.stageUsedexternalAssetsFilePaths, false);
    output.compress("", kCompressionLevel);
    output.commit(true);
}

// A loaded canvas's size is the one written; stored only when it changed, so
// a save of an unchanged panel writes nothing to it.
void takeCanvasSize(PanelData& d) {
    if (!d.canvasHeld.load() || !d.canvas)
        return;
    const int32_t w = d.canvas->width(), h = d.canvas->height();
    if (d.canvasWidth != w)
        d.canvasWidth = w;
    if (d.canvasHeight != h)
        d.canvasHeight = h;
}

} // namespace

bool Panel::streamOutHeader(G3D::BinaryOutput& output) const {
    writeHeader(output, d->uuid, previewImageCompressed(), {d->panelDataSize, d->canvasBlockSize, d->stageBlockSize},
                headerVersion);
    return true;
}

bool Panel::streamOutPanelData(G3D::BinaryOutput& output) const {
    takeCanvasSize(*d);
    writePanelData(output, *d, d->name, panelVersion);
    return true;
}

bool Panel::streamInPanelData(G3D::BinaryInput& input, std::string& errors, bool legacy) const {
    // A block that ends early is refused here: no read error leaves the panel.
    try {
        const G3D::uint16 version = legacy ? 1 : input.readUInt16();
        d->name = input.readString();
        d->actionText = input.readString();
        d->dialogueText = input.readString();
        d->cameraText = input.readString();
        d->notesText = input.readString();
        const G3D::uint32 width = input.readUInt32();
        const G3D::uint32 height = input.readUInt32();
        // The canvas and its previews are allocated from these.
        if (width < 1 || height < 1 || width > G3D::uint32(PanelSizeLimits::kMaximumSide) ||
            height > G3D::uint32(PanelSizeLimits::kMaximumSide)) {
            errors += "Panel File Data holds an impossible canvas size " + std::to_string(width) + " x " +
                      std::to_string(height) + ", file is corrupt.\n";
            return false;
        }
        d->canvasWidth = static_cast<int32_t>(width);
        d->canvasHeight = static_cast<int32_t>(height);
        if (version < kPanelDataFocalLengthVersion) {
            d->stageCameraFocalLength = 0.0f;
            return true;
        }
        d->stageCameraFocalLength = input.readFloat32();
        if (version < kPanelDataAssetsVersion)
            return true;
        if (AssetsDirectory::streamInList(input, d->stageUsedexternalAssetsFilePaths, false))
            return true;
    } catch (const G3D::BinaryInput::EndOfData&) {
    }
    errors += "Panel File Data failed to decompress, file is corrupt.\n";
    return false;
}

bool Panel::loadHeader(std::string& errors) {
    const std::string path = d->currentFilePath;
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        errors += "Panel File does not exist " + quotedText(path) + ".\n";
        return false;
    }
    d->panelDataSize = 0;
    d->canvasBlockSize = 0;
    d->canvasBlockOffset = 0;
    d->stageBlockSize = 0;
    d->canvasHeld.store(false);
    d->stageHeld.store(false);

    const G3D::int64 total = fileSize(path);
    if (total < 0) {
        errors += "Panel File could not load.\n";
        return false;
    }
    std::vector<G3D::uint8> headerBytes;
    if (!readFileBytes(path, 0, FileHeader::kBytes, headerBytes)) {
        errors += "Panel File Header could not load.\n";
        return false;
    }
    G3D::uint16 version = 0;
    G3D::uint16 previewWidth = 0;
    G3D::uint16 previewHeight = 0;
    G3D::uint32 previewBytes = 0;
    G3D::uint32 panelDataSize = 0;
    G3D::uint32 canvasSize = 0;
    G3D::uint32 stageSize = 0;
    try {
        G3D::BinaryInput header(headerBytes.data(), FileHeader::kBytes, G3D::G3D_LITTLE_ENDIAN, false, false);
        const std::string tag = header.readString();
        if (!FileHeader::isTagOf(tag, kHeaderKind)) {
            errors += "Panel File is not reconised as valid Panel file type.\n";
            return false;
        }
        version = header.readUInt16();
        d->uuid = header.readString();
        previewWidth = header.readUInt16();
        previewHeight = header.readUInt16();
        previewBytes = header.readUInt32();
        if (version >= kHeaderPanelDataVersion)
            panelDataSize = header.readUInt32();
        canvasSize = header.readUInt32();
        if (version >= kHeaderStageVersion)
            stageSize = header.readUInt32();
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Panel File Header could not load.\n";
        return false;
    }

    if (previewBytes != 0) {
        std::vector<G3D::uint8> preview;
        if (!readFileBytes(path, FileHeader::kBytes, previewBytes, preview)) {
            errors += "Panel File Preview could not load.\n";
            return false;
        }
        auto* bytes = static_cast<unsigned char*>(G3D::System::malloc(previewBytes));
        if (!bytes) {
            errors += "Panel File Preview could not load into memory.\n";
            return false;
        }
        G3D::System::memcpy(bytes, preview.data(), previewBytes);
        setPreviewImageCompressed(
            std::make_shared<SimpleImage>(bytes, size_t(previewBytes), previewWidth, previewHeight, false));
    } else {
        setPreviewImageCompressed(nullptr);
        errors += "Panel File Preview does not exist.\n";
    }

    if (version >= kHeaderPanelDataVersion) {
        std::vector<G3D::uint8> block;
        if (!readFileBytes(path, G3D::int64(FileHeader::kBytes) + previewBytes, panelDataSize, block)) {
            errors += "Panel File Data could not load.\n";
            return false;
        }
        G3D::BinaryInput input(block.data(), static_cast<G3D::int64>(block.size()), G3D::G3D_LITTLE_ENDIAN, true);
        if (!input.ok() || input.getLength() == 0) {
            errors += "Panel File Data failed to decompress, file is corrupt.\n";
            return false;
        }
        if (!streamInPanelData(input, errors, version < kHeaderLegacyPanelDataBefore))
            return false;
    }
    // The blocks must lie inside the file; a header announcing more is damaged.
    const G3D::int64 canvasOffset = G3D::int64(FileHeader::kBytes) + previewBytes + panelDataSize;
    if (canvasOffset + canvasSize + stageSize > total) {
        errors += "Panel File Header could not load.\n";
        return false;
    }
    d->panelDataSize = panelDataSize;
    d->canvasBlockSize = canvasSize;
    d->stageBlockSize = stageSize;
    d->canvasBlockOffset = static_cast<uint32_t>(canvasOffset);
    d->stageBlockOffset = static_cast<uint32_t>(canvasOffset + canvasSize);
    d->changedSinceSave = false;

    if (version < kHeaderPanelDataVersion) {
        std::string canvasErrors;
        const bool loaded = loadCanvas(canvasErrors);
        errors += canvasErrors;
        d->changedSinceSave = true;
        if (loaded && d->canvas) {
            d->canvasWidth = d->canvas->width();
            d->canvasHeight = d->canvas->height();
        }
        errors += "The Panel " + quotedText(d->name) + " is in a legacy file format, it has been updated.\n";
    }
    return true;
}

// --- Saving ----------------------------------------------------------------------

bool Panel::save(std::string& errors, bool validate) { return saveAs(errors, "", "", validate); }

std::string Panel::save(bool validate) {
    std::string errors;
    save(errors, validate);
    return errors;
}

std::string Panel::saveAs(const std::string& newName, const std::string& newFilePath, bool validate) {
    std::string errors;
    saveAs(errors, newName, newFilePath, validate);
    return errors;
}

std::string Panel::rename(const std::string& newName, const std::string& newFilePath) {
    std::string errors;
    rename(errors, newName, newFilePath);
    return errors;
}

// A panel file written and checked beside its target, waiting to replace
// it, with the panel's file fields as they become once it has.
struct Panel::PendingSave {
    // Later for a save finished with others (stageSave).
    G3D::SaveFile::Sync sync = G3D::SaveFile::Sync::Now;
    std::unique_ptr<G3D::SaveFile> file;
    std::string target;
    std::string name;
    uint32_t panelDataSize = 0;
    uint32_t canvasBlockSize = 0;
    uint32_t stageBlockSize = 0;
    uint32_t canvasBlockOffset = 0;
    uint32_t stageBlockOffset = 0;
    // The panel's change count when its bytes were taken.
    uint64_t changes = 0;
};

bool Panel::saveAs(std::string& errors, const std::string& newName, const std::string& newFilePath, bool validate) {
    PendingSave pending;
    return writePending(errors, newName, newFilePath, validate, pending) && applyPending(errors, pending);
}

// The file's parts as encoded from the panel, with the fields the panel
// takes once they are written.
struct Panel::EncodedSave::Parts {
    std::string target;
    G3D::BinaryOutput header;
    std::shared_ptr<SimpleImage> preview;
    G3D::BinaryOutput panelData;
    FileBlock canvasBlock;
    FileBlock stageBlock;
    std::string name;
    BlockSizes sizes;
};

bool Panel::writePending(std::string& errors, const std::string& newName, const std::string& newFilePath,
                         bool validate, PendingSave& pending) {
    EncodedSave::Parts parts;
    // Read before the bytes: a change made while they are taken counts.
    const uint64_t changes = d->changes.load();
    if (!encodePending(errors, newName, newFilePath, parts) || !writeEncoded(errors, validate, parts, pending))
        return false;
    pending.changes = changes;
    return true;
}

bool Panel::encodePending(std::string& errors, const std::string& newName, const std::string& newFilePath,
                          EncodedSave::Parts& parts) {
    const std::string oldPath = d->currentFilePath;
    std::string target = d->currentFilePath;
    if (!newFilePath.empty()) {
        if (newName.empty()) {
            errors += "'New Name' and 'New File Path' not specified.\n";
            return false;
        }
        target = newFilePath;
    }
    if (target.empty()) {
        errors += "No Panel file path specified.\n";
        return false;
    }
    const bool oldExists = !oldPath.empty() && G3D::FileSystem::isFile(oldPath);

    // A placeholder has nothing stored: its blank canvas and stage are made.
    if (d->blankCanvasOnLoad)
        loadCanvas();
    if (d->blankStageOnLoad)
        loadStage();
    // Canvas block: from memory when held, else the stored bytes unchanged.
    FileBlock& canvasBlock = parts.canvasBlock;
    canvasBlock.isFresh = d->canvasHeld.load() && d->canvas;
    if (canvasBlock.isFresh) {
        G3D::BinaryOutput& block = canvasBlock.fresh;
        block.writeUInt16(canvasVersion);
        if (!d->canvas->streamOut(block, errors))
            return false;
        block.writeString(FileHeader::kEndMarker);
        if (!block.compress("", kCompressionLevel)) {
            errors += std::string(kSaveFailedText) + "\n";
            return false;
        }
    } else if (!oldExists) {
        errors += "Panel File Canvas does not Exist.\n";
        return false;
    } else if (!readFileBytes(oldPath, d->canvasBlockOffset, d->canvasBlockSize, canvasBlock.stored)) {
        errors += "Panel File Canvas could not load.\n";
        return false;
    }

    FileBlock& stageBlock = parts.stageBlock;
    stageBlock.isFresh = d->stageHeld.load() && d->stage;
    if (stageBlock.isFresh) {
        G3D::BinaryOutput& block = stageBlock.fresh;
        block.writeUInt16(stageVersion);
        if (!d->stage->streamOut(block, errors))
            return false;
        block.writeString(FileHeader::kEndMarker);
        if (!block.compress("", kCompressionLevel)) {
            errors += std::string(kSaveFailedText) + "\n";
            return false;
        }
    } else if (!oldExists) {
        errors += "Panel File Stage does not Exist.\n";
        return false;
    } else if (!readFileBytes(oldPath, d->stageBlockOffset, d->stageBlockSize, stageBlock.stored)) {
        errors += "Panel File Stage could not load.\n";
        return false;
    }

    // The header and panel data are written from the new name and sizes;
    // the panel itself keeps its old ones until the file is in its place.
    parts.name = newFilePath.empty() ? d->name : newName;
    takeCanvasSize(*d);
    writePanelData(parts.panelData, *d, parts.name, panelVersion);
    parts.sizes = BlockSizes{static_cast<uint32_t>(parts.panelData.size()), static_cast<uint32_t>(canvasBlock.size()),
                             static_cast<uint32_t>(stageBlock.size())};
    std::shared_ptr<SimpleImage> preview = previewImageCompressed();
    if (preview && preview->data && preview->size > 0)
        parts.preview = preview;
    writeHeader(parts.header, d->uuid, parts.preview, parts.sizes, headerVersion);
    parts.target = target;
    return true;
}

bool Panel::writeEncoded(std::string& errors, bool validate, const EncodedSave::Parts& parts, PendingSave& pending) {
    pending.name = parts.name;
    pending.panelDataSize = parts.sizes.panelData;
    pending.canvasBlockSize = parts.sizes.canvas;
    pending.stageBlockSize = parts.sizes.stage;
    pending.file = std::make_unique<G3D::SaveFile>(parts.target);
    writeParts(*pending.file, parts.header, parts.preview, parts.panelData, parts.canvasBlock, parts.stageBlock);
    std::string checkErrors;
    auto reads = [&checkErrors](const std::string& written) {
        Panel check;
        check.setCurrentFilePath(written);
        return check.loadHeader(checkErrors) && check.loadCanvas(checkErrors) && check.loadStage(checkErrors);
    };
    const G3D::SaveFile::Result result =
        validate ? pending.file->finish(reads, pending.sync) : pending.file->finish(nullptr, pending.sync);
    if (result == G3D::SaveFile::Result::ValidationFailed) {
        errors += "Error occurred validating saved file.\n";
        errors += "\n";
        errors += checkErrors;
        return false;
    }
    if (result != G3D::SaveFile::Result::Saved) {
        errors += fileFailure(kSaveFailedText, parts.target, pending.file->failureReason());
        return false;
    }
    pending.target = parts.target;
    const G3D::int64 previewBytes = parts.preview ? G3D::int64(parts.preview->size) : 0;
    pending.canvasBlockOffset = static_cast<uint32_t>(FileHeader::kBytes + previewBytes + pending.panelDataSize);
    pending.stageBlockOffset = pending.canvasBlockOffset + pending.canvasBlockSize;
    return true;
}

bool Panel::applyPending(std::string& errors, PendingSave& pending) {
    if (!replacePending(errors, pending))
        return false;
    adoptPending(pending);
    return true;
}

bool Panel::replacePending(std::string& errors, PendingSave& pending) {
    if (!pending.file || pending.file->replaceTarget() != G3D::SaveFile::Result::Saved) {
        errors += pending.file ? fileFailure(kSaveFailedText, pending.file->target(), pending.file->failureReason())
                               : std::string(kSaveFailedText) + "\n";
        return false;
    }
    return true;
}

void Panel::adoptPending(PendingSave& pending) {
    // A save job ends here on its own thread while the interface paints the
    // panel's name: a field that stays the same is not written again.
    if (d->name != pending.name)
        d->name = pending.name;
    if (d->currentFilePath != pending.target)
        d->currentFilePath = pending.target;
    d->panelDataSize = pending.panelDataSize;
    d->canvasBlockSize = pending.canvasBlockSize;
    d->stageBlockSize = pending.stageBlockSize;
    d->canvasBlockOffset = pending.canvasBlockOffset;
    d->stageBlockOffset = pending.stageBlockOffset;
    // A change since the bytes were taken (an edit while a save job wrote
    // them) is not in the file: the panel stays to be written. Marked saved
    // first, then checked, so that a change coming meanwhile is never
    // covered over.
    if (d->changes.load() != pending.changes)
        return;
    d->changedSinceSave = false;
    if (d->changes.load() != pending.changes)
        d->changedSinceSave = true;
}

Panel::StagedSave::StagedSave() = default;
Panel::StagedSave::~StagedSave() = default;
Panel::StagedSave::StagedSave(StagedSave&&) noexcept = default;
Panel::StagedSave& Panel::StagedSave::operator=(StagedSave&&) noexcept = default;

bool Panel::StagedSave::staged() const { return m_pending && m_pending->file && !m_pending->target.empty(); }

void Panel::StagedSave::sync() {
    if (staged())
        m_pending->file->sync();
}

bool Panel::stageSave(std::string& errors, bool validate, StagedSave& save) {
    save.m_pending = std::make_unique<PendingSave>();
    save.m_pending->sync = G3D::SaveFile::Sync::Later;
    if (writePending(errors, "", "", validate, *save.m_pending))
        return true;
    save.m_pending.reset();
    return false;
}

Panel::EncodedSave::EncodedSave() = default;
Panel::EncodedSave::~EncodedSave() = default;

bool Panel::EncodedSave::write(std::string& errors, bool validate) {
    if (!m_parts || m_written)
        return false;
    m_pending = std::make_unique<PendingSave>();
    m_pending->changes = m_changes;
    m_written = writeEncoded(errors, validate, *m_parts, *m_pending) && replacePending(errors, *m_pending);
    // The bytes are on disk or never will be: only the fields are kept.
    m_parts.reset();
    return m_written;
}

const std::string& Panel::EncodedSave::target() const {
    static const std::string none;
    return m_pending ? m_pending->target : m_parts ? m_parts->target : none;
}

std::unique_ptr<Panel::EncodedSave> Panel::encodeSave(std::string& errors) {
    auto save = std::make_unique<EncodedSave>();
    save->m_parts = std::make_unique<EncodedSave::Parts>();
    // Read before the bytes: a change made while they are taken counts.
    save->m_changes = d->changes.load();
    if (!encodePending(errors, "", "", *save->m_parts))
        return nullptr;
    return save;
}

void Panel::adoptEncoded(EncodedSave& save) {
    if (!save.m_written || !save.m_pending || d->currentFilePath != save.m_pending->target ||
        d->name != save.m_pending->name)
        return;
    adoptPending(*save.m_pending);
}

void Panel::finishStaged(const std::vector<std::shared_ptr<Panel>>& panels, std::vector<StagedSave>& saves,
                         std::vector<std::string>& errors) {
    const size_t count = std::min({panels.size(), saves.size(), errors.size()});
    std::vector<G3D::SaveFile*> files;
    for (size_t i = 0; i < count; ++i)
        if (panels[i] && saves[i].staged())
            files.push_back(saves[i].m_pending->file.get());
    G3D::SaveFile::syncAll(files);
    // In their places, by folder: each folder is synced once for them all.
    std::map<std::string, std::vector<size_t>> placed;
    for (size_t i = 0; i < count; ++i) {
        if (!panels[i] || !saves[i].staged())
            continue;
        if (replacePending(errors[i], *saves[i].m_pending))
            placed[std::filesystem::path(saves[i].m_pending->target).parent_path().string()].push_back(i);
        else
            saves[i].m_pending.reset();
    }
    for (const auto& [folder, members] : placed) {
        std::string reason;
        const bool synced = G3D::SaveFile::syncFolder(folder, reason);
        for (size_t i : members) {
            // The file is whole and in its place either way: the panel reads
            // from it; only a name not yet durable is written again.
            panels[i]->adoptPending(*saves[i].m_pending);
            if (!synced) {
                errors[i] += fileFailure(kSaveFailedText, saves[i].m_pending->target, reason);
                panels[i]->setChangedSinceSave(true);
            }
            saves[i].m_pending.reset();
        }
    }
}

bool Panel::rename(std::string& errors, const std::string& newName, const std::string& newFilePath) {
    logStream() << "Panel::rename " << d->name << " -> " << newName << " | " << d->currentFilePath << " -> "
                << newFilePath << "\n";
    const std::string oldPath = d->currentFilePath;
    if (oldPath.empty() || !G3D::FileSystem::exists(oldPath)) {
        errors += "Panel file not found " + quotedText(oldPath) + ".\n";
        return false;
    }
    if (fileSize(oldPath) < 0) {
        errors += "Panel File could not load.\n";
        return false;
    }
    FileBlock canvasBlock;
    if (!readFileBytes(oldPath, d->canvasBlockOffset, d->canvasBlockSize, canvasBlock.stored)) {
        errors += "Panel File Canvas could not load.\n";
        return false;
    }
    FileBlock stageBlock;
    if (!readFileBytes(oldPath, d->stageBlockOffset, d->stageBlockSize, stageBlock.stored)) {
        errors += "Panel File Stage could not load.\n";
        return false;
    }

    takeCanvasSize(*d);
    G3D::BinaryOutput panelData;
    writePanelData(panelData, *d, newName, panelVersion);
    const BlockSizes sizes{static_cast<uint32_t>(panelData.size()), d->canvasBlockSize, d->stageBlockSize};
    std::shared_ptr<SimpleImage> preview = previewImageCompressed();
    const bool hasPreview = preview && preview->data && preview->size > 0;
    G3D::BinaryOutput header;
    writeHeader(header, d->uuid, preview, sizes, headerVersion);
    const std::string target = newFilePath.empty() ? oldPath : newFilePath;
    logStream() << "Move File: " << target << G3D::SaveFile::kTempSuffix << " -> " << target << "\n";
    G3D::SaveFile file(target);
    writeParts(file, header, hasPreview ? preview : nullptr, panelData, canvasBlock, stageBlock);
    if (file.commit() != G3D::SaveFile::Result::Saved) {
        errors += fileFailure(kRenameFailedText, target, file.failureReason());
        return false;
    }
    d->name = newName;
    d->panelDataSize = sizes.panelData;
    const G3D::int64 previewBytes = hasPreview ? G3D::int64(preview->size) : 0;
    d->canvasBlockOffset = static_cast<uint32_t>(FileHeader::kBytes + previewBytes + d->panelDataSize);
    d->stageBlockOffset = d->canvasBlockOffset + d->canvasBlockSize;
    if (target != oldPath) {
        logStream() << "Remove File: " << oldPath << "\n";
        G3D::FileSystem::removeFile(oldPath);
    }
    d->currentFilePath = target;
    return true;
}

bool Panel::saveAll(const std::vector<std::shared_ptr<Panel>>& panels, std::string& errors, bool validate,
                    ProgressIndicator* progress) {
    const size_t count = panels.size();
    std::vector<PendingSave> pending(count);
    std::vector<std::string> panelErrors(count);
    std::vector<char> written(count, 0);
    auto writeOne = [&](size_t i) {
        bool ok = true;
        try {
            if (panels[i])
                ok = panels[i]->writePending(panelErrors[i], "", "", validate, pending[i]);
        } catch (const std::exception& error) {
            panelErrors[i] += panels[i] ? fileFailure(kSaveFailedText, panels[i]->currentFilePath(), error.what())
                                        : std::string(kSaveFailedText) + "\n";
            ok = false;
        }
        written[i] = ok ? 1 : 0;
    };
    const int first = progress ? progress->value() : 0;
    Dispatch::applyWatched(count, writeOne, [&](size_t done) {
        if (progress)
            progress->setValue(first + static_cast<int>(done));
    });

    bool allWritten = true;
    for (size_t i = 0; i < count; ++i) {
        errors += panelErrors[i];
        allWritten = allWritten && written[i];
    }
    // Not one old file is replaced unless every new one is ready; the
    // pending files of a failed save are removed with them.
    if (!allWritten)
        return false;
    bool ok = true;
    for (size_t i = 0; i < count; ++i)
        if (panels[i] && !panels[i]->applyPending(errors, pending[i]))
            ok = false;
    return ok;
}

bool Panel::saveAllAs(const std::vector<std::shared_ptr<Panel>>& panels, const std::vector<std::string>& paths,
                      std::string& errors, bool validate, const std::function<bool(std::string&)>& beforeReplace,
                      const std::function<void(size_t)>& written) {
    const size_t count = panels.size();
    if (paths.size() != count) {
        errors += "No Panel file path specified.\n";
        return false;
    }
    std::vector<PendingSave> pending(count);
    std::vector<std::string> panelErrors(count);
    std::vector<char> ready(count, 0);
    auto writeOne = [&](size_t i) {
        bool ok = false;
        try {
            ok = panels[i] && panels[i]->writePending(panelErrors[i], panels[i]->name(), paths[i], validate, pending[i]);
        } catch (const std::exception& error) {
            panelErrors[i] += fileFailure(kSaveFailedText, paths[i], error.what());
        }
        ready[i] = ok ? 1 : 0;
    };
    Dispatch::applyWatched(count, writeOne, [&](size_t done) {
        if (written)
            written(done);
    });
    bool allWritten = true;
    for (size_t i = 0; i < count; ++i) {
        errors += panelErrors[i];
        allWritten = allWritten && ready[i];
    }
    // Until every copy is ready nothing is in its place; the pending files
    // go with their records.
    if (!allWritten || (beforeReplace && !beforeReplace(errors)))
        return false;
    std::vector<char> existed(count, 0);
    for (size_t i = 0; i < count; ++i)
        existed[i] = G3D::FileSystem::exists(paths[i]) ? 1 : 0;
    for (size_t i = 0; i < count; ++i) {
        if (replacePending(errors, pending[i]))
            continue;
        // The copies already in place are taken back (only those that were
        // not there before), so no panel names a file of a copy that failed.
        for (size_t j = 0; j < i; ++j)
            if (!existed[j])
                G3D::FileSystem::removeFile(paths[j]);
        return false;
    }
    for (size_t i = 0; i < count; ++i)
        panels[i]->adoptPending(pending[i]);
    return true;
}

bool Panel::loadAll(const std::vector<std::shared_ptr<Panel>>& panels, std::string& errors,
                    ProgressIndicator* progress) {
    const size_t count = panels.size();
    std::vector<std::string> panelErrors(count);
    std::vector<char> loaded(count, 0);
    auto loadOne = [&](size_t i) {
        bool ok = true;
        try {
            if (panels[i]) {
                const bool canvas = panels[i]->loadCanvas(panelErrors[i]);
                // A held stage is not read again.
                const bool stage = panels[i]->needStage() || panels[i]->loadStage(panelErrors[i]);
                ok = canvas && stage;
            }
        } catch (const std::exception&) {
            ok = false;
        }
        loaded[i] = ok ? 1 : 0;
    };
    const int first = progress ? progress->value() : 0;
    Dispatch::applyWatched(count, loadOne, [&](size_t done) {
        if (progress)
            progress->setValue(first + static_cast<int>(done));
    });
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        errors += panelErrors[i];
        ok = ok && loaded[i];
    }
    return ok;
}
