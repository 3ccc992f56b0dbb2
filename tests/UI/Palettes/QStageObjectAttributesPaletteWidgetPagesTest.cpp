// The kind pages inside the object attributes palette: each kind shows its
// own page and only that one, the size rule counts it, and an edit typed in
// a page survives the palette's refresh that the edit causes.

#include "StageObjectAttributesFixture.h"

#include <QLayout>

namespace QStageObjectAttributesPaletteWidgetPagesTestCases {

namespace {

using Palette = QStageObjectAttributesPaletteWidget;

// Selects entries of different kinds and checks which page the palette then shows and how tall it
// asks to be. The helper walks the page kinds by number and collects the visible ones, so a second
// page left open fails a test just as a missing one does. The last test types into a camera page
// in place and follows the value to the camera, the panel and back through an undo.
class QStageObjectAttributesPaletteWidgetPagesTest : public StageObjectAttributesFixture {
protected:
    std::vector<Palette::ObjectPage> shownPages() const
    {
        std::vector<Palette::ObjectPage> shown;
        for (int kind = 0; kind < Palette::ObjectPageCount; ++kind) {
            QWidget* page = palette->objectPage(Palette::ObjectPage(kind));
            EXPECT_NE(page, nullptr) << kind;
            // isVisible is true only if the parents are visible too, so a page in a folded or
            // hidden frame does not count as shown.
            if (page && page->isVisible())
                shown.push_back(Palette::ObjectPage(kind));
        }
        return shown;
    }
};

} // namespace

TEST_F(QStageObjectAttributesPaletteWidgetPagesTest, EachKindShowsItsOwnPageInLayoutOrder)
{
    QLayout* layout = control<QWidget>("objectFrame")->layout();
    ASSERT_NE(layout, nullptr);
    // The enum value doubles as the layout index; indexOf gives -1 for a page that is not in the
    // layout.
    for (int kind = 0; kind < Palette::ObjectPageCount; ++kind)
        EXPECT_EQ(layout->indexOf(palette->objectPage(Palette::ObjectPage(kind))), kind);

    std::shared_ptr<StageEntryCamera> camera = stage->panelCamera();
    struct Case {
        const char* what;
        std::string uuid;
        StageEntryCameraType cameraType;
        // Each height is 260 for the frame with general and transform open, plus the page's own
        // share: the model gives 260 + 125 = 385, the null 260 + 45 = 305.
        Palette::ObjectPage page;
        int height;
    } cases[] = {
        {"model", A->uuid(), StageEntryCameraTypePerspective, Palette::ObjectPageGeometry, 385},
        {"null", B->uuid(), StageEntryCameraTypePerspective, Palette::ObjectPageNull, 305},
        {"light", C->uuid(), StageEntryCameraTypePerspective, Palette::ObjectPageLight, 540},
        {"decal", D->uuid(), StageEntryCameraTypePerspective, Palette::ObjectPageDecal, 360},
        {"perspective camera", camera->uuid(), StageEntryCameraTypePerspective, Palette::ObjectPageCameraPerspective, 480},
        {"orthographic camera", camera->uuid(), StageEntryCameraTypeOrthographic, Palette::ObjectPageCameraOrthographic, 370},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the selection, since the page is checked right after it. The last two cases
        // select the same camera and differ only in this type.
        camera->cameraType = c.cameraType;
        select({c.uuid});
        EXPECT_EQ(shownPages(), std::vector<Palette::ObjectPage>{c.page});
        EXPECT_EQ(palette->minSize(), QSize(220, c.height));
    }
}

TEST_F(QStageObjectAttributesPaletteWidgetPagesTest, AFocalLengthTypedInThePaletteIsKeptAcrossItsRefresh)
{
    std::shared_ptr<StageEntryCamera> camera = stage->panelCamera();
    select({camera->uuid()});
    QWidget* page = palette->objectPage(Palette::ObjectPageCameraPerspective);
    auto* focal = page->findChild<QDoubleSpinBox*>("cameraFocalLengthDoubleSpinBox");
    auto* angle = page->findChild<QDoubleSpinBox*>("cameraAngleOfViewDoubleSpinBox");
    ASSERT_NE(focal, nullptr);
    ASSERT_NE(angle, nullptr);
    focal->setFocus();
    type(focal, "50");
    EXPECT_EQ(camera->cameraFocalLength, 50.0f);
    // The refresh has run by now, yet the text is "50" as typed and not "50.0".
    EXPECT_EQ(focal->cleanText(), "50");
    EXPECT_EQ(angle->cleanText(), "39.59");
    // The focal length is kept on the panel as well as on the camera, and one edit must reach
    // both.
    EXPECT_EQ(project()->panel(size_t(0))->stageCameraFocalLength(), 50.0f);
    EXPECT_EQ(labels(), std::vector<std::string>{"Set Stage Camera Value CameraFocalLength"});
    // An undo from elsewhere refreshes the page from the camera.
    workspace.undoCommand();
    EXPECT_EQ(focal->cleanText(), "35.0");
}

} // namespace QStageObjectAttributesPaletteWidgetPagesTestCases
