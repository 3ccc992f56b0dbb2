#pragma once
// What the tests of the object attribute pages share: the small stage of the
// stage command tests on the workspace's current panel, with an empty undo
// queue and the panel saved, plus the undo labels and a save and reopen.

#include "tests/Commands-Qt/Stage/StageCommandFixture.h"

#include "Commands/Command.h"
#include "StubPalette.h"

#include <functional>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

#include <sstream>
#include <string>
#include <vector>

// A control of a page by its object name; fails the test when missing.
template <class T> T* control(const QObject* page, const char* name)
{
    T* found = page->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Counts the stage-changed notifications that reach the palettes and
// answers each as the object attributes palette does, by refreshing.
class StageChangedListener : public StubPalette {
public:
    StageChangedListener() : StubPalette("Stage Object Pages Test Listener") {}
    void updateUI_stageChanged() override
    {
        ++count;
        if (refresh)
            refresh();
    }
    int count = 0;
    std::function<void()> refresh;
};

class StageObjectPagesFixture : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        panel = project()->panel(size_t(0));
        workspace.setPanel(panel, true, false, false, false);
        workspace.setViewportMode(ViewportModeStage);
        ASSERT_EQ(workspace.stage(), stage);
        workspace.undoQueue().clear();
        panel->setChangedSinceSave(false);
        g_customApplication->addPaletteWidget(&listener);
    }

    void TearDown() override
    {
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        registry.erase(listener.paletteName());
        StageCommandFixture::TearDown();
    }

    void select(const std::shared_ptr<StageEntry>& entry) { stage->stageEntriesSelected() = {entry->uuid()}; }

    std::vector<std::string> undoLabels()
    {
        std::vector<std::string> labels;
        for (const auto& command : workspace.undoQueue()) {
            std::string label;
            command->label(label);
            labels.push_back(label);
        }
        return labels;
    }

    // Replaces a field's text by typing, as the user does after selecting it.
    static void typeOver(QWidget* field, const QString& text)
    {
        if (auto* box = qobject_cast<QAbstractSpinBox*>(field))
            box->selectAll();
        else if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
        QTest::keyClicks(field, text);
    }

    // Saves everything, closes and opens the project again; the stage of
    // the first panel afterwards, loaded.
    Stage* saveAndReopen()
    {
        const std::string path = project()->currentFilePath();
        EXPECT_TRUE(workspace.saveAll(false, true));
        EXPECT_TRUE(workspace.closeProject(false, false));
        EXPECT_TRUE(workspace.openProject(path, true));
        if (!project())
            return nullptr;
        panel = project()->panel(size_t(0));
        return panel ? panel->stage(true) : nullptr;
    }

    std::shared_ptr<Panel> panel;
    StageChangedListener listener;
};
