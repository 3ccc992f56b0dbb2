// Palettes, tab groups, palette windows and docks as widgets (offscreen):
// moving windows between docks and floating, one group per palette, the
// stored arrangement, drag payloads. No check depends on text widths.

#include "StubPalette.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspacePaletteDockSimpleWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDockWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QToolButton>
#include <QPointer>
#include <QSettings>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace PaletteFrameworkTestCases {

namespace {

// A palette whose limits and orientation each test chooses. The default size 260 x 200 and place
// (120, 140) are fixed, and tests compare against these numbers.
class TestPalette : public StubPalette {
public:
    TestPalette(QString name, int orientation = 0, QSize minimum = QSize(100, 80), QSize maximum = QSize(600, 500))
        : StubPalette(std::move(name)), m_orientation(orientation), m_min(minimum), m_max(maximum) {}
    QSize minSize() const override { return m_min; }
    QSize maxSize() const override { return m_max; }
    QSize defaultSize() const override { return QSize(260, 200); }
    QPoint defaultPosition() const override { return QPoint(120, 140); }
    int orientationType() const override { return m_orientation; }

private:
    int m_orientation;
    QSize m_min, m_max;
};

// The workspace owns the splitters and the central widget as their Qt parent, and the fixture owns
// the palettes. Windows are only watched through QPointer, because a window may be destroyed
// before the test ends.
class PaletteFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored sizes and arrangements would otherwise carry over from one test to the next.
        QSettings().clear();
        workspace = std::make_unique<QWidget>();
        workspace->resize(1380, 800);
        horizontal = new QSplitter(Qt::Horizontal, workspace.get());
        vertical = new QSplitter(Qt::Vertical, workspace.get());
        central = new QWidget(workspace.get());
        docks = new QWorkspacePaletteDocks(workspace.get(), horizontal, vertical, central, false);
        docks->updatePaletteDocksHorizontalProminent();
        // The splitter is in no layout, so it gets its size by hand. The size lists used in the
        // tests, such as 0 + 1080 + 300, add up to this width of 1380.
        horizontal->setGeometry(0, 0, 1380, 800);
        workspace->show();
    }
    // The order matters: the application's registry holds raw palette pointers, so it is emptied
    // before the palettes are destroyed, and the palettes go last, after the windows that showed
    // them.
    void TearDown() override {
        g_customApplication->closeAllPaletteWindows();
        auto& registry = const_cast<std::map<QString, QPaletteWidget*>&>(g_customApplication->paletteWidgets());
        registry.clear();
        workspace.reset();
        // A window already destroyed, for instance along with the workspace, reads as null here,
        // and deleting null does nothing.
        for (QPointer<QPaletteWindow>& window : windows)
            delete window.data();
        palettes.clear();
    }
    // Creates a palette and registers it with the application. The vector holds unique pointers,
    // so the raw pointers handed out and registered stay valid when the vector grows.
    TestPalette* palette(const QString& name, int orientation = 0, QSize minimum = QSize(100, 80),
                         QSize maximum = QSize(600, 500)) {
        palettes.push_back(std::make_unique<TestPalette>(name, orientation, minimum, maximum));
        g_customApplication->addPaletteWidget(palettes.back().get());
        return palettes.back().get();
    }
    // Remembers the window for TearDown. The result is null when the palette is already shown and
    // force is not set, so callers check it before use.
    QPaletteWindow* show(QPaletteWidget* p, bool force = false) {
        QPaletteWindow* window = docks->paletteShow(p, force);
        if (window)
            windows.emplace_back(window);
        return window;
    }
    // Counts over all registered windows rather than asking the palette, which knows just one
    // group and could not reveal a page held by two.
    int groupsHolding(const QPaletteWidget* p) const {
        int count = 0;
        for (const auto& [uuid, window] : g_customApplication->paletteWindows())
            if (window && window->tabWidget() && window->tabWidget()->containsPage(p))
                ++count;
        return count;
    }

    std::unique_ptr<QWidget> workspace;
    QSplitter* horizontal = nullptr;
    QSplitter* vertical = nullptr;
    QWidget* central = nullptr;
    QWorkspacePaletteDocks* docks = nullptr;
    std::vector<std::unique_ptr<TestPalette>> palettes;
    std::vector<QPointer<QPaletteWindow>> windows;
};

}  // namespace

// Forcing a second show must move the page to a new window, not copy it, so the link is checked
// from both sides: the palette's group and the contents of the old group.
TEST_F(PaletteFrameworkTest, ShowingTwiceWithForceLeavesThePaletteInOneGroup) {
    TestPalette* layers = palette("Canvas Layers");
    QPaletteWindow* first = show(layers);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layers->tabWidget(), first->tabWidget());
    EXPECT_EQ(show(layers), nullptr);  // shown already, no force
    QPaletteWindow* second = show(layers, true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(layers->tabWidget(), second->tabWidget());
    EXPECT_FALSE(first->tabWidget()->containsPage(layers));
    EXPECT_EQ(groupsHolding(layers), 1);
    // The window it left empty closed and left the registry.
    EXPECT_EQ(g_customApplication->paletteWindows().count(first->uuid()), 0u);
    EXPECT_FALSE(first->isVisible());

    // Adding the page to another group directly also takes it out of its group.
    QPaletteTabWidget other;
    other.addPage(layers);
    EXPECT_FALSE(second->tabWidget()->containsPage(layers));
    EXPECT_EQ(layers->tabWidget(), &other);
    // The group is a local object, so the palette must hold no pointer to it once the test
    // returns.
    other.removePage(layers);
    EXPECT_EQ(layers->tabWidget(), nullptr);
}

// The size is taken from the window as first shown. Two rounds are run because a frame counted
// wrongly on hiding or showing would add up from one round to the next.
TEST_F(PaletteFrameworkTest, AFloatingPaletteShownAgainComesBackAtItsSize) {
    TestPalette* organiser = palette("Panel Organiser");
    QPaletteWindow* first = show(organiser);
    ASSERT_NE(first, nullptr);
    const QSize shown = first->size();
    // Hiding stores the page's size, which lies inside the window's frame.
    for (int again = 1; again <= 2; ++again) {
        docks->paletteHide(organiser);
        QPaletteWindow* window = show(organiser);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), shown) << "shown again " << again;
    }
}

TEST_F(PaletteFrameworkTest, TabGroupKeepsItsCurrentPageWhenAnEarlierPageGoes) {
    QPaletteTabWidget tabs;
    TestPalette* a = palette("A");
    TestPalette* b = palette("B");
    TestPalette* c = palette("C");
    tabs.addPageBack(a);
    tabs.addPageBack(b);
    tabs.addPageBack(c);
    tabs.setCurrentPage(2);
    // With A, B, C and index 2 current, removing A shifts C to index 1. The current index has to
    // move down with it, or it would point past the end.
    EXPECT_TRUE(tabs.removePage(QStringLiteral("A"), false, true));
    EXPECT_EQ(tabs.curentPageWidget(), c);
    // Removing a name that is gone, or index 5 of two pages, reports false and changes nothing, so
    // B and C are still there for the next step.
    EXPECT_FALSE(tabs.removePage(QStringLiteral("A"), false, true));
    EXPECT_FALSE(tabs.removePage(5, false, true));
    tabs.setCurrentPage(0);
    // The cast selects the index overload: a plain 0 converts equally well to the pointer overload
    // and the call would be ambiguous. B, the current page, goes here, and C moves into index 0
    // and becomes current.
    EXPECT_TRUE(tabs.removePage(std::size_t(0), false, true));
    EXPECT_EQ(tabs.currentPage(), 0u);
    EXPECT_EQ(tabs.curentPageWidget(), c);
    // addPage inserts at the front and keeps the index.
    tabs.addPage(a);
    EXPECT_EQ(tabs.pageString(0), QStringLiteral("A"));
    EXPECT_EQ(tabs.curentPageWidget(), a);
    // An index past the end gives an empty string.
    EXPECT_EQ(tabs.pageString(7), QString());
    // Clearing must also reset each page's link to its group, or the palettes would keep pointers
    // to a local object.
    tabs.clear();
    EXPECT_EQ(a->tabWidget(), nullptr);
    EXPECT_EQ(c->tabWidget(), nullptr);
}

// Follows one window through floating, docked, floating and docked again, checking each time that
// the window and the dock agree on where it is.
TEST_F(PaletteFrameworkTest, WindowMovesFromSideDockToFloatingAndBack) {
    TestPalette* layers = palette("Canvas Layers");
    QPaletteWindow* window = show(layers);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->docked());

    // The right dock is open: a drop in its end band appends the window.
    docks->setRighttWidgetIsCollapsed(false);
    // The sizes are left dock, centre and right dock, so index 2 below is the right dock's width.
    horizontal->setSizes({0, 1080, 300});
    QWorkspacePaletteDockWidget* right = docks->rightDock();
    // Drops take global coordinates, so the point inside the dock is mapped first.
    const QPoint inRight = right->mapToGlobal(QPoint(20, 20));
    docks->paletteDrop(inRight, window);
    ASSERT_EQ(window->parentDock(), right);
    EXPECT_TRUE(window->titleBar()->minimized());
    ASSERT_EQ(right->windows().size(), 2u);  // the window and the end placeholder
    EXPECT_EQ(right->windows()[0], window);
    // Each docked window has one handle beneath it, so a single window already gives one handle.
    EXPECT_EQ(right->handles()[0]->above(), window);

    // Pulled out it is a floating top-level window with its title bar.
    window->makeFloating();
    EXPECT_FALSE(window->docked());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->titleBar()->minimized());
    EXPECT_TRUE(window->isVisible());
    // Just the end placeholder is left, and it has no handle.
    EXPECT_EQ(right->windows().size(), 1u);
    EXPECT_EQ(right->handles().size(), 0u);

    // Back onto the collapsed right dock through the workspace's zone: the
    // dock opens by the window's width.
    horizontal->setSizes({0, 1380, 0});
    docks->setRighttWidgetIsCollapsed(true);
    const QRect zone = docks->collapsedZone(right);
    // Taken before the drop, so that the checks below can show that the centre gives up width when
    // the dock opens.
    const QList<int> before = horizontal->sizes();
    docks->paletteDrop(workspace->mapToGlobal(zone.center()), window);
    EXPECT_EQ(window->parentDock(), right);
    EXPECT_FALSE(docks->rightWidgetIsCollapsed());
    EXPECT_GT(horizontal->sizes()[2], 0);
    EXPECT_LT(horizontal->sizes()[1], before[1]);
    EXPECT_EQ(docks->leftDock()->windows().size(), 0u);  // never also docked on the left
}

// The orientation value 1 marks the page as one for the top or bottom. A drop on a side dock then
// leaves the window floating instead of docking it.
TEST_F(PaletteFrameworkTest, TopAndBottomPagesAreNotOfferedToSideDocks) {
    TestPalette* timeline = palette("Panel Timeline", 1, QSize(100, 120), QSize(2000, 2000));
    QPaletteWindow* window = show(timeline);
    ASSERT_NE(window, nullptr);
    docks->setRighttWidgetIsCollapsed(false);
    horizontal->setSizes({0, 1080, 300});
    docks->paletteDrop(docks->rightDock()->mapToGlobal(QPoint(20, 20)), window);
    EXPECT_FALSE(window->docked());

    // The bottom dock takes it; its limits follow the page.
    QWorkspacePaletteDockSimpleWidget* bottom = docks->bottomDock();
    bottom->paletteAdd(window);
    EXPECT_EQ(bottom->window(), window);
    // The page's minimum of 120 plus the 30 the dock adds. The upper limit stops at 800 although
    // the page would allow 2000.
    EXPECT_EQ(bottom->minimumHeight(), 150);
    EXPECT_EQ(bottom->maximumHeight(), 800);
    window->tabWidget()->setCollapsed(true);
    // Collapsed, the page counts for nothing and just the added 30 remains. Both limits are equal,
    // so the dock's height is fixed until the group is expanded again.
    EXPECT_EQ(bottom->minimumHeight(), 30);
    EXPECT_EQ(bottom->maximumHeight(), 30);
    window->tabWidget()->setCollapsed(false);
    EXPECT_EQ(bottom->minimumHeight(), 150);
}

// A top or bottom dock holds one window. The one it gives up must not be lost: it becomes a
// visible top-level window with its full title bar and stays in the registry.
TEST_F(PaletteFrameworkTest, AddingToAnOccupiedTopOrBottomDockFloatsTheOldWindow) {
    QPaletteWindow* old = show(palette("Panel Timeline", 1));
    QPaletteWindow* incoming = show(palette("Panel Control", 1));
    ASSERT_TRUE(old && incoming);
    QWorkspacePaletteDockSimpleWidget* bottom = docks->bottomDock();
    bottom->paletteAdd(old);
    ASSERT_TRUE(old->docked());
    bottom->paletteAdd(incoming);
    EXPECT_EQ(bottom->window(), incoming);
    EXPECT_EQ(incoming->parentDock(), bottom);
    EXPECT_FALSE(old->docked());
    EXPECT_TRUE(old->isWindow());
    EXPECT_TRUE(old->isVisible());
    EXPECT_FALSE(old->titleBar()->minimized());
    EXPECT_EQ(g_customApplication->paletteWindow(old->uuid()), old);

    // The stored uuid must be that of the window now in the dock, not of the one it replaced.
    bottom->saveUISettings("PaletteTest");
    EXPECT_EQ(QSettings().value("UI/PaletteTest/PaletteDocks/bottom/windowUuid").toString(), incoming->uuid());
}

TEST_F(PaletteFrameworkTest, ArrangementIsSavedAndReloaded) {
    QPaletteWindow* a = show(palette("Canvas Layers"));
    QPaletteWindow* b = show(palette("Canvas Tools"));
    QPaletteWindow* t = show(palette("Panel Timeline", 1));
    ASSERT_TRUE(a && b && t);
    QWorkspacePaletteDockWidget* right = docks->rightDock();
    right->paletteAdd(0, a);
    right->paletteAdd(1, b);
    docks->bottomDock()->paletteAdd(t);
    // Windows are stored by uuid, so loading finds them through the application's registry. Taking
    // them out of the docks below therefore does not stop them from coming back.
    docks->saveUISettings("PaletteTest");

    // Empty the docks, then load: the same windows come back in order.
    right->paletteRemove(a);
    right->paletteRemove(b);
    docks->bottomDock()->paletteRemove(t);
    ASSERT_TRUE(right->windows().empty());
    docks->loadUISettings("PaletteTest");
    ASSERT_EQ(right->windows().size(), 2u);
    EXPECT_EQ(right->windows()[0], a);
    EXPECT_EQ(right->windows()[1], b);
    ASSERT_EQ(right->handles().size(), 2u);
    // Handle i lies under window i. The handle under the last window has nothing below it, so its
    // lower neighbour is null.
    EXPECT_EQ(right->handles()[0]->below(), b);
    EXPECT_EQ(right->handles()[1]->below(), nullptr);
    EXPECT_EQ(docks->bottomDock()->window(), t);
    EXPECT_TRUE(a->docked() && b->docked() && t->docked());

    // An unknown uuid becomes a placeholder that is not saved again.
    QSettings settings;
    // (Settings arrays count from 1 in the file: entry 1 is "Windows/2".)
    settings.setValue("UI/PaletteTest/PaletteDocks/right/Windows/2/uuid", "{not-registered}");
    // Writes the changed entry out before the dock reads the settings through its own object.
    settings.sync();
    // The dock still holds both windows here, so the count of two also shows that loading replaces
    // the contents and does not append to them.
    docks->loadUISettings("PaletteTest");
    ASSERT_EQ(right->windows().size(), 2u);
    EXPECT_EQ(right->windows()[0], a);
    EXPECT_EQ(right->windows()[1], nullptr);
    // Only the entry with a real window is written, and the old second entry has to disappear from
    // the settings as well.
    right->saveUISettings("PaletteTest");
    EXPECT_EQ(QSettings().value("UI/PaletteTest/PaletteDocks/right/Windows/1/uuid").toString(), a->uuid());
    EXPECT_FALSE(QSettings().contains("UI/PaletteTest/PaletteDocks/right/Windows/2/uuid"));

    // An empty bottom dock saves an empty uuid and loads empty.
    docks->bottomDock()->paletteRemove(t);
    docks->bottomDock()->saveUISettings("PaletteTest");
    docks->bottomDock()->loadUISettings("PaletteTest");
    EXPECT_EQ(docks->bottomDock()->window(), nullptr);
}

// The docks write their default arrangement per layout name straight into the settings, so the
// keys are read back without loading a dock.
TEST_F(PaletteFrameworkTest, DefaultDockLayoutsAndPaletteSizesPerLayout) {
    docks->rightDock()->resetUISettings("Edit");
    docks->bottomDock()->resetUISettings("Thumbnailing");
    docks->topDock()->resetUISettings("Canvas");
    QSettings settings;
    EXPECT_EQ(settings.value("UI/Edit/PaletteDocks/right/Windows/size").toInt(), 2);
    EXPECT_EQ(settings.value("UI/Edit/PaletteDocks/right/Windows/2/uuid").toString(),
              "{57ed0d33-0f6a-49b8-a2e0-597034a8b342}");
    EXPECT_EQ(settings.value("UI/Thumbnailing/PaletteDocks/bottom/windowUuid").toString(),
              "{thdcd16856-09b8-4d0e-a7f3-1dffa64b4a51}");
    // No key at all is expected here, which differs from the empty uuid that an emptied dock
    // saves.
    EXPECT_FALSE(settings.contains("UI/Canvas/PaletteDocks/top/windowUuid"));

    TestPalette* p = palette("Canvas Layers");
    p->loadUISettings("Canvas");
    EXPECT_EQ(p->size(), QSize(260, 200));
    p->resize(310, 220);
    p->saveUISettings("Canvas");
    // Set to a size that is neither stored nor the default, so the sizes seen after the loads can
    // only come from the loads.
    p->resize(10, 10);
    p->loadUISettings("Stage");
    EXPECT_EQ(p->size(), QSize(260, 200));  // each layout on its own
    p->loadUISettings("Canvas");
    EXPECT_EQ(p->size(), QSize(310, 220));
    // Resetting has to undo the stored 310 x 220, so the next load gives the default size again.
    p->resetUISettings("Canvas");
    p->loadUISettings("Canvas");
    EXPECT_EQ(p->size(), QSize(260, 200));
}

// Checks the frame arithmetic with a page limited to 200 x 150 up to 800 x 600.
TEST_F(PaletteFrameworkTest, WindowPlacesTitleBarAndGroupForItsForm) {
    QPaletteWindow* window = show(palette("Canvas Layers", 0, QSize(200, 150), QSize(800, 600)));
    ASSERT_NE(window, nullptr);
    // The limits are cleared first, so the minimum checked further down must have been set again
    // by the steps in between.
    window->setMinimumSize(0, 0);
    window->updateSize(300, 400);
    window->resize(300, 400);
    EXPECT_EQ(window->titleBar()->geometry(), QRect(0, 0, 300, 20));
    // In the window's coordinates, and wholly inside the widget within its
    // one-pixel border that holds it.
    QApplication::processEvents();
    // For a window of 300 x 400, the one-pixel border leaves a width of 300 - 2 = 298. The height
    // is 400 - 20 for the title bar - 2 = 378, and the top lies at 20 + 1 = 21.
    QWidget* inner = window->tabWidget()->parentWidget();
    EXPECT_EQ(QRect(window->tabWidget()->mapTo(window, QPoint(0, 0)), window->tabWidget()->size()),
              QRect(1, 21, 298, 378));
    EXPECT_TRUE(inner->rect().contains(window->tabWidget()->geometry()));
    // The frame adds 6 to the width and 45 to the height: 200 + 6 and 150 + 45 here, 800 + 6 and
    // 600 + 45 for the maximum.
    EXPECT_EQ(window->minimumSize(), QSize(206, 195));
    EXPECT_EQ(window->maximumSize(), QSize(806, 645));
    window->tabWidget()->setCollapsed(true);
    // Collapsed, minimum and maximum height meet, so the window cannot be stretched.
    EXPECT_EQ(window->minimumHeight(), 47);
    EXPECT_EQ(window->maximumHeight(), 47);

    // Off every screen it returns to its page's default place and size.
    window->tabWidget()->setCollapsed(false);
    window->setGeometry(-5000, -5000, 300, 400);
    // The position and size expected are the defaults of TestPalette, and 260 x 200 lies within
    // the window's limits of 206 x 195 to 806 x 645.
    window->validateWindowGeometry();
    EXPECT_EQ(window->geometry(), QRect(QPoint(120, 140), QSize(260, 200)));
}

// The border is the one-pixel gap between the window and the widget that holds the group. A window
// of 300 x 400 gives that widget (1, 1, 298, 398) while floating and the whole 300 x 400 when
// docked.
TEST_F(PaletteFrameworkTest, ADockedWindowDrawsNoBorderAndGetsItBackWhenFloating) {
    QPaletteWindow* window = show(palette("Canvas Layers", 0, QSize(200, 150), QSize(800, 600)));
    ASSERT_NE(window, nullptr);
    QWidget* inner = window->tabWidget()->parentWidget();
    QApplication::processEvents();
    ASSERT_EQ(inner->geometry(), window->rect().adjusted(1, 1, -1, -1));

    QWorkspacePaletteDockWidget* dock = docks->rightDock();
    docks->setRighttWidgetIsCollapsed(false);
    horizontal->setSizes({0, 1080, 300});
    dock->paletteAdd(0, window);
    // Layout changes are applied through posted events, so they are processed before any geometry
    // is read.
    QApplication::processEvents();
    ASSERT_TRUE(window->docked());
    EXPECT_EQ(inner->geometry(), window->rect());

    window->makeFloating();
    QApplication::processEvents();
    ASSERT_FALSE(window->docked());
    EXPECT_EQ(inner->geometry(), window->rect().adjusted(1, 1, -1, -1));
}

TEST_F(PaletteFrameworkTest, PaletteDragsAreReadOnlyFromThisApplicationAndWithinBounds) {
    TestPalette* layers = palette("Canvas Layers");
    // Stands for the object that started the drag. Qt gives a drop a source only when the drag
    // began in the same application, so null means it came from elsewhere.
    QObject source;
    QMimeData data;
    data.setData(QPaletteWidget::kDragMimeType, QPaletteWidget::dragData(layers->paletteName()));
    EXPECT_EQ(QPaletteWidget::paletteFromDrag(&data, &source), layers);
    EXPECT_EQ(QPaletteWidget::paletteFromDrag(&data, nullptr), nullptr);  // from another program

    // Each payload breaks one rule: a name must be given, stay within the length limit, match
    // exactly and be registered. The trailing byte case passes 14 bytes, the 13 letters of a known
    // name and the zero after them.
    struct Case {
        QByteArray bytes;
        const char* why;
    } refused[] = {
        {QByteArray(), "empty"},
        {QByteArray("Canvas Layers") + QByteArray(QPaletteWidget::kMaxDragBytes, 'x'), "too long"},
        {QByteArray("Canvas Layers\0", 14), "trailing byte"},
        {QByteArray("No Such Palette"), "unknown"},
    };
    for (const Case& c : refused) {
        QMimeData hostile;
        hostile.setData(QPaletteWidget::kDragMimeType, c.bytes);
        EXPECT_EQ(QPaletteWidget::paletteFromDrag(&hostile, &source), nullptr) << c.why;
    }
    QMimeData other;
    // The name is right, but it is offered as plain text and not under the palette's own type.
    other.setText("Canvas Layers");
    EXPECT_EQ(QPaletteWidget::paletteFromDrag(&other, &source), nullptr);
}

TEST_F(PaletteFrameworkTest, SideDockFitsResizableWindowsToItsHeight) {
    QPaletteWindow* a = show(palette("A", 0, QSize(100, 100), QSize(600, 600)));
    QPaletteWindow* b = show(palette("B", 0, QSize(100, 100), QSize(600, 600)));
    ASSERT_TRUE(a && b);
    QWorkspacePaletteDockWidget* dock = docks->rightDock();
    docks->setRighttWidgetIsCollapsed(false);
    horizontal->setSizes({0, 1080, 300});
    dock->paletteAdd(0, a);
    dock->paletteAdd(1, b);
    // The heights expected below are worked out from this 800, so the test stops here if the dock
    // has another height.
    ASSERT_EQ(dock->height(), 800);
    a->resize(a->width(), 223);
    b->resize(b->width(), 223);
    dock->updateUI();
    // Pages 200 + 200 grow to the 750 left (23 + 4 for the first, 23 for
    // the last): all 350 go to the lowest page, which stays below its maximum.
    EXPECT_EQ(b->height(), 23 + 550);
    EXPECT_EQ(a->height(), 23 + 200);
    EXPECT_EQ(a->geometry().top(), 0);
    // The 4 pixels are the handle between the windows. Together they fill the dock exactly: 223 +
    // 4 + 573 = 800.
    EXPECT_EQ(b->geometry().top(), a->height() + 4);
    EXPECT_EQ(a->width(), dock->width());
    EXPECT_TRUE(dock->handles()[0]->isVisible());

    // A handle dragged down by 10 pixels: the window above grows, the one below shrinks.
    dock->handles()[0]->dragBy(10);
    EXPECT_EQ(a->height(), 23 + 210);
    EXPECT_EQ(b->height(), 23 + 540);
}

TEST_F(PaletteFrameworkTest, APageIsNeverSqueezedBelowWhatItsButtonsAndLabelsNeed) {
    // A page declaring less than its row of buttons needs, as Panel Control
    // and Canvas Tools did: the window gives it the room its layout asks for.
    TestPalette* control = palette("Panel Control", 0, QSize(40, 20), QSize(100000, 20));
    auto* row = new QHBoxLayout(control);
    std::vector<QToolButton*> buttons;
    // How wide these buttons are depends on the font, so the checks compare with the size hints
    // and the layout's minimum, not with fixed pixels.
    for (const char* text : {"Panels:", "Remove", "Duplicate  +PN", "New  +PN", "Timing"}) {
        buttons.push_back(new QToolButton(control));
        buttons.back()->setText(text);
        row->addWidget(buttons.back());
    }
    // The declared 40 x 20 is only a lower bound; the fitted minimum has to cover the layout's
    // need in both directions.
    EXPECT_TRUE(control->fittedMinSize().width() >= row->minimumSize().width());
    EXPECT_TRUE(control->fittedMinSize().height() >= row->minimumSize().height());
    QPaletteWindow* window = show(control);
    ASSERT_NE(window, nullptr);
    // Asks for far less than the page needs. Qt holds a resize to the widget's minimum size, so
    // the buttons keep their width only if the window has set that minimum from the page.
    window->resize(10, 10);
    QCoreApplication::processEvents();
    for (QToolButton* button : buttons)
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
    EXPECT_GE(control->width(), row->minimumSize().width());
}

TEST_F(PaletteFrameworkTest, APageThatOutgrowsABottomDockScrollsInsideIt) {
    // Declares 20 pixels but its column of buttons needs far more: the dock
    // keeps the declared limits, and the page keeps what it needs and scrolls.
    TestPalette* timeline = palette("Panel Timeline", 1, QSize(100, 20), QSize(2000, 2000));
    auto* column = new QVBoxLayout(timeline);
    std::vector<QToolButton*> buttons;
    // Twelve fixed buttons of 24 pixels need 288 before any spacing or margins, which is far above
    // the declared 20.
    for (int i = 0; i < 12; ++i) {
        buttons.push_back(new QToolButton(timeline));
        buttons.back()->setFixedSize(60, 24);
        column->addWidget(buttons.back());
    }
    QPaletteWindow* window = show(timeline);
    ASSERT_NE(window, nullptr);
    QWorkspacePaletteDockSimpleWidget* bottom = docks->bottomDock();
    bottom->paletteAdd(window);
    EXPECT_EQ(bottom->minimumHeight(), 20 + 30) << "the dock does not grow past its place";
    QCoreApplication::processEvents();  // the page's show loads its stored size first
    // As the splitter gives it a height.
    bottom->resize(800, 150);
    bottom->updateUI();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->height(), 150);
    // Measured in place, with the palette's style applied.
    const int needed = timeline->fittedMinSize().height();
    // Makes sure the page really is taller than the dock, or the scrolling checks below would
    // prove nothing.
    ASSERT_GT(needed, 12 * 24);

    QPaletteTabWidget* group = window->tabWidget();
    QScrollBar* bar = group->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(group->horizontalScrollBar()->isVisible());
    EXPECT_EQ(timeline->height(), needed);
    // The group's top 23 pixels do not scroll; the view is what is left beneath them.
    const int view = group->height() - 23;
    // With the bar at its end, the bottom edge of the page meets the bottom of the view.
    EXPECT_EQ(bar->maximum(), needed - view) << "the page's last row can be scrolled to";
    EXPECT_EQ(bar->geometry(), QRect(group->width() - 11, 23, 11, view));
    // The bar takes its 11 pixels from the page's width and does not cover the page.
    EXPECT_EQ(timeline->width(), group->width() - 11);

    // A wheel notch moves three rows of 20 pixels, and the page follows.
    QWheelEvent notch(QPointF(10, 40), group->mapToGlobal(QPointF(10, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(group, &notch);
    // The page needs more than 288 and the view has at most 150 - 23 = 127, so the range is above
    // 161 and the notch moves the full 60.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), 3 * 20));
    EXPECT_EQ(timeline->y(), -bar->value());

    // Room enough again: no bar, the page back at the top.
    bottom->resize(800, needed + 23 + 5);
    bottom->updateUI();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // The scroll offset from the wheel step must be given up along with the bar, or the top of the
    // page would stay out of reach.
    EXPECT_EQ(timeline->y(), 0);
}

TEST_F(PaletteFrameworkTest, AFloatingWindowRefitsWhenItsPageShowsMoreControls) {
    // A row shown later (as a tool's options or the colour sliders are)
    // makes the page need more; the window takes it without being asked.
    TestPalette* page = palette("Canvas Tools", 0, QSize(100, 20), QSize(600, 20));
    auto* column = new QVBoxLayout(page);
    auto* first = new QToolButton(page);
    first->setFixedSize(60, 40);
    column->addWidget(first);
    auto* later = new QToolButton(page);
    later->setFixedSize(60, 120);
    // A hidden widget takes no room in its layout, so the first fit counts just the 40-pixel
    // button.
    later->hide();
    column->addWidget(later);
    QPaletteWindow* window = show(page);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    // Read after the pending events, when the window has settled on its first fit.
    const int before = window->minimumHeight();

    later->show();
    // Showing the button only posts a layout request; the window can refit once that event is
    // handled.
    QCoreApplication::processEvents();
    // At least 120 more, not exactly, because the layout also adds spacing between the two
    // buttons.
    EXPECT_GE(window->minimumHeight(), before + 120);
    EXPECT_GE(page->height(), page->layout()->minimumSize().height());
    EXPECT_FALSE(window->tabWidget()->verticalScrollBar()->isVisible());
    // The whole button must lie inside the page, which shows that the page itself grew and not
    // just the window around it.
    EXPECT_TRUE(QRect(QPoint(0, 0), page->size()).contains(later->geometry()));
}

} // namespace PaletteFrameworkTestCases
