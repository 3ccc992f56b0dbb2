#pragma once
// The deleted panels of a project: where each panel file came from and where
// it sits in the waste-bin folder, so that it can be restored at its old place
// in the panel order. Kept in the restore-info file, a CBOR map. Main thread
// only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class Panel;

class WastePanel {
public:
    WastePanel();
    virtual ~WastePanel() = default;

    // Stored in the restore-info file.
    std::string filenameInPanels;
    std::string filenameInWasteBin;
    // In memory only: made new with every entry.
    std::string uuid;
    std::string panelUuid;
    std::string panelName;
    int64_t dateTime = 0;
    std::string prevUuid;
    std::string prevName;
    std::string nextUuid;
    std::string nextName;
    // The removed panel object while an undo can still bring it back; null
    // after that and for entries read from the file. Not stored.
    std::shared_ptr<Panel> panel;
};

struct PanelWasteBinData {
    std::deque<std::shared_ptr<WastePanel>> wastePanels;
    // Returned by reference from failed lookups.
    std::shared_ptr<WastePanel> nullWastePanel;
};

class PanelWasteBin {
public:
    static constexpr const char* kRestoreInfoFileName = "PanelWasteBinRestoreInfo.zqw";

    PanelWasteBin();
    PanelWasteBin(const PanelWasteBin&) = delete;
    PanelWasteBin& operator=(const PanelWasteBin&) = delete;
    virtual ~PanelWasteBin();

    std::deque<std::shared_ptr<WastePanel>>& wastePanels() { return d->wastePanels; }
    const std::deque<std::shared_ptr<WastePanel>>& wastePanels() const { return d->wastePanels; }
    // By the in-memory uuid of the entry.
    std::shared_ptr<WastePanel> wastePanel(const std::string& uuid);
    const std::shared_ptr<WastePanel>& wastePanel(const std::string& uuid) const;

    // Writes the restore info through "<path>.temp", renamed over path once
    // fully written; an empty path writes nothing. False when writing failed.
    bool save(const std::string& path) const;
    // The restore info as save writes it, taken now, with its place in the
    // order of takes; written later by write, from any thread (the bytes are
    // all it reads). Writes of one path run one at a time, and a take older
    // than one already written there is dropped: a list written late never
    // replaces a newer one.
    struct Encoded {
        std::vector<uint8_t> bytes;
        uint64_t order = 0;
    };
    std::shared_ptr<const Encoded> encode() const;
    static bool write(const std::string& path, const Encoded& encoded);
    // Replaces the entries with those of the file. File names that are not a
    // single relative name are dropped with a line in errors.
    bool load(const std::string& path, std::string& errors);
    // folder ends with a slash. Unless dryRun, entries whose files are gone
    // are removed and unknown panel files whose headers load are added.
    bool validateAgainstDirContents(const std::string& folder, std::string& errors, bool dryRun, bool checkEntries,
                                    bool scanFolder);

private:
    PanelWasteBinData* d;
};
