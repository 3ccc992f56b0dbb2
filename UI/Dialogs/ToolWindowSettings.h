#pragma once
// What the small modeless tool windows of panel naming share: their window
// hints and small-font look, and their remembered position and size, kept
// per workspace layout under "UI/" + layout id + "/" + window name + "/".

#include <QDialog>
#include <QPoint>
#include <QString>

#include <string>

class QWidget;

namespace ToolWindowSettings {

// Where a window goes the first time it is shown in a layout.
inline constexpr QPoint kDefaultPosition{200, 200};

QString group(const std::string& workspace, const char* windowName);

// Title bar with a close button, above the other windows, the mini control
// size and the small fonts; withSpinBoxes adds the spin box font rule.
void applyLook(QWidget* window, bool withSpinBoxes);

// Removes the group and writes the settings file at once.
void reset(const QString& group);
// Moves the window to the stored position (default kDefaultPosition) and
// sizes it to the stored size (default its present size).
void load(QWidget* window, const QString& group);
void save(const QWidget* window, const QString& group);

} // namespace ToolWindowSettings

// The base of those windows: their remembered place and size, loaded when
// the window is shown and saved when it is hidden (then the application
// hears of a project change, as the windows' state may have changed it).
class QToolWindowDialog : public QDialog {
    Q_OBJECT
public:
    // className names the window in the log; settingsName is its group.
    QToolWindowDialog(QWidget* parent, const char* className, const char* settingsName);

    virtual void resetUISettings(const std::string& workspace);
    virtual void loadUISettings(const std::string& workspace);
    virtual void saveUISettings(const std::string& workspace);

protected:
    bool event(QEvent* event) override;

private:
    const char* m_className;
    const char* m_settingsName;
};
