#pragma once
// A canvas tools palette whose current tool's page is shown, for the tests
// of the single option pages: the page is the one the palette made.

#include "ToolPalettesFixture.h"

#include "UI/Palettes/QCanvasToolsOptionPage.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"

#include <memory>

class CanvasToolPageFixture : public ToolPalettesFixture {
protected:
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        palette = std::make_unique<QCanvasToolsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
    }
    void TearDown() override {
        palette.reset();
        ToolPalettesFixture::TearDown();
    }

    // Makes mode the current tool and shows the palette with its page.
    template <class Page>
    Page* showPage(CanvasToolMode mode) {
        tools->setCurrentTool(mode);
        palette->show();
        palette->updateUI();
        auto* page = dynamic_cast<Page*>(palette->page(mode));
        EXPECT_NE(page, nullptr) << "the palette's page for tool " << mode;
        if (page) {
            EXPECT_TRUE(page->isVisible());
        }
        return page;
    }

    std::unique_ptr<QCanvasToolsPaletteWidget> palette;
};
