/*
 * Turns the list of deleted panels into a CBOR map and back, and compares that list with the files
 * in the waste-bin folder. Saving has two halves: encode takes a snapshot of the entries and
 * stamps it with a rising number, and write puts the bytes in place under a process-wide lock,
 * passing over a snapshot older than the last one written to that path. Loading skips keys and
 * value types it does not expect. validateAgainstDirContents can then drop entries without a file
 * and build new ones from panel files the list does not know.
 */
#include "Core/PanelWasteBin.h"

#include "Base/FileSystem.h"
#include "Base/SaveFile.h"
#include "Core/CBOR.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Panel.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {
constexpr const char* kFileType = "QuarvelPanelWasteBin";
constexpr const char* kFileVersion = "040000";
constexpr const char* kFileExtension = "zqw";
constexpr const char* kKeyFileType = "FileType";
constexpr const char* kKeyFileVersion = "FileVersion";
constexpr const char* kKeyWastePanels = "WastePanels";
constexpr const char* kKeyFilenameInPanels = "filenameInPanels";
constexpr const char* kKeyFilenameInWasteBin = "filenameInWasteBin";
constexpr const char* kKeyPanelUuid = "panelUuid";
constexpr const char* kKeyPanelName = "panelName";
constexpr const char* kKeyDateTime = "dateTime";
constexpr const char* kKeyPrevUuid = "prevUuid";
constexpr const char* kKeyPrevName = "prevName";
constexpr const char* kKeyNextUuid = "nextUuid";
constexpr const char* kKeyNextName = "nextName";
// encode writes this count ahead of each entry's fields, so it must equal the number of key and
// value pairs written there; a new key needs it raised.
constexpr int kEntryFields = 9;
// A panel file name: the legal panel name and this extension, 255 bytes in all.
constexpr const char* kPanelExtension = ".zqn";
constexpr size_t kMaxFileNameBytes = 255;

// A file name read from the restore info is joined to a folder later: only a
// single relative name is kept.
void keepSingleName(std::string& name, const char* key, std::string& errors) {
    // An empty name passes without an error line. A rejected one is emptied while its entry stays,
    // and validateAgainstDirContents counts an empty waste-bin name as a missing file.
    if (name.empty() || G3D::FilePath::isSingleName(name))
        return;
    errors +=
        std::string("PanelWasteBin Restore Info entry has an invalid ") + key + " \"" + name + "\"; it is ignored.\n";
    name.clear();
}

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

WastePanel::WastePanel() { Guid::create(uuid, true); }

PanelWasteBin::PanelWasteBin() : d(new PanelWasteBinData()) {}

PanelWasteBin::~PanelWasteBin() { delete d; }

std::shared_ptr<WastePanel> PanelWasteBin::wastePanel(const std::string& uuid) {
    for (const auto& entry : d->wastePanels) {
        if (entry && entry->uuid == uuid)
            return entry;
    }
    return nullptr;
}

// Returns a reference, so a miss needs an object that outlives the call: the null pointer kept in
// d. A hit refers into the deque and holds until the list is changed.
const std::shared_ptr<WastePanel>& PanelWasteBin::wastePanel(const std::string& uuid) const {
    for (const auto& entry : d->wastePanels) {
        if (entry && entry->uuid == uuid)
            return entry;
    }
    return d->nullWastePanel;
}

bool PanelWasteBin::save(const std::string& path) const {
    if (path.empty())
        return true;
    return write(path, *encode());
}

namespace {
// One counter serves every bin in the process. The first take gets 1, so the 0 that a new path
// starts with in g_writtenOrder is older than that.
std::atomic<uint64_t> g_encodeOrder{0};
std::mutex g_writeLock;
// The newest take written to each path, under g_writeLock.
std::map<std::string, uint64_t> g_writtenOrder;
} // namespace

bool PanelWasteBin::write(const std::string& path, const Encoded& encoded) {
    if (path.empty())
        return true;
    // Held until the file is committed, so writes to different paths also wait for each other.
    const std::lock_guard<std::mutex> lock(g_writeLock);
    uint64_t& written = g_writtenOrder[path];
    // If take 6 reached the path first, take 5 is skipped and reported as success, as newer
    // content is already there. An equal number is written again.
    if (encoded.order < written)
        return true;
    G3D::SaveFile file(path);
    file.write(encoded.bytes.data(), G3D::int64(encoded.bytes.size()));
    // written is raised only after a successful commit: when take 6 fails, take 5 may still be
    // written, and take 6 can be tried again.
    const bool saved = file.commit() == G3D::SaveFile::Result::Saved;
    if (saved)
        written = encoded.order;
    return saved;
}

std::shared_ptr<const PanelWasteBin::Encoded> PanelWasteBin::encode() const {
    // Null entries are left out beforehand because the list start needs the exact count of what
    // follows.
    std::vector<std::shared_ptr<WastePanel>> entries;
    for (const auto& entry : d->wastePanels) {
        if (entry)
            entries.push_back(entry);
    }
    CBOROutput output;
    output.writeMapStart(3);
    output.writeString(kKeyFileType);
    output.writeString(kFileType);
    output.writeString(kKeyFileVersion);
    output.writeString(kFileVersion);
    output.writeString(kKeyWastePanels);
    output.writeListStart(entries.size());
    for (const auto& entry : entries) {
        output.writeMapStart(kEntryFields);
        output.writeString(kKeyFilenameInPanels);
        output.writeString(entry->filenameInPanels);
        output.writeString(kKeyFilenameInWasteBin);
        output.writeString(entry->filenameInWasteBin);
        output.writeString(kKeyPanelUuid);
        output.writeString(entry->panelUuid);
        output.writeString(kKeyPanelName);
        output.writeString(entry->panelName);
        output.writeString(kKeyDateTime);
        output.writeInt64(entry->dateTime);
        output.writeString(kKeyPrevUuid);
        output.writeString(entry->prevUuid);
        output.writeString(kKeyPrevName);
        output.writeString(entry->prevName);
        output.writeString(kKeyNextUuid);
        output.writeString(entry->nextUuid);
        output.writeString(kKeyNextName);
        output.writeString(entry->nextName);
        output.writeMapEnd();
    }
    output.writeListEnd();
    output.writeMapEnd();
    auto encoded = std::make_shared<Encoded>();
    // commit is given only a pointer, so the buffer must have its full size first, read after the
    // last item was written.
    encoded->bytes.resize(size_t(output.size()));
    output.commit(encoded->bytes.data());
    // Stamped on the thread that reads the entries, so a higher number means a later state of the
    // list, whichever thread writes it.
    encoded->order = ++g_encodeOrder;
    return encoded;
}

bool PanelWasteBin::load(const std::string& path, std::string& errors) {
    if (path.empty())
        return true;
    // A missing file leaves the present entries alone, as does another extension below; only the
    // latter counts as success.
    if (!G3D::FileSystem::exists(path)) {
        errors += "PanelWasteBin Restore Info File does not exist!.\n";
        return false;
    }
    if (G3D::FilePath::ext(path) != kFileExtension)
        return true;
    CBORInput input(path);
    logStream() << "PanelWasteBin::load: " << path << " " << input.size() << "\n";
    // From here the earlier entries are gone, even when reading fails.
    d->wastePanels.clear();
    try {
        input.readHeader();
        if (!input.isMap())
            return true;
        const G3D::uint64 pairs = input.readMapSize();
        for (G3D::uint64 pair = 0; pair < pairs; ++pair) {
            input.readHeader();
            const std::string key = input.readString();
            input.readHeader();
            if (key != kKeyWastePanels || !input.isList()) {
                // The value must be consumed even when unwanted, or the next readHeader would take
                // it for a key. The file type and version pairs pass through here too.
                input.skipValue();
                continue;
            }
            const G3D::uint64 items = input.readListSize();
            for (G3D::uint64 item = 0; item < items; ++item) {
                input.readHeader();
                if (!input.isMap()) {
                    input.skipValue();
                    continue;
                }
                auto entry = std::make_shared<WastePanel>();
                d->wastePanels.push_back(entry);
                const G3D::uint64 fields = input.readMapSize();
                for (G3D::uint64 field = 0; field < fields; ++field) {
                    input.readHeader();
                    const std::string name = input.readString();
                    input.readHeader();
                    // Selects the field that a known text key fills. A value of the wrong type is
                    // skipped and the field keeps its default: a panelName stored as a number
                    // leaves the name empty.
                    std::string* text = nullptr;
                    if (name == kKeyFilenameInPanels)
                        text = &entry->filenameInPanels;
                    else if (name == kKeyFilenameInWasteBin)
                        text = &entry->filenameInWasteBin;
                    else if (name == kKeyPanelUuid)
                        text = &entry->panelUuid;
                    else if (name == kKeyPanelName)
                        text = &entry->panelName;
                    else if (name == kKeyPrevUuid)
                        text = &entry->prevUuid;
                    else if (name == kKeyPrevName)
                        text = &entry->prevName;
                    else if (name == kKeyNextUuid)
                        text = &entry->nextUuid;
                    else if (name == kKeyNextName)
                        text = &entry->nextName;
                    if (text && input.isString())
                        *text = input.readString();
                    else if (name == kKeyDateTime && input.isInt())
                        entry->dateTime = input.readInt64();
                    else
                        input.skipValue();
                }
                keepSingleName(entry->filenameInPanels, kKeyFilenameInPanels, errors);
                keepSingleName(entry->filenameInWasteBin, kKeyFilenameInWasteBin, errors);
                logStream() << "Loaded: " << entry->panelName << "\n";
            }
        }
    } catch (const G3D::BinaryInput::EndOfData&) {
        // A damaged file keeps the entries read before the damage; one that
        // gave nothing at all is not reported as read.
        if (d->wastePanels.empty() && input.size() > 0) {
            errors += "PanelWasteBin Restore Info File could not be read.\n";
            return false;
        }
    }
    return true;
}

bool PanelWasteBin::validateAgainstDirContents(const std::string& folder, std::string& errors, bool dryRun,
                                               bool checkEntries, bool scanFolder) {
    // Tells whether list and folder agreed when checked: it stays false even after the differences
    // have been repaired.
    bool result = true;
    if (checkEntries) {
        // Collected first, since erasing from the deque inside the loop would invalidate its
        // iterators.
        std::vector<std::shared_ptr<WastePanel>> gone;
        for (const auto& entry : d->wastePanels) {
            if (!entry)
                continue;
            // With an empty name the path is the folder itself, which may well exist, so emptiness
            // is tested too.
            if (!G3D::FileSystem::exists(folder + entry->filenameInWasteBin) || entry->filenameInWasteBin.empty()) {
                errors += "Waste Panel File not found '" + entry->filenameInWasteBin + "'.\n";
                result = false;
                if (!dryRun)
                    gone.push_back(entry);
            }
        }
        for (const auto& entry : gone)
            d->wastePanels.erase(std::find(d->wastePanels.begin(), d->wastePanels.end(), entry));
    }
    if (scanFolder) {
        std::vector<std::string> names;
        G3D::FileSystem::getFiles(folder + "*.zqn", names);
        for (size_t index = 0; index < names.size(); ++index) {
            const std::string& name = names[index];
            const bool known = std::any_of(d->wastePanels.begin(), d->wastePanels.end(), [&name](const auto& entry) {
                return entry && entry->filenameInWasteBin == name;
            });
            if (known) {
                logStream() << "found " << index << " " << name << "\n";
                continue;
            }
            logStream() << "unknown " << index << " " << name << "\n";
            errors += "Unknown Waste Panel File '" + name + "'.\n";
            result = false;
            if (dryRun)
                continue;
            auto panel = std::make_shared<Panel>();
            panel->setCurrentFilePath(folder + name);
            // A file whose header fails to load stays out of the list but has already been
            // reported as unknown.
            if (!panel->loadHeader(errors))
                continue;
            logStream() << "loaded!\n";
            auto entry = std::make_shared<WastePanel>();
            // The extension takes 4 bytes of the 255, which leaves a limit of 251 for the name.
            const size_t extension = std::char_traits<char>::length(kPanelExtension);
            entry->filenameInPanels =
                G3D::FilePath::makeLegalFilename(panel->name(), kMaxFileNameBytes - extension) + kPanelExtension;
            entry->filenameInWasteBin = name;
            entry->panelUuid = panel->uuid();
            entry->panelName = panel->name();
            // The time the file was found here. The neighbour fields stay empty, as nothing at
            // this point tells the panel's old place.
            entry->dateTime = nowSeconds();
            entry->panel = panel;
            d->wastePanels.push_back(entry);
        }
    }
    return result;
}
