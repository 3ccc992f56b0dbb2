#include "Main/GLProbe.h"

#include "Core/Log.h"

#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <cstdlib>
#include <string>

namespace {

constexpr double kMinimumVersion = 3.3;
const char* const kErrorTitle = "Quarvel: Error";

void showCritical(const QString& text)
{
    logStream() << "OpenGL check failed: " << text.toStdString() << std::endl;
    QMessageBox::critical(nullptr, kErrorTitle, text, QMessageBox::Ok);
}

} // namespace

double glVersionNumber(const char* text)
{
    if (!text)
        return 0.0;
    const std::string head = std::string(text).substr(0, 4);
    return std::atof(head.c_str());
}

QString glVersionMessage(double glVersion, double glslVersion)
{
    return QString("Non Valid OpenGL Driver Version found.\n\n"
                   "Check you have a supported graphics processor (GPU) and an up to date graphics processor "
                   "driver installed.\n\n"
                   "Required Minimum Versions:\nOpenGL: 3.3, GLSL: 3.3\n\n"
                   "Provided Versions:\nOpenGL: ") +
           QString::number(glVersion, 'g', 6) + ", GLSL: " + QString::number(glslVersion, 'g', 6);
}

bool probeOpenGL()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);

    QOpenGLContext context;
    context.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();

    // A context that cannot be made current has no renderer to ask.
    const bool current = context.create() && surface.isValid() && context.makeCurrent(&surface);
    QOpenGLFunctions* gl = current ? context.functions() : nullptr;
    const char* renderer = gl ? reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER)) : nullptr;

    bool verdict = false;
    QString message;
    if (!renderer) {
        message = "No Valid OpenGL Driver found.\n\n"
                  "Check you have a supported graphics processor (GPU) and an up to date graphics processor "
                  "driver installed.\n\n";
    } else {
        const double glVersion = glVersionNumber(reinterpret_cast<const char*>(gl->glGetString(GL_VERSION)));
        logStream() << "OpenGL renderer: \"" << renderer << "\", version " << glVersion << std::endl;
        if (glVersion < kMinimumVersion) {
            message = glVersionMessage(glVersion, 0.0);
        } else {
            const double glslVersion =
                glVersionNumber(reinterpret_cast<const char*>(gl->glGetString(GL_SHADING_LANGUAGE_VERSION)));
            if (glslVersion >= kMinimumVersion)
                verdict = true;
            else
                message = glVersionMessage(glVersion, glslVersion);
        }
    }
    if (current)
        context.doneCurrent();
    if (!verdict)
        showCritical(message);
    return verdict;
}
