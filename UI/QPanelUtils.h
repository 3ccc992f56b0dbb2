#pragma once
// The picture a single dragged panel shows under the pointer: its thumbnail
// on a dark card with its name below.

#include <QPixmap>

#include <memory>

class Panel;
class Project;
class QPanelPaletteWidgetBase;

class QPanelUtils {
public:
    // The palette may be null; a thumbnail its job already made is reused
    // before one is made now.
    static QPixmap generateDragPreview(Project* project, const std::shared_ptr<Panel>& panel, int thumbnailWidth,
                                       int thumbnailHeight, int widgetWidth, float devicePixelRatio,
                                       QPanelPaletteWidgetBase* palette);
};
