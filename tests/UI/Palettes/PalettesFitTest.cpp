// Every registered palette in the real window: the interface the program
// prepares, a new project in the default layout at 1600 x 1000, each palette
// brought to the front of its group or opened floating at its default size.
// Every visible button, label, box and icon must have the room its text and
// icon need and lie wholly inside the places around it, so nothing a user
// should read or click is cut. Laid out with the test tree's fonts only.

#include "UI/QCustomApplication.h"

#include "../../Support/TestFonts.h"
#include "Commands-Qt/Stage/ImportGeometryCommand.h"
#include "Commands-Qt/Stage/SelectStageEntryCommand.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"
#include "UI/Palettes/QCanvasToolsPaletteWidget.h"
#include "UI/Palettes/QColorDiscPickerWidget.h"
#include "UI/Palettes/QLayersScrollArea.h"
#include "UI/Palettes/QPaletteTabWidget.h"
#include "UI/Palettes/QPaletteWidget.h"
#include "UI/Palettes/QPaletteWindow.h"
#include "UI/Workspaces/QWindowsToolbarWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDockWidget.h"
#include "UI/Workspaces/QWorkspacePaletteDocks.h"
#include "UI/Workspaces/QWorkspaceWidget.h"
#include "UI/Workspaces/QWorkspaceWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace PalettesFitTestCases {

namespace {

QString describe(const QWidget* w) {
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    return QStringLiteral("%1 \"%2\" \"%3\" %4x%5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(w->width())
        .arg(w->height());
}

// Inside a scrolling list a row may lie out of view: that is what scrolling
// is for, so such rows count only for their own text.
bool insideScrollArea(const QWidget* w, const QWidget* page) {
    for (const QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// The part of w that its ancestors up to its window leave on the screen, or
// let the user scroll to: a side dock whose palettes need more height than
// it has scrolls them.
QRect shownPart(const QWidget* w, QString* cutBy = nullptr) {
    QRect shown(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QPoint corner = p->isWindow() ? QPoint(0, 0) : p->mapTo(p->window(), QPoint(0, 0));
        QRect reach(corner, p->size());
        auto* dock = qobject_cast<const QWorkspacePaletteDockWidget*>(p);
        if (dock && dock->scrollBar() && dock->scrollBar()->isVisible()) {
            // Within the dock's scrolled content it can be reached, as long
            // as the dock itself shows whole.
            reach = QRect(corner.x(), corner.y() - dock->scrollBar()->value(), p->width(),
                          dock->scrollBar()->maximum() + p->height());
            if ((shown & reach) != shown) {
                if (cutBy && cutBy->isEmpty())
                    *cutBy = QStringLiteral("the scrolled dock");
                return shown & reach;
            }
            const QRect dockShown = shownPart(p, cutBy);
            return dockShown == QRect(corner, p->size()) ? shown : shown & dockShown;
        }
        // A page taller than its group's page area scrolls there: what its
        // bars reach can be seen, as long as the area itself shows whole.
        auto* group = p->parentWidget() ? qobject_cast<const QPaletteTabWidget*>(p->parentWidget()) : nullptr;
        if (group && group->curentPageWidget() && group->curentPageWidget()->parentWidget() == p &&
            (group->verticalScrollBar()->isVisible() || group->horizontalScrollBar()->isVisible())) {
            const QScrollBar* down = group->verticalScrollBar();
            const QScrollBar* across = group->horizontalScrollBar();
            reach = QRect(corner.x() - across->value(), corner.y() - down->value(), p->width() + across->maximum(),
                          p->height() + down->maximum());
            if ((shown & reach) != shown) {
                if (cutBy && cutBy->isEmpty())
                    *cutBy = QStringLiteral("the scrolled page");
                return shown & reach;
            }
            const QRect areaShown = shownPart(p, cutBy);
            return areaShown == QRect(corner, p->size()) ? shown : shown & areaShown;
        }
        if (cutBy && cutBy->isEmpty() && (shown & reach) != shown)
            *cutBy = QStringLiteral("%1 \"%2\" %3x%4")
                         .arg(QString::fromLatin1(p->metaObject()->className()), p->objectName())
                         .arg(p->width())
                         .arg(p->height());
        shown &= reach;
        if (p->isWindow())
            break;
    }
    return shown;
}

QString plain(QString text) {
    // A mnemonic marker takes no room; a doubled one is one drawn ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// What w needs to show its text and icon uncut; an empty size for a widget
// that shows neither.
QSize neededSize(const QWidget* w) {
    const QFontMetrics metrics = w->fontMetrics();
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return box->text().isEmpty() ? QSize() : box->minimumSizeHint();
    if (auto* radio = qobject_cast<const QRadioButton*>(w))
        return radio->text().isEmpty() ? QSize() : radio->minimumSizeHint();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const QString text = plain(button->text());
        const bool iconShown = !button->icon().isNull() &&
                               !(qobject_cast<const QToolButton*>(w) &&
                                 static_cast<const QToolButton*>(w)->toolButtonStyle() == Qt::ToolButtonTextOnly);
        const bool textShown = !text.isEmpty() &&
                               !(qobject_cast<const QToolButton*>(w) && iconShown &&
                                 static_cast<const QToolButton*>(w)->toolButtonStyle() == Qt::ToolButtonIconOnly);
        QSize need;
        if (iconShown)
            need = button->iconSize();
        if (textShown)
            need = QSize(need.width() + widestLine(metrics, text) + (iconShown ? 4 : 0),
                         std::max(need.height(), metrics.height()));
        return need;
    }
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap())
            return QSize();
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            return label->minimumSizeHint();
        return QSize(widestLine(metrics, plain(label->text())), metrics.height());
    }
    if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        if (combo->currentText().isEmpty())
            return QSize();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.currentText = combo->currentText();
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        QSize contents(metrics.horizontalAdvance(combo->currentText()), metrics.height());
        if (!option.currentIcon.isNull())
            contents.rwidth() += combo->iconSize().width() + 4;
        return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo);
    }
    return QSize();
}

// A push or tool button shows its picture, its text or both; one that shows
// neither (an empty text and a picture that did not load, or a text-only
// style without its text) leaves the user guessing.
QString blankButton(const QWidget* w) {
    auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return QString();
    // A tab's close button draws the style sheet's close picture itself.
    if (qobject_cast<const QTabBar*>(w->parentWidget()))
        return QString();
    const bool hasIcon = !button->icon().isNull();
    const bool hasText = !plain(button->text()).trimmed().isEmpty();
    auto* tool = qobject_cast<const QToolButton*>(w);
    if (!hasIcon && !hasText)
        return QStringLiteral(" shows neither a picture nor a text");
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly && !hasText)
        return QStringLiteral(" shows no text in its text-only style");
    return QString();
}

bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QSlider*>(w);
}

// The faults of every control the page shows, one line each.
QStringList faultsOf(QWidget* page, const QString& name, const QString& where) {
    QStringList faults;
    const QString prefix = name + QStringLiteral(" (") + where + QStringLiteral("): ");
    if (!page->isVisible() || page->width() <= 0 || page->height() <= 0) {
        faults << prefix + QStringLiteral("the page does not show");
        return faults;
    }
    const QRect pageShown = shownPart(page);
    if (pageShown.isEmpty())
        faults << prefix + QStringLiteral("the page lies out of view");
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!isControl(w) || !w->isVisible() || w->window() != page->window())
            continue;
        // A line edit inside a spin box or combo box is checked with its owner.
        if (qobject_cast<QLineEdit*>(w) &&
            (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())))
            continue;
        if (const QString blank = blankButton(w); !blank.isEmpty())
            faults << prefix + describe(w) + blank;
        const QSize need = neededSize(w);
        if (need.isValid() && (w->width() < need.width() || w->height() < need.height()))
            faults << prefix + describe(w) +
                          QStringLiteral(" needs %1x%2").arg(need.width()).arg(need.height());
        if (w->width() <= 0 || w->height() <= 0) {
            faults << prefix + describe(w) + QStringLiteral(" has no room");
            continue;
        }
        if (insideScrollArea(w, page))
            continue;
        QString cutBy;
        const QRect shown = shownPart(w, &cutBy);
        const QRect whole(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        if (shown != whole)
            faults << prefix + describe(w) +
                          QStringLiteral(" is cut to %1x%2 by ").arg(shown.width()).arg(shown.height()) + cutBy;
    }
    return faults;
}

QStringList faultsOf(QPaletteWidget* page, const QString& where) { return faultsOf(page, page->paletteName(), where); }

class PalettesFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(TestFonts::registerAll());
        previousFont = QApplication::font();
        QFont font(QString::fromLatin1(TestFonts::kSansFamily));
        font.setPointSize(9);
        QApplication::setFont(font);
    }
    void TearDown() override {
        if (g_customApplication->workspaceWindow()) {
            if (QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget())
                if (g_customApplication->projectPanelManager())
                    workspace->closeProject(false, false);
            g_customApplication->closeGUI();
            // The shared application as the next test expects it: no
            // interface, and open.
            g_customApplication->setWorkspace(nullptr, nullptr);
        }
        QApplication::setFont(previousFont);
    }

    static bool hasGL() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

    bool openNewProject(QWorkspaceWidget* workspace) {
        workspace->setMessageBoxAnswerer([](QMessageBox& box) -> QAbstractButton* { return box.defaultButton(); });
        workspace->setDialogRunner([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("projectNameLineEdit")->setText("Fit");
            dialog.findChild<QLineEdit*>("parentDirectoryLineEdit")->setText(folder.path());
            dialog.findChild<QLineEdit*>("resolutionXLineEdit")->setText("1280");
            dialog.findChild<QLineEdit*>("resolutionYLineEdit")->setText("720");
            dialog.findChild<QDoubleSpinBox*>("framesPerSecondsDoubleSpinBox")->setValue(24.0);
            return int(QDialog::Accepted);
        });
        return workspace->newProject();
    }

    // The interface the program prepares, a new project in the default
    // layout, the window at 1600 x 1000.
    void startInTheCanvasLayout() {
        g_customApplication->prepareGUI();
        QWorkspaceWindow* window = g_customApplication->workspaceWindow();
        QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(workspace, nullptr);
        window->show();
        window->resize(1600, 1000);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(openNewProject(workspace));
        window->resize(1600, 1000);
        settle();
        ASSERT_EQ(g_customApplication->currentWorkspaceUI(), "Canvas");
        ASSERT_EQ(window->size(), QSize(1600, 1000));
    }

    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    QTemporaryDir folder;
    QFont previousFont;
};

} // namespace

TEST_F(PalettesFitTest, EveryRegisteredPaletteShowsEveryControlUncutAtItsDefaultSize) {
    if (!hasGL())
        GTEST_SKIP() << "the canvas layout builds GL views; run under a display";
    ASSERT_NO_FATAL_FAILURE(startInTheCanvasLayout());
    QWorkspaceWindow* window = g_customApplication->workspaceWindow();
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    QWorkspacePaletteDocks* docks = QWorkspacePaletteDocks::current();
    ASSERT_NE(docks, nullptr);

    // The pages in front in the layout, after each change that resizes one:
    // a taller page takes room from the others in its dock.
    const auto layoutFaults = [](const QString& after) {
        QStringList found;
        for (const auto& [uuid, window] : g_customApplication->paletteWindows())
            if (window && window->docked() && window->tabWidget() && window->curentPageWidget() &&
                !window->tabWidget()->collapsed())
                found << faultsOf(window->curentPageWidget(), QStringLiteral("in the layout, ") + after);
        return found;
    };

    QStringList faults;
    int walked = 0;
    const auto palettes = g_customApplication->paletteWidgets();
    ASSERT_GE(palettes.size(), 20u);
    for (const auto& [name, page] : palettes) {
        if (!page)
            continue;
        QPaletteTabWidget* group = page->tabWidget();
        const bool inLayout = group && group->parentPaletteWindow();
        if (inLayout) {
            for (std::size_t i = 0; i < group->pageCount(); ++i)
                if (group->pageWidget(i) == page)
                    group->setCurrentPage(i);
        } else {
            ASSERT_NE(docks->paletteShow(page, false), nullptr) << name.toStdString();
        }
        settle();
        if (auto* tools = qobject_cast<QCanvasToolsPaletteWidget*>(page)) {
            // Each tool shows its own options below the tool buttons.
            for (int mode = 1; mode <= QCanvasToolsPaletteWidget::kToolCount; ++mode) {
                tools->toolButton(CanvasToolMode(mode))->click();
                settle();
                faults << (inLayout ? layoutFaults(QStringLiteral("tool %1").arg(mode))
                                    : faultsOf(page, QStringLiteral("floating, tool %1").arg(mode)));
            }
            tools->toolButton(CanvasToolPaint)->click();
        } else if (name == QLatin1String("Colour Picker")) {
            // Every picker with every kind of channel sliders below it.
            auto* pickers = page->findChild<QComboBox*>("pickerComboBox");
            auto* sliders = page->findChild<QComboBox*>("sliderComboBox");
            ASSERT_NE(pickers, nullptr);
            ASSERT_NE(sliders, nullptr);
            for (int p = 0; p < pickers->count(); ++p)
                for (int k = 0; k < sliders->count(); ++k) {
                    pickers->setCurrentIndex(p);
                    sliders->setCurrentIndex(k);
                    settle();
                    const QString after = QStringLiteral("picker %1, sliders %2").arg(p).arg(k);
                    faults << (inLayout ? layoutFaults(after) : faultsOf(page, QStringLiteral("floating, ") + after));
                }
            pickers->setCurrentIndex(0);
            sliders->setCurrentIndex(0);
        } else if (inLayout) {
            faults << layoutFaults(name);
        } else {
            faults << faultsOf(page, QStringLiteral("floating"));
            // Made as small as the window lets it: still nothing is cut.
            QPaletteWindow* floating = page->tabWidget() ? page->tabWidget()->parentPaletteWindow() : nullptr;
            ASSERT_NE(floating, nullptr) << name.toStdString();
            floating->resize(floating->minimumSize());
            settle();
            faults << faultsOf(page, QStringLiteral("floating at %1x%2").arg(floating->width()).arg(floating->height()));
        }
        ++walked;
        if (!inLayout)
            docks->paletteHide(page);
        settle();
    }
    EXPECT_EQ(walked, int(palettes.size()));

    // The toolbar above the docks, with the workspace layout's drop-down.
    auto* toolbar = window->findChild<QWindowsToolbarWidget*>();
    ASSERT_NE(toolbar, nullptr);
    faults << faultsOf(toolbar, QStringLiteral("Windows toolbar"), QStringLiteral("Canvas"));

    // The other built-in layouts, each palette of them in front in turn.
    for (const char* layout : {"Thumbnailing", "Stage", "Edit"}) {
        workspace->switchWorkspaceUI(layout);
        settle();
        ASSERT_EQ(g_customApplication->currentWorkspaceUI(), layout);
        ASSERT_EQ(window->size(), QSize(1600, 1000)) << layout;
        std::vector<QPaletteTabWidget*> groups;
        for (const auto& [uuid, paletteWindow] : g_customApplication->paletteWindows())
            if (paletteWindow && paletteWindow->docked() && paletteWindow->tabWidget())
                groups.push_back(paletteWindow->tabWidget());
        EXPECT_FALSE(groups.empty()) << layout;
        for (QPaletteTabWidget* group : groups)
            for (std::size_t i = 0; i < group->pageCount(); ++i) {
                group->setCurrentPage(i);
                settle();
                faults << layoutFaults(QString::fromLatin1(layout));
            }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The colour sliders make the Colour Picker taller in the canvas layout's
// right dock; the Canvas Layers palette below it keeps its bottom row of
// buttons in view, with no scrolling, for every kind of sliders.
TEST_F(PalettesFitTest, LayersBottomRowStaysInViewWhenTheColourSlidersShow) {
    if (!hasGL())
        GTEST_SKIP() << "the canvas layout builds GL views; run under a display";
    ASSERT_NO_FATAL_FAILURE(startInTheCanvasLayout());
    QWorkspaceWindow* window = g_customApplication->workspaceWindow();

    const auto palettes = g_customApplication->paletteWidgets();
    QPaletteWidget* picker = palettes.at(QStringLiteral("Colour Picker"));
    QPaletteWidget* layers = palettes.at(QStringLiteral("Canvas Layers"));
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(layers, nullptr);
    auto* sliders = picker->findChild<QComboBox*>("sliderComboBox");
    ASSERT_NE(sliders, nullptr);
    auto* dock = qobject_cast<QWorkspacePaletteDockWidget*>(
        layers->tabWidget() && layers->tabWidget()->parentPaletteWindow()
            ? layers->tabWidget()->parentPaletteWindow()->parentWidget()
            : nullptr);
    ASSERT_NE(dock, nullptr) << "Canvas Layers sits in a side dock of the layout";
    ASSERT_EQ(picker->tabWidget()->parentPaletteWindow()->parentWidget(), dock);
    const QStringList row{"moreToolButton", "mergeDownToolButton", "addToGroupToolButton", "duplicateToolButton",
                          "deleteToolButton", "addToolButton"};

    // As a new user finds them (another test of this run may have stored
    // other choices): the colour wheel, both palettes in front of their groups.
    auto* pickers = picker->findChild<QComboBox*>("pickerComboBox");
    ASSERT_NE(pickers, nullptr);
    pickers->setCurrentIndex(1);
    sliders->setCurrentIndex(0);
    for (QPaletteWidget* page : {picker, layers}) {
        QPaletteTabWidget* group = page->tabWidget();
        for (std::size_t i = 0; i < group->pageCount(); ++i)
            if (group->pageWidget(i) == page)
                group->setCurrentPage(i);
    }
    settle();
    const int before = picker->height();
    for (int k = 1; k < sliders->count(); ++k) {
        sliders->setCurrentIndex(k);
        settle();
        SCOPED_TRACE(sliders->currentText().toStdString());
        EXPECT_GT(picker->height(), before) << "the sliders show below the picker";
        EXPECT_TRUE(layers->isVisible());
        // What the user sees of the palette: the dock's own rectangle, the
        // palette's window within it and the page inside that window.
        QPaletteWindow* paletteWindow = layers->tabWidget()->parentPaletteWindow();
        const QRect seen = QRect(dock->mapTo(window, QPoint(0, 0)), dock->size()) &
                           QRect(paletteWindow->mapTo(window, QPoint(0, 0)), paletteWindow->size()) &
                           QRect(layers->parentWidget()->mapTo(window, QPoint(0, 0)), layers->parentWidget()->size());
        for (const QString& name : row) {
            auto* button = layers->findChild<QToolButton*>(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            ASSERT_TRUE(button->isVisible()) << name.toStdString();
            const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(seen.contains(at)) << name.toStdString() << " at " << at.x() << "," << at.y() << " "
                                           << at.width() << "x" << at.height() << " outside " << seen.x() << ","
                                           << seen.y() << " " << seen.width() << "x" << seen.height();
        }
        EXPECT_FALSE(dock->scrollBar()->isVisible()) << "nothing of the dock lies out of view";
    }
    sliders->setCurrentIndex(0);
    settle();
}

// On a 1280 x 800 screen the window has the default rectangle's client size.
// In every built-in layout every tab's label is whole inside its bar, every
// control shows uncut and no side dock scrolls. In the layouts marked below
// the side docks' palettes also stand at their minimum heights or above: in
// "Edit" the right dock shares its height with the timeline below it, which
// gives way. The canvas layouts' column is shorter than its palettes' minima
// (Canvas Tools, Colour Picker and Canvas Layers): there each page stands at
// the least height its controls need, the layer list keeps a whole row, and
// the wheel and the brush's sample stroke are drawn smaller. With a cube
// selected in "Stage" the column holds every window whole and still does
// not scroll: the attributes palette takes what is left and scrolls its own
// sections. The interface draws with TeX Gyre Heros, as its style sheet
// says.
TEST_F(PalettesFitTest, AtTwelveEightyByEightHundredTheSideDocksFitTheirLayouts) {
    if (!hasGL())
        GTEST_SKIP() << "the canvas layout builds GL views; run under a display";
    ASSERT_NO_FATAL_FAILURE(startInTheCanvasLayout());
    QWorkspaceWindow* window = g_customApplication->workspaceWindow();
    QWorkspaceWidget* workspace = g_customApplication->currentWorkSpaceWidget();
    QWorkspacePaletteDocks* docks = QWorkspacePaletteDocks::current();
    ASSERT_NE(docks, nullptr);
    // The default rectangle of a 1280 x 800 screen: 8 pixels in from its
    // edges, 33 above the bottom.
    const QSize small(1264, 759);

    // The wheel and the sample stroke at their own heights while the column
    // has room for them, as before the window shrank and after it grows again.
    const auto palettes = g_customApplication->paletteWidgets();
    QPaletteWidget* picker = palettes.at(QStringLiteral("Colour Picker"));
    QPaletteWidget* tools = palettes.at(QStringLiteral("Canvas Tools"));
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(tools, nullptr);
    QWidget* wheel = picker->findChild<QWidget*>("discWheelViewFrame");
    QWidget* stroke = tools->findChild<QWidget*>("previewWidget");
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(stroke, nullptr);
    const auto expectNaturalHeights = [&](const char* when) {
        EXPECT_TRUE(wheel->isVisible()) << when;
        EXPECT_TRUE(stroke->isVisible()) << when;
        EXPECT_EQ(wheel->height(), 175) << when;
        EXPECT_EQ(stroke->height(), 65) << when;
        EXPECT_GE(picker->height(), picker->minSize().height()) << when;
        EXPECT_GE(tools->height(), tools->minSize().height()) << when;
    };
    // As a new user finds them (another test of this run may have stored
    // other choices): the colour wheel without sliders, the paint brush.
    auto* pickers = picker->findChild<QComboBox*>("pickerComboBox");
    auto* sliders = picker->findChild<QComboBox*>("sliderComboBox");
    ASSERT_NE(pickers, nullptr);
    ASSERT_NE(sliders, nullptr);
    pickers->setCurrentIndex(1);
    sliders->setCurrentIndex(0);
    auto* toolsPalette = qobject_cast<QCanvasToolsPaletteWidget*>(tools);
    ASSERT_NE(toolsPalette, nullptr);
    toolsPalette->toolButton(CanvasToolPaint)->click();
    settle();
    expectNaturalHeights("at 1600 x 1000");

    // The interface draws with the family its style sheet names, not a
    // stand-in the machine's fontconfig picked.
    auto* label = picker->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(QFontInfo(label->font()).family().toStdString(), "TeX Gyre Heros");

    QStringList faults;
    const struct {
        const char* layout;
        bool minimaFit;
        // A cube placed from the primitive library and selected, as a click
        // on it in the stage view selects it: the attributes palette shows
        // its general, transform and geometry sections, more than the
        // column has left even at every page's least. That page, the
        // lowest, then scrolls its own sections; nothing else does.
        bool cubeSelected;
    } rows[] = {{"Stage", true, false}, {"Stage", false, true}, {"Edit", true, false}, {"Canvas", false, false},
                {"Thumbnailing", false, false}};
    for (const auto& [layout, minimaFit, cubeSelected] : rows) {
        workspace->switchWorkspaceUI(layout);
        window->resize(small);
        settle();
        ASSERT_EQ(g_customApplication->currentWorkspaceUI(), layout);
        ASSERT_EQ(window->size(), small) << layout;
        if (cubeSelected) {
            const std::string panelUuid = workspace->panel()->uuid();
            auto place = std::make_shared<ImportGeometryCommand>(panelUuid, "primitive", "Cube.obj",
                                                                 G3D::Vector3::zero(), G3D::Matrix3::identity(),
                                                                 G3D::Vector3::one(), true);
            workspace->execAndAddUndoPoint(place, "");
            ASSERT_EQ(place->createdModelUuids().size(), 1u);
            workspace->execAndAddUndoPoint(
                std::make_shared<SelectStageEntryCommand>(panelUuid, place->createdModelUuids().front(),
                                                          SelectStageEntryCommand::SelectStageEntryCommandModeReplace,
                                                          true),
                "");
            settle();
            ASSERT_NE(workspace->selectedStageEntry(), nullptr);
            QPaletteWidget* attributes = palettes.at(QStringLiteral("Stage Object Attributes"));
            ASSERT_NE(attributes, nullptr);
            auto* shown = attributes->findChild<QWidget*>("mainWidget");
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(shown->isVisible()) << "the cube's attributes show";
        }
        for (QWorkspacePaletteDockWidget* dock : {docks->leftDock(), docks->rightDock()}) {
            if (!dock || !dock->isVisible() || dock->width() <= 0)
                continue;
            const QString where = QStringLiteral("%1%2, %3 dock at 1280 x 800")
                                      .arg(layout, cubeSelected ? QStringLiteral(" with a cube selected") : QString(),
                                           dock->objectName());
            // What the dock had to fit: its height and each page's heights.
            const auto heights = [&] {
                QStringList listed;
                for (QPaletteWindow* paletteWindow : dock->windows())
                    if (paletteWindow && paletteWindow->curentPageWidget()) {
                        const PaletteGeometry::PageHeights h = paletteWindow->curentPageWidget()->heights();
                        listed << QStringLiteral("%1 %2 (least %3, minimum %4, maximum %5)")
                                      .arg(paletteWindow->curentPageWidget()->paletteName())
                                      .arg(paletteWindow->curentPageWidget()->height())
                                      .arg(h.least)
                                      .arg(h.minimum)
                                      .arg(h.maximum);
                    }
                return QStringLiteral("%1 high for %2").arg(dock->height()).arg(listed.join(QStringLiteral(", ")));
            };
            if (dock->scrollBar()->isVisible())
                faults << where + QStringLiteral(": the dock scrolls, ") + heights();
            std::vector<QPaletteTabWidget*> groups;
            for (QPaletteWindow* paletteWindow : dock->windows())
                if (paletteWindow && paletteWindow->tabWidget())
                    groups.push_back(paletteWindow->tabWidget());
            for (QPaletteTabWidget* group : groups) {
                for (std::size_t i = 0; i < group->pageCount(); ++i) {
                    group->setCurrentPage(i);
                    settle();
                    QPaletteWidget* page = group->pageWidget(i);
                    if (!page || group->collapsed())
                        continue;
                    const QString name = page->paletteName();
                    if (minimaFit && page->height() < page->minSize().height())
                        faults << where + QStringLiteral(": %1 is %2 high, below its minimum %3")
                                              .arg(name)
                                              .arg(page->height())
                                              .arg(page->minSize().height());
                    if (page->height() < page->heights().least)
                        faults << where + QStringLiteral(": %1 is %2 high, below the %3 its controls need")
                                              .arg(name)
                                              .arg(page->height())
                                              .arg(page->heights().least);
                    for (auto* disc : page->findChildren<QColorDiscPickerWidget*>())
                        if (disc->isVisible() && disc->width() != disc->height())
                            faults << where + QStringLiteral(": the colour wheel is drawn %1 x %2, not round")
                                                  .arg(disc->width())
                                                  .arg(disc->height());
                    auto* list = page->findChild<QLayersScrollArea*>();
                    if (list && list->height() < QLayersScrollArea::kRowHeight)
                        faults << where +
                                      QStringLiteral(": the layer list is %1 high, less than a row").arg(list->height());
                    QPaletteTabButtonBarWidget* bar = group->tabBar();
                    QStringList labels;
                    const QList<QRect> tabs = bar->layoutTabs(&labels);
                    const QRect barShown = shownPart(bar);
                    for (int t = 0; t < tabs.size(); ++t) {
                        const QRect tab(bar->mapTo(bar->window(), tabs[t].topLeft()), tabs[t].size());
                        if (tabs[t].right() >= bar->width() || (barShown & tab) != tab)
                            faults << where + QStringLiteral(": the tab \"%1\" is cut").arg(labels[t]);
                    }
                    if (dock->scrollBar()->isVisible())
                        faults << where + QStringLiteral(": the dock scrolls with %1 in front, ").arg(name) + heights();
                    const bool pageScrolls =
                        group->verticalScrollBar()->isVisible() || group->horizontalScrollBar()->isVisible();
                    const bool mayScroll = cubeSelected && name == QLatin1String("Stage Object Attributes");
                    if (pageScrolls && !mayScroll)
                        faults << where + QStringLiteral(": %1 scrolls in its window, ").arg(name) + heights();
                    if (group->horizontalScrollBar()->isVisible())
                        faults << where + QStringLiteral(": %1 scrolls sideways").arg(name);
                    if (mayScroll && !pageScrolls && page->height() > group->height() - 23)
                        faults << where + QStringLiteral(": %1 is cut without a scroll bar").arg(name);
                    faults << faultsOf(page, where);
                }
                group->setCurrentPage(0);
            }
        }
    }
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    workspace->switchWorkspaceUI("Canvas");
    window->resize(1600, 1000);
    settle();
    expectNaturalHeights("back at 1600 x 1000");
}

} // namespace PalettesFitTestCases
