/*
 * Checks the renaming plans the manager works out when panels are inserted, removed or renamed. A
 * plan is a pair of parallel lists, panel uuids and their new names, where an empty new name marks
 * a panel to be removed. The tests build a shot from panel numbers, ask for a plan and turn it
 * into a map from current to new name. The plans are not applied, so panels can still be looked up
 * by their old names between steps.
 */
#include "App/App/ProjectPanelManager.h"

#include "tests/App/PanelManagerFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace ProjectPanelManagerNamesTestCases {

namespace {

class ProjectPanelManagerNamesTest : public PanelManagerFixture {
protected:
    // Pads both numbers to three digits: pn(20) is "EP010_SC010_SH010_PN020".
    static std::string pn(int panel, int shot = 10)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "EP010_SC010_SH%03d_PN%03d", shot, panel);
        return text;
    }
    // The project order is the order of the list, not of the numbers, so a test can place PN030
    // ahead of PN010.
    void shot(const std::vector<int>& numbers)
    {
        std::vector<std::string> names;
        for (int n : numbers)
            names.push_back(pn(n));
        addNamedPanels(names);
    }
    // The lookup result is used unchecked, so the name must belong to a panel of the project.
    std::string uuidOf(const std::string& name) const { return project->panelName(name)->uuid(); }

    // The plan as current name -> new name.
    std::map<std::string, std::string> byName(const std::vector<std::string>& uuids,
                                              const std::vector<std::string>& newNames) const
    {
        EXPECT_EQ(uuids.size(), newNames.size());
        std::map<std::string, std::string> plan;
        // Bounded by the shorter list, so a length mismatch is reported by the check above without
        // reading past an end.
        for (size_t i = 0; i < uuids.size() && i < newNames.size(); ++i)
            plan[project->panel(uuids[i])->name()] = newNames[i];
        return plan;
    }
    using Map = std::map<std::string, std::string>;
};

} // namespace

TEST_F(ProjectPanelManagerNamesTest, AdvancingMakesRoomAfterAPanel)
{
    shot({10, 20, 30, 40});
    std::vector<std::string> uuids;
    std::vector<std::string> names;
    // One place after PN020 reserves PN030, so its holder moves to PN040 and pushes the next panel
    // to PN050.
    ASSERT_TRUE(manager->advancePanelNames(uuids, names, uuidOf(pn(20)), 1, PanelIncrementPanel, true));
    EXPECT_EQ(byName(uuids, names), (Map{{pn(30), pn(40)}, {pn(40), pn(50)}}));
    // The moved panels come in panel order.
    EXPECT_EQ(names, (std::vector<std::string>{pn(40), pn(50)}));

    // Two new panels after 10; the shot's panels move up by 20.
    const auto clean = manager->advancePanelNamesClean(uuidOf(pn(10)), 2, PanelIncrementPanel, true);
    EXPECT_EQ(byName(clean.first, clean.second), (Map{{pn(20), pn(40)}, {pn(30), pn(50)}, {pn(40), pn(60)}}));
    // At shot level nothing moves.
    const auto none = manager->advancePanelNamesClean(uuidOf(pn(10)), 1, PanelIncrementShot, false);
    EXPECT_TRUE(none.first.empty());
    EXPECT_FALSE(manager->advancePanelNames(uuids, names, "{missing}", 1, PanelIncrementPanel, false));
}

TEST_F(ProjectPanelManagerNamesTest, AdvancingMovesAHolderOfAReservedNameOutOfTheWay)
{
    // PN030 stands before PN020 in the order, so it is not among the panels
    // after PN020 that move; the name reserved after PN020 is its name.
    shot({30, 10, 20});
    // PN010 is absent from the expected plan as well: it stands ahead of PN020 and holds no
    // reserved name.
    const auto plan = manager->advancePanelNamesClean(uuidOf(pn(20)), 1, PanelIncrementPanel, true);
    EXPECT_EQ(byName(plan.first, plan.second), (Map{{pn(30), pn(40)}}));
}

TEST_F(ProjectPanelManagerNamesTest, RemovingClosesTheGaps)
{
    shot({10, 20, 30, 40});
    auto plan = manager->removePanelNamesClean({uuidOf(pn(20))}, true);
    EXPECT_EQ(byName(plan.first, plan.second), (Map{{pn(20), ""}, {pn(30), pn(20)}, {pn(40), pn(30)}}));
}

TEST_F(ProjectPanelManagerNamesTest, RemovingAnInBetweenPanelRenumbersOnlyInBetweens)
{
    shot({20, 21, 22, 30});
    auto plan = manager->removePanelNamesClean({uuidOf(pn(21))}, true);
    // PN022 drops to PN021, while PN030, a full step of ten, keeps its number and does not appear
    // in the plan.
    EXPECT_EQ(byName(plan.first, plan.second), (Map{{pn(21), ""}, {pn(22), pn(21)}}));
}

TEST_F(ProjectPanelManagerNamesTest, RenamingRenumbersTheShotAndIsValidated)
{
    shot({10, 20, 30, 40});
    std::vector<std::string> uuids;
    std::vector<std::string> names;
    // PN035 lies above the following panel's PN030, so that panel moves to PN040 and the last one
    // on to PN050, keeping the order.
    ASSERT_TRUE(manager->renamePanelName(uuids, names, uuidOf(pn(20)), pn(35), PanelIncrementPanel));
    EXPECT_EQ(byName(uuids, names), (Map{{pn(20), pn(35)}, {pn(30), pn(40)}, {pn(40), pn(50)}}));

    std::vector<std::string> refusedUuids;
    std::vector<std::string> refusedNames;
    // PN010 is held by the panel ahead of this one, so the request is refused and the uuid list
    // stays empty.
    EXPECT_FALSE(manager->renamePanelName(refusedUuids, refusedNames, uuidOf(pn(20)), pn(10), PanelIncrementPanel));
    EXPECT_TRUE(refusedUuids.empty());

    // Same panel number, or another level: planned as asked, unchecked.
    std::vector<std::string> plainUuids;
    std::vector<std::string> plainNames;
    ASSERT_TRUE(manager->renamePanelName(plainUuids, plainNames, uuidOf(pn(20)), "Intro_" + pn(20),
                                         PanelIncrementPanel));
    EXPECT_EQ(plainNames, (std::vector<std::string>{"Intro_" + pn(20)}));
    EXPECT_FALSE(manager->renamePanelName(plainUuids, plainNames, "{missing}", pn(50), PanelIncrementPanel));
}

TEST_F(ProjectPanelManagerNamesTest, APanelPlannedAwayStaysMarkedThroughEveryStep)
{
    shot({10, 20, 30, 40});
    // The lists go in already filled: they hold an earlier plan that removes PN040, and the call
    // extends it.
    std::vector<std::string> uuids = {uuidOf(pn(40))};
    std::vector<std::string> names = {""};
    ASSERT_TRUE(manager->advancePanelNames(uuids, names, uuidOf(pn(10)), 1, PanelIncrementPanel, true));
    EXPECT_EQ(byName(uuids, names)[pn(40)], "");
    // Takes the advanced plan as its input. PN020 is looked up by its current name although that
    // plan already gives it another.
    const auto removed = manager->removePanelNamesAdjust(uuids, names, {uuidOf(pn(20))}, true);
    EXPECT_EQ(byName(removed.first, removed.second)[pn(40)], "");
    EXPECT_EQ(byName(removed.first, removed.second)[pn(20)], "");
    // Validation refuses a plan that still holds a removed panel.
    EXPECT_FALSE(manager->utils()->validateRenaming(removed.first, removed.second));
}

TEST_F(ProjectPanelManagerNamesTest, PrefixAndSuffixAreCopiedBack)
{
    // The prefix and suffix come from the panel's current name. The second panel has neither, so
    // its planned name is returned as it was.
    addNamedPanels({"Intro_" + pn(10) + "_v2", pn(20)});
    std::vector<std::string> uuids = {project->panels()[0]->uuid(), project->panels()[1]->uuid()};
    std::vector<std::string> names = {pn(15), pn(25)};
    manager->copyBackOriginalPrefixSuffix(uuids, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Intro_" + pn(15) + "_v2", pn(25)}));
}

} // namespace ProjectPanelManagerNamesTestCases
