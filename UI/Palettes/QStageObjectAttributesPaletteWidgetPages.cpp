// The object section's kind pages. Each page that exists is installed here,
// in kind order, with the entry class its refresh takes, for example
//     installObjectPage<QStageObjectAttributesLightWidget, StageEntryLight>(ObjectPageLight);
// A kind left out shows an empty object section.

#include "UI/Palettes/QStageObjectAttributesPaletteWidget.h"

void QStageObjectAttributesPaletteWidget::installObjectPages()
{
}
