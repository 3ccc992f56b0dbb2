#pragma once
// Panel names from the project's naming scheme: the four numbers (episode,
// scene, shot, panel) read from and written into a name, the name and the
// place in the panel order of a new panel after a given one, and the checks
// of a planned renaming. Holds only the project; main thread.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Project;

// Which number a new panel advances.
enum PanelIncrement : int {
    PanelIncrementPanel = 0,
    PanelIncrementShot = 1,
    PanelIncrementScene = 2,
};

// The level of a number in a name.
enum PanelNumberingType : int {
    PanelNumberingTypePanel = 0,
    PanelNumberingTypeShot = 1,
    PanelNumberingTypeScene = 2,
    PanelNumberingTypeEpisode = 3,
};

struct PanelNameNumbers {
    int episode = 1;
    int scene = 1;
    int shot = 1;
    int panel = 1;
};

class ProjectPanelManagerUtils {
public:
    // Every search that advances a number stops when it would pass this.
    static constexpr int kMaxNumber = 9998;

    explicit ProjectPanelManagerUtils(Project* project);
    virtual ~ProjectPanelManagerUtils();

    Project* project() const { return m_project; }

    // The scheme with every placeholder replaced by the first number.
    void firstPanelName(std::string& name) const;
    std::string firstPanelName() const;

    // The scheme with the first occurrence of each placeholder replaced by
    // its number, zero-padded to the scheme's digits.
    void generateName(int episode, int scene, int shot, int panel, std::string& name) const;
    std::string generateName(int episode, int scene, int shot, int panel) const;

    // Each number is 1 when not found, all four -1 for an empty name.
    void getNameNumbering(const std::string& name, int& episode, int& scene, int& shot, int& panel) const;
    PanelNameNumbers getNameNumbering(const std::string& name) const;

    // Episode in the top 16 bits, then scene, shot, panel; each modulo 65536.
    static uint64_t packNumbers(int episode, int scene, int shot, int panel);
    static void unpackNumbers(uint64_t packed, int& episode, int& scene, int& shot, int& panel);

    // The first free name from the number at the level of type upwards in
    // steps of the increment (a name in released counts as free); returns the
    // number where the search stopped, 0 for an unknown type.
    int generateNextName(PanelNumberingType type, const std::set<std::string>& released, int episode, int scene,
                         int shot, int panel, std::string& name) const;
    int generateNextName(PanelNumberingType type, int episode, int scene, int shot, int panel,
                         std::string& name) const;
    std::string generateNextName(PanelNumberingType type, int episode, int scene, int shot, int panel) const;

    // The name of a new panel after the panel uuid, and the index at which it
    // goes (the panel count appends). The uuid must name a project panel.
    int nextPanelName(const std::string& uuid, std::string& name) const;
    int nextShotName(const std::string& uuid, std::string& name) const;
    int nextSceneName(const std::string& uuid, std::string& name) const;
    std::string nextPanelName(const std::string& uuid) const;
    std::string nextShotName(const std::string& uuid) const;
    std::string nextSceneName(const std::string& uuid) const;

    // The text a user put before and after the scheme's part of a name; the
    // output is left as it was when nothing qualifies.
    void namePrefix(const std::string& name, std::string& prefix) const;
    void nameSuffix(const std::string& name, std::string& suffix) const;

    // The panel's name with the number at the level of type set to number;
    // true when the name is usable.
    bool generateSetName(std::string& name, const std::string& uuid, PanelNumberingType type, int number,
                         const std::set<std::string>& released) const;

    // How many names after the panel are free before the first taken one
    // (-1 when none is taken), with the planned renaming applied.
    int availableGapAfterPanel(const std::string& uuid, PanelIncrement increment) const;
    int availableGapAfterPanel(const std::vector<std::string>& uuids, const std::vector<std::string>& newNames,
                               const std::string& uuid, PanelIncrement increment) const;

    // True when no new name is empty or still held by another panel.
    bool validateRenaming(const std::vector<std::string>& uuids, const std::vector<std::string>& newNames) const;

    // Appends the panel uuid of every waste-bin record whose waste uuid is
    // asked for, in waste-bin order.
    void panelUuidsFromWasteBin(const std::vector<std::string>& wasteUuids,
                                std::vector<std::string>& panelUuids) const;

private:
    std::string formatNumber(int number) const;
    bool nameTaken(const std::string& name) const;

    Project* m_project;
};
