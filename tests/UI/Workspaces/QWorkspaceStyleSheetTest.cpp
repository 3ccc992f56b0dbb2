// The workspace style sheet's text colours against the backgrounds they are
// drawn on: every rule that colours text or the ground under it keeps text
// at 4.5:1 or better, disabled text at 3:1 or better. A rule that sets only
// one of the two is read against the inherited other.

#include "UI/Workspaces/QWorkspaceStyleSheet.h"

#include "../../Support/Contrast.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <vector>

namespace QWorkspaceStyleSheetTestCases {

namespace {

// One style sheet block, with the selector trimmed but otherwise kept whole. A selector list such
// as "QLabel, QMenu" therefore stays one Rule and is not equal to "QMenu" in the comparisons
// below.
struct Rule {
    QString selector;
    QString declarations;
};

std::vector<Rule> rules(const QString& sheet)
{
    std::vector<Rule> found;
    static const QRegularExpression rule(QStringLiteral(R"(([^{}]+)\{([^{}]*)\})"));
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        found.push_back({match.captured(1).trimmed(), match.captured(2)});
    }
    return found;
}

// The colours a value paints: one colour, every stop of a gradient, or none
// for a transparent ground.
std::vector<QColor> colours(const QString& value)
{
    std::vector<QColor> found;
    // Accepts hex codes and rgb() with plain integers. For "rgb(10, 20, 30)", 15 characters long,
    // mid(4, 10) leaves "10, 20, 30" to be split at the commas.
    static const QRegularExpression colour(QStringLiteral(R"(#[0-9a-fA-F]{3,6}\b|rgb\(\s*\d+\s*,\s*\d+\s*,\s*\d+\s*\))"));
    for (auto it = colour.globalMatch(value); it.hasNext();) {
        QString text = it.next().captured(0);
        if (text.startsWith(QLatin1String("rgb"))) {
            const QStringList parts = text.mid(4, text.size() - 5).split(QLatin1Char(','));
            found.emplace_back(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
        } else {
            found.emplace_back(text);
        }
    }
    // A colour by name; "transparent" shows the ground beneath.
    const QString name = value.trimmed();
    // Names are tried only when no coded colour was found, and the whole value must be the name.
    // The alpha test drops "transparent", so the result stays empty and the caller falls back to
    // the inherited colour.
    if (found.empty() && QColor::isValidColorName(name) && QColor::fromString(name).alpha() > 0)
        found.push_back(QColor::fromString(name));
    return found;
}

// Returns the first declaration whose trimmed name matches exactly, so asking for "color" does not
// pick up "background-color". Splitting at the first colon keeps later colons in the value.
// nullopt means the property is absent, which the test treats as inherited.
std::optional<QString> property(const QString& declarations, const QString& name)
{
    for (const QString& declaration : declarations.split(QLatin1Char(';'))) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon > 0 && declaration.left(colon).trimmed() == name)
            return declaration.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

// Parts that draw no text: bars, grooves, handles, marks.
bool drawsText(const QString& selector)
{
    // These are substring matches, so "QComboBox::down-arrow" is left out while "QComboBox" itself
    // is still measured.
    for (const char* part : {"QScrollBar", "QSlider", "::chunk", "::indicator", "::handle", "::groove",
                             "::close-button", "::down-arrow", "::menu-indicator", "::tab-bar", "::pane",
                             "QProgressBar", "QFrame"})
        if (selector.contains(QLatin1String(part)))
            return false;
    return true;
}

} // namespace

// Works in two passes: the first finds the base colours for normal and disabled widgets, the
// second resolves a text and a ground for each rule and measures them. The base rules may
// therefore stand anywhere in the sheet.
TEST(QWorkspaceStyleSheetTest, EveryTextKeepsItsContrast)
{
    const std::vector<Rule> sheet = rules(workspaceStyleSheet());
    ASSERT_GT(sheet.size(), 30u);
    // What a rule without its own colours inherits.
    QColor text, ground, disabledText, disabledGround;
    for (const Rule& rule : sheet) {
        const auto c = property(rule.declarations, QStringLiteral("color"));
        const auto b = property(rule.declarations, QStringLiteral("background-color"));
        // Both base rules must set color and background-color to a readable colour, since the
        // values are taken here without a fallback.
        if (rule.selector == QLatin1String("QWidget")) {
            text = colours(*c).front();
            ground = colours(*b).front();
        } else if (rule.selector == QLatin1String("QWidget:disabled")) {
            disabledText = colours(*c).front();
            disabledGround = colours(*b).front();
        }
    }
    ASSERT_TRUE(text.isValid() && ground.isValid() && disabledText.isValid() && disabledGround.isValid());

    QStringList faults;
    int checked = 0;
    // Stay invalid until the plain "QMenu" rule has been read, so that rule has to come before the
    // menu rules that inherit from it.
    QColor menuText, menuGround;
    for (const Rule& rule : sheet) {
        if (!drawsText(rule.selector))
            continue;
        const bool disabled = rule.selector.contains(QLatin1String(":disabled"));
        // "QMenuBar" also starts with "QMenu" but takes its missing colours from QWidget, hence
        // the second test.
        const bool menu = rule.selector.startsWith(QLatin1String("QMenu")) &&
                          !rule.selector.startsWith(QLatin1String("QMenuBar"));
        const auto c = property(rule.declarations, QStringLiteral("color"));
        auto b = property(rule.declarations, QStringLiteral("background-color"));
        if (!b)
            b = property(rule.declarations, QStringLiteral("background"));
        if (!c && !b)
            continue;
        std::vector<QColor> texts = c ? colours(*c) : std::vector<QColor>{};
        std::vector<QColor> grounds = b ? colours(*b) : std::vector<QColor>{};
        // The menu colour wins over the disabled one: "QMenu::item:disabled" without a color is
        // read with menuText, yet against the 3:1 limit.
        if (texts.empty())
            texts = {menu && menuText.isValid() ? menuText : disabled ? disabledText : text};
        if (grounds.empty())
            grounds = {menu && menuGround.isValid() ? menuGround : disabled ? disabledGround : ground};
        if (rule.selector == QLatin1String("QMenu")) {
            menuText = texts.front();
            menuGround = grounds.front();
        }
        const double least = disabled ? 3.0 : 4.5;
        // Each text meets each ground, so one text on a two-stop gradient counts as two checks.
        // Failures are collected so that a single run reports them all.
        for (const QColor& t : texts)
            for (const QColor& g : grounds) {
                ++checked;
                const double ratio = Contrast::ratio(t, g);
                if (ratio < least)
                    faults << QStringLiteral("%1: %2 on %3 is %4:1")
                                  .arg(rule.selector, t.name(), g.name())
                                  .arg(ratio, 0, 'f', 2);
            }
    }
    // Guards against a pass in which nearly every rule was skipped and no fault could show up.
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace QWorkspaceStyleSheetTestCases
