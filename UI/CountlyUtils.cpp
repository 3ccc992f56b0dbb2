/*
 * Collects facts about the machine and hands them to the Countly singleton, then starts and stops
 * its session. startCountly gathers the device id, version, screen and renderer first, configures
 * the singleton next and starts it last. The id and the service's settings live in QSettings, so
 * the id carries over between runs. Messages from the library pass through countlyLogger into the
 * application's log.
 */
#include "UI/CountlyUtils.h"

#include "Core/Log.h"
#include "UI/MacQtUtils.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSettings>
#include <QSurfaceFormat>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace {

// The renderer of an offscreen 3.3 core context; empty when there is none.
std::string openGLRenderer()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOpenGLContext context;
    context.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    std::string renderer;
    // glGetString needs a current context, so if any of these steps fails the renderer stays empty
    // and startup goes on.
    if (context.create() && surface.isValid() && context.makeCurrent(&surface)) {
        if (const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)))
            renderer = text;
        context.doneCurrent();
    }
    return renderer;
}

} // namespace

std::string CountlyUtils::screenText(const QScreen* screen, const std::string& renderer)
{
    int width = 100;
    int height = 100;
    double ratio = 1.0;
    if (screen) {
        const QRect g = screen->geometry();
        // QRect's right edge is inclusive: 0 to 1919 is a width of 1920. With a height of 1080 and
        // ratio 2 the text begins "1920x1080x2.000000"; without a screen it begins
        // "100x100x1.000000".
        width = g.right() - g.left() + 1;
        height = g.bottom() - g.top() + 1;
        ratio = screen->devicePixelRatio();
    }
    char text[96];
    std::snprintf(text, sizeof text, "%dx%dx%f", width, height, ratio);
    return std::string(text) + "  :  " + renderer;
}

std::string CountlyUtils::logLine(cly::LogLevel level, const std::string& message)
{
    const char* name = "";
    switch (level) {
    case cly::DEBUG:
    case cly::INFO:
        // The empty string tells countlyLogger to write nothing.
        return std::string();
    case cly::WARNING: name = "WARNING"; break;
    case cly::ERROR: name = "ERROR"; break;
    case cly::FATAL: name = "FATAL"; break;
    }
    return std::string("Countly: ") + name + " \"" + message + "\"\n";
}

std::string CountlyUtils::deviceID()
{
    QSettings settings;
    QString id = settings.value(kDeviceIdKey).toString();
    // A missing setting reads as an empty string and fails the length test, so a first run creates
    // an id. Upper-case letters also cause replacement, which makes the installation count as a
    // new device.
    const bool wellFormed = id.size() == 32 && id == id.toLower() &&
                            std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit() || (c >= 'a' && c <= 'f'); });
    if (!wellFormed) {
        // Id128 writes 32 hex digits without braces or dashes, the form the check above accepts
        // next time.
        id = QUuid::createUuid().toString(QUuid::Id128);
        settings.setValue(kDeviceIdKey, id);
    }
    return id.toStdString();
}

void countlyLogger(cly::LogLevel level, const std::string& message)
{
    const std::string line = CountlyUtils::logLine(level, message);
    if (!line.empty())
        logStream() << line << std::flush;
}

void CountlyUtils::startCountly()
{
    const std::string device = deviceID();
    std::string appVersion;
    MacQtUtils::buildVersion(appVersion);
    const std::string renderer = openGLRenderer();
    const std::string carrier = screenText(QGuiApplication::primaryScreen(), renderer);

    auto& kit = cly::Countly::getInstance();
    // The screen and renderer text travels in the carrier metric, and the resolution before it is
    // left empty.
    kit.setMetrics(QSysInfo::prettyProductName().toStdString(), QSysInfo::productVersion().toStdString(),
                   QSysInfo::currentCpuArchitecture().toStdString(), "", carrier, appVersion);
    kit.setDeviceID(device, false);
    kit.setLogger(countlyLogger);
    kit.setMaxEvents(20);
    kit.setUpdateInterval(4000);

    logStream() << "START COUNTLY ANALYTICS..." << std::endl;

    // Never logged: the salt and key are the service's credentials.
    QSettings settings;
    kit.setSalt(settings.value(kSaltKey).toString().toStdString());
    // Comes after the setters, because the session it begins reports the metrics and device id set
    // by then.
    kit.start(settings.value(kAppKeyKey).toString().toStdString(),
              settings.value(kServerKey).toString().toStdString(), -1, true);
}

void CountlyUtils::stopCountly() { cly::Countly::getInstance().stop(); }
