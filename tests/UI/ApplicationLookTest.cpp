/*
 * Checks that the dark look reaches real widgets and that its text stays readable. The first test
 * reads the palettes of a message box and a menu without applying the look itself, so it depends
 * on the application having it already. The other two take the palette straight from
 * ApplicationLook and compare contrast ratios per colour group, so they need no widget.
 */
#include "UI/ApplicationLook.h"

#include "UI/QCustomApplication.h"

#include "../Support/Contrast.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMessageBox>

namespace ApplicationLookTestCases {

TEST(ApplicationLookTest, DialogsMenusAndMessageBoxesGetTheDarkColours) {
    QMessageBox box(QMessageBox::Information, "", "Saved.");
    QMenu menu;
    // The casts give both pointers one type, without which the braced list would not deduce.
    for (QWidget* widget : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&menu)}) {
        const QPalette& p = widget->palette();
        // Black on white would pass the contrast check below as well, so these luminance bounds
        // are what require a dark background.
        EXPECT_LT(Contrast::luminance(p.color(QPalette::Window)), 0.05) << widget->metaObject()->className();
        EXPECT_LT(Contrast::luminance(p.color(QPalette::Base)), 0.05) << widget->metaObject()->className();
        EXPECT_GT(Contrast::ratio(p.color(QPalette::WindowText), p.color(QPalette::Window)), 7.0);
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Link), QColor("#CDE6FF"));
}

TEST(ApplicationLookTest, DisabledTextAndMarksStayReadable) {
    const QPalette p = ApplicationLook::darkPalette();
    const struct {
        QPalette::ColorGroup group;
        QPalette::ColorRole text;
        QPalette::ColorRole back;
        double least;
    } cases[] = {
        {QPalette::Disabled, QPalette::WindowText, QPalette::Window, 3.0},
        {QPalette::Disabled, QPalette::ButtonText, QPalette::Button, 3.0},
        {QPalette::Disabled, QPalette::Text, QPalette::Base, 3.0},
        {QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, 7.0},
        {QPalette::Active, QPalette::Highlight, QPalette::Window, 3.0},
        {QPalette::Active, QPalette::Text, QPalette::Base, 7.0},
    };
    for (const auto& c : cases)
        EXPECT_GE(Contrast::ratio(p.color(c.group, c.text), p.color(c.group, c.back)), c.least) << int(c.text);
    // Disabled text reads as disabled.
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::WindowText), p.color(QPalette::Active, QPalette::WindowText));
}

TEST(ApplicationLookTest, EveryTextRoleKeepsItsContrastInEveryGroup) {
    const QPalette p = ApplicationLook::darkPalette();
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},         {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase},        {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::PlaceholderText, QPalette::Base},      {QPalette::Link, QPalette::Base},
    };
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Active text that the test above holds to 7 is held to 4.5 here. What this loop adds is
        // the Inactive group and further roles, such as tool tips, placeholders and links.
        const double least = group == QPalette::Disabled ? 3.0 : 4.5;
        for (const auto& [text, back] : pairs)
            EXPECT_GE(Contrast::ratio(p.color(group, text), p.color(group, back)), least)
                << "group " << int(group) << ", role " << int(text) << " on " << int(back);
    }
}

} // namespace ApplicationLookTestCases
