#pragma once
// The object attributes palette shown on the stage of a saved two-panel
// project (the tree of StageCommandFixture, model A selected), in the stage
// viewport mode, registered so that the application's notifications reach it.

#include "tests/Commands-Qt/Stage/StageCommandFixture.h"

#include "Commands/Command.h"
#include "UI/Palettes/QStageObjectAttributesPaletteWidget.h"
#include "UI/Palettes/QStageObjectTransformsWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <memory>

class StageObjectAttributesFixture : public StageCommandFixture {
protected:
    void SetUp() override
    {
        StageCommandFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        workspace.setPanel(project()->panel(size_t(0)), true, false, false, false);
        workspace.setViewportMode(ViewportModeStage);
        palette = std::make_unique<QStageObjectAttributesPaletteWidget>(nullptr);
        g_customApplication->addPaletteWidget(palette.get());
        palette->show();
        workspace.undoQueue().clear();
        workspace.redoQueue().clear();
    }
    void TearDown() override
    {
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        registry.erase(palette->paletteName());
        palette.reset();
        // The settings file lives as long as the test process.
        QSettings settings;
        for (const char* ui : {"UI/Stage/", "UI/Partial/"})
            settings.remove(QLatin1String(ui) + "Stage Object Attributes");
        StageCommandFixture::TearDown();
    }

    template <class T>
    T* control(const char* name) const
    {
        T* found = palette->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QDoubleSpinBox* spin(const char* name) const { return control<QDoubleSpinBox>(name); }

    // Replaces the field's text keystroke by keystroke, as the user does.
    static void type(QDoubleSpinBox* field, const char* text)
    {
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(text));
    }

    std::vector<std::string> labels()
    {
        std::vector<std::string> out;
        for (const auto& command : workspace.undoQueue()) {
            std::string label;
            command->label(label);
            out.push_back(label + (command->editType().empty() ? "" : " " + command->editType()));
        }
        return out;
    }

    void select(std::initializer_list<std::string> uuids)
    {
        stage->stageEntriesSelected() = uuids;
        g_customApplication->updateUI_stageSelectionChanged();
    }

    std::unique_ptr<QStageObjectAttributesPaletteWidget> palette;
};
