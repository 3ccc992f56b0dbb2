#pragma once
// A project of two panels whose first stage holds a small tree, and a text
// picture of a whole stage (entries, parents, children, transforms, locks,
// materials and their users, selection, the panel camera) to compare the
// states before and after a command.
//
//   root: G (group) with B (null) and A (model), D (decal), C (light)
//   materials: "default" and "Red"

#include "tests/UI/PanelProjectFixture.h"

#include "Base/BinaryOutput.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// Public, so that the lambdas of case tables can reach it.
class StageCommandFixture : public PanelProjectFixture {
public:
    using PanelProjectFixture::project;
    using PanelProjectFixture::uuid;

    void SetUp() override
    {
        PanelProjectFixture::SetUp();
        makeProject(2);
        ASSERT_FALSE(HasFatalFailure());
        stage = project()->panel(size_t(0))->stage(true);
        ASSERT_NE(stage, nullptr);
        panelUuid = uuid(0);

        red = std::make_shared<StageMaterial>("Red");
        red->setDiffuseColor(G3D::Color3(1, 0, 0));
        stage->addStageMaterial(red);

        G = std::make_shared<StageEntryNull>("G");
        B = std::make_shared<StageEntryNull>("B");
        A = std::make_shared<StageEntryModel>("A");
        D = std::make_shared<StageEntryDecal>("D");
        C = std::make_shared<StageEntryLight>("C");
        G->setTranslation(G3D::Vector3(5, 0, 0));
        G->setScale(G3D::Vector3(2, 2, 2));
        A->setTranslation(G3D::Vector3(1, 2, 3));
        C->setTranslation(G3D::Vector3(0, 4, 0));
        stage->addEntryToRoot(G);
        stage->addEntryToParent(G, B);
        stage->addEntryToParent(G, A);
        stage->addEntryToRoot(D);
        stage->addEntryToRoot(C);
        stage->stageMaterial(Stage::defaultMaterialUuid)->addMappedObject(A->uuid());
        stage->stageEntriesSelected() = {A->uuid()};
    }

    static std::string number(float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", std::fabs(v) < 5e-5f ? 0.0f : v);
        return text;
    }
    static std::string vec(const G3D::Vector3& v) { return number(v.x) + "," + number(v.y) + "," + number(v.z); }

    std::string materialLabel(const std::string& materialUuid) const
    {
        auto material = stage->stageMaterial(materialUuid);
        return material ? material->label() : "<none:" + materialUuid + ">";
    }

    std::string describeEntry(const StageEntry& e) const
    {
        std::string line = e.label() + " type " + std::to_string(int(e.type()));
        line += " parent " + (e.parent() ? (e.parent() == stage->root() ? std::string("root") : e.parent()->uuid()) : "-");
        std::vector<std::string> children;
        for (const auto& c : e.children())
            children.push_back(c ? c->uuid() : "null");
        std::sort(children.begin(), children.end());
        line += " children";
        for (const auto& c : children)
            line += " " + c;
        line += " t " + vec(e.translation()) + " r " + vec(e.rotation()) + " s " + vec(e.scale());
        line += " sp " + vec(e.scalePivotPoint()) + " spt " + vec(e.scalePivotTranslation());
        line += " rp " + vec(e.rotationPivotPoint()) + " rpt " + vec(e.rotationPivotTranslation());
        line += " order " + std::to_string(int(e.rotationOrder())) + (e.locked() ? " locked" : "");
        line += e.visibility() ? "" : " hidden";
        line += " lookAt " + vec(e.lookAtPoint());
        if (auto model = dynamic_cast<const StageEntryModel*>(&e))
            line += " material " + materialLabel(model->material) + " file " + model->referenceLibrary + ":" +
                    model->referenceFilename;
        if (auto decal = dynamic_cast<const StageEntryDecal*>(&e))
            line += " material " + materialLabel(decal->decalMaterial);
        return line;
    }

    // Material users are listed only when the stage still holds them.
    std::string describe() const
    {
        std::string text;
        for (const auto& [u, e] : stage->stageEntries())
            text += u + ": " + describeEntry(*e) + "\n";
        text += "root: " + describeEntry(*stage->root()) + "\n";
        text += "camera: " + describeEntry(*stage->panelCamera()) + "\n";
        text += "selection:";
        for (const auto& s : stage->stageEntriesSelected())
            text += " " + s;
        text += "\nmaterials:";
        std::map<std::string, std::string> byLabel;
        for (const auto& [u, m] : stage->stageMaterials()) {
            std::string users;
            for (const auto& [user, on] : m->mappedOjects())
                if (stage->stageEntry(user, false))
                    users += " " + user;
            byLabel[m->label()] += "[" + m->label() + ":" + users + "]";
        }
        for (const auto& [label, line] : byLabel)
            text += line;
        text += "\nselected material: " + materialLabel(stage->stageMaterialSelected()) + "\n";
        return text;
    }

    // The stage as the panel file stores it.
    std::vector<uint8_t> streamBytes() const
    {
        G3D::BinaryOutput output;
        std::string errors;
        EXPECT_TRUE(stage->streamOut(output, errors)) << errors;
        return std::vector<uint8_t>(output.getCArray(), output.getCArray() + output.size());
    }

    // exec, undo, redo, undo through the workspace; the state after exec is
    // handed to check. The stored stage after redo is the one after exec,
    // byte for byte, unless sameBytes is off.
    template <class Check>
    void runRoundTrip(Command* command, Check check, bool sameBytes = true)
    {
        const std::string before = describe();
        workspace.execAndAddUndoPoint(command, "");
        const std::string after = describe();
        const std::vector<uint8_t> afterBytes = streamBytes();
        EXPECT_NE(after, before);
        check();
        workspace.undoCommand();
        EXPECT_EQ(describe(), before);
        workspace.redoCommand();
        EXPECT_EQ(describe(), after);
        if (sameBytes) {
            EXPECT_TRUE(streamBytes() == afterBytes);
        }
        workspace.undoCommand();
        EXPECT_EQ(describe(), before);
    }

    Stage* stage = nullptr;
    std::string panelUuid;
    std::shared_ptr<StageMaterial> red;
    std::shared_ptr<StageEntryNull> G, B;
    std::shared_ptr<StageEntryModel> A;
    std::shared_ptr<StageEntryDecal> D;
    std::shared_ptr<StageEntryLight> C;
};
