#pragma once
// The application's cursors. Every cursor is applied as the application's
// single override cursor, so whatever widget lies under the pointer shows it
// and one setDefaultCursor() brings the normal arrow back. Each setter also
// records a type number that callers read back (currentCursorType).
//
// Main thread only.

#include <QString>

#include <array>
#include <memory>

class QCursor;

class CustomCursors {
public:
    // Type numbers, as recorded by the setters; 3 is unused.
    enum Type : int {
        Default = 0,
        HandOpen = 1,
        HandClose = 2,
        Zoom = 4,
        Translate = 5,
        Distort = 6,
        ScaleN = 7,
        ScaleNE = 8,
        ScaleE = 9,
        ScaleSE = 10,
        ScaleS = 11,
        ScaleSW = 12,
        ScaleW = 13,
        ScaleNW = 14,
        RotateN = 15,
        RotateNE = 16,
        RotateE = 17,
        RotateSE = 18,
        RotateS = 19,
        RotateSW = 20,
        RotateW = 21,
        RotateNW = 22,
        Dot = 23,
        CrossHair = 24,
        SelectionTranslate = 25,
        SplitVertical = 26,
        SplitHorizontal = 27,
        EditRipple = 28,
        EditRippleL = 29,
        EditRippleR = 30,
        EditRoll = 31,
        EditRollL = 32,
        EditRollR = 33,
        EditRazor = 34,
    };

    // Picks the @2x pictures when a screen is high-density, then builds the
    // picture cursors. Needs the application object's screens.
    CustomCursors();
    virtual ~CustomCursors();

    CustomCursors(const CustomCursors&) = delete;
    CustomCursors& operator=(const CustomCursors&) = delete;

    void setDefaultCursor();
    void setHandOpenCursor();
    void setHandCloseCursor();
    void setZoomCursor();
    void setTranslateCursor();
    void setDistortCursor();
    void setScaleCursorN();
    void setScaleCursorNE();
    void setScaleCursorE();
    void setScaleCursorSE();
    void setScaleCursorS();
    void setScaleCursorSW();
    void setScaleCursorW();
    void setScaleCursorNW();
    void setRotateCursorN();
    void setRotateCursorNE();
    void setRotateCursorE();
    void setRotateCursorSE();
    void setRotateCursorS();
    void setRotateCursorSW();
    void setRotateCursorW();
    void setRotateCursorNW();
    void setBrushCursor();
    void setDotCursor();
    void setCrossHairCursor();
    void setSelectionTranslateCursor();
    void setSplitVerticalCursor();
    void setSplitHorizontalCursor();
    void setEditRippleCursor();
    void setEditRippleLCursor();
    void setEditRippleRCursor();
    void setEditRollCursor();
    void setEditRollLCursor();
    void setEditRollRCursor();
    void setEditRazorCursor();

    // 0 whenever the application has no override cursor, also when other
    // code removed it; else the type of the last setter.
    static int currentCursorType();
    // The application's override cursor, or null.
    static QCursor* currentCursor();
    // Applies the cursor as the only override; the type stays. Null is ignored.
    static void setCurrentCursor(QCursor* cursor);

    // The @2x picture at ratio 2 when the cursor scale is above 1 and the
    // @2x path is given, else the 1x picture; hot spot in logical pixels.
    static QCursor* qcursorFromPixmapStr(const QString& path1x, const QString& path2x, int hotX,
                                         int hotY);

    // 2 when a screen was high-density at construction, else 1.
    static float cursorScale();

private:
    void applyPicture(int index, int type);
    static void apply(const QCursor& cursor, int type);

    // The 25 picture cursors, in the order of the type numbers.
    std::array<std::unique_ptr<QCursor>, 25> m_cursors;
};
