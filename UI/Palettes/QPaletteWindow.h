#pragma once
// A floating or docked frame around one palette tab group, registered with
// the application object under its braced uuid while it is open.

#include <QString>
#include <QWidget>

#include <string>

class QPaletteTabWidget;

class QPaletteWindow : public QWidget {
    Q_OBJECT
public:
    // A new window around the tab group (which it adopts) with that uuid.
    static QPaletteWindow* create(QPaletteTabWidget* tabs, QWidget* parent, const std::string& uuid);
    ~QPaletteWindow() override;

    const QString& uuid() const { return m_uuid; }
    QPaletteTabWidget* tabWidget() const { return m_tabs; }

protected:
    // Leaves the application's window registry.
    void closeEvent(QCloseEvent* event) override;

private:
    QPaletteWindow(QPaletteTabWidget* tabs, QWidget* parent, const std::string& uuid);

    QPaletteTabWidget* m_tabs = nullptr;
    QString m_uuid;
};
