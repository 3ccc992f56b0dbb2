// The object section's kind pages. Each page that exists is installed here,
// in kind order, with the entry class its refresh takes, for example
//     installObjectPage<QStageObjectAttributesLightWidget, StageEntryLight>(ObjectPageLight);
// A kind left out shows an empty object section.

#include "UI/Palettes/QStageObjectAttributesPaletteWidget.h"

#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "UI/Palettes/QStageObjectAttributesCameraOrthographicWidget.h"
#include "UI/Palettes/QStageObjectAttributesCameraPerspectiveWidget.h"
#include "UI/Palettes/QStageObjectAttributesDecalWidget.h"
#include "UI/Palettes/QStageObjectAttributesGeometryWidget.h"
#include "UI/Palettes/QStageObjectAttributesLightWidget.h"
#include "UI/Palettes/QStageObjectAttributesNullWidget.h"

void QStageObjectAttributesPaletteWidget::installObjectPages()
{
    installObjectPage<QStageObjectAttributesGeometryWidget, StageEntryModel>(ObjectPageGeometry);
    installObjectPage<QStageObjectAttributesCameraPerspectiveWidget, StageEntryCamera>(ObjectPageCameraPerspective);
    installObjectPage<QStageObjectAttributesCameraOrthographicWidget, StageEntryCamera>(ObjectPageCameraOrthographic);
    installObjectPage<QStageObjectAttributesLightWidget, StageEntryLight>(ObjectPageLight);
    installObjectPage<QStageObjectAttributesDecalWidget, StageEntryDecal>(ObjectPageDecal);
    installObjectPage<QStageObjectAttributesNullWidget, StageEntryNull>(ObjectPageNull);
}
