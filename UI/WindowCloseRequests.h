#pragma once
// Sees the close requests that the window system sends a top-level window
// (an X client message WM_PROTOCOLS / WM_DELETE_WINDOW, what a window
// manager's close button sends) before Qt handles them. Qt drops a close
// request for a window that a modal window blocks, so the application keeps
// one that arrives while its busy sheet runs and honours it afterwards.
// Does nothing on platforms other than X11.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

class WindowCloseRequests : public QAbstractNativeEventFilter {
public:
    // onRequest gets the native id of the window asked to close. Lets every
    // event go on to Qt.
    explicit WindowCloseRequests(std::function<void(WId)> onRequest);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether message (an "xcb_generic_event_t") is a close request, with
    // the atoms the display gives WM_PROTOCOLS and WM_DELETE_WINDOW; gives
    // the window asked. False for anything else.
    static bool isCloseRequest(const QByteArray& eventType, const void* message, uint32_t protocolsAtom,
                               uint32_t deleteAtom, WId& window);

private:
    // Looked up once on the application's X connection; false without one.
    bool atoms();

    std::function<void(WId)> m_onRequest;
    bool m_looked = false;
    uint32_t m_protocols = 0;
    uint32_t m_delete = 0;
};

// Top-level windows whose close request came while a modal window blocked
// them (a dialog under a busy sheet): each is closed once it is unblocked,
// as the user asked. A window deleted meanwhile is forgotten.
class KeptCloseRequests : public QObject {
public:
    // Finds the shown top-level widget of this native id other than the
    // modal one; false when there is none.
    bool keep(WId window);
    void keep(QWidget* window);
    size_t kept() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<QWidget>> m_windows;
};
