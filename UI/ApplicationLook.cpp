/*
 * Builds the dark QPalette of the application from a few shared greys and one orange accent,
 * setting the same roles for the active, inactive and disabled groups.
 */
#include "UI/ApplicationLook.h"

#include <QColor>

namespace ApplicationLook {

QPalette darkPalette() {
    const QColor window(0x34, 0x34, 0x34);
    const QColor base(0x2c, 0x2c, 0x2c);
    const QColor alternateBase(0x3a, 0x3a, 0x3a);
    const QColor text(0xed, 0xed, 0xed);
    const QColor button(0x40, 0x40, 0x40);
    const QColor highlight(0xff, 0xaa, 0x00);
    const QColor link(QStringLiteral("#CDE6FF"));
    // Disabled text at about half the contrast of enabled text: dimmed, yet
    // still read against the window colour.
    const QColor disabledText(0x8a, 0x8a, 0x8a);
    // Hints in empty fields read against the darker field colour.
    const QColor placeholderText(0x9a, 0x9a, 0x9a);

    QPalette palette;
    // QPalette keeps a colour per group and role, so a role has to be set in all three. Active and
    // Inactive get equal values, so a window looks the same when it loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        // A disabled field takes the window colour, 0x34 instead of 0x2c, and so no longer stands
        // out as a place to type.
        palette.setColor(group, QPalette::Base, disabled ? window : base);
        palette.setColor(group, QPalette::AlternateBase, alternateBase);
        palette.setColor(group, QPalette::ToolTipBase, QColor(0x22, 0x22, 0x22));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, placeholderText);
        palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Light, QColor(0x60, 0x60, 0x60));
        palette.setColor(group, QPalette::Midlight, QColor(0x4a, 0x4a, 0x4a));
        palette.setColor(group, QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
        palette.setColor(group, QPalette::Dark, QColor(0x22, 0x22, 0x22));
        palette.setColor(group, QPalette::Shadow, QColor(0x10, 0x10, 0x10));
        // A selection in a disabled widget turns grey with dimmed text, as the orange with black
        // text would make it look active.
        palette.setColor(group, QPalette::Highlight, disabled ? QColor(0x3c, 0x3c, 0x3c) : highlight);
        palette.setColor(group, QPalette::HighlightedText, disabled ? disabledText : Qt::black);
        palette.setColor(group, QPalette::Link, link);
        // Visited links keep the colour of the others, so a click does not change how they look.
        palette.setColor(group, QPalette::LinkVisited, link);
    }
    return palette;
}

} // namespace ApplicationLook
