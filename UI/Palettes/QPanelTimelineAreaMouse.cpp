#include "UI/Palettes/QPanelTimelineAreaMouse.h"

#include "UI/Palettes/QPanelTimelineArea.h"
#include "UI/QCustomApplication.h"

QPanelTimelineAreaMouse::QPanelTimelineAreaMouse(QPanelTimelineArea* view) : m_view(view) {}

void QPanelTimelineAreaMouse::mouseUpdate()
{
    const int cursorType = m_view->cursorType;
    const int markerLineX = m_view->markerLineX;
    m_view->cursorType = 0;
    m_view->markerLineX = -1;
    // The tools of the timeline, each acting on its own rows, come here in
    // the order of the palette's tool numbers.
    if (m_view->markerLineX != markerLineX)
        m_view->update();
    if (m_view->cursorType != cursorType)
        applyCursor(m_view->cursorType);
}

bool QPanelTimelineAreaMouse::applyCursor(int cursorType)
{
    if (!g_customApplication)
        return false;
    CustomCursors& cursors = g_customApplication->cursors();
    switch (cursorType) {
    case 0: cursors.setDefaultCursor(); return true;
    case 1: cursors.setHandOpenCursor(); return true;
    case 2: cursors.setHandCloseCursor(); return true;
    case 28: cursors.setEditRippleCursor(); return true;
    case 29: cursors.setEditRippleLCursor(); return true;
    case 30: cursors.setEditRippleRCursor(); return true;
    case 31: cursors.setEditRollCursor(); return true;
    case 32: cursors.setEditRollLCursor(); return true;
    case 33: cursors.setEditRollRCursor(); return true;
    case 34: cursors.setEditRazorCursor(); return true;
    default: return false;
    }
}
