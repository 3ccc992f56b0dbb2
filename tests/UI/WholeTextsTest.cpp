// Texts shown whole at the default window sizes (1600 x 1000 and 1280 x 800):
// each label, button, box and dialog title of the rows below fits its width
// in its own font. What a text needs is measured with the widget's font
// metrics, never as a pixel count written here.

#include "PanelProjectFixture.h"

#include "Core/ProjectSettings.h"
#include "UI/Dialogs/QPreferencesDialog.h"
#include "UI/Palettes/QPanelControlPaletteWidget.h"
#include "UI/Palettes/QPanelTimelinePaletteWidget.h"
#include "UI/QtUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

namespace WholeTextsTestCases {

namespace {

// The widths of the bottom dock's palettes in the default layouts at the two
// window sizes (the window less the right dock).
constexpr int kDockWidths[] = {1370, 1050};

// Why the widget's text does not fit; empty when it does or shows none.
std::string cut(const QWidget& widget) {
    if (!widget.isVisible())
        return {};
    const QFontMetrics metrics(widget.font());
    if (auto* button = qobject_cast<const QToolButton*>(&widget)) {
        if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        if (button->width() < button->sizeHint().width())
            return "button \"" + button->text().toStdString() + "\" is " + std::to_string(button->width()) +
                   " wide and needs " + std::to_string(button->sizeHint().width());
        return {};
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
            return "button \"" + button->text().toStdString() + "\" is cut";
        return {};
    }
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->textFormat() == Qt::RichText || label->wordWrap() || label->text().contains('<'))
            return {};
        const int needed = metrics.horizontalAdvance(label->text());
        if (label->contentsRect().width() < needed)
            return "label \"" + label->text().toStdString() + "\" is " + std::to_string(label->width()) +
                   " wide and needs " + std::to_string(needed);
        return {};
    }
    if (auto* box = qobject_cast<const QAbstractSpinBox*>(&widget)) {
        // The longest value the box can hold, with its suffix.
        if (box->width() < box->sizeHint().width())
            return "box showing \"" + box->text().toStdString() + "\" is " + std::to_string(box->width()) +
                   " wide and needs " + std::to_string(box->sizeHint().width());
        return {};
    }
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
            const int needed = metrics.horizontalAdvance(combo->itemText(i));
            if (field.width() < needed)
                return "choice \"" + combo->itemText(i).toStdString() + "\" has " + std::to_string(field.width()) +
                       " and needs " + std::to_string(needed);
        }
    }
    return {};
}

// Every cut text among the widget and its children.
std::string cutTexts(const QWidget& root) {
    std::string found = cut(root);
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        const std::string c = cut(*child);
        if (!c.empty())
            found += (found.empty() ? "" : "\n") + c;
    }
    return found;
}

// Why a window's title would be cut in a title bar; empty when it fits.
std::string cutTitle(const QWidget& window) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + QtUtils::kTitleBarButtonsWidth;
    if (window.width() < needed)
        return "title \"" + window.windowTitle().toStdString() + "\" has " + std::to_string(window.width()) +
               " and needs " + std::to_string(needed);
    return {};
}

class WholeTextsTest : public PanelProjectFixture {};

} // namespace

TEST_F(WholeTextsTest, PanelStripsShowTheirTextsWholeAtTheDefaultSizes) {
    makeProject(3);
    ASSERT_FALSE(HasFatalFailure());
    for (const ProjectPlaybackType timing : {ProjectPlaybackTypeFixed, ProjectPlaybackTypeCustom}) {
        project()->settings()->setPlaybackType(timing);
        for (const int width : kDockWidths) {
            SCOPED_TRACE(std::string(timing == ProjectPlaybackTypeFixed ? "fixed" : "custom") + " timing, " +
                         std::to_string(width) + " wide");
            QPanelTimelinePaletteWidget timeline;
            timeline.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
            timeline.resize(width, 200);
            QCoreApplication::processEvents();
            ASSERT_EQ(timeline.width(), width);
            EXPECT_EQ(cutTexts(timeline), "") << "Panel Timeline";

            QPanelControlPaletteWidget control;
            control.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
            control.resize(width, 30);
            control.updateUI();
            QCoreApplication::processEvents();
            ASSERT_EQ(control.width(), width);
            EXPECT_EQ(cutTexts(control), "") << "Panel Control";
        }
    }
}

TEST_F(WholeTextsTest, ThePreferencesTabletChoiceShowsItsRowsWhole) {
    QPreferencesDialog preferences(nullptr);
    preferences.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preferences));
    auto* tablet = preferences.findChild<QComboBox*>("generalTabletDriverSupportComboBox");
    ASSERT_NE(tablet, nullptr);
    ASSERT_TRUE(tablet->itemText(1).contains("Tablet Events through Qt (Default)")) << tablet->itemText(1).toStdString();
    tablet->setVisible(true);
    EXPECT_EQ(cut(*tablet), "");
}

TEST_F(WholeTextsTest, ModalDialogsAreWideEnoughForTheirTitles) {
    for (const char* title : {"New Asset Library:", "Asset Library Label:", "Select Track To Import:"}) {
        SCOPED_TRACE(title);
        QInputDialog dialog;
        dialog.setWindowTitle(QString::fromUtf8(title));
        dialog.setLabelText(QString::fromUtf8(title));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(cutTitle(dialog), "");
        dialog.hide();
    }
}

} // namespace WholeTextsTestCases
