/*
 * Turns panel names into numbers and back under the project's naming scheme, and uses that to
 * propose new names and the index where a new panel belongs. getNameNumbering reads the numbers
 * out of a name and generateName writes them into the scheme; the next-name searches read a
 * panel's numbers, step one of them and generate names until one is free. Nothing here renames or
 * adds a panel, so a proposed name is not reserved and the same call repeats it until the project
 * changes. Methods that fill a string or list argument leave it alone when there is no project.
 */
#include "App/App/ProjectPanelManagerUtils.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/PanelWasteBin.h"
#include "Core/Project.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <map>

namespace {

// Each is three characters long, which placeholderAt and getNameNumbering count on. The order runs
// from episode down to panel, the reverse of PanelNumberingType, hence the 3 - placeholder in
// getNameNumbering.
const char* const kPlaceholders[4] = {"%ep", "%sc", "%sh", "%pn"};

bool isDigit(char c)
{
    // isdigit is undefined for negative values, which bytes beyond ASCII give where char is
    // signed.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The placeholder index (0 episode ... 3 panel) starting at pos, -1 for none.
int placeholderAt(const std::string& scheme, size_t pos)
{
    if (pos + 3 > scheme.size() || scheme[pos] != '%')
        return -1;
    for (int i = 0; i < 4; ++i) {
        if (scheme.compare(pos, 3, kPlaceholders[i]) == 0)
            return i;
    }
    return -1;
}

void replaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const size_t pos = text.find(what);
    if (pos != std::string::npos)
        text.replace(pos, what.size(), with);
}

void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        // Skipping what was just inserted keeps the search from matching inside it and looping for
        // ever.
        pos += with.size();
    }
}

// The first digit at or after from that follows marker directly (any digit
// when marker is empty); npos when none does.
size_t digitAfter(const std::string& name, size_t from, const std::string& marker)
{
    // In s010_p020 with marker p, the digits of 010 are passed over and the 0 at position 6 is
    // found.
    for (size_t j = from; j < name.size(); ++j) {
        if (!isDigit(name[j]))
            continue;
        if (marker.empty())
            return j;
        if (j >= marker.size() && name.compare(j - marker.size(), marker.size(), marker) == 0)
            return j;
    }
    return std::string::npos;
}

int& numberAt(PanelNameNumbers& numbers, int level)
{
    switch (level) {
    case PanelNumberingTypeEpisode:
        return numbers.episode;
    case PanelNumberingTypeScene:
        return numbers.scene;
    case PanelNumberingTypeShot:
        return numbers.shot;
    default:
        return numbers.panel;
    }
}

} // namespace

ProjectPanelManagerUtils::ProjectPanelManagerUtils(Project* project) : m_project(project) {}

ProjectPanelManagerUtils::~ProjectPanelManagerUtils() = default;

// Padding is a least width, not a limit: with 3, 7 becomes 007 and 1234 stays 1234. The clamp
// keeps the text inside the 48-character buffer and rules out a negative width.
std::string ProjectPanelManagerUtils::formatNumber(int number) const
{
    const int padding = m_project ? std::clamp(m_project->numSchemePadding(), 0, 32) : 3;
    char text[48];
    std::snprintf(text, sizeof(text), "%0*d", padding, number);
    return text;
}

bool ProjectPanelManagerUtils::nameTaken(const std::string& name) const
{
    return m_project && m_project->panelNameIdx(name) != -1;
}

// Every level starts at the same number: start 10 and padding 3 turn s%sh_p%pn into s010_p010.
void ProjectPanelManagerUtils::firstPanelName(std::string& name) const
{
    if (!m_project)
        return;
    name = m_project->namingScheme();
    const std::string first = formatNumber(m_project->numSchemeStart());
    for (const char* placeholder : kPlaceholders)
        replaceAll(name, placeholder, first);
}

std::string ProjectPanelManagerUtils::firstPanelName() const
{
    std::string name;
    firstPanelName(name);
    return name;
}

// A level without a placeholder in the scheme is dropped silently, so numbers that differ only
// there give the same name.
void ProjectPanelManagerUtils::generateName(int episode, int scene, int shot, int panel, std::string& name) const
{
    if (!m_project)
        return;
    name = m_project->namingScheme();
    replaceFirst(name, kPlaceholders[0], formatNumber(episode));
    replaceFirst(name, kPlaceholders[1], formatNumber(scene));
    replaceFirst(name, kPlaceholders[2], formatNumber(shot));
    replaceFirst(name, kPlaceholders[3], formatNumber(panel));
}

std::string ProjectPanelManagerUtils::generateName(int episode, int scene, int shot, int panel) const
{
    std::string name;
    generateName(episode, scene, shot, panel, name);
    return name;
}

void ProjectPanelManagerUtils::getNameNumbering(const std::string& name, int& episode, int& scene, int& shot,
                                                int& panel) const
{
    const PanelNameNumbers numbers = getNameNumbering(name);
    episode = numbers.episode;
    scene = numbers.scene;
    shot = numbers.shot;
    panel = numbers.panel;
}

// Looks in the name for one number per scheme placeholder, led by the character that stands before
// the placeholder. With s%sh_p%pn, s010_p020 gives shot 10 from the digits behind s and then,
// searching on from there, panel 20 behind p. A level that is not found keeps the default of
// PanelNameNumbers.
PanelNameNumbers ProjectPanelManagerUtils::getNameNumbering(const std::string& name) const
{
    PanelNameNumbers numbers;
    // An empty name marks a panel planned for removal; -1 keeps it from matching a shot read from
    // a real name.
    if (name.empty())
        return {-1, -1, -1, -1};
    if (!m_project)
        return numbers;
    const std::string& scheme = m_project->namingScheme();
    size_t cursor = 0;
    for (size_t i = 0; i < scheme.size();) {
        const int placeholder = placeholderAt(scheme, i);
        if (placeholder < 0) {
            ++i;
            continue;
        }
        const std::string marker = i > 0 ? std::string(1, scheme[i - 1]) : std::string();
        const size_t digit = digitAfter(name, cursor, marker);
        if (digit == std::string::npos) {
            // With the cursor at the end, the levels after a missing one are not read either.
            cursor = name.size();
        } else {
            long long value = 0;
            size_t end = digit;
            // Clamping at each digit keeps a long run of digits from overflowing the long long
            // here and the int it is cast to.
            for (; end < name.size() && isDigit(name[end]); ++end)
                value = std::min<long long>(value * 10 + (name[end] - '0'), INT_MAX);
            numberAt(numbers, 3 - placeholder) = static_cast<int>(value);
            cursor = end;
        }
        i += 3;
    }
    return numbers;
}

// Sixteen bits a level with the episode on top, so packed values in range sort by episode, scene,
// shot, panel. Larger numbers wrap, 65536 to 0, and -1 comes back from unpackNumbers as 65535.
uint64_t ProjectPanelManagerUtils::packNumbers(int episode, int scene, int shot, int panel)
{
    return (uint64_t(uint16_t(episode)) << 48) | (uint64_t(uint16_t(scene)) << 32) | (uint64_t(uint16_t(shot)) << 16) |
           uint64_t(uint16_t(panel));
}

void ProjectPanelManagerUtils::unpackNumbers(uint64_t packed, int& episode, int& scene, int& shot, int& panel)
{
    episode = int((packed >> 48) & 0xFFFF);
    scene = int((packed >> 32) & 0xFFFF);
    shot = int((packed >> 16) & 0xFFFF);
    panel = int(packed & 0xFFFF);
}

// Counts the level chosen by type upwards until the name is free or listed in released: with
// increment 10 and 20 and 30 taken, 20 gives 40. A type out of range returns 0 and leaves name
// alone. A result above kMaxNumber means no free name was found.
int ProjectPanelManagerUtils::generateNextName(PanelNumberingType type, const std::set<std::string>& released,
                                               int episode, int scene, int shot, int panel, std::string& name) const
{
    if (type < PanelNumberingTypePanel || type > PanelNumberingTypeEpisode || !m_project)
        return 0;
    PanelNameNumbers numbers{episode, scene, shot, panel};
    int& number = numberAt(numbers, type);
    // A zero or negative increment would never leave a taken name.
    const int step = std::max(1, m_project->numSchemeIncreament());
    while (number <= kMaxNumber) {
        generateName(numbers.episode, numbers.scene, numbers.shot, numbers.panel, name);
        if (released.count(name) || !nameTaken(name))
            break;
        number += step;
    }
    return number;
}

int ProjectPanelManagerUtils::generateNextName(PanelNumberingType type, int episode, int scene, int shot, int panel,
                                               std::string& name) const
{
    return generateNextName(type, {}, episode, scene, shot, panel, name);
}

std::string ProjectPanelManagerUtils::generateNextName(PanelNumberingType type, int episode, int scene, int shot,
                                                       int panel) const
{
    std::string name;
    generateNextName(type, {}, episode, scene, shot, panel, name);
    return name;
}

// Proposes a name for a panel behind uuid and returns the index to insert it at. An unknown uuid
// gives the first name and the end of the list.
int ProjectPanelManagerUtils::nextPanelName(const std::string& uuid, std::string& name) const
{
    if (!m_project)
        return 0;
    const int count = static_cast<int>(m_project->panelCount());
    const int a = m_project->panelIdx(uuid);
    if (a < 0) {
        firstPanelName(name);
        return count;
    }
    const int increment = std::max(1, m_project->numSchemeIncreament());
    const PanelNameNumbers ref = getNameNumbering(m_project->panels()[size_t(a)]->name());
    // Rounds an in-between down to its regular number, so behind 25 with increment 10 the next try
    // is 30, not 35.
    const int base = increment * (ref.panel / increment);
    if (a + 1 >= count) {
        generateNextName(PanelNumberingTypePanel, ref.episode, ref.scene, ref.shot, base + increment, name);
        return a + 1;
    }
    const PanelNameNumbers next = getNameNumbering(m_project->panels()[size_t(a) + 1]->name());
    if (next.episode > ref.episode || next.scene > ref.scene || next.shot > ref.shot || base + increment < next.panel) {
        generateNextName(PanelNumberingTypePanel, ref.episode, ref.scene, ref.shot, base + increment, name);
        return a + 1;
    }
    // The next regular number would reach or pass the next panel, so the numbers between are tried
    // one by one. Behind 20 in 20, 21, 30, 21 is held and 22 is free; it goes in after 21, the
    // furthest held panel in the list.
    if (increment > 1 && m_project->numSchemeInbetweenIncreament()) {
        int lastFound = -1;
        for (int number = ref.panel + 1; number < base + increment; ++number) {
            const std::string tried = generateName(ref.episode, ref.scene, ref.shot, number);
            const int held = m_project->panelNameIdx(tried);
            if (held == -1) {
                name = tried;
                return lastFound >= 0 ? lastFound + 1 : a + 1;
            }
            lastFound = std::max(lastFound, held);
        }
    }
    // The count goes on from the next regular number, and the insert index skips the panels it
    // passed. If 20, 30 and 40 end the project with increment 10, asking behind 20 gives 50 and
    // the index after 40.
    const int number =
        generateNextName(PanelNumberingTypePanel, ref.episode, ref.scene, ref.shot, base + increment, name);
    int index = a + 1;
    for (; index < count; ++index) {
        const PanelNameNumbers other = getNameNumbering(m_project->panels()[size_t(index)]->name());
        if (!(other.episode < ref.episode || other.scene < ref.scene || other.shot < ref.shot || other.panel <= number))
            break;
    }
    return index;
}

// The new shot number is the next multiple of the increment, 20 for shot 15 with increment 10, and
// its panel number begins at numSchemeStart. If that name is taken, the panel number moves on and
// the shot number stays.
int ProjectPanelManagerUtils::nextShotName(const std::string& uuid, std::string& name) const
{
    if (!m_project)
        return 0;
    const int count = static_cast<int>(m_project->panelCount());
    const int a = m_project->panelIdx(uuid);
    if (a < 0) {
        firstPanelName(name);
        return count;
    }
    const int increment = std::max(1, m_project->numSchemeIncreament());
    const PanelNameNumbers ref = getNameNumbering(m_project->panels()[size_t(a)]->name());
    const int shot = increment * (ref.shot / increment) + increment;
    generateNextName(PanelNumberingTypePanel, ref.episode, ref.scene, shot, m_project->numSchemeStart(), name);
    if (a + 1 >= count)
        return a + 1;
    const PanelNameNumbers next = getNameNumbering(m_project->panels()[size_t(a) + 1]->name());
    if (next.episode > ref.episode || next.scene > ref.scene || next.shot > ref.shot)
        return a + 1;
    // Passes over what is left of the current shot, so that the new one does not split it.
    int index = a + 1;
    for (; index < count; ++index) {
        const PanelNameNumbers other = getNameNumbering(m_project->panels()[size_t(index)]->name());
        if (!(other.episode < ref.episode || other.scene < ref.scene || other.shot <= shot))
            break;
    }
    return index;
}

// Like nextShotName one level up: shot and panel both begin at numSchemeStart, and again only the
// panel number steps past taken names.
int ProjectPanelManagerUtils::nextSceneName(const std::string& uuid, std::string& name) const
{
    if (!m_project)
        return 0;
    const int count = static_cast<int>(m_project->panelCount());
    const int a = m_project->panelIdx(uuid);
    if (a < 0) {
        firstPanelName(name);
        return count;
    }
    const int increment = std::max(1, m_project->numSchemeIncreament());
    const int first = m_project->numSchemeStart();
    const PanelNameNumbers ref = getNameNumbering(m_project->panels()[size_t(a)]->name());
    const int scene = increment * (ref.scene / increment) + increment;
    generateNextName(PanelNumberingTypePanel, ref.episode, scene, first, first, name);
    if (a + 1 >= count)
        return a + 1;
    const PanelNameNumbers next = getNameNumbering(m_project->panels()[size_t(a) + 1]->name());
    if (next.episode > ref.episode || next.scene > ref.scene || next.shot > ref.shot)
        return a + 1;
    int index = a + 1;
    for (; index < count; ++index) {
        const PanelNameNumbers other = getNameNumbering(m_project->panels()[size_t(index)]->name());
        if (!(other.episode < ref.episode || other.scene <= scene))
            break;
    }
    return index;
}

// This and the two short forms below drop the insert index; without a project they return an empty
// string.
std::string ProjectPanelManagerUtils::nextPanelName(const std::string& uuid) const
{
    std::string name;
    nextPanelName(uuid, name);
    return name;
}

std::string ProjectPanelManagerUtils::nextShotName(const std::string& uuid) const
{
    std::string name;
    nextShotName(uuid, name);
    return name;
}

std::string ProjectPanelManagerUtils::nextSceneName(const std::string& uuid) const
{
    std::string name;
    nextSceneName(uuid, name);
    return name;
}

// Finds the text in front of the scheme part: with s%sh_p%pn, A_s010_p020 gives A_. The literal
// text before the first placeholder must stand right before a digit; if it does not, prefix keeps
// what it held.
void ProjectPanelManagerUtils::namePrefix(const std::string& name, std::string& prefix) const
{
    if (!m_project)
        return;
    const std::string& scheme = m_project->namingScheme();
    const size_t percent = scheme.find('%');
    if (percent == std::string::npos)
        return;
    const std::string schemePrefix = scheme.substr(0, percent);
    const size_t digit = digitAfter(name, 0, schemePrefix);
    if (digit == std::string::npos)
        return;
    prefix = name.substr(0, digit - schemePrefix.size());
}

// Takes what follows the digits of the last placeholder, found by the text between the last two
// placeholders: with s%sh_p%pn that is _p, and s010_p020_v2 gives _v2. With a single placeholder
// the text before it serves instead.
void ProjectPanelManagerUtils::nameSuffix(const std::string& name, std::string& suffix) const
{
    if (!m_project)
        return;
    const std::string& scheme = m_project->namingScheme();
    const size_t last = scheme.rfind('%');
    if (last == std::string::npos || last + 2 >= scheme.size())
        return;
    size_t start = 0;
    if (last > 0) {
        const size_t previous = scheme.rfind('%', last - 1);
        // The min keeps start from passing last when two percent signs stand closer than a
        // placeholder's length, which would make the length below wrap.
        if (previous != std::string::npos)
            start = std::min(previous + 3, last);
    }
    const std::string separator = scheme.substr(start, last - start);
    size_t digit = digitAfter(name, 0, separator);
    if (digit == std::string::npos)
        return;
    while (digit < name.size() && isDigit(name[digit]))
        ++digit;
    suffix = name.substr(digit);
}

// Gives the panel a chosen number at one level. At panel level the number is taken as it is, and
// the result tells whether the name is free.
bool ProjectPanelManagerUtils::generateSetName(std::string& name, const std::string& uuid, PanelNumberingType type,
                                               int number, const std::set<std::string>& released) const
{
    if (!m_project)
        return false;
    std::shared_ptr<Panel> panel = m_project->panel(uuid);
    if (!panel)
        return false;
    PanelNameNumbers numbers = getNameNumbering(panel->name());
    if (type == PanelNumberingTypePanel) {
        generateName(numbers.episode, numbers.scene, numbers.shot, number, name);
        return released.count(name) > 0 || !nameTaken(name);
    }
    numberAt(numbers, type) = number;
    // For a higher level the panel number gives way, in steps of one and not of the increment:
    // moving panel 20 into a shot where 20 and 21 are taken gives 22.
    for (int p = numbers.panel; p <= kMaxNumber; ++p) {
        generateName(numbers.episode, numbers.scene, numbers.shot, p, name);
        if (released.count(name) || !nameTaken(name))
            break;
    }
    return true;
}

int ProjectPanelManagerUtils::availableGapAfterPanel(const std::string& uuid, PanelIncrement increment) const
{
    return availableGapAfterPanel({}, {}, uuid, increment);
}

// Counts the free steps past the reference before a name in use is met, with planned names
// replacing current ones. With increment 10, 20 followed by 50 gives 2. -1 means no name was hit
// in as many steps as the project has panels; 0 can also mean a missing project or panel.
int ProjectPanelManagerUtils::availableGapAfterPanel(const std::vector<std::string>& uuids,
                                                     const std::vector<std::string>& newNames,
                                                     const std::string& uuid, PanelIncrement increment) const
{
    if (!m_project)
        return 0;
    std::map<std::string, std::string> planned;
    for (size_t i = 0; i < uuids.size() && i < newNames.size(); ++i)
        planned[uuids[i]] = newNames[i];
    std::set<std::string> names;
    for (const std::shared_ptr<Panel>& panel : m_project->panels()) {
        auto plan = planned.find(panel->uuid());
        names.insert(plan != planned.end() ? plan->second : panel->name());
    }

    std::string referenceName;
    if (uuid.empty()) {
        referenceName = firstPanelName();
    } else {
        std::shared_ptr<Panel> panel = m_project->panel(uuid);
        if (!panel)
            return 0;
        auto plan = planned.find(uuid);
        referenceName = plan != planned.end() ? plan->second : panel->name();
    }
    PanelNameNumbers numbers = getNameNumbering(referenceName);
    const int step = std::max(1, m_project->numSchemeIncreament());
    int free = 0;
    for (size_t i = 0; i < m_project->panelCount(); ++i) {
        if (increment == PanelIncrementPanel)
            numbers.panel += step;
        const std::string name = generateName(numbers.episode, numbers.scene, numbers.shot, numbers.panel);
        if (names.count(name))
            return free;
        ++free;
    }
    return -1;
}

bool ProjectPanelManagerUtils::validateRenaming(const std::vector<std::string>& uuids,
                                                const std::vector<std::string>& newNames) const
{
    logStream() << "ProjectPanelManagerUtils::validateRenaming \n";
    if (!m_project)
        return false;
    std::multiset<std::string> names;
    for (const std::shared_ptr<Panel>& panel : m_project->panels())
        names.insert(panel->name());
    // The planned panels give up their current names first, so a swap of two names passes. Only
    // one copy is erased, so a name shared with a panel outside the plan stays in use.
    for (const std::string& uuid : uuids) {
        if (std::shared_ptr<Panel> panel = m_project->panel(uuid)) {
            auto found = names.find(panel->name());
            if (found != names.end())
                names.erase(found);
        }
    }
    bool ok = true;
    // No early return, so the log lists each problem in the plan.
    for (const std::string& name : newNames) {
        if (name.empty()) {
            logStream() << "! Deleted Panel Still Present.\n";
            ok = false;
        } else if (names.count(name)) {
            logStream() << "! Name Still Exists: " << name << "\n";
            ok = false;
        } else {
            // Two planned panels may not share a name either.
            names.insert(name);
        }
    }
    return ok;
}

// Appends to panelUuids without clearing it, in waste bin order rather than the order asked for;
// uuids with no record are left out without notice.
void ProjectPanelManagerUtils::panelUuidsFromWasteBin(const std::vector<std::string>& wasteUuids,
                                                      std::vector<std::string>& panelUuids) const
{
    if (!m_project || !m_project->panelWasteBin())
        return;
    const std::set<std::string> wanted(wasteUuids.begin(), wasteUuids.end());
    for (const std::shared_ptr<WastePanel>& record : m_project->panelWasteBin()->wastePanels()) {
        if (record && wanted.count(record->uuid))
            panelUuids.push_back(record->panelUuid);
    }
}
