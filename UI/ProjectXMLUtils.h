#pragma once
// Writes the project XML description: a read-only document that lays out
// the project's settings, folders, naming, view and stage settings and
// timing, and for each exported panel its texts, canvas size and, when its
// stage is loaded, its stage entries and materials. Called in order on one
// writer: exportProjectXMLPre once, exportProjectXMLPanel per panel,
// exportProjectXMLPost once. Writing leaves the project unchanged.

#include <map>
#include <memory>
#include <string>

class Panel;
class QWorkspaceWidget;
class QXmlStreamWriterPlus;

class ProjectXMLUtils {
public:
    static constexpr const char* kDocumentType = "<!DOCTYPE zqpxml>";
    static constexpr const char* kRootElement = "zqpxml";
    static constexpr const char* kVersion = "2";

    // The prolog, the root, "document", the whole "project" section, and
    // the opening of "panels". An empty export set stands for every panel.
    // The project's timing list must be up to date (the export job brings
    // it up to date on the GUI thread when it is made).
    static void exportProjectXMLPre(QWorkspaceWidget* workspace, QXmlStreamWriterPlus& writer,
                                    const std::map<std::string, bool>& panels);
    // One "panel" element; nothing for a null panel.
    static void exportProjectXMLPanel(QWorkspaceWidget* workspace, QXmlStreamWriterPlus& writer,
                                      const std::shared_ptr<Panel>& panel);
    // Closes "panels", "document" and the root.
    static void exportProjectXMLPost(QWorkspaceWidget* workspace, QXmlStreamWriterPlus& writer);

    // A braced uuid without its braces, in upper case.
    static std::string idForm(const std::string& uuid);
    // A library reference: a braced uuid in id form, anything else as stored.
    static std::string libraryForm(const std::string& library);
};
