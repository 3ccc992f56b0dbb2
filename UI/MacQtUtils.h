#pragma once
// Reaches from a widget to its native window and to the program's bundle.
// On Linux the native-window controls are no-ops (there is no style mask,
// appearance or shadow to set), bundle paths come from the engine base, and
// the few questions with a Qt answer (screens, mouse buttons, highlight
// colour, revealing a file) are answered through Qt.

#include <QColor>
#include <QSize>

#include <string>

class QDBusConnection;
class QWidget;

class MacQtUtils {
public:
    enum WindowApperance : int { Aqua = 0, DarkAqua = 1, VibrantLight = 2, VibrantDark = 3 };

    static void setWindowResizable(QWidget*) {}
    static void setHidesOnDeactivate(QWidget*) {}
    static void setWindowApperance(QWidget*, WindowApperance) {}
    static void setContentMaxSize(QWidget*, const QSize&) {}
    static void setContentMinSize(QWidget*, const QSize&) {}

    // The program's resource folder (Resources beside the executable's folder).
    static void getResourcePath(std::string& out);
    // The application's version text, "0" when it has none.
    static void buildVersion(std::string& out);
    // The version's last number part; 0 when there is none.
    static int buildNumber();
    // Whether the left mouse button is down right now.
    static bool isMousePressedLeft();
    // Asks the desktop's file manager, on the session bus, to show the item
    // selected in its folder; opens the folder with the desktop's opener when
    // none answers, and tells the user the folder's path when that fails too.
    static void highlightInFinder(const std::string& path);
    // The same request on the given bus.
    static void highlightInFileManager(const std::string& path, const QDBusConnection& bus);
    // True when any screen's pixel ratio is above 1.01; each is logged.
    static bool cursorHiDpiScale();
    // The style's highlight colour (red, green and blue; alpha untouched);
    // false when there is no application palette to ask.
    static bool systemHighlightColor(QColor& color);
};
