/*
 * Builds the empty swatch lists, texture store and brush libraries; tool settings, current swatch
 * and asset root start null.
 */
#include "App/App/ApplicationData.h"

#include "Core/AssetEntry.h"
#include "Core/BrushPresets.h"
#include "Core/BrushTextures.h"
#include "Core/CanvasToolsSettings.h"
#include "Core/ColorSwatch.h"
#include "Core/StageToolsSettings.h"

// brushTextures must stay declared before both libraries, since members are built in declaration
// order.
ApplicationData::ApplicationData()
    : quickColorSwatches(std::make_shared<ColorSwatches>()),
      colorSwatches(std::make_shared<ColorSwatches>()),
      brushTextures(std::make_shared<BrushTextures>()),
      quickBrushPresets(std::make_shared<BrushPresets>(brushTextures)),
      brushPresets(std::make_shared<BrushPresets>(brushTextures))
{
}

ApplicationData::~ApplicationData() = default;
