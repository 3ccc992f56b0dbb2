#include "UI/QFileAccessUtils.h"

#include <QFileDialog>
#include <QStringList>

namespace {

QString caption(const std::string& message, const char* fallback)
{
    return message.empty() ? QString::fromUtf8(fallback) : QString::fromStdString(message);
}

} // namespace

QString QFileAccessUtils::generateFileTypesString(const std::map<std::string, std::string>& types)
{
    QString text;
    if (types.size() > 1) {
        QStringList patterns;
        for (const auto& type : types)
            patterns << "*." + QString::fromStdString(type.first);
        text += "All Supported (" + patterns.join(",") + ")\n";
    }
    QStringList lines;
    for (const auto& type : types)
        lines << QString::fromStdString(type.second) + " (*." + QString::fromStdString(type.first) + ")";
    text += lines.join("\n");
    return text;
}

bool QFileAccessUtils::openFile(const std::string& startPath, std::string& chosenPath, const std::string& filterName,
                                const std::string& filterPattern, const std::string& message)
{
    return openFile(startPath, chosenPath, singleFilter(filterName, filterPattern), message);
}

bool QFileAccessUtils::openFile(const std::string& startPath, std::string& chosenPath,
                                const std::map<std::string, std::string>& filters, const std::string& message)
{
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, caption(message, "Open file. Click 'Open' to continue."),
                                     QString::fromStdString(startPath), generateFileTypesString(filters));
    if (chosen.isEmpty())
        return false;
    chosenPath = chosen.toStdString();
    return true;
}

bool QFileAccessUtils::openFiles(const std::string& startPath, std::vector<std::string>& chosenPaths,
                                 const std::string& filterName, const std::string& filterPattern,
                                 const std::string& message)
{
    return openFiles(startPath, chosenPaths, singleFilter(filterName, filterPattern), message);
}

bool QFileAccessUtils::openFiles(const std::string& startPath, std::vector<std::string>& chosenPaths,
                                 const std::map<std::string, std::string>& filters, const std::string& message)
{
    const QStringList chosen =
        QFileDialog::getOpenFileNames(nullptr, caption(message, "Open files. Click 'Open' to continue."),
                                      QString::fromStdString(startPath), generateFileTypesString(filters));
    chosenPaths.clear();
    for (const QString& path : chosen)
        chosenPaths.push_back(path.toStdString());
    return !chosenPaths.empty();
}

bool QFileAccessUtils::openFolder(const std::string& startPath, std::string& chosenPath, const std::string& message,
                                  bool showDirsOnly)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, caption(message, "Open this folder with 'Quarvel'. Click 'Open' to continue."),
        QString::fromStdString(startPath), showDirsOnly ? QFileDialog::ShowDirsOnly : QFileDialog::Options());
    if (chosen.isEmpty())
        return false;
    chosenPath = chosen.toStdString();
    return true;
}

bool QFileAccessUtils::saveFile(const std::string& startPath, std::string& chosenPath, const std::string& filterName,
                                const std::string& filterPattern, const std::string& message)
{
    return saveFile(startPath, chosenPath, singleFilter(filterName, filterPattern), message);
}

bool QFileAccessUtils::saveFile(const std::string& startPath, std::string& chosenPath,
                                const std::map<std::string, std::string>& filters, const std::string& message)
{
    const QString chosen =
        QFileDialog::getSaveFileName(nullptr, caption(message, "Save file. Click 'Save' to continue."),
                                     QString::fromStdString(startPath), generateFileTypesString(filters));
    if (chosen.isEmpty())
        return false;
    chosenPath = chosen.toStdString();
    return true;
}
