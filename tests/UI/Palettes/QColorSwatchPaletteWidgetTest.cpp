// The colour swatches palette (offscreen): the library grid's geometry,
// scrolling and painting, clicks that pick the tool colour, drops on the
// delete and add buttons, new colours, and import and export of ACO files.
// Drops are driven through the palette's drop gestures with an explicit drag
// source, since Qt's synthetic drop events carry none.

#include "UI/Palettes/QColorSwatchPaletteWidget.h"

#include "../TestFileAccessUtils.h"
#include "ColourTestWorkspace.h"
#include "UI/Dialogs/QEditColorDialog.h"
#include "UI/Palettes/ColorDragPayload.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <fstream>

namespace QColorSwatchPaletteWidgetTestCases {

namespace {

// Packs uuid, name and colour the way the palette reads them from a drag. The caller owns the
// data; the tests pass get() on the temporary, which lives until the drop call has returned.
std::unique_ptr<QMimeData> colourDrag(const ColorSwatch& swatch) {
    auto data = std::make_unique<QMimeData>();
    data->setData(ColorDragPayload::kMimeType, ColorDragPayload::write(swatch.uuid(), swatch.name(), swatch.color()));
    return data;
}

// Gives each test an empty colour library, cleared settings and file dialogs answered from a list,
// and puts the application's own library back afterwards. The palette is not shown here: tests
// that need real geometry call showGrid.
class ColourSwatchPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Visibility and the last used folders are kept in the settings. Clearing them makes every
        // test start from the defaults.
        QSettings().clear();
        // Holding the pointer keeps the previous library alive while the application points to the
        // test's one.
        savedLibrary = g_customApplication->colorSwatches();
        g_customApplication->colorSwatches() = std::make_shared<ColorSwatches>();
        access = std::make_shared<TestFileAccessUtils>();
        g_customApplication->setFileAccess(access);
        palette.resize(240, 400);
    }
    void TearDown() override {
        g_customApplication->colorSwatches() = savedLibrary;
        g_customApplication->setFileAccess(nullptr);
    }

    // Goes through the application on each call, so it reaches the current library even if the
    // shared pointer has been exchanged.
    ColorSwatches& library() { return *g_customApplication->colorSwatches(); }
    // Appends to what is there, and the names start at S0 again on each call. The red value
    // repeats after 256 swatches.
    void fill(int count) {
        for (int i = 0; i < count; ++i)
            library().push_back(std::make_shared<ColorSwatch>("S" + std::to_string(i),
                                                              G3D::Color3(float(i % 256) / 255.0f, 0.25f, 0.5f)));
    }
    // Shows the palette with its grid fixed at this size and refreshes it.
    void showGrid(int width, int height) {
        // The order matters: the grid needs its final size, and the layout must have been applied,
        // before updateUI works out the scroll range from it.
        palette.show();
        palette.libraryArea()->grid()->setFixedSize(width, height);
        palette.layout()->activate();
        QCoreApplication::processEvents();
        palette.updateUI();
    }
    QScrollBar* bar() { return palette.libraryArea()->scrollBar(); }

    std::shared_ptr<ColorSwatches> savedLibrary;
    std::shared_ptr<TestFileAccessUtils> access;
    QWorkspaceWindow window;
    // Declared after the window whose address it takes, so it is built later and destroyed
    // earlier.
    ColourTestWorkspace workspace{&window};
    QColorSwatchPaletteWidget palette;
};

} // namespace

TEST_F(ColourSwatchPaletteTest, GridColumnsRowsAndScrollRange) {
    // A cell takes 14 pixels, so 216 pixels hold 15 whole columns and leave 6 over.
    EXPECT_EQ(QSwatchGridWidget::columnsFor(216), 15);
    // 40 swatches fill two rows of 15 and part of a third, which counts as a full row.
    EXPECT_EQ(QSwatchGridWidget::rowsFor(40, 15), 3);
    EXPECT_EQ(QSwatchGridWidget::rowsFor(0, 15), 0);
    // With no columns the answer is 0 rows, so a grid too narrow for one cell does not lead to a
    // division by zero.
    EXPECT_EQ(QSwatchGridWidget::rowsFor(5, 0), 0);

    fill(40);
    showGrid(216, 100);
    EXPECT_EQ(bar()->minimum(), 0);
    // Three rows take 42 pixels and fit into 100, so there is nothing to scroll.
    EXPECT_EQ(bar()->maximum(), 0);

    fill(260);
    palette.updateUI();
    EXPECT_EQ(bar()->minimum(), 0);
    // The library now holds 300 swatches, or 20 rows of 14 pixels. 280 less the visible 100 leaves
    // 180.
    EXPECT_EQ(bar()->maximum(), 180);
    EXPECT_EQ(bar()->pageStep(), 100);
}

TEST_F(ColourSwatchPaletteTest, AScrolledGridPaintsTheRowsItShows) {
    // Every row its own red, so a pixel tells which row was painted there.
    for (int i = 0; i < 300; ++i)
        library().push_back(std::make_shared<ColorSwatch>("S", G3D::Color3(float(10 * (i / 15)) / 255.0f, 0, 0)));
    showGrid(216, 100);
    // 28 pixels are exactly two rows, which puts the top edge of row 2 at the top of the grid.
    bar()->setValue(28);
    ASSERT_EQ(palette.libraryArea()->grid()->scrollOffset(), 28);
    const QImage image = palette.libraryArea()->grid()->grab().toImage();
    // Row 2 starts at the top edge; row 9 reaches the bottom line, which a
    // painting that began at an earlier row would leave empty.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(20, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 99), QColor(90, 0, 0));
    EXPECT_EQ(image.pixelColor(0, 5), QColor(110, 110, 110));

    int first = 0, last = 0;
    // The bottom edge lies at 28 + 100 = 128, inside row 9. The range includes one row more, so
    // that a row cut by the edge is still painted.
    QSwatchGridWidget::visibleRows(28, 100, 20, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 10);
    // With three rows in all, the range stops at the last existing row, index 2. Both bounds are
    // inclusive.
    QSwatchGridWidget::visibleRows(0, 100, 3, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
}

TEST_F(ColourSwatchPaletteTest, OneWheelNotchMovesOnePixel) {
    fill(300);
    showGrid(216, 100);
    bar()->setValue(50);
    // An angle delta of 120 is one notch of a common mouse wheel. Turned towards the user it is
    // negative and moves the bar forward, from 50 to 51.
    QWheelEvent down(QPointF(10, 10), palette.libraryArea()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(palette.libraryArea(), &down);
    EXPECT_EQ(bar()->value(), 51);
    QWheelEvent pixels(QPointF(10, 10), palette.libraryArea()->mapToGlobal(QPointF(10, 10)), QPoint(0, 7),
                       QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // This event carries both deltas, and the pixel delta wins: 51 - 7 = 44. Using the notch would
    // have given 52.
    QCoreApplication::sendEvent(palette.libraryArea(), &pixels);
    EXPECT_EQ(bar()->value(), 44);
}

TEST_F(ColourSwatchPaletteTest, MinimumHeightFollowsWhatIsShown) {
    EXPECT_EQ(palette.minSize(), QSize(220, 168));
    palette.setFavouritesVisibilityToolButton();
    // The favourites row starts hidden, and showing it adds 32 to the 168.
    EXPECT_EQ(palette.minSize().height(), 200);
    palette.setSwatchesVisibilityToolButton();
    EXPECT_EQ(palette.minSize().height(), 100);
    // With the swatches hidden nothing is left that could grow, so minimum and maximum height are
    // the same.
    EXPECT_EQ(palette.maxSize().height(), 100);
}

TEST_F(ColourSwatchPaletteTest, AClickOnACellPicksItsColour) {
    fill(20);
    showGrid(216, 100);
    // Refreshes during setup may already have been counted, so the check below compares with this
    // value instead of zero.
    const int before = workspace.toolsChanges;
    // The point (49, 21) is the middle of a 14-pixel cell, well away from its border lines.
    QTest::mouseClick(palette.libraryArea()->grid(), Qt::LeftButton, {}, QPoint(14 * 3 + 7, 14 + 7));
    // Row 1, column 3 of 15 columns: swatch 18.
    EXPECT_EQ(ColourTestWorkspace::tools().currentToolColorRGB(), library()[18]->color());
    EXPECT_GT(workspace.toolsChanges, before);
}

TEST_F(ColourSwatchPaletteTest, ButtonsTakeDropsOnlyDuringALibraryDrag) {
    fill(3);
    // A duplicate made by a drop on the add button shares its source's uuid.
    palette.beginLibraryDrag();
    EXPECT_TRUE(palette.deleteToolButton()->isEnabled());
    const std::string first = library()[0]->uuid();
    ASSERT_TRUE(palette.dropOnButton(palette.addToolButton(), colourDrag(*library()[0]).get(), &palette));
    ASSERT_EQ(library().size(), 4u);
    EXPECT_EQ(library()[3]->uuid(), first);
    // Both swatches have the same uuid and colour now, so the name is what tells them apart after
    // the delete.
    library()[3]->setName("copy");

    // The delete button removes the earlier of the two.
    EXPECT_TRUE(palette.dropOnButton(palette.deleteToolButton(), colourDrag(*library()[0]).get(), &palette));
    ASSERT_EQ(library().size(), 3u);
    // The search by uuid stops at the first match, which was S0. The others move up and keep their
    // order.
    EXPECT_EQ(library()[0]->name(), "S1");
    EXPECT_EQ(library()[2]->name(), "copy");

    // A favourite is not in the library: nothing changes.
    ColorSwatch favourite("F", G3D::Color3(1, 0, 0));
    // The payload is valid, but its uuid matches no library entry. The drop reports false and
    // removes nothing.
    EXPECT_FALSE(palette.dropOnButton(palette.deleteToolButton(), colourDrag(favourite).get(), &palette));
    palette.endLibraryDrag();
    EXPECT_FALSE(palette.deleteToolButton()->isEnabled());
    EXPECT_FALSE(palette.deleteToolButton()->acceptDrops());

    // Outside a library drag even a library swatch is refused.
    EXPECT_FALSE(palette.dropOnButton(palette.deleteToolButton(), colourDrag(*library()[0]).get(), &palette));
    // And a drag from outside the application never counts.
    palette.beginLibraryDrag();
    // Qt reports no source widget for a drag that began in another application, which the null
    // pointer stands for here.
    EXPECT_FALSE(palette.dropOnButton(palette.deleteToolButton(), colourDrag(*library()[0]).get(), nullptr));
    palette.endLibraryDrag();
    EXPECT_EQ(library().size(), 3u);
}

TEST_F(ColourSwatchPaletteTest, ADropOnTheLibraryAppendsACopyWithANewUuid) {
    fill(2);
    ASSERT_TRUE(palette.libraryArea()->dropColor(colourDrag(*library()[0]).get(), &palette));
    ASSERT_EQ(library().size(), 3u);
    EXPECT_EQ(library()[2]->name(), "S0");
    EXPECT_EQ(library()[2]->color(), library()[0]->color());
    // Unlike a drop on the add button, a drop on the grid gives the copy its own uuid, so a later
    // delete by uuid can tell the two apart.
    EXPECT_NE(library()[2]->uuid(), library()[0]->uuid());
}

TEST_F(ColourSwatchPaletteTest, NewColourTakesTheToolColourAndTheDialogsAnswer) {
    ColourTestWorkspace::tools().setCurrentToolColorRGB(G3D::Color3(0.25f, 0.5f, 1.0f));
    std::string shownLabel;
    QString title;
    workspace.setDialogRunner([&](QDialog& dialog) {
        auto* edit = qobject_cast<QEditColorDialog*>(&dialog);
        // A dialog of another type is turned down, which would leave the title empty and fail the
        // checks below.
        if (!edit)
            return int(QDialog::Rejected);
        title = dialog.windowTitle();
        shownLabel = dialog.findChild<QLineEdit*>("lineEdit")->text().toStdString();
        // Accepts only when a label was suggested, so a dialog that opens without one adds no
        // swatch and the size check fails.
        return int(shownLabel.empty() ? QDialog::Rejected : QDialog::Accepted);
    });
    palette.setAddPushButton();
    EXPECT_EQ(title, "Quarvel: Add Colour Swatch");
    // The suggested name describes the tool colour with two decimals for each channel.
    EXPECT_EQ(shownLabel, "Red: 0.25, Green: 0.50, Blue: 1.00");
    ASSERT_EQ(library().size(), 1u);
    EXPECT_EQ(library()[0]->name(), shownLabel);
    EXPECT_EQ(library()[0]->color(), G3D::Color3(0.25f, 0.5f, 1.0f));

    // Cleared in the dialog and accepted: the empty label is stored.
    workspace.setDialogRunner([&](QDialog& dialog) {
        auto* line = dialog.findChild<QLineEdit*>("lineEdit");
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        return int(QDialog::Accepted);
    });
    palette.setAddPushButton();
    ASSERT_EQ(library().size(), 2u);
    // Accepting an empty label must not bring the suggested colour description back.
    EXPECT_EQ(library()[1]->name(), "");

    workspace.setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    palette.setAddPushButton();
    EXPECT_EQ(library().size(), 2u);
    workspace.setDialogRunner(nullptr);
}

TEST_F(ColourSwatchPaletteTest, ImportIntoAnEmptyLibraryNeverAsks) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("two.aco").toStdString();
    ColorSwatches written;
    written.push_back(std::make_shared<ColorSwatch>("One", G3D::Color3(1, 0, 0)));
    written.push_back(std::make_shared<ColorSwatch>("Two", G3D::Color3(0, 0, 1)));
    // The file comes from the library's own writer, so the import is tested on what an export
    // produces.
    ASSERT_TRUE(written.save(path));

    // Queues the path that the next file dialog returns, so no real dialog opens.
    access->answers.push_back(path);
    palette.setImportPreset();
    // With no swatches to lose, the question whether to append or replace is skipped.
    EXPECT_TRUE(workspace.boxes.empty());
    ASSERT_EQ(library().size(), 2u);
    EXPECT_EQ(library()[0]->name(), "One");
    EXPECT_EQ(library()[1]->color(), G3D::Color3(0, 0, 1));
    // The folder is remembered, with a trailing slash and without the file name.
    EXPECT_EQ(QSettings().value("UI/FileDialogPaths/importColorSwatch").toString(), dir.path() + "/");
    ASSERT_EQ(access->requests.size(), 1u);
    EXPECT_EQ(access->requests[0].message, "Open Color Swatches File:");
}

TEST_F(ColourSwatchPaletteTest, ExportThenReplaceGivesTheSameColoursWithNewUuids) {
    fill(5);
    // Keeps the five exported swatches for comparison, since the import replaces the library's
    // content.
    const ColorSwatches before = library();
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.aco").toStdString();
    access->answers.push_back(path);
    palette.setExportPreset();
    EXPECT_EQ(QSettings().value("UI/FileDialogPaths/exportColorSwatch").toString(), dir.path() + "/");
    // Added after the export, so it is not in the file. Replacing gives 5 swatches, whereas
    // appending would give 11.
    library().push_back(std::make_shared<ColorSwatch>("extra", G3D::Color3(0, 0, 0)));

    access->answers.push_back(path);
    palette.setImportPreset();
    ASSERT_EQ(workspace.boxes.size(), 1u);
    EXPECT_EQ(workspace.boxes[0].text, "Append or replace current colour swatches?");
    ASSERT_EQ(library().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(library()[i]->name(), before[i]->name());
        // The file stores each channel in 16 bits, so a colour may come back changed by up to one
        // step of 1 / 65535.
        EXPECT_NEAR(library()[i]->color().r, before[i]->color().r, 1.0 / 65535);
        EXPECT_NEAR(library()[i]->color().b, before[i]->color().b, 1.0 / 65535);
        EXPECT_NE(library()[i]->uuid(), before[i]->uuid());
    }
}

TEST_F(ColourSwatchPaletteTest, AFileWithoutSwatchesChangesNothingAndSaysSo) {
    fill(3);
    QTemporaryDir dir;
    const std::string path = dir.filePath("bad.aco").toStdString();
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the import reads it.
    std::ofstream(path, std::ios::binary) << "not a swatch file";
    access->answers.push_back(path);
    palette.setImportPreset();
    // The question (answered Replace), then the error naming the file.
    ASSERT_EQ(workspace.boxes.size(), 2u);
    EXPECT_TRUE(workspace.boxes[1].text.contains(QString::fromStdString(path)));
    // The user chose Replace and the library is still whole. The file must therefore be read
    // successfully before the old swatches are dropped.
    ASSERT_EQ(library().size(), 3u);
    EXPECT_EQ(library()[0]->name(), "S0");

    // An export that cannot be written says so too.
    access->answers.push_back(dir.filePath("missing/folder/out.aco").toStdString());
    palette.setExportPreset();
    // The folder in the path does not exist, so the file cannot be opened and the export adds a
    // third message box.
    ASSERT_EQ(workspace.boxes.size(), 3u);
    EXPECT_TRUE(workspace.boxes[2].text.contains("could not be written"));
}

TEST_F(ColourSwatchPaletteTest, TheMoreMenuRunsImportAtItsNextUpdateRequest) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("one.aco").toStdString();
    ColorSwatches written;
    written.push_back(std::make_shared<ColorSwatch>("One", G3D::Color3(1, 0, 0)));
    ASSERT_TRUE(written.save(path));
    access->answers.push_back(path);
    palette.moreMenu()->setImportAction();
    // Choosing the action merely notes the request. The import waits for the menu's next update
    // event, which is sent by hand below.
    EXPECT_TRUE(library().empty());
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(palette.moreMenu(), &update);
    // The request is cleared once it has been handled, otherwise each further update of the menu
    // would import again.
    EXPECT_FALSE(palette.moreMenu()->importRequested());
    ASSERT_EQ(library().size(), 1u);
    EXPECT_EQ(library()[0]->name(), "One");
}

TEST_F(ColourSwatchPaletteTest, DoubleClickOnAFavouriteEditsItInPlace) {
    ColorSwatches& quick = *g_customApplication->quickColorSwatches();
    quick.clear();
    quick.push_back(std::make_shared<ColorSwatch>("Fav", G3D::Color3(0, 1, 0)));
    // A second reference to the favourite, used to show that the edit changes this object and does
    // not put a new one in its place.
    const std::shared_ptr<ColorSwatch> held = quick[0];
    const std::string uuid = held->uuid();
    palette.setFavouritesVisibilityToolButton();
    palette.show();
    palette.updateUI();
    // Widgets for the favourites exist once the row is shown and refreshed. The check guards the
    // access to the first one below.
    ASSERT_FALSE(palette.favouritesRow()->swatchWidgets().empty());
    QString title;
    workspace.setDialogRunner([&](QDialog& dialog) {
        title = dialog.windowTitle();
        auto* line = dialog.findChild<QLineEdit*>("lineEdit");
        line->selectAll();
        QTest::keyClicks(line, "Leaf");
        return int(QDialog::Accepted);
    });
    const int before = workspace.toolsChanges;
    QColorSwatchWidget* widget = palette.favouritesRow()->swatchWidgets()[0].get();
    QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
    // The runner holds references to local variables, so it is taken out of the workspace before
    // they go out of scope.
    workspace.setDialogRunner(nullptr);
    EXPECT_EQ(title, "Quarvel: Edit Colour Swatch");
    // Same object and same uuid, so anything that refers to the favourite stays valid after the
    // edit.
    EXPECT_EQ(quick[0], held);
    EXPECT_EQ(held->name(), "Leaf");
    EXPECT_EQ(held->uuid(), uuid);
    EXPECT_GT(workspace.toolsChanges, before);
}

TEST_F(ColourSwatchPaletteTest, VisibilityIsKeptPerWorkspaceAndResetKeepsTheLibrary) {
    fill(2);
    palette.setFavouritesVisibilityToolButton();
    palette.saveUISettings("Canvas");
    // A new palette hides its favourites by default, so showing them after the load can come only
    // from the saved layout.
    QColorSwatchPaletteWidget other;
    other.loadUISettings("Canvas");
    EXPECT_TRUE(other.showFavourites());
    EXPECT_TRUE(other.showSwatches());
    other.resetUISettings("Canvas");
    // The reset neither hides the favourites again nor touches the library, which belongs to the
    // application and not to a layout.
    EXPECT_TRUE(other.showFavourites());
    EXPECT_EQ(library().size(), 2u);
}

} // namespace QColorSwatchPaletteWidgetTestCases
