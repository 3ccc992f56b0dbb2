/*
 * Checks the new image dialog's starting size, the limits of its two spin boxes, and that its
 * single preset leaves the sizes alone.
 */
#include "UI/Dialogs/QNewImageDialog.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace QNewImageDialogTestCases {

TEST(QNewImageDialog, SizesStartAtFullHdAndAreHeldToTheirRange)
{
    QNewImageDialog dialog;
    EXPECT_EQ(dialog.widthSpinBox()->value(), 1920);
    EXPECT_EQ(dialog.heightSpinBox()->value(), 1080);
    EXPECT_EQ(dialog.widthSpinBox()->suffix(), " px");
    struct Case {
        int typed;
        int held;
    } cases[] = {{2, 4}, {4, 4}, {640, 640}, {99999, 99999}, {200000, 99999}};
    for (const Case& c : cases) {
        // A spin box clamps a value outside its range instead of refusing it: 2 becomes 4 and
        // 200000 becomes 99999.
        dialog.widthSpinBox()->setValue(c.typed);
        dialog.heightSpinBox()->setValue(c.typed);
        EXPECT_EQ(dialog.widthSpinBox()->value(), c.held) << c.typed;
        EXPECT_EQ(dialog.heightSpinBox()->value(), c.held) << c.typed;
    }
}

TEST(QNewImageDialog, ThePresetBoxOffersOnlyCustomAndChangesNothing)
{
    QNewImageDialog dialog;
    ASSERT_EQ(dialog.presetComboBox()->count(), 1);
    EXPECT_EQ(dialog.presetComboBox()->itemText(0), "Custom");
    dialog.widthSpinBox()->setValue(500);
    // The only item is already current, and choosing it again would send no signal, so the handler
    // is called directly.
    dialog.setResolutionComboBox(0);
    EXPECT_EQ(dialog.widthSpinBox()->value(), 500);
    EXPECT_EQ(dialog.heightSpinBox()->value(), 1080);
}

} // namespace QNewImageDialogTestCases
