#pragma once
// File access without a sandbox: every path may be read and written, so the
// access questions answer yes at once, and choosing files and folders runs
// Qt's plain file dialogs. Dialogs run on the GUI thread.

#include "App/App/FileAccessUtils.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

class QFileAccessUtils : public FileAccessUtils {
public:
    QFileAccessUtils() = default;
    ~QFileAccessUtils() override = default;

    void stopAccess() override {}
    bool pathInSandbox(const std::string&) const override { return false; }
    bool isAllowedFileOrFolder(const std::string&, bool) override { return true; }
    bool allowFile(const std::string&, std::string&, const std::string&, bool) override { return true; }
    bool allowFolder(const std::string&, const std::string&, bool) override { return true; }

    bool openFile(const std::string& startPath, std::string& chosenPath, const std::string& filterName,
                  const std::string& filterPattern, const std::string& message) override;
    bool openFile(const std::string& startPath, std::string& chosenPath,
                  const std::map<std::string, std::string>& filters, const std::string& message) override;
    bool openFiles(const std::string& startPath, std::vector<std::string>& chosenPaths,
                   const std::string& filterName, const std::string& filterPattern,
                   const std::string& message) override;
    bool openFiles(const std::string& startPath, std::vector<std::string>& chosenPaths,
                   const std::map<std::string, std::string>& filters, const std::string& message) override;
    bool openFolder(const std::string& startPath, std::string& chosenPath, const std::string& message,
                    bool showDirsOnly) override;
    bool saveFile(const std::string& startPath, std::string& chosenPath, const std::string& filterName,
                  const std::string& filterPattern, const std::string& message) override;
    bool saveFile(const std::string& startPath, std::string& chosenPath,
                  const std::map<std::string, std::string>& filters, const std::string& message) override;

    // The dialogs' filter text for a map of extension to description: an
    // "All Supported (...)" line first when there is more than one type, then
    // "description (*.ext)" per type, in the map's order.
    static QString generateFileTypesString(const std::map<std::string, std::string>& types);
};
