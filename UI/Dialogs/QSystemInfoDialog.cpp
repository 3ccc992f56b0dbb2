/*
 * Gathers facts about the machine and lays them out as indented plain text for the dialog to show.
 * The one-argument generateText collects the OpenGL texts with probeGL and the monitors with
 * screens, then hands both to the longer overload, which does the layout. That split lets a report
 * be written from given values without touching a driver or a display. The constructor runs the
 * chain once and puts the result into the text browser, and the copy button reads it back from
 * there.
 */
#include "UI/Dialogs/QSystemInfoDialog.h"
#include "ui_QSystemInfoDialog.h"

#include "Base/System.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/MacQtUtils.h"
#include "UI/QCustomApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>

#include <cstdlib>
#include <sstream>
#include <string>

QString operatingSystemDescription() {
    return QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
}

namespace {

// glGetString returns null when it fails, for instance for a name the context does not know.
// Building a std::string from null is undefined behaviour, so null becomes an empty text here.
std::string glString(QOpenGLFunctions* gl, GLenum name) {
    const GLubyte* text = gl->glGetString(name);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The number a version text starts with ("2.1 Mesa 22.3" gives 2.1); false
// when it does not start with one.
bool leadingVersion(const std::string& text, double& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    value = std::strtod(start, &end);
    // strtod by itself would also take leading blanks, a sign, "inf" or "nan", so the first
    // character must be a digit as well. "OpenGL ES 3.2" gives false. Where the C locale has a
    // decimal comma, "2.1" reads as 2, which still passes the 2.0 test in generateText.
    return end != start && text[0] >= '0' && text[0] <= '9';
}

void writeRect(std::ostream& out, const QRect& r) {
    out << "x=" << r.x() << " y=" << r.y() << " | w=" << r.width() << " h=" << r.height();
}

} // namespace

QSystemInfoDialog::QSystemInfoDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_SystemInfoDialog>()) {
    m_ui->setupUi(this);
    std::ostringstream report;
    generateText(report);
    // Set as plain text, so that a "<" in a driver or monitor name is shown as it is and not taken
    // for markup.
    m_ui->textBrowser->setPlainText(QString::fromUtf8(report.str().c_str()));
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));
    // The action role neither accepts nor rejects the dialog, so the window stays open after
    // copying.
    QPushButton* copy = m_ui->buttonBox->addButton(tr("Copy Text"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyTextButton"));
    connect(copy, &QPushButton::released, this, &QSystemInfoDialog::setCopyButton);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
QSystemInfoDialog::~QSystemInfoDialog() = default;

void QSystemInfoDialog::setCopyButton() {
    // Clipboard mode is the ordinary copy-and-paste clipboard, not the mouse selection that X11
    // keeps apart.
    QGuiApplication::clipboard()->setText(m_ui->textBrowser->toPlainText(), QClipboard::Clipboard);
}

QSystemInfoDialog::GLInfo QSystemInfoDialog::probeGL() {
    GLInfo info;
    QSurfaceFormat format;
    // The format has to be set on context and surface before either is created; later changes
    // would not reach them.
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    // The order matters: makeCurrent needs a created context and a valid surface, and glGetString
    // needs a current context. If one step fails, info keeps its defaults, with available false
    // and the texts empty.
    if (context.create() && surface.isValid() && context.makeCurrent(&surface)) {
        QOpenGLFunctions* gl = context.functions();
        info.available = true;
        info.version = glString(gl, GL_VERSION);
        info.shadingVersion = glString(gl, GL_SHADING_LANGUAGE_VERSION);
        info.vendor = glString(gl, GL_VENDOR);
        info.renderer = glString(gl, GL_RENDERER);
        // Released while the surface still exists, since the surface is destroyed just below.
        context.doneCurrent();
    }
    surface.destroy();
    return info;
}

std::vector<QSystemInfoDialog::ScreenInfo> QSystemInfoDialog::screens() {
    std::vector<ScreenInfo> out;
    for (QScreen* screen : QGuiApplication::screens()) {
        ScreenInfo s;
        s.name = screen->name();
        s.geometry = screen->geometry();
        s.devicePixelRatio = screen->devicePixelRatio();
        // Kept as the number of Qt's orientation enum, so the report prints 2 for a landscape
        // screen and not a word.
        s.orientation = int(screen->orientation());
        s.refreshRate = screen->refreshRate();
        s.virtualGeometry = screen->virtualGeometry();
        s.availableGeometry = screen->availableGeometry();
        s.physicalDotsPerInch = screen->physicalDotsPerInch();
        s.logicalDotsPerInch = screen->logicalDotsPerInch();
        s.physicalSize = screen->physicalSize();
        out.push_back(s);
    }
    return out;
}

void QSystemInfoDialog::generateText(std::ostream& out) { generateText(out, probeGL(), screens()); }

// Only the OpenGL texts and the monitors come from the arguments; program version, file name, Qt,
// system and processor are still read from the running process.
void QSystemInfoDialog::generateText(std::ostream& out, const GLInfo& gl, const std::vector<ScreenInfo>& screens) {
    std::string version;
    MacQtUtils::buildVersion(version);
    const G3D::System& system = G3D::System::instance();
    out << "\n";
    out << "  " << std::string(110, '-') << "\n";
    out << "\n";
    out << "  Quarvel Version: " << version << "\n";
    out << "\n";
    out << "  Program Filename: " << G3D::System::currentProgramFilename() << "\n";
    out << "\n";
    out << "  Qt Compiled Version: " << QT_VERSION_STR << "\n";
    out << "  Qt Runtime Version: " << qVersion() << "\n";
    out << "\n";
    out << "  Operating System: " << operatingSystemDescription().toStdString() << "\n";
    out << "\n";
    out << "  CPU: \n";
    out << "    Speed MHz: " << system.cpuSpeedMHz() << "\n";
    out << "    Cores: " << system.numCores() << "\n";
    out << "    Architecture: " << system.cpuArchitecture() << "\n";
    out << "\n";
    out << "  Current GPU Info (via OpenGL):\n";
    if (!gl.available) {
        out << "    Version: unavailable\n";
    } else {
        out << "    Version: " << gl.version << "\n";
        double number = 0.0;
        // The shading language query came with OpenGL 2.0, so older drivers have nothing to print.
        // "2.1 Mesa 22.3" prints the line; "1.4" and a text that starts with a word leave it out.
        if (leadingVersion(gl.version, number) && number >= 2.0)
            out << "    Shader Version: " << gl.shadingVersion << "\n";
        out << "    Driver Vendor: " << gl.vendor << "\n";
        out << "    Driver Renderer: " << gl.renderer << "\n";
    }
    out << "\n";
    out << "\n";
    out << "  Monitors:\n";
    // Monitors are numbered from 0 in list order; an empty list leaves just the heading.
    for (size_t i = 0; i < screens.size(); ++i) {
        const ScreenInfo& s = screens[i];
        out << "    #" << i << ": " << s.name.toStdString() << "\n";
        out << "      Geometry: ";
        writeRect(out, s.geometry);
        out << "\n";
        out << "      Device Pixel Ratio: " << s.devicePixelRatio << "\n";
        out << "      Orientation : " << s.orientation << "\n";
        out << "      RefreshRate : " << s.refreshRate << "\n";
        out << "      VirtualGeometry: ";
        writeRect(out, s.virtualGeometry);
        out << "\n";
        out << "      AvailableGeometry : ";
        writeRect(out, s.availableGeometry);
        out << "\n";
        out << "      PhysicalDotsPerInch: " << s.physicalDotsPerInch << "\n";
        out << "      LogicalDotsPerInch: " << s.logicalDotsPerInch << "\n";
        out << "      PhysicalSize : w=" << s.physicalSize.width() << " h=" << s.physicalSize.height() << "\n";
    }
    out << "\n";
}
