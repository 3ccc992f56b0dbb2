#pragma once
// A floating or docked frame around one palette tab group, registered with
// the application object under its braced uuid while it is open. Floating,
// it shows a title bar; docked, only a small move handle.

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QString>

#include <string>

class QLabel;
class QPaletteTabWidget;
class QPaletteTitleBarWidget;
class QPaletteWidget;
class QToolButton;
class QWorkspacePaletteDockBaseWidget;

class QPaletteWindow : public QFrame {
    Q_OBJECT
public:
    // A new window around the tab group (which it adopts); a non-empty uuid
    // replaces the new one.
    static QPaletteWindow* create(QPaletteTabWidget* tabs, QWidget* parent, const std::string& uuid);
    ~QPaletteWindow() override;

    const QString& uuid() const { return m_uuid; }
    QPaletteTabWidget* tabWidget() const { return m_tabs; }
    QPaletteTitleBarWidget* titleBar() const { return m_titleBar; }
    QPaletteWidget* curentPageWidget() const;

    bool docked() const { return parentDock() != nullptr; }
    QWorkspacePaletteDockBaseWidget* parentDock() const;
    QSize sizeCorrected() const { return size(); }
    void overrideMove(const QPoint& position) { move(position); }
    void setDrag(const QPoint& offset);

    virtual void setWindowTitle(const QString& title);
    virtual void validateWindowGeometry();
    void setDockedChanged();
    void updateSize(int w, int h);
    void applyMinMaxSize();
    void updateUI();
    // Makes the window a parentless floating window again.
    void makeFloating();

    static Qt::WindowFlags floatingFlags();

public slots:
    void updatePosition();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QRect groupPlace(const QRect& inWindow, const QSize& window, bool isDocked);
    QPaletteWindow(QPaletteTabWidget* tabs, QWidget* parent);

    QString m_uuid;
    QPaletteTitleBarWidget* m_titleBar = nullptr;
    QPaletteTabWidget* m_tabs = nullptr;
    QPoint m_dragOffset;
    QWidget* m_inner = nullptr;
};

class QPaletteTitleBarWidget : public QWidget {
    Q_OBJECT
public:
    QPaletteTitleBarWidget(QWidget* parent, bool minimized);
    void setTitle(const QString& title);
    void setMinimized(bool minimized);
    bool minimized() const { return m_minimized; }
    void updateUI();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPaletteWindow* window() const;

    bool m_minimized = false;
    bool m_pressed = false;
    QPoint m_pressPosition;
    QPoint m_pressOffset;
    QLabel* m_moveHandle = nullptr;
    QToolButton* m_closeButton = nullptr;
    QString m_title;
    QLabel* m_titleLabel = nullptr;
};
