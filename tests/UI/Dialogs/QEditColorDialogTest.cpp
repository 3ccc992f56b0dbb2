// The edit colour dialog: the colour button shows the stored colour in 8
// bits, truncated, and a colour picked with the colour dialog keeps a label
// typed before it.

#include "UI/Dialogs/QEditColorDialog.h"

#include "../TestWorkspaceWidget.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace QEditColorDialogTestCases {

// Checks how the edit colour dialog turns a G3D::Color3 into the button's style sheet, and how a
// picked colour comes back into the dialog. Values go in through setColor() and setLabel() and
// reach the widgets with updateUI(), so both tests call it after the setters. The picker is
// answered by a runner set on the test workspace, which lets the click run without a user.
TEST(EditColourDialog, ButtonShowsTheColourTruncatedToEightBits) {
    const struct {
        G3D::Color3 colour;
        const char* name;
    } cases[] = {
        {G3D::Color3(1.0f, 0.0f, 0.0f), "#ff0000"},
        {G3D::Color3(0.999f, 0.999f, 0.0f), "#fefe00"},
        {G3D::Color3(1.5f, 0.5f, 0.5f), "#000000"},
        {G3D::Color3(0.2f, 0.4f, 0.6f), "#336699"},
    };
    // Worked values: 0.999 * 255 = 254.7 is cut to 254 = fe, where rounding would give ff; 0.2,
    // 0.4 and 0.6 give 51, 102 and 153 = 33, 66 and 99. One component above 1 turns the whole
    // colour black.
    for (const auto& c : cases) {
        QEditColorDialog dialog(nullptr);
        dialog.setColor(c.colour);
        dialog.updateUI();
        const QString sheet = dialog.findChild<QPushButton*>("pushButton")->styleSheet();
        EXPECT_TRUE(sheet.contains(QStringLiteral("background-color : %1;").arg(c.name))) << sheet.toStdString();
    }
}

TEST(EditColourDialog, PickingAColourKeepsATypedLabel) {
    QWorkspaceWindow window;
    TestWorkspaceWidget workspace(&window);
    QEditColorDialog dialog(nullptr);
    dialog.setLabel("Old");
    dialog.setColor(G3D::Color3(0, 0, 0));
    dialog.updateUI();
    auto* line = dialog.findChild<QLineEdit*>("lineEdit");
    ASSERT_EQ(line->text(), "Old");
    // With the old text selected, the typed keys replace "Old" instead of being added to it.
    line->selectAll();
    QTest::keyClicks(line, "Typed");

    QColor offered;
    workspace.setDialogRunner([&](QDialog& d) {
        auto* picker = qobject_cast<QColorDialog*>(&d);
        if (!picker)
            return int(QDialog::Rejected);
        offered = picker->currentColor();
        picker->setCurrentColor(QColor(51, 102, 255));
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
    // The picker has to open on the stored colour, here black.
    EXPECT_EQ(offered, QColor(0, 0, 0));
    EXPECT_EQ(dialog.label(), "Typed");
    EXPECT_EQ(line->text(), "Typed");
    EXPECT_EQ(dialog.color(), G3D::Color3(51 / 255.0f, 102 / 255.0f, 1.0f));

    // A cancelled picker changes nothing.
    workspace.setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.color(), G3D::Color3(51 / 255.0f, 102 / 255.0f, 1.0f));
    EXPECT_EQ(dialog.label(), "Typed");
}

} // namespace QEditColorDialogTestCases
