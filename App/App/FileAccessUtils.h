#pragma once
// File dialogs and file access as the libraries below the interface ask for
// them. The interface implements it with plain dialogs; there is no
// sandboxed access on this platform.

#include <map>
#include <string>
#include <vector>

class FileAccessUtils {
public:
    virtual ~FileAccessUtils();

    // Gives up every file and folder access granted so far.
    virtual void stopAccess() = 0;
    // Whether the path lies inside the application's own container.
    virtual bool pathInSandbox(const std::string& path) const = 0;
    // Whether the program may already read and write the path.
    virtual bool isAllowedFileOrFolder(const std::string& path, bool startAccess) = 0;
    // With ask true the user is asked even when access is already allowed.
    virtual bool allowFile(const std::string& path, std::string& grantedPath, const std::string& message,
                           bool ask) = 0;
    // With ask false and access already allowed, answers true at once.
    virtual bool allowFolder(const std::string& path, const std::string& message, bool ask) = 0;

    // The one-filter forms make a one-entry filter map (their filter name to
    // their filter pattern, as singleFilter does) and call the map forms.
    // Each answers true when the user chose something; outputs are written
    // only then.
    virtual bool openFile(const std::string& startPath, std::string& chosenPath, const std::string& filterName,
                          const std::string& filterPattern, const std::string& message) = 0;
    virtual bool openFile(const std::string& startPath, std::string& chosenPath,
                          const std::map<std::string, std::string>& filters, const std::string& message) = 0;
    virtual bool openFiles(const std::string& startPath, std::vector<std::string>& chosenPaths,
                           const std::string& filterName, const std::string& filterPattern,
                           const std::string& message) = 0;
    virtual bool openFiles(const std::string& startPath, std::vector<std::string>& chosenPaths,
                           const std::map<std::string, std::string>& filters, const std::string& message) = 0;
    virtual bool openFolder(const std::string& startPath, std::string& chosenPath, const std::string& message,
                            bool showDirsOnly) = 0;
    virtual bool saveFile(const std::string& startPath, std::string& chosenPath, const std::string& filterName,
                          const std::string& filterPattern, const std::string& message) = 0;
    virtual bool saveFile(const std::string& startPath, std::string& chosenPath,
                          const std::map<std::string, std::string>& filters, const std::string& message) = 0;

protected:
    // The map the one-filter forms hand on.
    static std::map<std::string, std::string> singleFilter(const std::string& filterName,
                                                           const std::string& filterPattern);
};
