#pragma once
// The timeline view's mouse: after every mouse event of the view it runs the
// view's tools on the view's members, then repaints when the marker line
// moved and sets the cursor the tools asked for. Main thread only.

class QPanelTimelineArea;

class QPanelTimelineAreaMouse {
public:
    explicit QPanelTimelineAreaMouse(QPanelTimelineArea* view);
    virtual ~QPanelTimelineAreaMouse() = default;

    void mouseUpdate();

    // Sets the application cursor of a cursor type: 0 default, 1 and 2 the
    // open and closed hand, 28 to 30 ripple, 31 to 33 roll, 34 razor. False,
    // changing nothing, for any other type.
    static bool applyCursor(int cursorType);

private:
    QPanelTimelineArea* m_view;
};
