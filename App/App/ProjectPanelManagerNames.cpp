// Planning renamings: which panels must be renumbered when panels are
// inserted, removed or renamed inside a shot. Nothing is renamed here; a plan
// is two parallel lists, panel uuids and their new names ("" for a panel
// that goes away), applied later by renamePanel.

#include "App/App/ProjectPanelManager.h"

#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"

#include <algorithm>
#include <map>

namespace {

using Plan = std::map<std::string, std::string>;

// Pairs the lists by position up to the shorter one. A uuid listed twice keeps its last name, and
// the map is ordered by uuid, so list order is lost.
Plan planFromLists(const std::vector<std::string>& uuids, const std::vector<std::string>& newNames)
{
    Plan plan;
    for (size_t i = 0; i < uuids.size() && i < newNames.size(); ++i)
        plan[uuids[i]] = newNames[i];
    return plan;
}

// The panel's name as the plan stands.
std::string plannedName(const Plan& plan, const Panel& panel)
{
    // An entry with an empty name is still an entry: a panel planned for removal yields "" here,
    // not its current name, and callers test for that.
    auto found = plan.find(panel.uuid());
    return found != plan.end() ? found->second : panel.name();
}

// Compares numbers, not text. Two empty names parse to -1 throughout and so compare equal too.
bool sameShot(const PanelNameNumbers& a, const PanelNameNumbers& b)
{
    return a.episode == b.episode && a.scene == b.scene && a.shot == b.shot;
}

} // namespace

// Makes room for count panels behind afterUuid by shifting the rest of its shot. With increment 10
// and count 2 after panel 20, panels 30 and 40 become 50 and 60. The lists are read as the plan so
// far and written only at the very end, so a false return leaves them as they came.
bool ProjectPanelManager::advancePanelNames(std::vector<std::string>& uuids, std::vector<std::string>& newNames,
                                            const std::string& afterUuid, int count, PanelIncrement increment,
                                            bool reserve) const
{
    logStream() << "ProjectPanelManager::advancePanelNames " << count << " " << (reserve ? 1 : 0) << "\n";
    if (!m_project)
        return false;
    const int inc = std::max(1, m_project->numSchemeIncreament());
    const int step = inc * count;
    const Plan handedIn = planFromLists(uuids, newNames);
    const auto& panels = m_project->panels();

    // Every panel under its planned name.
    std::map<std::string, std::string> holderOf;
    for (const auto& panel : panels)
        holderOf[plannedName(handedIn, *panel)] = panel->uuid();

    PanelNameNumbers reference;
    size_t start = 0;
    if (!afterUuid.empty()) {
        const int index = m_project->panelIdx(afterUuid);
        if (index < 0)
            return false;
        // The planned name counts, not the current one, so chained calls build on each other. A
        // reference that the plan removes has no numbers to count from.
        const std::string name = plannedName(handedIn, *panels[size_t(index)]);
        if (name.empty())
            return false;
        reference = m_utils->getNameNumbering(name);
        start = size_t(index) + 1;
    } else {
        // With no reference panel the scan starts at index 0, so a panel that already bears the
        // first name moves as well.
        reference = m_utils->getNameNumbering(m_utils->firstPanelName());
    }

    std::vector<std::string> reserved;
    // Reference 20 with increment 10 and count 2 reserves 30 and 40. These names belong to no uuid
    // yet, so they are kept apart from finalName and taken does not see them.
    if (reserve && count > 0 && increment == PanelIncrementPanel) {
        for (int k = 1; k <= count; ++k)
            reserved.push_back(
                m_utils->generateName(reference.episode, reference.scene, reference.shot, reference.panel + inc * k));
    }

    // The panels after the reference in its shot move up by the step.
    std::vector<size_t> moved;
    // Another increment leaves moved and reserved empty, so the handed-in entries pass through
    // unchanged.
    if (increment == PanelIncrementPanel) {
        for (size_t i = start; i < panels.size(); ++i) {
            const std::string name = plannedName(handedIn, *panels[i]);
            if (name.empty() || !sameShot(m_utils->getNameNumbering(name), reference))
                continue;
            logStream() << "adjust maybe " << name << "\n";
            moved.push_back(i);
        }
    }
    std::set<std::string> movedUuids;
    for (size_t i : moved)
        movedUuids.insert(panels[i]->uuid());

    // Final names: the moved panels' new ones, everyone else's planned one.
    std::map<std::string, std::string> finalName;
    for (const auto& panel : panels)
        finalName[panel->uuid()] = plannedName(handedIn, *panel);
    auto taken = [&](const std::string& name) {
        for (const auto& entry : finalName) {
            if (entry.second == name)
                return true;
        }
        return false;
    };

    std::map<std::string, std::string> newOf; // moved uuid -> new name
    std::vector<std::pair<std::string, std::string>> outOfTheWay;
    // Without moved panels the run ends at the last reserved number.
    int running = reference.panel + step;
    bool runningSet = false;
    // Walking backwards makes the last panel of the run set running. When the run is in ascending
    // order that is its highest number: 30 and 40 shifted by 20 leave running at 60.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        const auto& panel = panels[*it];
        PanelNameNumbers numbers = m_utils->getNameNumbering(finalName[panel->uuid()]);
        const int number = numbers.panel + step;
        if (!runningSet) {
            running = number;
            runningSet = true;
        }
        // The name is rebuilt from the scheme, so text around it in the old name is gone;
        // copyBackOriginalPrefixSuffix can put it back afterwards.
        newOf[panel->uuid()] = m_utils->generateName(numbers.episode, numbers.scene, numbers.shot, number);
    }
    for (const auto& entry : newOf)
        finalName[entry.first] = entry.second;

    // A panel outside the moved run that holds a name the plan needs is
    // given the next free number after the run.
    auto moveHolderAway = [&](const std::string& holderUuid, const char* reason) {
        const std::string holderName = finalName[holderUuid];
        const PanelNameNumbers numbers = m_utils->getNameNumbering(holderName);
        // Advanced before use and kept between calls, so each holder gets its own number: after a
        // run ending at 60 with increment 10 the first goes to 70, the next to 80.
        running += inc;
        const std::string name = m_utils->generateName(numbers.episode, numbers.scene, numbers.shot, running);
        logStream() << reason << holderName << " " << name << "\n";
        // No second number is tried; one clash here fails the whole plan.
        if (taken(name))
            return false;
        finalName[holderUuid] = name;
        outOfTheWay.emplace_back(holderUuid, name);
        return true;
    };
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        const std::string& name = newOf[panels[*it]->uuid()];
        for (const auto& panel : panels) {
            if (movedUuids.count(panel->uuid()) || finalName[panel->uuid()] != name)
                continue;
            if (!moveHolderAway(panel->uuid(), "Pre name intersects post name ")) {
                logStream() << "A- Some stupid edge-edge case, fail out for now.\n";
                return false;
            }
        }
    }
    // Unlike the pass above, this one does not spare moved panels. Take reference 20, increment
    // 10, count 2 and a single panel numbered 10 behind it: the shift gives it 30, which is
    // reserved, so it goes to 40, reserved as well, and ends at 50.
    for (const std::string& name : reserved) {
        for (const auto& panel : panels) {
            if (finalName[panel->uuid()] != name)
                continue;
            if (!moveHolderAway(panel->uuid(), "Pre name intersects reserved name ")) {
                logStream() << "B- Some stupid edge-edge case, fail out for now.\n";
                return false;
            }
        }
    }

    std::vector<std::string> resultUuids;
    std::vector<std::string> resultNames;
    std::set<std::string> replaced;
    for (size_t i : moved) {
        const auto& panel = panels[i];
        const std::string& name = newOf[panel->uuid()];
        if (name == panel->name())
            continue;
        logStream() << "a " << panel->name() << " " << name << "\n";
        resultUuids.push_back(panel->uuid());
        resultNames.push_back(name);
        replaced.insert(panel->uuid());
    }
    for (const auto& entry : outOfTheWay) {
        // At this point replaced holds exactly the uuids in resultUuids, so the search below
        // cannot miss. A panel sent away twice has two entries here, in order.
        if (replaced.count(entry.first)) {
            // Moved again: the last name given wins.
            auto pos = std::find(resultUuids.begin(), resultUuids.end(), entry.first);
            resultNames[size_t(pos - resultUuids.begin())] = entry.second;
            continue;
        }
        logStream() << "e " << entry.first << " " << entry.second << "\n";
        resultUuids.push_back(entry.first);
        resultNames.push_back(entry.second);
        replaced.insert(entry.first);
    }
    for (size_t i = 0; i < uuids.size() && i < newNames.size(); ++i) {
        if (replaced.count(uuids[i]))
            continue;
        resultUuids.push_back(uuids[i]);
        resultNames.push_back(newNames[i]);
    }
    logStream() << resultUuids.size() << " " << resultNames.size() << "\n";
    uuids = std::move(resultUuids);
    newNames = std::move(resultNames);
    return true;
}

// Closes the gap that removed panels leave in their shot. With increment 10, removing 20 from 10,
// 20, 30 and 40 turns 30 into 20 and 40 into 30. Without a project it returns true and leaves the
// lists as they are.
bool ProjectPanelManager::removePanelNames(std::vector<std::string>& uuids, std::vector<std::string>& newNames,
                                           const std::vector<std::string>& removedUuids, bool markRemoved) const
{
    logStream() << "ProjectPanelManager::removePanelNames\n";
    if (!m_project)
        return true;
    const int inc = std::max(1, m_project->numSchemeIncreament());
    Plan plan = planFromLists(uuids, newNames);
    const auto& panels = m_project->panels();
    // A multiset, because several panels can share a planned name, "" above all. A name stays
    // taken until its last holder has given it up.
    std::multiset<std::string> names;
    std::map<std::string, PanelNameNumbers> numbers;
    for (const auto& panel : panels) {
        const std::string name = plannedName(plan, *panel);
        names.insert(name);
        numbers[panel->uuid()] = m_utils->getNameNumbering(name);
    }
    auto dropName = [&names](const std::string& name) {
        auto found = names.find(name);
        if (found != names.end())
            names.erase(found);
    };

    for (auto it = removedUuids.rbegin(); it != removedUuids.rend(); ++it) {
        const int index = m_project->panelIdx(*it);
        if (index < 0)
            continue;
        const auto& removedPanel = panels[size_t(index)];
        // The name is freed before the shift, otherwise the next panel would find it taken and
        // stay put.
        dropName(plannedName(plan, *removedPanel));
        plan[*it] = "";
        const PanelNameNumbers removed = numbers[*it];
        const bool inBetween = removed.panel % inc != 0;

        for (size_t i = size_t(index) + 1; i < panels.size(); ++i) {
            const auto& panel = panels[i];
            PanelNameNumbers& current = numbers[panel->uuid()];
            if (!sameShot(current, removed))
                continue;
            const bool panelInBetween = current.panel % inc != 0;
            // An in-between has a number that is no multiple of the increment, and removing one
            // only closes up the in-betweens behind it. With increment 10 and 20, 21, 22 and 30,
            // removing 21 turns 22 into 21 and stops at 30.
            if (inBetween && !panelInBetween)
                break;
            // Behind a regular number the in-betweens move by a whole increment too: removing 20
            // from 10, 20, 21 and 30 leaves 10, 11 and 20.
            const int number = inBetween ? current.panel - 1 : current.panel - inc;
            if (number < 0)
                continue;
            const std::string name = m_utils->generateName(current.episode, current.scene, current.shot, number);
            if (names.count(name))
                continue;
            const std::string old = plannedName(plan, *panel);
            dropName(old);
            logStream() << old << " remove\n";
            names.insert(name);
            logStream() << name << " adjust\n";
            plan[panel->uuid()] = name;
            current.panel = number;
        }
    }
    // A later pass of the loop can give a removed panel a name again, so the empty mark is set
    // once more. This also adds uuids the project does not know, which the loop skipped.
    if (markRemoved) {
        for (const std::string& uuid : removedUuids)
            plan[uuid] = "";
    }

    uuids.clear();
    newNames.clear();
    // Entries come out in uuid order, so the result follows neither the project nor the incoming
    // lists. A uuid unknown to the project has no panel to log.
    for (const auto& entry : plan) {
        std::shared_ptr<Panel> panel = m_project->panel(entry.first);
        logStream() << "a " << (panel ? panel->name() : std::string()) << "  ->  " << entry.second << "\n";
        uuids.push_back(entry.first);
        newNames.push_back(entry.second);
    }
    logStream() << uuids.size() << " " << newNames.size() << "\n";
    return true;
}

bool ProjectPanelManager::renamePanelName(std::vector<std::string>& uuids, std::vector<std::string>& newNames,
                                          const std::string& uuid, const std::string& newName,
                                          PanelIncrement increment)
{
    if (!m_project)
        return false;
    const Plan handedIn = planFromLists(uuids, newNames);
    Plan plan = handedIn;
    std::shared_ptr<Panel> renamed = m_project->panel(uuid);
    if (!renamed)
        return false;
    const int inc = std::max(1, m_project->numSchemeIncreament());
    const PanelNameNumbers target = m_utils->getNameNumbering(newName);
    const int oldNumber = m_utils->getNameNumbering(renamed->name()).panel;
    // Nothing has to shift here, so the new name is appended without validateRenaming. An older
    // entry for the uuid stays in the lists, and planFromLists lets the later one win.
    if (increment != PanelIncrementPanel || target.panel == oldNumber) {
        uuids.push_back(uuid);
        newNames.push_back(newName);
        return true;
    }

    const auto& panels = m_project->panels();
    const int renamedIndex = m_project->panelIdx(uuid);
    // Only a rename to a higher number shifts others. A lower one goes straight to
    // validateRenaming, which refuses it if the name is held.
    if (target.panel > oldNumber) {
        // Panels in front are never shifted, so one that already has the target number ends the
        // attempt.
        for (int i = 0; i < renamedIndex; ++i) {
            const PanelNameNumbers before = m_utils->getNameNumbering(plannedName(plan, *panels[size_t(i)]));
            if (sameShot(before, target) && before.panel == target.panel)
                return false;
        }
        // n is the number last settled, against which the next panel of the shot is measured.
        // Renaming 20 to 30 in 20, 21, 22, 30 with increment 10 turns 21 into 31, 22 into 32 and
        // 30 into 40.
        int n = target.panel;
        for (size_t i = size_t(renamedIndex) + 1; i < panels.size(); ++i) {
            const auto& panel = panels[i];
            const std::string name = plannedName(plan, *panel);
            PanelNameNumbers numbers = m_utils->getNameNumbering(name);
            if (!sameShot(numbers, target))
                continue;
            logStream() << "adjust maybe " << name << "\n";
            const bool nInBetween = n % inc != 0;
            const int offset = numbers.panel % inc;
            int number = numbers.panel;
            if (offset != 0 && nInBetween) {
                if (n >= number)
                    number = n + 1;
            } else if (offset == 0) {
                if (n >= number)
                    number = (n / inc) * inc + inc;
            } else if (numbers.panel - offset == oldNumber) {
                // This in-between belonged to the renamed panel's old number and keeps its offset
                // behind n: 21 behind 20 becomes 31 behind 30.
                number = n + offset;
            }
            if (number != numbers.panel)
                plan[panel->uuid()] =
                    m_utils->generateName(numbers.episode, numbers.scene, numbers.shot, number);
            n = number;
        }
    }
    plan[uuid] = newName;

    std::vector<std::string> resultUuids;
    std::vector<std::string> resultNames;
    for (const auto& panel : panels) {
        auto found = plan.find(panel->uuid());
        if (found == plan.end())
            continue;
        const bool fromHandedIn = handedIn.count(panel->uuid()) && panel->uuid() != uuid &&
                                  handedIn.at(panel->uuid()) == found->second;
        logStream() << panel->name() << (fromHandedIn ? " ->> " : " -> ") << found->second << "\n";
        resultUuids.push_back(panel->uuid());
        resultNames.push_back(found->second);
    }
    // An empty name counts as a failure there, so a handed-in plan that still removes a panel of
    // the project is refused as a whole.
    if (!m_utils->validateRenaming(resultUuids, resultNames))
        return false;
    uuids = std::move(resultUuids);
    newNames = std::move(resultNames);
    return true;
}

// Puts the text around the scheme part of a panel's current name around its new one. With scheme
// s%sh_p%pn, a panel A_s010_p020_v2 planned as s010_p030 becomes A_s010_p030_v2. Run it once per
// plan: a second run would add the text again.
void ProjectPanelManager::copyBackOriginalPrefixSuffix(const std::vector<std::string>& uuids,
                                                       std::vector<std::string>& newNames) const
{
    logStream() << "ProjectPanelManager::copyBackOriginalPrefixSuffix\n";
    if (!m_project)
        return;
    for (size_t i = 0; i < uuids.size() && i < newNames.size(); ++i) {
        // An empty name means removal; adding a prefix would turn it into a rename.
        if (newNames[i].empty())
            continue;
        std::shared_ptr<Panel> panel = m_project->panel(uuids[i]);
        if (!panel)
            continue;
        // Declared inside the loop because namePrefix and nameSuffix leave the string untouched
        // when they find nothing, and the previous panel's value would stick.
        std::string prefix;
        std::string suffix;
        m_utils->namePrefix(panel->name(), prefix);
        m_utils->nameSuffix(panel->name(), suffix);
        if (prefix.empty() && suffix.empty())
            continue;
        const std::string renamed = prefix + newNames[i] + suffix;
        logStream() << "r " << newNames[i] << "  ->  " << renamed << "\n";
        newNames[i] = renamed;
    }
}

std::pair<std::vector<std::string>, std::vector<std::string>>
ProjectPanelManager::advancePanelNamesClean(const std::string& afterUuid, int count, PanelIncrement increment,
                                            bool reserve) const
{
    return advancePanelNamesAdjust({}, {}, afterUuid, count, increment, reserve);
}

std::pair<std::vector<std::string>, std::vector<std::string>>
ProjectPanelManager::removePanelNamesClean(const std::vector<std::string>& removedUuids, bool markRemoved) const
{
    return removePanelNamesAdjust({}, {}, removedUuids, markRemoved);
}

// Works on copies and drops the bool: when planning fails the handed-in lists come back as they
// were, which through advancePanelNamesClean means two empty lists.
std::pair<std::vector<std::string>, std::vector<std::string>>
ProjectPanelManager::advancePanelNamesAdjust(const std::vector<std::string>& uuids,
                                             const std::vector<std::string>& newNames, const std::string& afterUuid,
                                             int count, PanelIncrement increment, bool reserve) const
{
    std::vector<std::string> planUuids = uuids;
    std::vector<std::string> planNames = newNames;
    advancePanelNames(planUuids, planNames, afterUuid, count, increment, reserve);
    return {planUuids, planNames};
}

std::pair<std::vector<std::string>, std::vector<std::string>>
ProjectPanelManager::removePanelNamesAdjust(const std::vector<std::string>& uuids,
                                            const std::vector<std::string>& newNames,
                                            const std::vector<std::string>& removedUuids, bool markRemoved) const
{
    std::vector<std::string> planUuids = uuids;
    std::vector<std::string> planNames = newNames;
    removePanelNames(planUuids, planNames, removedUuids, markRemoved);
    return {planUuids, planNames};
}
