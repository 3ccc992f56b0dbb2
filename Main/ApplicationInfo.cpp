#include "Main/ApplicationInfo.h"

#include "Base/FileSystem.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <iostream>
#include <string>

void setQApplicationInfo()
{
    QCoreApplication::setOrganizationName(kOrganisationName);
    QCoreApplication::setOrganizationDomain(kOrganisationDomain);
    QCoreApplication::setApplicationName(kApplicationName);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARVEL_VERSION));

    const std::string config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation).toStdString();
    if (config.empty())
        return;

    const std::string domain = QCoreApplication::organizationDomain().toStdString();
    const std::string application = QCoreApplication::applicationName().toStdString();
    const std::string path = config + "/" + G3D::FilePath::ext(domain) + "." + G3D::FilePath::base(domain) + "." +
                             application + ".settings";

    // Standard output, not the log: the line is there for whoever starts the
    // program, whatever the log sink.
    std::cout << "Quarvel Preference File: \"" << path << "\"." << std::endl;

    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(path));
}
