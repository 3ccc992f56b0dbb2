/*
 * Keeps the name given at construction and absorbs the update calls in empty overrides, so a
 * derived test palette overrides just the ones it wants to observe.
 */
#pragma once
// A named palette page for tests, which answers every refresh by doing
// nothing.

#include "UI/Palettes/QPaletteWidget.h"

#include <QString>

#include <utility>

class StubPalette : public QPaletteWidget {
public:
    explicit StubPalette(QString name) : m_name(std::move(name)) {}
    // Fixtures erase a palette from the registry by this name, so it must not change while
    // registered.
    QString paletteName() const override { return m_name; }
    void updateUI_projectChanged() override {}
    void updateUI_assetsChanged() override {}
    void updateUI_panelChanged() override {}
    void updateUI_canvasChanged() override {}
    void updateUI_stageChanged() override {}
    void updateUI_stageSelectionChanged() override {}
    void updateUI_toolsChanged() override {}
    void updateUI() override {}

private:
    QString m_name;
};
