// PanelSequence: the uuid index answers as a walk over the order would, through
// every kind of change.

#include "Core/PanelSequence.h"

#include "Core/Panel.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace PanelSequenceTestCases {

namespace {

std::shared_ptr<Panel> panelWith(const std::string& uuid) {
    auto panel = std::make_shared<Panel>();
    panel->setUuid(uuid);
    return panel;
}

// The first panel with the uuid in the order, found the slow way.
int walk(const std::deque<std::shared_ptr<Panel>>& order, const std::string& uuid) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] && order[i]->uuid() == uuid)
            return int(i);
    return -1;
}

// Every uuid ever used, twice each (the second lookup may use the index the
// first built), against the walk.
void expectLookupsAgree(const PanelSequence& list, int uuids, const std::string& step) {
    for (int round = 0; round < 2; ++round)
        for (int u = 0; u < uuids; ++u) {
            const std::string uuid = "{" + std::to_string(u) + "}";
            const int expected = walk(list.deque(), uuid);
            ASSERT_EQ(list.indexOf(uuid), expected) << step << " " << uuid;
            ASSERT_EQ(list.find(uuid), expected < 0 ? nullptr : list[size_t(expected)]) << step << " " << uuid;
        }
}

} // namespace

TEST(PanelSequence, EveryKindOfChangeKeepsTheIndexInStep) {
    std::mt19937 random(7);
    PanelSequence list;
    int next = 0;
    // A few uuids come back: damaged input can list a uuid twice.
    auto newPanel = [&] {
        const int u = random() % 8 == 0 && next > 0 ? int(random() % unsigned(next)) : next++;
        return panelWith("{" + std::to_string(u) + "}");
    };
    auto anyPosition = [&] { return list.empty() ? size_t(0) : size_t(random() % list.size()); };
    for (int step = 0; step < 600; ++step) {
        const unsigned kind = random() % 11;
        std::string name;
        switch (kind) {
        case 0: case 1: case 2:
            name = "push_back";
            list.push_back(newPanel());
            break;
        case 3:
            name = "push_front";
            list.push_front(newPanel());
            break;
        case 4:
            name = "insert";
            list.insert(list.begin() + std::ptrdiff_t(anyPosition()), newPanel());
            break;
        case 5:
            name = "erase";
            if (!list.empty())
                list.erase(list.begin() + std::ptrdiff_t(anyPosition()));
            break;
        case 6:
            name = "pop";
            if (!list.empty())
                (random() % 2 ? list.pop_back() : list.pop_front());
            break;
        case 7:
            name = "set";
            if (!list.empty())
                list.set(anyPosition(), newPanel());
            break;
        case 8: {
            name = "reorder";
            // What the reorder commands do: take a panel out, put it elsewhere.
            if (list.size() > 1) {
                const std::shared_ptr<Panel> moved = list[anyPosition()];
                list.erase(list.begin() + list.indexOf(moved->uuid()));
                list.insert(list.begin() + std::ptrdiff_t(anyPosition()), moved);
            }
            break;
        }
        case 9:
            name = "eraseIf";
            list.eraseIf([&](const std::shared_ptr<Panel>& p) { return p->uuid().size() % 3 == 0 && random() % 4 == 0; });
            break;
        default: {
            name = "assign";
            std::deque<std::shared_ptr<Panel>> reversed(list.rbegin(), list.rend());
            list = reversed;
            break;
        }
        }
        expectLookupsAgree(list, next, std::to_string(step) + " " + name);
        if (HasFatalFailure())
            return;
    }
    list.clear();
    expectLookupsAgree(list, next, "clear");
}

TEST(PanelSequence, AUuidChangedInPlaceIsFoundAfterReindexing) {
    PanelSequence list;
    for (const char* uuid : {"{a}", "{b}", "{c}"})
        list.push_back(panelWith(uuid));
    list[1]->setUuid("{renamed}");
    // The old key no longer names a listed panel.
    EXPECT_EQ(list.find("{b}"), nullptr);
    EXPECT_EQ(list.indexOf("{b}"), -1);
    list.reindex();
    EXPECT_EQ(list.indexOf("{renamed}"), 1);
    EXPECT_EQ(list.find("{renamed}"), list[1]);
}

} // namespace PanelSequenceTestCases
