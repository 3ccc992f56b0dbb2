// The brush presets palette and its library list (offscreen): a click gives
// the tool a copy of a preset that paints differently, folders fold, presets
// and folders are added, renamed, moved by drops, duplicated and removed, and
// the edited library is saved and read back unchanged. Drops are driven
// through the list's drop gestures with an explicit drag source, since Qt's
// synthetic drop events carry none.

#include "ToolPalettesFixture.h"

#include "Commands/Tools/CanvasBrushTool.h"
#include "Core/BrushFolder.h"
#include "Core/Layer.h"
#include "UI/Palettes/BrushesDragPayload.h"
#include "UI/Palettes/QBrushPresetsPaletteWidget.h"
#include "UI/Palettes/QBrushPresetsScrollArea.h"

#include <QInputDialog>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <unordered_set>

namespace QBrushPresetsPaletteWidgetTestCases {

namespace {

// Spacing, flow, opacity and smoothing are the same in each preset made here, so two of them
// differ only in label, radius and uuid. strokeAlpha() relies on this: a larger sum then comes
// from the larger radius alone.
std::shared_ptr<BrushPreset> preset(const std::string& label, float radius) {
    auto p = std::make_shared<BrushPreset>(label);
    p->setRadius(radius);
    p->setSpacing(0.1f);
    p->setFlow(1.0f);
    p->setOpacity(1.0f);
    p->setSmoothing(false);
    return p;
}

// The tests find rows and name dropped items by uuid, so a folder gets a fresh one before it
// enters the tree.
std::shared_ptr<BrushFolder> folder(const std::string& label) {
    auto f = std::make_shared<BrushFolder>(label);
    f->generateNewUuid();
    return f;
}

// The library's tree as text: one line per node, indented by depth.
void describe(const BrushFolder& group, int depth, std::string& out) {
    // Walks depth first and writes a node before its children, so the text fixes order and
    // nesting. Label, uuid, fold state and radius are what two described trees are compared by;
    // another property has to be written here before a comparison notices it.
    for (int i = 0; i < group.sizeBrushPresetBase(); ++i) {
        auto child = group.getBrushPresetBase(i);
        out += std::string(size_t(depth) * 2, ' ') + child->label() + " " + child->uuid();
        if (auto sub = std::dynamic_pointer_cast<BrushFolder>(child)) {
            out += sub->collapsed() ? " [-]\n" : " [+]\n";
            describe(*sub, depth + 1, out);
        } else {
            // Whatever is not a folder is taken for a BrushPreset without a check, so a third kind
            // of node would need its own branch.
            const auto p = std::static_pointer_cast<BrushPreset>(child);
            out += " r=" + std::to_string(p->radius()) + "\n";
        }
    }
}

std::string describe(BrushPresets& library) {
    std::string out;
    describe(*library.rootFolder(), 0, out);
    return out;
}

// The labels of a folder's children in order.
std::string labels(const BrushFolder& group) {
    // Does not descend: with the fixture's tree the root gives "Fine,Inks,Broad" and Pen shows up
    // only in the labels of Inks.
    std::string out;
    for (int i = 0; i < group.sizeBrushPresetBase(); ++i)
        out += (out.empty() ? "" : ",") + group.getBrushPresetBase(i)->label();
    return out;
}

// The summed alpha of a short horizontal stroke of the preset.
long strokeAlpha(std::shared_ptr<BrushPreset> brush) {
    // Paints nine segments, from x 5 to 10 up to x 45 to 50, along y = 30 into one layer, so the
    // sum is taken over the joined stroke. A radius of 14 reaches about rows 16 to 44 and column
    // 64, which the 70 by 60 window below takes in.
    CanvasBrushTool tool;
    auto overlay = std::make_shared<Layer>("Draw Overlay");
    std::unordered_set<int> changed;
    const G3D::Color3 black(0, 0, 0);
    for (int x = 10; x <= 50; x += 5)
        tool.brushEvaluation(overlay, nullptr, changed, brush, CanvasToolBrushFreeform, false, black, black,
                             G3D::Vector2(float(x), 30), G3D::Vector2(float(x - 5), 30), G3D::Vector2(1, 0), 1, 1,
                             G3D::Vector2(0, 0), G3D::Vector2(0, 0), false);
    // A null pixel pointer counts as no paint, so an area the layer holds nothing for adds zero.
    long sum = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 70; ++x)
            if (const uint8_t* p = overlay->getPixel(x, y))
                sum += p[3];
    return sum;
}

class QBrushPresetsPaletteWidgetTest : public ToolPalettesFixture {
protected:
    // Builds the tree Fine, Inks (holding Pen), Broad. append() puts an item at the end of the
    // root, while add() enters Pen in the library's brushes() without giving it a place there;
    // inks->add() then places it. With only the second call the preset count checked in the drop
    // tests would be one short.
    void SetUp() override {
        ToolPalettesFixture::SetUp();
        library = app->brushPresets();
        fine = preset("Fine", 2.0f);
        broad = preset("Broad", 14.0f);
        inks = folder("Inks");
        pen = preset("Pen", 5.0f);
        library->append(fine);
        library->append(inks);
        library->add(pen);
        inks->add(pen);
        library->append(broad);

        palette = std::make_unique<QBrushPresetsPaletteWidget>(nullptr);
        app->addPaletteWidget(palette.get());
        palette->resize(270, 570);
        palette->show();
        list = palette->list();
        // The accessor returns a reference, so this assignment sets the style. The pixel positions
        // in the drop tests depend on the 24 pixel rows of this style.
        palette->brushPresetsStyle() = BrushPresetsStyleList;
        // Throws away the usage events of the setup, since the tests compare the collected text as
        // a whole.
        takeUsage();
    }
    void TearDown() override {
        // The palette was registered with the fixture's app, so it goes before the base class
        // takes its own state down. The list pointer dangles from here on.
        palette.reset();
        ToolPalettesFixture::TearDown();
    }

    // The centre of the row showing the item, in list coordinates.
    QPoint rowCentre(const std::string& uuid) {
        // Uses the rows as they are laid out now, so a point goes stale once an item moves or a
        // folder folds. The x is 30 from the row's left edge, which follows the indent: Pen starts
        // at x 20, y 50, giving (50, 61). An item inside a folded folder has no row; that records
        // a failure and yields (0, 0), and the test goes on.
        for (const auto& row : list->rows())
            if (row.item->uuid() == uuid)
                return QPoint(row.rect.left() + 30, row.rect.center().y());
        ADD_FAILURE() << "no row for " << uuid;
        return QPoint();
    }

    // Drops the item with uuid (or "CURRENT") at the position, as a drag
    // from this application does.
    void dropAt(const std::string& uuid, const QPoint& position) {
        // Only dragMoveAt() takes the position, so the drop lands where the last move put the
        // marker and the order of the three calls matters. The list itself stands in as drag
        // source, because a payload without a source reads as empty. A failed ASSERT leaves this
        // helper only, not the calling test.
        QMimeData data;
        data.setData(QLatin1String(BrushesDragPayload::kMimeType), BrushesDragPayload::write(uuid));
        ASSERT_TRUE(list->dragEnterWith(&data, list));
        ASSERT_TRUE(list->dragMoveAt(&data, list, position));
        list->dropWith(&data, list);
    }

    // The runner stays installed until the next call replaces it, hence the captures by value. The
    // text is filled in even when the answer is a rejection, so a cancelled dialog still holds a
    // usable name and the caller has to look at the result.
    void answerDialogsWith(const QString& text, bool accept = true) {
        workspace->setDialogRunner([text, accept](QDialog& dialog) {
            if (auto* input = qobject_cast<QInputDialog*>(&dialog))
                input->setTextValue(text);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    std::shared_ptr<BrushPresets> library;
    std::shared_ptr<BrushPreset> fine, broad, pen;
    std::shared_ptr<BrushFolder> inks;
    std::unique_ptr<QBrushPresetsPaletteWidget> palette;
    // Belongs to the palette and is valid only while the palette lives.
    QBrushPresetsScrollArea* list = nullptr;
};

} // namespace

TEST_F(QBrushPresetsPaletteWidgetTest, RowsFollowTheTreeAndTheStyle) {
    // Style 0 comes last and shares its height with style 2. A folder row is 26 high in each
    // style. For style 2, Fine takes y 0 to 48, Inks starts at 48 and Pen at 48 + 26 = 74. The
    // nested row is shifted by 20 but keeps the full list width, so its rectangle runs past the
    // right edge.
    const struct {
        int style;
        int presetHeight;
    } cases[] = {{1, 24}, {2, 48}, {3, 54}, {4, 54}, {0, 48}};
    for (const auto& c : cases) {
        // Nothing is refreshed between this assignment and rows(), so the rows have to be worked
        // out from the current style on each call.
        palette->brushPresetsStyle() = c.style;
        const auto rows = list->rows();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0].rect, QRect(0, 0, list->width(), c.presetHeight)) << c.style;
        EXPECT_EQ(rows[1].rect, QRect(0, c.presetHeight, list->width(), 26)) << c.style;
        EXPECT_EQ(rows[2].rect, QRect(20, c.presetHeight + 26, list->width(), c.presetHeight)) << "nested";
        EXPECT_EQ(rows[2].folder, inks);
        EXPECT_EQ(rows[3].item, broad);
    }
    // Folding takes away just the row of Pen; the folder's own row stays, so four rows become
    // three.
    inks->setCollapsed(true);
    EXPECT_EQ(list->rows().size(), 3u);
}

TEST_F(QBrushPresetsPaletteWidgetTest, AClickGivesTheToolACopyThatPaintsWithIt) {
    tools->setCurrentTool(CanvasToolPaint);
    QTest::mouseClick(list, Qt::LeftButton, {}, rowCentre(fine->uuid()));
    std::shared_ptr<BrushPreset> first = tools->paintBrush();
    // The copy keeps the uuid of the library's preset, which is how the two can be matched
    // although they are different objects.
    ASSERT_EQ(first->uuid(), fine->uuid());
    EXPECT_NE(first, fine) << "the tool holds a copy, not the library's preset";
    const std::string event = takeUsage();
    EXPECT_EQ(event, "Usage event: BrushPresetsPalette {PaintBrushPreset=Library} x1\n");
    EXPECT_EQ(event.find("Fine"), std::string::npos) << "no user-typed label leaves in an event";
    const long fineStroke = strokeAlpha(first);

    QTest::mouseClick(list, Qt::LeftButton, {}, rowCentre(broad->uuid()));
    ASSERT_EQ(tools->paintBrush()->uuid(), broad->uuid());
    const long broadStroke = strokeAlpha(tools->paintBrush());
    // This check keeps the next one honest: if the fine stroke painted nothing, any mark of the
    // broad one would pass. Radius 14 against 2 gives a stroke about seven times as wide, so a
    // factor of two leaves ample room for soft edges.
    EXPECT_GT(fineStroke, 0);
    EXPECT_GT(broadStroke, fineStroke * 2) << "the broad preset paints a wider stroke";
    // Discards the event of the click on Broad, which would otherwise be part of the text compared
    // after the eraser click.
    takeUsage();

    // Any tool but Paint sets the eraser's brush.
    tools->setCurrentTool(CanvasToolFill);
    QTest::mouseClick(list, Qt::LeftButton, {}, rowCentre(pen->uuid()));
    EXPECT_EQ(tools->eraseBrush()->uuid(), pen->uuid());
    EXPECT_EQ(tools->paintBrush()->uuid(), broad->uuid());
    EXPECT_EQ(takeUsage(), "Usage event: BrushPresetsPalette {EraseBrushPreset=Library} x1\n");

    // A click on a folder folds it.
    QTest::mouseClick(list, Qt::LeftButton, {}, rowCentre(inks->uuid()));
    EXPECT_TRUE(inks->collapsed());
}

TEST_F(QBrushPresetsPaletteWidgetTest, AddRenameAndTheAddButtonsState) {
    tools->setCurrentTool(CanvasToolFill);
    // The button follows the current tool, and Fill has no brush to add. This refresh goes
    // straight to the palette; the one after the switch to Paint goes through the app and so also
    // shows that the registered palette is reached.
    palette->updateUI();
    EXPECT_FALSE(palette->addBrushToolButton()->isEnabled());
    tools->setCurrentTool(CanvasToolPaint);
    app->updateUI_toolsChanged();
    ASSERT_TRUE(palette->addBrushToolButton()->isEnabled());

    // Only the tool's brush gets radius 9, so finding 9 in the new preset proves that it was made
    // from the brush as edited, not from a preset in the library.
    tools->paintBrush()->setRadius(9.0f);
    answerDialogsWith("Mine");
    QTest::mouseClick(palette->addBrushToolButton(), Qt::LeftButton);
    auto root = library->rootFolder();
    ASSERT_EQ(root->sizeBrushPresetBase(), 4);
    auto added = std::dynamic_pointer_cast<BrushPreset>(root->getBrushPresetBase(3));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->label(), "Mine");
    EXPECT_FLOAT_EQ(added->radius(), 9.0f);
    // An added preset must not reuse the uuid of the brush it came from, because brushes() is
    // looked up by uuid.
    EXPECT_NE(added->uuid(), tools->paintBrush()->uuid());
    EXPECT_EQ(library->brushes().count(added->uuid()), 1u);
    EXPECT_TRUE(library->needSave());

    answerDialogsWith("Pencils");
    QTest::mouseClick(child<QToolButton>(palette.get(), "newGroupToolButton"), Qt::LeftButton);
    ASSERT_EQ(root->sizeBrushPresetBase(), 5);
    EXPECT_EQ(root->getBrushPresetBase(4)->label(), "Pencils");
    EXPECT_TRUE(std::dynamic_pointer_cast<BrushFolder>(root->getBrushPresetBase(4)));

    // The rejected dialog still carries a name, so a palette that read the text without checking
    // the result would add a sixth item.
    answerDialogsWith("Cancelled", false);
    QTest::mouseClick(child<QToolButton>(palette.get(), "newGroupToolButton"), Qt::LeftButton);
    EXPECT_EQ(root->sizeBrushPresetBase(), 5);

    answerDialogsWith("Liner");
    // The double click renames the preset in place: pen is the library's own object and keeps its
    // uuid, so its row can still be found under the new label.
    QTest::mouseDClick(list, Qt::LeftButton, {}, rowCentre(pen->uuid()));
    EXPECT_EQ(pen->label(), "Liner");
    answerDialogsWith("");
    QTest::mouseDClick(list, Qt::LeftButton, {}, rowCentre(inks->uuid()));
    EXPECT_EQ(inks->label(), "Inks") << "an empty name renames nothing";
}

TEST_F(QBrushPresetsPaletteWidgetTest, DropsMoveItemsWhereTheMarkerSays) {
    auto root = library->rootFolder();
    const int h = 24; // list style
    // The cases run in order on one tree, each starting from what the last one left. The lambdas
    // look their rows up when they run, not when the table is built. After the third case, for
    // example, Broad covers y 50 to 73 with its centre at 61, so the drop at 55 is in its upper
    // half and puts Fine before it.
    const struct {
        const char* name;
        std::function<void()> drop;
        std::string rootWant, inksWant;
    } cases[] = {
        {"on its own upper half", [&] { dropAt(fine->uuid(), QPoint(30, 3)); }, "Fine,Inks,Broad", "Pen"},
        {"on its own lower half", [&] { dropAt(fine->uuid(), QPoint(30, h - 3)); }, "Fine,Inks,Broad", "Pen"},
        {"forward below the last row", [&] { dropAt(fine->uuid(), QPoint(30, 400)); }, "Inks,Broad,Fine", "Pen"},
        {"before a row", [&] { dropAt(fine->uuid(), rowCentre(broad->uuid()) - QPoint(0, 6)); },
         "Inks,Fine,Broad", "Pen"},
        {"into a folder's middle", [&] { dropAt(broad->uuid(), rowCentre(inks->uuid())); }, "Inks,Fine",
         "Broad,Pen"},
        {"out of a folder after a row", [&] { dropAt(pen->uuid(), rowCentre(fine->uuid()) + QPoint(0, 6)); },
         "Inks,Fine,Pen", "Broad"},
    };
    for (const auto& c : cases) {
        c.drop();
        EXPECT_EQ(labels(*root), c.rootWant) << c.name;
        EXPECT_EQ(labels(*inks), c.inksWant) << c.name;
    }
    EXPECT_TRUE(list->overlay()->isHidden());

    // A folder never goes into itself or into a folder inside it.
    auto inner = folder("Inner");
    // Inks must stay unfolded here, or Inner would have no row to aim at.
    inks->add(inner);
    // dropAt() requires the move to be accepted even for this target, so the refusal shows only in
    // the tree staying as it was.
    dropAt(inks->uuid(), rowCentre(inner->uuid()));
    EXPECT_EQ(labels(*inks), "Broad,Inner");
    EXPECT_EQ(labels(*root), "Inks,Fine,Pen");
    dropAt(inks->uuid(), rowCentre(inks->uuid()));
    EXPECT_EQ(labels(*root), "Inks,Fine,Pen");
}

TEST_F(QBrushPresetsPaletteWidgetTest, DroppedCurrentBrushNeverSharesAUuidWithTheLibrary) {
    tools->setCurrentTool(CanvasToolPaint);
    tools->setPaintBrush(std::make_shared<BrushPreset>(*fine));
    // The four rows end at y = 98, so 400 lies below the last one and the item goes to the end of
    // the root, at index 3.
    dropAt(BrushesDragPayload::kCurrentBrush, QPoint(30, 400));
    auto root = library->rootFolder();
    ASSERT_EQ(root->sizeBrushPresetBase(), 4);
    auto dropped = root->getBrushPresetBase(3);
    EXPECT_EQ(dropped->label(), "Fine");
    EXPECT_NE(dropped->uuid(), fine->uuid());
    EXPECT_EQ(root->getBrushPresetBase(0), fine) << "the preset it came from stays";
    EXPECT_NE(dropped, tools->paintBrush()) << "the library keeps its own copy";
    // Counts presets wherever they sit and no folders: Fine, Pen and Broad plus the dropped one.
    EXPECT_EQ(library->brushes().size(), 4u);

    // With a tool that has no brush, "CURRENT" names nothing.
    tools->setCurrentTool(CanvasToolFill);
    dropAt(BrushesDragPayload::kCurrentBrush, QPoint(30, 400));
    EXPECT_EQ(root->sizeBrushPresetBase(), 4);
}

TEST_F(QBrushPresetsPaletteWidgetTest, RemoveAndDuplicateDropsAskFirst) {
    auto root = library->rootFolder();
    // This answerer records each box itself, because the checks below read workspace->boxes. It
    // answers No, so the removal has to return false and leave the tree alone.
    workspace->setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
        workspace->boxes.push_back({box.windowTitle(), box.text(), {}, {}, box.icon()});
        return box.button(QMessageBox::No);
    });
    EXPECT_FALSE(palette->removeDropped({{fine->uuid(), true}}));
    EXPECT_EQ(labels(*root), "Fine,Inks,Broad");
    ASSERT_EQ(workspace->boxes.size(), 1u);
    EXPECT_EQ(workspace->boxes[0].text.toStdString(), "Permanently delete 1 brush presets.\n\nDo you wish to continue?");

    workspace->setMessageBoxAnswerer([this](QMessageBox& box) -> QAbstractButton* {
        workspace->boxes.push_back({box.windowTitle(), box.text(), {}, {}, box.icon()});
        return box.defaultButton();
    });
    // Of the three entries only Broad is a preset the library knows, so the question speaks of
    // one: folders and unknown uuids are passed over. The copy goes to the end of the root under a
    // uuid of its own.
    EXPECT_TRUE(palette->duplicateDropped({{broad->uuid(), true}, {inks->uuid(), true}, {"unknown", true}}));
    EXPECT_EQ(workspace->boxes.back().text.toStdString(), "Duplicate 1 brush presets.\n\nDo you wish to continue?");
    ASSERT_EQ(root->sizeBrushPresetBase(), 4);
    auto copy = root->getBrushPresetBase(3);
    EXPECT_EQ(copy->label(), "Broad");
    EXPECT_NE(copy->uuid(), broad->uuid());

    // Unlike duplicating, removing does take folders, and Pen leaves the tree together with Inks.
    // Fine is listed but its flag is false, so it stays.
    EXPECT_TRUE(palette->removeDropped({{inks->uuid(), true}, {fine->uuid(), false}}));
    EXPECT_EQ(labels(*root), "Fine,Broad,Broad") << "only flagged entries go";
}

TEST_F(QBrushPresetsPaletteWidgetTest, TheEditedLibraryIsSavedAndReadBackUnchanged) {
    tools->setCurrentTool(CanvasToolPaint);
    answerDialogsWith("Added");
    palette->setAddPushButton();
    answerDialogsWith("Group");
    palette->setAddGroupPushButton();
    answerDialogsWith("Renamed");
    QTest::mouseDClick(list, Qt::LeftButton, {}, rowCentre(broad->uuid()));
    // Fine lands in Inks in front of Pen. With the removal of Pen further down, the root ends as
    // Inks, Renamed, Added, Group, and Inks holds only Fine.
    dropAt(fine->uuid(), rowCentre(inks->uuid()));
    inks->setCollapsed(true);
    workspace->setMessageBoxAnswerer([](QMessageBox& box) { return box.defaultButton(); });
    // Pen has no row once Inks is folded, so it is removed by uuid and not through the list.
    palette->removeDropped({{pen->uuid(), true}});

    const std::string before = describe(*library);
    // Makes sure the edits took effect; otherwise an untouched library would pass the comparison
    // just as well.
    ASSERT_NE(before.find("Renamed"), std::string::npos);
    QTemporaryDir folderOnDisk;
    const std::string path = folderOnDisk.filePath(QStringLiteral("Library.zqb")).toStdString();
    ASSERT_TRUE(library->save(path, true));
    // A separate object loaded in replace mode, so the text compared below comes from the file and
    // not from the library still in memory.
    BrushPresets reloaded;
    std::string errors;
    ASSERT_TRUE(reloaded.load(path, errors, BrushPresetsLoadReplace)) << errors;
    EXPECT_EQ(describe(reloaded), before);
}

TEST_F(QBrushPresetsPaletteWidgetTest, SizesFollowTheShownAreas) {
    const struct {
        bool favourites, brushes;
        QSize min, max;
    } cases[] = {
        {false, true, QSize(220, 168), QSize(500, 1500)},
        {false, false, QSize(220, 68), QSize(500, 68)},
        {true, false, QSize(220, 100), QSize(500, 100)},
        {true, true, QSize(220, 200), QSize(500, 1500)},
    };
    // The two setters flip the state instead of setting it, so each is called only when the state
    // differs from the case. The minimum heights add up: 68 with both areas hidden, 32 more for
    // the favourites, 100 more for the brushes, 200 with both. With the brushes hidden, minimum
    // and maximum height are equal and the palette cannot be stretched.
    for (const auto& c : cases) {
        if (palette->showFavourites() != c.favourites)
            palette->setFavouritesVisibilityToolButton();
        if (palette->showBrushes() != c.brushes)
            palette->setBrushesVisibilityToolButton();
        EXPECT_EQ(palette->minSize(), c.min);
        EXPECT_EQ(palette->maxSize(), c.max);
    }
    // The last case leaves the favourites shown, so that is what gets saved. The flip hides them,
    // and only loading under the same name can bring them back.
    palette->saveUISettings("Canvas");
    palette->setFavouritesVisibilityToolButton();
    palette->loadUISettings("Canvas");
    EXPECT_TRUE(palette->showFavourites());
}

TEST(BrushesDragPayloadTest, ReadsOnlyWellFormedPayloadsFromThisApplication) {
    BrushesDragPayload::Entries entries;
    ASSERT_TRUE(BrushesDragPayload::read(BrushesDragPayload::write("abc"), entries));
    EXPECT_EQ(entries, (BrushesDragPayload::Entries{{"abc", true}}));

    // The length is given because the zero bytes would otherwise end the string early. The literal
    // is split because a hex escape takes in each hex digit that follows: written in one piece,
    // "\x01a" would be a single character. The uuid b occurs twice, first flagged and then not,
    // and comes out as false.
    const QByteArray twice = QByteArray("\x03\0\0\0b\0\x01" "a\0\x01" "b\0\0", 13);
    ASSERT_TRUE(BrushesDragPayload::read(twice, entries));
    EXPECT_EQ(entries, (BrushesDragPayload::Entries{{"a", true}, {"b", false}})) << "the last flag of a uuid wins";

    const QByteArray bad[] = {
        QByteArray(),
        QByteArray("\x01\0\0", 3),                    // a short count
        QByteArray("\x01\0\0\0abc", 7),               // no terminator
        QByteArray("\x01\0\0\0a\0", 6),               // no flag
        QByteArray("\xff\xff\xff\x7f" "a\0\x01", 7),  // a count beyond the bytes
        QByteArray("\x01\0\0\0a\0\x01junk", 11),      // bytes after the last entry
    };
    // The entries still hold a and b from the read above when the loop begins, so the first
    // payload, an empty one, shows that a failed read clears what the caller passed in.
    for (const QByteArray& payload : bad) {
        EXPECT_FALSE(BrushesDragPayload::read(payload, entries)) << payload.toHex().toStdString();
        EXPECT_TRUE(entries.empty());
    }

    QMimeData data;
    data.setData(QLatin1String(BrushesDragPayload::kMimeType), BrushesDragPayload::write("abc"));
    // Any object of this process will do as source. Qt reports a null source for a drag that began
    // in another program, and that alone makes the same bytes read as no entries.
    QObject source;
    EXPECT_EQ(BrushesDragPayload::read(&data, &source).size(), 1u);
    EXPECT_TRUE(BrushesDragPayload::read(&data, nullptr).empty()) << "a drag from another program";
}

} // namespace QBrushPresetsPaletteWidgetTestCases
