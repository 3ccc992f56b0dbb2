/*
 * Keeps Qt's stack of override cursors at one entry and remembers a type number for it. The
 * constructor picks the pixel scale first and then builds the picture cursors; a setter hands a
 * picture or a standard Qt shape to apply(), which empties the stack, pushes the new cursor and
 * records the type. Type and scale are shared by the whole process, so the static readers need no
 * instance, while the picture setters do, because the instance owns the pictures.
 */
#include "UI/CustomCursors.h"

#include "Core/Log.h"
#include "UI/MacQtUtils.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace {

// The one process-wide cursor state: the type of the last setter and the
// scale picked at construction. Main thread only.
int g_currentCursorType = 0;
// Stays 1 until a CustomCursors is constructed, so a call of qcursorFromPixmapStr() before that
// loads the 1x picture.
float g_cursorScale = 1.0f;

// A resource name without folder and "@2x" suffix, and the hot spot, which serves both densities.
struct Picture {
    const char* name;
    int hotX;
    int hotY;
};

// The 25 picture cursors, in the order of m_cursors.
constexpr Picture kPictures[25] = {
    {"CursorZoom", 9, 8},           {"CursorTranslate", 3, 2},     {"CursorDistort", 3, 2},
    {"CursorScaleV", 12, 12},       {"CursorScaleRL", 12, 12},     {"CursorScaleH", 12, 12},
    {"CursorScaleLR", 12, 12},      {"CursorRotateN", 12, 12},     {"CursorRotateNE", 12, 12},
    {"CursorRotateE", 12, 12},      {"CursorRotateSE", 12, 12},    {"CursorRotateS", 12, 12},
    {"CursorRotateSW", 12, 12},     {"CursorRotateW", 12, 12},     {"CursorRotateNW", 12, 12},
    {"CursorDot", 4, 4},            {"CursorCrossHair", 12, 12},   {"CursorSelectionTranslate", 3, 2},
    {"CursorEditRipple", 12, 12},   {"CursorEditRippleL", 12, 12}, {"CursorEditRippleR", 12, 12},
    {"CursorEditRoll", 12, 12},     {"CursorEditRollL", 12, 12},   {"CursorEditRollR", 12, 12},
    {"CursorEditRazor", 12, 12},
};

// Positions in kPictures and m_cursors, so the three must keep one order. They are not the numbers
// of CustomCursors::Type: RotateN is 7 here and 15 there. Inside the member functions a shared
// name such as Zoom means the Type, which is why the setters write PictureIndex:: before it;
// ScaleV and the other three scale pictures have names of their own.
enum PictureIndex {
    Zoom, Translate, Distort, ScaleV, ScaleRL, ScaleH, ScaleLR,
    RotateN, RotateNE, RotateE, RotateSE, RotateS, RotateSW, RotateW, RotateNW,
    Dot, CrossHair, SelectionTranslate, EditRipple, EditRippleL, EditRippleR,
    EditRoll, EditRollL, EditRollR, EditRazor,
};

} // namespace

CustomCursors::CustomCursors() {
    // Must be set before the loop, because qcursorFromPixmapStr() chooses the file by it.
    g_cursorScale = MacQtUtils::cursorHiDpiScale() ? 2.0f : 1.0f;
    for (int i = 0; i < 25; ++i) {
        const QString base = QStringLiteral(":/CursorIcons/") + QLatin1String(kPictures[i].name);
        // qcursorFromPixmapStr() returns a cursor the caller owns; reset() takes it over.
        m_cursors[i].reset(qcursorFromPixmapStr(base, base + QStringLiteral("@2x"), kPictures[i].hotX,
                                                kPictures[i].hotY));
    }
}

CustomCursors::~CustomCursors() = default;

float CustomCursors::cursorScale() {
    return g_cursorScale;
}

QCursor* CustomCursors::qcursorFromPixmapStr(const QString& path1x, const QString& path2x, int hotX, int hotY) {
    if (g_cursorScale > 1.0f && !path2x.isEmpty()) {
        QPixmap picture(path2x);
        // Makes the picture count as half its pixel size, so 48 pixels cover 24 logical ones and
        // the hot spot needs no scaling.
        picture.setDevicePixelRatio(2.0);
        return new QCursor(picture, hotX, hotY);
    }
    return new QCursor(QPixmap(path1x), hotX, hotY);
}

// A negative type leaves the recorded number alone; 0 and above replace it.
void CustomCursors::apply(const QCursor& cursor, int type) {
    // setOverrideCursor() pushes onto a stack. Were older entries left there, a single restore
    // would bring one of them back instead of the widgets' own cursors.
    while (QCursor* old = QGuiApplication::overrideCursor()) {
        logStream() << " popCursor " << int(old->shape()) << " ------------- \n";
        QGuiApplication::restoreOverrideCursor();
    }
    QGuiApplication::setOverrideCursor(cursor);
    logStream() << "CustomCursors::setCursor " << int(QGuiApplication::overrideCursor()->shape())
                << " ------------- \n";
    if (type >= 0)
        g_currentCursorType = type;
}

void CustomCursors::applyPicture(int index, int type) {
    apply(*m_cursors[index], type);
}

void CustomCursors::setDefaultCursor() {
    if (!QGuiApplication::overrideCursor())
        logStream() << "CustomCursors::popCursor NONE  ------------- \n";
    while (QCursor* old = QGuiApplication::overrideCursor()) {
        logStream() << "CustomCursors::popCursor " << int(old->shape()) << "\n";
        QGuiApplication::restoreOverrideCursor();
    }
    // Recorded here as well, so the type is right even if nobody asks for it before the next
    // setter.
    g_currentCursorType = Default;
}

int CustomCursors::currentCursorType() {
    // Other code may have restored the cursor without this class, which leaves the old type
    // behind. The reset is stored, not just returned, so a later override by such code reads as
    // Default and not as the old type.
    if (!QGuiApplication::overrideCursor())
        g_currentCursorType = Default;
    return g_currentCursorType;
}

QCursor* CustomCursors::currentCursor() {
    return QGuiApplication::overrideCursor();
}

void CustomCursors::setCurrentCursor(QCursor* cursor) {
    if (cursor)
        apply(*cursor, -1);
}

// The hands are standard Qt shapes, so they have no entry in m_cursors and the cursor scale does
// not touch them.
void CustomCursors::setHandOpenCursor() { apply(QCursor(Qt::OpenHandCursor), HandOpen); }
void CustomCursors::setHandCloseCursor() { apply(QCursor(Qt::ClosedHandCursor), HandClose); }
void CustomCursors::setZoomCursor() { applyPicture(PictureIndex::Zoom, Type::Zoom); }
void CustomCursors::setTranslateCursor() { applyPicture(PictureIndex::Translate, Type::Translate); }
void CustomCursors::setDistortCursor() { applyPicture(PictureIndex::Distort, Type::Distort); }
// Opposite directions share a picture: N and S use ScaleV, NE and SW ScaleRL, E and W ScaleH, SE
// and NW ScaleLR. The type still tells them apart, 7 for N and 11 for S.
void CustomCursors::setScaleCursorN() { applyPicture(ScaleV, ScaleN); }
void CustomCursors::setScaleCursorNE() { applyPicture(ScaleRL, ScaleNE); }
void CustomCursors::setScaleCursorE() { applyPicture(ScaleH, ScaleE); }
void CustomCursors::setScaleCursorSE() { applyPicture(ScaleLR, ScaleSE); }
void CustomCursors::setScaleCursorS() { applyPicture(ScaleV, ScaleS); }
void CustomCursors::setScaleCursorSW() { applyPicture(ScaleRL, ScaleSW); }
void CustomCursors::setScaleCursorW() { applyPicture(ScaleH, ScaleW); }
void CustomCursors::setScaleCursorNW() { applyPicture(ScaleLR, ScaleNW); }
void CustomCursors::setRotateCursorN() { applyPicture(PictureIndex::RotateN, Type::RotateN); }
void CustomCursors::setRotateCursorNE() { applyPicture(PictureIndex::RotateNE, Type::RotateNE); }
void CustomCursors::setRotateCursorE() { applyPicture(PictureIndex::RotateE, Type::RotateE); }
void CustomCursors::setRotateCursorSE() { applyPicture(PictureIndex::RotateSE, Type::RotateSE); }
void CustomCursors::setRotateCursorS() { applyPicture(PictureIndex::RotateS, Type::RotateS); }
void CustomCursors::setRotateCursorSW() { applyPicture(PictureIndex::RotateSW, Type::RotateSW); }
void CustomCursors::setRotateCursorW() { applyPicture(PictureIndex::RotateW, Type::RotateW); }
void CustomCursors::setRotateCursorNW() { applyPicture(PictureIndex::RotateNW, Type::RotateNW); }
// Brush and dot share both picture and type, so currentCursorType() gives 23 for either.
void CustomCursors::setBrushCursor() { applyPicture(PictureIndex::Dot, Type::Dot); }
void CustomCursors::setDotCursor() { applyPicture(PictureIndex::Dot, Type::Dot); }
void CustomCursors::setCrossHairCursor() { applyPicture(PictureIndex::CrossHair, Type::CrossHair); }
void CustomCursors::setSelectionTranslateCursor() {
    applyPicture(PictureIndex::SelectionTranslate, Type::SelectionTranslate);
}
void CustomCursors::setSplitVerticalCursor() { apply(QCursor(Qt::SplitVCursor), SplitVertical); }
void CustomCursors::setSplitHorizontalCursor() { apply(QCursor(Qt::SplitHCursor), SplitHorizontal); }
void CustomCursors::setEditRippleCursor() { applyPicture(PictureIndex::EditRipple, Type::EditRipple); }
void CustomCursors::setEditRippleLCursor() { applyPicture(PictureIndex::EditRippleL, Type::EditRippleL); }
void CustomCursors::setEditRippleRCursor() { applyPicture(PictureIndex::EditRippleR, Type::EditRippleR); }
void CustomCursors::setEditRollCursor() { applyPicture(PictureIndex::EditRoll, Type::EditRoll); }
void CustomCursors::setEditRollLCursor() { applyPicture(PictureIndex::EditRollL, Type::EditRollL); }
void CustomCursors::setEditRollRCursor() { applyPicture(PictureIndex::EditRollR, Type::EditRollR); }
void CustomCursors::setEditRazorCursor() { applyPicture(PictureIndex::EditRazor, Type::EditRazor); }
