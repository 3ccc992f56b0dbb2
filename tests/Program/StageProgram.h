#pragma once
// What the program tests of the stage share: a project whose panel has a
// selected cube on its stage, widgets waited for on the accessibility bus,
// Window > View Mode chosen by the mouse, and screenshots of the screen.

#include "AccessibleWidgets.h"
#include "QuarvelProcess.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace StageProgram {

// A project of one panel whose stage holds the primitive library's cube,
// scaled up and selected, on a background of (0.1, 0.12, 0.2); returns the
// project file's path. With a picture's path, the cube wears a material
// "Photo" whose diffuse map is that file.
std::string makeProject(const QString& folder, const QString& diffuseMap = QString());

// The first showing widget that matches and has a place on the screen;
// one with empty extents when none shows before the timeout.
AccessibleWidget waitFor(QuarvelProcess& quarvel, const AccessibleWidgets& widgets,
                         const std::function<bool(const AccessibleWidget&)>& matches, int timeoutMs);

// Window > View Mode > the entry, by the mouse; false when a menu or the
// entry never showed.
bool chooseViewMode(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& entry, int timeoutMs);

// True once the first stage view has its place in the window, in the
// program's log and on the X server under the point: it is made small and
// laid out a few turns after it first draws, and input that comes before
// lands on the window beneath it and is lost.
bool stageViewPlaced(const QuarvelProcess& quarvel, const QString& log, const QPoint& point);

// Brings the palette to the front of its tab group: a click on its tab
// when another is current (a click on the current tab would collapse the
// group); false when the tab never showed or never became current.
bool bringPaletteToFront(QuarvelProcess& quarvel, const AccessibleWidgets& widgets, const QString& paletteName,
                         int timeoutMs);

// The screen as the user sees it, saved as "<name>.png" beside the other
// road screenshots when a folder for them is given, else in the temporary
// folder; false when nothing was written.
bool screenshot(const QString& name);

// The opening the stage program tests share: the program started on the
// project of makeProject in "<home>/Staged", with the accessibility bus
// listening, its window shown. Skips where the program or the bus cannot
// run.
class StagedProgramTest : public ::testing::Test {
protected:
    void SetUp() override;

    QuarvelProcess quarvel;
    AccessibleWidgets widgets;
    std::string projectFile;
    QString window;
};

} // namespace StageProgram
