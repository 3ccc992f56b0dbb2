#pragma once
// The world of the text layer commands and the text tool: a command test
// environment with a GUI application for the text layout, the brought test
// fonts, tool settings whose current style lays out in the brought sans
// face, and one panel whose canvas holds a bitmap layer "Ink" over the stage.

#include "tests/Commands/CommandTestEnvironment.h"

#include "App/Drawing/DrawSkiaCanvasLayerText.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/LayerText.h"
#include "Core/LayerTextTypes.h"
#include "tests/App/Drawing/DrawingTestApp.h"
#include "tests/Support/TestFonts.h"

#include <string>

class TextTestToolsSettings : public CanvasToolsSettings {
public:
    void load(const std::string&) override {}
    void save(const std::string&) override {}
};

class TextLayerTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        DrawingTest::ensureGuiApplication();
        ASSERT_TRUE(TestFonts::registerAll()) << "the brought fonts are missing from the build's tests/fonts";
        tools = std::make_shared<TextTestToolsSettings>();
        tools->setTextCurrentFont(std::make_shared<LayerTextTypes::Font>(TestFonts::kSans));
        tools->textCurrentCharacterStyleSheet()->setFontSize(40);
        app->canvasToolsSettings() = tools;
        panel = addPanel("Panel 1");
        canvas = panel->canvas(true);
        setRootChildren(*canvas, {filledLayer("Ink", 0, 0, 16, 16, 10, 20, 30, 255)}, true);
        canvas->setCurrentLayer(canvas->getLayer(0), true);
    }

    static std::string json(const Layer& layer) {
        std::string out;
        if (layer.layerText())
            layer.layerText()->streamOut(out);
        return out;
    }

    // The caret of an offset of a layer's text, in text space.
    struct Caret {
        int x = 0;
        int bottom = 0;
        int top = 0;
    };
    Caret caret(const std::shared_ptr<LayerText>& text, int offset) {
        Caret c;
        EXPECT_TRUE(layout.cursorAtLocation(layout.generateParagraphs(text, -1, -1), offset, c.x, c.bottom, c.top))
            << "offset " << offset;
        return c;
    }

    std::shared_ptr<TextTestToolsSettings> tools;
    std::shared_ptr<Panel> panel;
    Canvas* canvas = nullptr;
    DrawSkiaCanvasLayerText layout;
};
