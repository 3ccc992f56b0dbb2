// The packed project file: a fixed 1024-byte header, then the project body
// compressed as one block. Panels are stored as references resolved against
// the panel files of the project's panel folder.
#include "Core/Project.h"

#include "Base/BinaryInput.h"
#include "Base/BinaryOutput.h"
#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Base/StringUtils.h"
#include "Core/AssetsDirectory.h"
#include "Core/FileHeader.h"
#include "Core/Clip.h"
#include "Core/Log.h"
#include "Core/PanelSizeLimits.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/ProgressIndicator.h"
#include "Core/ProjectDefaults.h"
#include "Core/ProjectSettings.h"
#include "Core/Track.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <vector>

namespace {
constexpr const char* kProjectHeaderKind = "ZQZ";
constexpr const char* kProjectPanelExtension = ".zqn";
constexpr int kProjectCompressionLevel = 6;
constexpr const char* kDefaultPanelFolder = "Panels";
constexpr const char* kDefaultAssetsFolder = "Assets";
constexpr const char* kMissingPanelName = "Unknown Missing Panel";
constexpr const char* kMissingPanelPrefix = "Missing! ";
// Far more than any storyboard repeats a panel file's name or loses one.
constexpr G3D::uint32 kMaxIndistinctPanelReferences = 1024;
constexpr const char* kCorruptText = "Project File is corrupt, hope you have a backup.\n";

// Body versions at which save's fields first appear; a body of an older
// version is read without them.
constexpr G3D::uint16 kPreviewSizeVersion = 5;
constexpr G3D::uint16 kExternalAssetsVersion = 9;
constexpr G3D::uint16 kSelectionVersion = 17;
constexpr G3D::uint16 kInbetweenIncrementVersion = 18;
constexpr G3D::uint16 kLookupByNameVersion = 19;
constexpr G3D::uint16 kDefaultsVersion = 25;
constexpr G3D::uint16 kExpandedFoldersVersion = 28;
constexpr G3D::uint16 kTimelineVersion = 200;
constexpr G3D::uint16 kNotesVersion = 203;

std::string projectQuotedText(const std::string& value) { return "\"" + value + "\""; }


std::string joinFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : G3D::FilePath::concat(folder, name);
}

// Folder names read from the file are joined to the project folder, so only a
// single relative name is taken; anything else keeps the default.
std::string checkedFolderName(const std::string& name, const char* what, const char* fallback, std::string& errors) {
    if (G3D::FilePath::isSingleName(name))
        return name;
    errors += std::string("Project File ") + what + " " + projectQuotedText(name) + " is not a folder name, using " +
              projectQuotedText(fallback) + ".\n";
    return fallback;
}

// A count whose entries of at least minBytes each cannot fit in what remains.
void requireEntries(G3D::BinaryInput& input, G3D::uint32 count, G3D::int64 minBytes) {
    if (G3D::int64(count) * minBytes > input.remaining())
        throw G3D::BinaryInput::EndOfData();
}

// Whether a project's panel size is one the dialogs could have given it.
bool panelSizeAccepted(int32_t width, int32_t height, std::string& errors) {
    if (width >= 1 && height >= 1 && width <= PanelSizeLimits::kMaximumSide && height <= PanelSizeLimits::kMaximumSide)
        return true;
    errors += "Project File declares an impossible panel size " + std::to_string(G3D::uint32(width)) + " x " +
              std::to_string(G3D::uint32(height)) + " (at most " + std::to_string(PanelSizeLimits::kMaximumSide) +
              " pixels a side), file is corrupt.\n";
    return false;
}

// A part of the body that did not read whole ends the load as corrupt.
void require(bool read) {
    if (!read)
        throw G3D::BinaryInput::EndOfData();
}
} // namespace

// --- Saving ----------------------------------------------------------------------

std::string Project::save(bool validate, bool saveWasteBinInfo) {
    std::string errors;
    save(errors, validate, saveWasteBinInfo);
    return errors;
}

std::string Project::projectFolder() const {
    return G3D::FilePath::removeTrailingSlash(G3D::FilePath::parent(d->currentFilePath));
}

std::string Project::notSavedWithoutFolderText() { return std::string("Project not saved: ") + kNoFolderText; }

std::string Project::panelNotSavedWithoutFolderText(const std::string& panelName) {
    return "Panel " + projectQuotedText(panelName) + " not saved: " + kNoFolderText;
}

void Project::saveWasteBinInfoFile() {
    const std::string projectFolder = this->projectFolder();
    if (!d->panelWasteBin || projectFolder.empty())
        return;
    const std::string wasteFolder = joinFolder(joinFolder(projectFolder, d->panelFilePath), d->wasteBinFilePath);
    if (!G3D::FileSystem::isDirectory(wasteFolder))
        G3D::FileSystem::createDirectory(wasteFolder);
    const std::string path = joinFolder(wasteFolder, PanelWasteBin::kRestoreInfoFileName);
    logStream() << "wastePanelPath " << path << "\n";
    d->panelWasteBin->save(path);
}

bool Project::save(std::string& errors, bool validate, bool saveWasteBinInfo) {
    logStream() << "Project::save\n";
    if (projectFolder().empty()) {
        errors += notSavedWithoutFolderText();
        return false;
    }
    if (saveWasteBinInfo)
        saveWasteBinInfoFile();
    const std::string target = d->currentFilePath;
    const std::string tempPath = target + G3D::SaveFile::kTempSuffix;

    G3D::BinaryOutput body;
    body.writeUInt16(fileVersion);
    body.writeBool8(d->lookupPanelsByName);
    body.writeUInt32(static_cast<G3D::uint32>(d->projectNotesType));
    body.writeString(d->projectNotes);
    body.writeUInt32(static_cast<G3D::uint32>(d->defaultCanvasWidth));
    body.writeUInt32(static_cast<G3D::uint32>(d->defaultCanvasheight));
    if (!d->defaults->streamOut(body, errors))
        return false;
    body.writeString(d->panelFilePath);
    body.writeString(d->localAssetsFilePath);
    streamOutFlagMap(body, d->localAssetsExpandedDirectories);
    AssetsDirectory::streamOutList(body, d->externalAssetsFilePaths, true);
    body.writeString(d->currentPanelUuid);
    streamOutFlagMap(body, d->currentSelectedPanelsUuids);

    logStream() << "int(m->panels.size()) " << int(d->panels.size()) << "\n";
    body.writeUInt32(static_cast<G3D::uint32>(d->panels.size()));
    for (const auto& panel : d->panels) {
        body.writeBool8(panel != nullptr);
        if (panel) {
            body.writeString(panel->name());
            body.writeString(panel->uuid());
        }
    }
    if (d->panels.empty())
        errors += "Project has no Panels (Saved Project will not be valid).\n";

    body.writeUInt32(static_cast<G3D::uint32>(d->clips.size()));
    for (const auto& entry : d->clips) {
        body.writeBool8(entry.second != nullptr);
        if (entry.second) {
            body.writeString(entry.first);
            entry.second->streamOut(body, errors);
        }
    }
    body.writeUInt32(static_cast<G3D::uint32>(d->tracks.size()));
    for (const auto& track : d->tracks) {
        body.writeBool8(track != nullptr);
        if (track)
            track->streamOut(body, errors);
    }

    body.writeUInt32(static_cast<G3D::uint32>(d->previewUnits));
    body.writeFloat32(d->previewSize);
    body.writeString(d->namingScheme);
    body.writeUInt32(static_cast<G3D::uint32>(d->numSchemeStart));
    body.writeUInt32(static_cast<G3D::uint32>(d->numSchemeIncreament));
    body.writeBool8(d->numSchemeInbetweenIncreament);
    body.writeUInt32(static_cast<G3D::uint32>(d->numSchemePadding));
    if (!d->settings->save(body, errors))
        return false;
    body.writeString(FileHeader::kEndMarker);
    if (!body.compress("", kProjectCompressionLevel)) {
        errors += "Error occured finalizing Project file to disk " + projectQuotedText(tempPath) + " -> " +
                  projectQuotedText(target) + ".\n";
        return false;
    }

    G3D::BinaryOutput header;
    const G3D::uint16 version = d->headerVersion;
    header.writeString(FileHeader::tag(kProjectHeaderKind, version));
    header.writeUInt16(version);
    header.writeString(d->uuid);
    header.writeUInt32(static_cast<G3D::uint32>(body.size()));
    FileHeader::pad(header, 0);

    G3D::SaveFile file(target);
    file.write(header);
    file.write(body);
    std::string reloadErrors;
    auto reloads = [&reloadErrors](const std::string& written) {
        Project reload(1920, 1080);
        reload.setCurrentFilePath(written);
        return reload.load(reloadErrors, nullptr);
    };
    const G3D::SaveFile::Result result = validate ? file.commit(reloads) : file.commit();
    if (result == G3D::SaveFile::Result::ValidationFailed) {
        errors += "Error occured validating saved file.\n";
        errors += "\n";
        errors += reloadErrors;
        return false;
    }
    if (result != G3D::SaveFile::Result::Saved) {
        // One line, the system's reason after the files.
        errors += "Error occured finalizing Project file to disk " + projectQuotedText(tempPath) + " -> " +
                  projectQuotedText(target) + (file.failureReason().empty() ? "" : ": " + file.failureReason()) +
                  ".\n";
        return false;
    }
    d->changedSinceSave.store(false);
    return true;
}

// --- Loading ---------------------------------------------------------------------

std::string Project::load() {
    std::string errors;
    load(errors, nullptr);
    return errors;
}

bool Project::addPanelViaUuidLookup(const std::string& uuid, const std::string& name, PanelUseTable& panelsByUuid,
                                    std::string& errors) {
    auto found = panelsByUuid.find(uuid);
    if (found == panelsByUuid.end())
        return false;
    addReferencedPanel(found->second, name, ". (via uuid match)\n", errors);
    return true;
}

bool Project::addPanelViaNameLookup(const std::string& name, const PanelNameTable& uuidsByName,
                                    PanelUseTable& panelsByUuid, std::string& errors) {
    auto byName = uuidsByName.find(name);
    // A damaged file is listed without a uuid: it names no panel.
    if (byName == uuidsByName.end() || byName->second.empty())
        return false;
    auto found = panelsByUuid.find(byName->second);
    if (found == panelsByUuid.end())
        return false;
    addReferencedPanel(found->second, name, ". (via filename match)\n", errors);
    return true;
}

void Project::addReferencedPanel(std::pair<int, std::shared_ptr<Panel>>& use, const std::string& name,
                                 const char* suffix, std::string& errors) {
    int& uses = use.first;
    const std::shared_ptr<Panel>& panel = use.second;
    if (uses == 0) {
        uses = 1;
        d->panels.push_back(panel);
        if (panel->name() != name)
            errors += "Panel filename conflicts with internal panel label " + projectQuotedText(name) + " " +
                      projectQuotedText(panel->name()) + suffix;
        return;
    }
    // A panel file referenced again becomes a new panel of its own.
    auto copy = std::make_shared<Panel>(*panel, false);
    copy->generateNewUuid();
    copy->setName(panel->name() + G3D::format("_%d", uses));
    copy->setCurrentFilePath("");
    errors += "Panel referenced multiple times " + projectQuotedText(panel->name()) + " renamed " +
              projectQuotedText(copy->name()) + suffix;
    d->panels.push_back(copy);
    ++uses;
}

// Drives the indicator through the load; the steps add up to one more than
// the range, and the last stays at its end.
struct Project::LoadProgress {
    LoadProgress(ProgressIndicator* indicator, int maximum) : indicator(indicator), maximum(maximum) {
        if (indicator) {
            indicator->setMin(0);
            indicator->setMax(maximum);
            indicator->setValue(value);
        }
    }
    void set(int newValue) {
        value = newValue;
        if (indicator)
            indicator->setValue(value);
    }
    void advance(int steps) { set(std::min(value + steps, maximum)); }

    ProgressIndicator* indicator;
    int maximum;
    int value = 0;
};

// The steps of Project::load. Each reads its part in file order; the body
// readers throw EndOfData when the data ends early, which load() turns into
// its corrupt-file text.

bool Project::readFileHeader(std::ifstream& file, G3D::int64 total, G3D::uint32& bodyLength, std::string& errors) {
    const std::string& path = d->currentFilePath;
    std::vector<G3D::uint8> headerBytes(FileHeader::kBytes);
    if (total < FileHeader::kBytes || !file.read(reinterpret_cast<char*>(headerBytes.data()), FileHeader::kBytes)) {
        errors += "Project File Header could not load " + projectQuotedText(path) + ".\n";
        return false;
    }
    try {
        G3D::BinaryInput header(headerBytes.data(), FileHeader::kBytes, G3D::G3D_LITTLE_ENDIAN, false, false);
        const std::string tag = header.readString();
        if (!FileHeader::isTagOf(tag, kProjectHeaderKind)) {
            errors += "Project File is not recognised as valid Panel file type " + projectQuotedText(path) + ".\n";
            return false;
        }
        d->headerVersion = header.readUInt16();
        d->uuid = header.readString();
        bodyLength = header.readUInt32();
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += "Project File Header could not load " + projectQuotedText(path) + ".\n";
        return false;
    }
    // The stored length is checked against the file before it is allocated.
    if (G3D::int64(bodyLength) > total - FileHeader::kBytes) {
        errors += "Project File could not load.\n";
        return false;
    }
    return true;
}

bool Project::fileOnDiskIsThisProject() const {
    std::ifstream file(d->currentFilePath, std::ios::binary);
    std::vector<G3D::uint8> headerBytes(FileHeader::kBytes);
    if (!file || !file.read(reinterpret_cast<char*>(headerBytes.data()), FileHeader::kBytes))
        return false;
    file.seekg(0, std::ios::end);
    const G3D::int64 total = G3D::int64(file.tellg());
    try {
        G3D::BinaryInput header(headerBytes.data(), FileHeader::kBytes, G3D::G3D_LITTLE_ENDIAN, false, false);
        if (!FileHeader::isTagOf(header.readString(), kProjectHeaderKind))
            return false;
        header.readUInt16();
        if (header.readString() != d->uuid)
            return false;
        return G3D::int64(header.readUInt32()) <= total - FileHeader::kBytes;
    } catch (const G3D::BinaryInput::EndOfData&) {
        return false;
    }
}

void Project::readBodyStart(G3D::BinaryInput& body, G3D::uint16 version) {
    d->lookupPanelsByName = version >= kLookupByNameVersion ? body.readBool8() : true;
    if (version >= kNotesVersion) {
        d->projectNotesType = static_cast<ProjectNotesType>(body.readUInt32());
        d->projectNotes = body.readString();
    }
    d->defaultCanvasWidth = static_cast<int32_t>(body.readUInt32());
    d->defaultCanvasheight = static_cast<int32_t>(body.readUInt32());
}

void Project::readFoldersAndSelection(G3D::BinaryInput& body, G3D::uint16 version, std::string& errors) {
    d->panelFilePath = checkedFolderName(body.readString(), "panel folder", kDefaultPanelFolder, errors);
    d->localAssetsFilePath = checkedFolderName(body.readString(), "assets folder", kDefaultAssetsFolder, errors);
    const bool withFolders = version >= kExpandedFoldersVersion;
    if (withFolders)
        require(streamInFlagMap(body, d->localAssetsExpandedDirectories));
    if (version >= kExternalAssetsVersion)
        require(AssetsDirectory::streamInList(body, d->externalAssetsFilePaths, withFolders));
    d->currentPanelUuid = body.readString();
    d->currentSelectedPanelsUuids.clear();
    if (version >= kSelectionVersion)
        require(streamInFlagMap(body, d->currentSelectedPanelsUuids));
}

void Project::indexPanelFolder(const std::string& panelFolder, const std::vector<std::string>& files,
                               PanelUseTable& panelsByUuid, PanelNameTable& uuidsByName, LoadProgress& progress,
                               std::string& errors) {
    // The headers are read in parallel, as each file finishes the count moves
    // on; the tables are then filled in the listed order, so that the same
    // file keeps a shared uuid however the reads were timed.
    const size_t count = files.size();
    std::vector<std::shared_ptr<Panel>> panels(count);
    std::vector<std::string> keys(count);
    std::vector<std::string> headerErrors(count);
    std::vector<char> loaded(count, 0);
    for (size_t i = 0; i < count; ++i) {
        keys[i] = G3D::FilePath::base(files[i]);
        panels[i] = std::make_shared<Panel>();
        panels[i]->setCurrentFilePath(joinFolder(panelFolder, keys[i] + kProjectPanelExtension));
    }
    Dispatch::applyWatched(
        count,
        [&](size_t i) {
            try {
                loaded[i] = panels[i]->loadHeader(headerErrors[i]) ? 1 : 0;
            } catch (const std::exception&) {
                loaded[i] = 0;
            }
        },
        [&](size_t done) { progress.set(int(done)); });

    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<Panel>& panel = panels[i];
        const std::string& panelPath = panel->currentFilePath();
        logStream() << "  LOAD PANEL: " << panelPath << "\n";
        if (!loaded[i]) {
            logStream() << "   FALILED TO LOAD!! \n";
            errors += "Panel file is damaged and was left as it is " + projectQuotedText(panelPath) + ": " +
                      ProgressIndicator::joinedLine(headerErrors[i]) + "\n";
            // Listed without a uuid, so that its reference is known to be
            // this file, already reported, and not a file that is missing.
            uuidsByName[keys[i]] = std::string();
            continue;
        }
        errors += headerErrors[i];
        logStream() << keys[i] << "   |||   " << panelPath << "   |||   " << panel->uuid() << "\n";
        if (panelsByUuid.count(panel->uuid())) {
            panel->generateNewUuid();
            panel->setChangedSinceSave(false);
            logStream() << "   Generate new uuid: " << panel->uuid() << "\n";
        }
        panelsByUuid[panel->uuid()] = {0, panel};
        uuidsByName[keys[i]] = panel->uuid();
    }
}

bool Project::readPanelReferences(G3D::BinaryInput& body, const PanelNameTable& uuidsByName,
                                  PanelUseTable& panelsByUuid, std::string& errors) {
    const G3D::uint32 references = body.readUInt32();
    logStream() << "panelCount: " << references << "\n";
    requireEntries(body, references, 1);
    d->panels.clear();
    // Each reference names a panel file of its own; a file naming the same
    // or no file again and again is damaged or hostile, and is refused
    // before it costs a panel for each.
    std::unordered_set<std::string> names;
    G3D::uint32 indistinct = 0;
    auto countIndistinct = [&]() {
        if (++indistinct <= kMaxIndistinctPanelReferences)
            return true;
        errors += G3D::format("Project File names more than %u absent or repeated panels, file is corrupt.\n",
                              kMaxIndistinctPanelReferences);
        return false;
    };
    for (G3D::uint32 i = 0; i < references; ++i) {
        if (!body.readBool8()) {
            if (!countIndistinct())
                return false;
            d->panels.push_back(
                Panel::placeholder(kMissingPanelName, d->defaultCanvasWidth, d->defaultCanvasheight, d->defaults));
            continue;
        }
        const std::string name = body.readString();
        const std::string uuid = body.readString();
        if (!names.insert(name).second && !countIndistinct())
            return false;
        logStream() << "  name: " << name << "\n"
                    << "  uuid: " << uuid << "\n";
        bool found = false;
        if (d->lookupPanelsByName)
            found = addPanelViaNameLookup(name, uuidsByName, panelsByUuid, errors) ||
                    addPanelViaUuidLookup(uuid, name, panelsByUuid, errors);
        else
            found = addPanelViaUuidLookup(uuid, name, panelsByUuid, errors) ||
                    addPanelViaNameLookup(name, uuidsByName, panelsByUuid, errors);
        if (!found) {
            const auto listed = uuidsByName.find(name);
            const bool damaged = listed != uuidsByName.end() && listed->second.empty();
            if (!damaged)
                errors += "Panel file not Found " + projectQuotedText(name) + ".\n";
            d->panels.push_back(Panel::placeholder(kMissingPanelPrefix + name, d->defaultCanvasWidth,
                                                   d->defaultCanvasheight, d->defaults));
        }
    }
    for (const auto& entry : panelsByUuid) {
        if (entry.second.first == 0)
            errors += "Panel file unused in Project Panel Directory " + projectQuotedText(entry.second.second->name()) +
                      "  " + projectQuotedText(entry.second.second->currentFilePath()) + ".\n";
    }
    return true;
}

void Project::loadWastePanelHeaders(const std::string& wasteFolder, LoadProgress& progress, std::string& errors) {
    for (const auto& entry : d->panelWasteBin->wastePanels()) {
        if (entry && !entry->filenameInWasteBin.empty()) {
            const std::string wastePath = joinFolder(wasteFolder, entry->filenameInWasteBin);
            if (G3D::FileSystem::isFile(wastePath)) {
                auto panel = std::make_shared<Panel>();
                entry->panel = panel;
                panel->setCurrentFilePath(wastePath);
                panel->setChangedSinceSave(false);
                logStream() << "  LOAD WASTE PANEL: " << wastePath << "\n";
                if (!panel->loadHeader(errors))
                    logStream() << "   FALILED TO LOAD!! \n";
            } else {
                logStream() << "  WASTE PANEL MISSING: " << wastePath << "\n";
            }
        }
        progress.advance(1);
    }
}

void Project::readTimeline(G3D::BinaryInput& body, std::string& errors) {
    const G3D::uint32 clipCount = body.readUInt32();
    requireEntries(body, clipCount, 1);
    for (G3D::uint32 i = 0; i < clipCount; ++i) {
        if (!body.readBool8())
            continue;
        const std::string key = body.readString();
        auto clip = std::make_shared<Clip>("", "");
        if (clip->streamIn(body, errors))
            d->clips[key] = clip;
    }
    d->tracks.clear();
    const G3D::uint32 trackCount = body.readUInt32();
    requireEntries(body, trackCount, 1);
    for (G3D::uint32 i = 0; i < trackCount; ++i) {
        if (!body.readBool8())
            continue;
        auto track = std::make_shared<Track>("");
        if (track->streamIn(body, errors))
            d->tracks.push_back(track);
    }
}

void Project::readPreviewAndNaming(G3D::BinaryInput& body, G3D::uint16 version) {
    if (version >= kPreviewSizeVersion) {
        d->previewUnits = static_cast<PreviewUnit>(body.readUInt32());
        d->previewSize = body.readFloat32();
    }
    d->namingScheme = body.readString();
    d->numSchemeStart = static_cast<int32_t>(body.readUInt32());
    d->numSchemeIncreament = static_cast<int32_t>(body.readUInt32());
    if (version >= kInbetweenIncrementVersion)
        d->numSchemeInbetweenIncreament = body.readBool8();
    d->numSchemePadding = static_cast<int32_t>(body.readUInt32());
}

bool Project::load(std::string& errors, ProgressIndicator* progress) {
    logStream() << "Project::load\n";
    const std::string path = d->currentFilePath;
    if (path.empty() || !G3D::FileSystem::exists(path)) {
        errors += "Project File does not exist " + projectQuotedText(path) + ".\n";
        return false;
    }
    const G3D::int64 total = G3D::FileSystem::size(path);
    std::ifstream file(path, std::ios::binary);
    if (total < 0 || !file) {
        errors += "Project File could not load " + projectQuotedText(path) + ".\n";
        return false;
    }
    G3D::uint32 bodyLength = 0;
    if (!readFileHeader(file, total, bodyLength, errors))
        return false;
    std::vector<G3D::uint8> bodyBytes(bodyLength);
    if (!file.read(reinterpret_cast<char*>(bodyBytes.data()), static_cast<std::streamsize>(bodyLength))) {
        errors += "Project File could not load.\n";
        return false;
    }
    file.close();
    G3D::BinaryInput body(bodyBytes.data(), bodyLength, G3D::G3D_LITTLE_ENDIAN, true);
    bodyBytes.clear();
    bodyBytes.shrink_to_fit();
    if (!body.ok() || body.getLength() == 0) {
        errors += "Project File failed to decompress, file is corrupt " + projectQuotedText(path) + ".\n";
        return false;
    }

    try {
        const G3D::uint16 version = body.readUInt16();
        if (version > fileVersion) {
            errors +=
                "Project File version not supported by this version of Quarvel " + projectQuotedText(path) + ".\n";
            return false;
        }
        readBodyStart(body, version);
        // Placeholders for missing panels, and every new panel, are made at
        // this size.
        if (!panelSizeAccepted(d->defaultCanvasWidth, d->defaultCanvasheight, errors))
            return false;
        if (version >= kDefaultsVersion && !d->defaults->streamIn(body, errors))
            return false;
        readFoldersAndSelection(body, version, errors);

        // The restore info lives in the panel folder the body names, so it is
        // read only once that folder is known.
        const std::string projectFolder = G3D::FilePath::parent(path);
        const std::string panelFolder = joinFolder(projectFolder, d->panelFilePath);
        const std::string wasteFolder = joinFolder(panelFolder, d->wasteBinFilePath);
        size_t wasteCount = 0;
        const std::string restoreInfo = joinFolder(wasteFolder, PanelWasteBin::kRestoreInfoFileName);
        if (d->panelWasteBin && G3D::FileSystem::isFile(restoreInfo)) {
            d->panelWasteBin->load(restoreInfo, errors);
            wasteCount = d->panelWasteBin->wastePanels().size();
        }

        std::vector<std::string> files;
        G3D::FileSystem::getFiles(panelFolder + "/*" + kProjectPanelExtension, files);
        LoadProgress steps(progress, int(files.size() + wasteCount + 3));
        PanelUseTable panelsByUuid;
        PanelNameTable uuidsByName;
        indexPanelFolder(panelFolder, files, panelsByUuid, uuidsByName, steps, errors);
        if (!readPanelReferences(body, uuidsByName, panelsByUuid, errors)) {
            d->panels.clear();
            return false;
        }
        panelsByUuid.clear();
        // A placeholder whose file is there but damaged is not written by
        // itself: its name would take a new file beside the damaged one,
        // which is kept as it is for the user to recover.
        const size_t prefix = std::char_traits<char>::length(kMissingPanelPrefix);
        for (const auto& panel : d->panels) {
            if (panel && panel->name().compare(0, prefix, kMissingPanelPrefix) == 0 &&
                G3D::FileSystem::exists(joinFolder(panelFolder, panel->name().substr(prefix) + kProjectPanelExtension)))
                panel->setChangedSinceSave(false);
        }
        steps.advance(1);

        if (wasteCount != 0)
            loadWastePanelHeaders(wasteFolder, steps, errors);

        if (version >= kTimelineVersion)
            readTimeline(body, errors);
        steps.advance(1);

        readPreviewAndNaming(body, version);
        if (!d->settings->load(body, version, errors))
            return false;
        steps.advance(2);

        if (body.readString() != FileHeader::kEndMarker) {
            if (!errors.empty())
                errors += "\n";
            errors += kCorruptText;
            return false;
        }
    } catch (const G3D::BinaryInput::EndOfData&) {
        if (!errors.empty())
            errors += "\n";
        errors += kCorruptText;
        return false;
    }

    if (panelIdx(d->currentPanelUuid) == -1) {
        logStream() << "Missing selected Panel: " << d->currentPanelUuid << "  " << d->panels.size() << "\n";
        if (!d->panels.empty()) {
            const std::string first = d->panels.front()->uuid();
            logStream() << "  Set new selected: " << first << "\n";
            setCurrentPanelUuid(first, true, true);
        }
    }
    d->changedSinceSave.store(false);
    return true;
}
