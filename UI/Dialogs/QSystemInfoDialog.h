#pragma once
// The System Information window: a plain-text report on the program, Qt,
// the operating system, the processor, the OpenGL driver and every monitor,
// with a "Copy Text" button. The report is built once, at construction.

#include <QDialog>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <memory>
#include <ostream>
#include <vector>

class Ui_SystemInfoDialog;

// The distribution's name and the kernel's version, as the report shows
// them ("Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64").
QString operatingSystemDescription();

class QSystemInfoDialog : public QDialog {
    Q_OBJECT
public:
    // The four texts of the OpenGL probe; available is false when no 3.3
    // core context could be made current.
    struct GLInfo {
        bool available = false;
        std::string version;
        std::string shadingVersion;
        std::string vendor;
        std::string renderer;
    };
    // What the report says of one screen.
    struct ScreenInfo {
        QString name;
        QRect geometry;
        double devicePixelRatio = 1.0;
        int orientation = 0;
        double refreshRate = 0.0;
        QRect virtualGeometry;
        QRect availableGeometry;
        double physicalDotsPerInch = 0.0;
        double logicalDotsPerInch = 0.0;
        QSizeF physicalSize;
    };

    explicit QSystemInfoDialog(QWidget* parent);
    ~QSystemInfoDialog() override;

    // The report of this machine: probes OpenGL (GUI thread only) and reads
    // the screens.
    static void generateText(std::ostream& out);
    // The report from the given OpenGL texts and screens.
    static void generateText(std::ostream& out, const GLInfo& gl, const std::vector<ScreenInfo>& screens);

    // A 3.3 core context on an offscreen surface, made only for the report
    // and destroyed again; no context is current afterwards.
    static GLInfo probeGL();
    static std::vector<ScreenInfo> screens();

public slots:
    void setCopyButton();

private:
    std::unique_ptr<Ui_SystemInfoDialog> m_ui;
};
