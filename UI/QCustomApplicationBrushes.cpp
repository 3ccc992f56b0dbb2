// The brush library's actions that the brush palettes share: adding a
// preset from the current tool's brush, adding a folder, importing a brush
// file and exporting the library.

#include "UI/QCustomApplication.h"

#include "Core/BrushFolder.h"
#include "Core/BrushPreset.h"
#include "Core/BrushPresets.h"
#include "Core/CanvasToolsSettings.h"
#include "App/App/FileAccessUtils.h"
#include "Base/FileSystem.h"
#include "UI/QtUtils.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace {

// Settings key of the folder the import dialog opens in. brushPresetsImport reads it before asking
// for a file and writes it back once a file is picked.
const char* const kBrushImportFolderKey = "UI/FileDialogPaths/importBrushPresets";
const char* const kBrushExportFolderKey = "UI/FileDialogPaths/exportBrushPresets";

} // namespace

// Shows the box through the workspace widget when there is one, otherwise as a plain modal box.
// Callers compare the returned pointer with the buttons they added, so the box must outlive that
// comparison, and they must allow for null.
QAbstractButton* QCustomApplication::runMessageBox(QMessageBox& box) {
    if (m_workspaceWidget)
        return m_workspaceWidget->runMessageBox(box);
    box.exec();
    return box.clickedButton();
}

// Splits an error text between the two text areas of a message box by counting its newlines. Up to
// and including kBrushIssuesListed of them, the whole text is informative and the details stay
// empty. Above that, the informative text is only a number, one less than the newline count (41
// newlines read "40 issues were encountered."), and the full text moves to the details.
QCustomApplication::BrushIssuesReport QCustomApplication::brushIssuesReport(const std::string& errors) {
    const QString text = QString::fromStdString(errors);
    const qsizetype lines = text.count(QLatin1Char('\n'));
    if (lines > kBrushIssuesListed)
        return {QString::number(lines - 1) + QStringLiteral(" issues were encountered."), text};
    return {text, QString()};
}

// The text argument goes both ways: it fills the field at first and is overwritten only when the
// dialog is accepted. On false, which also covers a missing workspace widget, the caller's string
// is unchanged.
bool QCustomApplication::askText(const QString& title, const QString& label, QString& text) {
    if (!m_workspaceWidget)
        return false;
    QInputDialog dialog(nullptr, Qt::Dialog);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    if (m_workspaceWidget->runDialog(dialog) != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

void QCustomApplication::brushPresetsAddBrush() {
    const std::shared_ptr<CanvasToolsSettings>& tools = canvasToolsSettings();
    const std::shared_ptr<BrushPresets>& library = brushPresets();
    if (!tools || !library)
        return;
    const CanvasToolMode tool = tools->currentTool();
    // Only painting and erasing have a brush to store, so with another tool current the action
    // ends before a name is asked.
    if (tool != CanvasToolPaint && tool != CanvasToolEraser)
        return;
    const std::shared_ptr<BrushPreset> brush = tool == CanvasToolPaint ? tools->paintBrush() : tools->eraseBrush();
    if (!brush)
        return;
    QString name = QStringLiteral("Untitled Brush Preset");
    // The name is asked before anything is created or marked, so cancelling leaves the library as
    // it was.
    if (!askText(QStringLiteral("Set Brush Preset Name"), QStringLiteral("Brush Preset Name:"), name))
        return;
    // The preset is a new object, so the new label and UUID go to it and not to the brush the tool
    // is using.
    auto copy = std::make_shared<BrushPreset>(*brush);
    copy->setLabel(name.toStdString());
    copy->generateNewUuid();
    library->setNeedSave();
    library->append(copy);
    updateUI_toolsChanged();
}

void QCustomApplication::brushPresetsAddGroup() {
    const std::shared_ptr<BrushPresets>& library = brushPresets();
    if (!library)
        return;
    QString name = QStringLiteral("Untitled Brush Group");
    if (!askText(QStringLiteral("Set Brush Group Name"), QStringLiteral("Brush Group Name:"), name))
        return;
    auto folder = std::make_shared<BrushFolder>(name.toStdString());
    // The folder gets its UUID before it joins the library, as a new preset does.
    folder->generateNewUuid();
    library->setNeedSave();
    library->append(folder);
    updateUI_toolsChanged();
}

void QCustomApplication::brushPresetsImport() {
    const std::shared_ptr<BrushPresets>& library = brushPresets();
    if (!library || !m_fileAccess)
        return;
    QSettings settings;
    const std::string start = settings.value(kBrushImportFolderKey, defaultDocumentFilePath()).toString().toStdString();
    const std::map<std::string, std::string> types = {
        {"abr", tr("'Photo Editor' Brush").toStdString()},
        {"zqb", tr("Quarvel Brush").toStdString()},
        {"zqh", tr("Quarvel Brush (v1.x)").toStdString()},
    };
    std::string path;
    if (!m_fileAccess->openFile(start, path, types, tr("Open Brush Presets File:").toStdString()) || path.empty())
        return;
    // Stored as soon as a file is picked, so the next import starts in this folder even if the
    // merge question below is cancelled.
    settings.setValue(kBrushImportFolderKey, QString::fromStdString(G3D::FilePath::parent(path)));

    QMessageBox question(QMessageBox::Question, appName() + tr(": Import Brush Presets"),
                         tr("How do you wish to merge the 'Imported Brushes' with existing 'Brush Presets'?"),
                         QMessageBox::NoButton, nullptr);
    question.addButton(QMessageBox::Cancel);
    // Stays null when the library has no brushes, since there is nothing to replace; the question
    // then offers only Append, As New Group and Cancel.
    QPushButton* replace = nullptr;
    if (!library->brushes().empty())
        replace = question.addButton(tr("Replace All"), QMessageBox::YesRole);
    QPushButton* append = question.addButton(tr("Append"), QMessageBox::AcceptRole);
    QPushButton* group = question.addButton(tr("As New Group"), QMessageBox::AcceptRole);
    question.setDefaultButton(group);
    QAbstractButton* clicked = runMessageBox(question);
    BrushPresetsLoadMode mode;
    // The null test on clicked matters: with an empty library replace is null too, and a box that
    // returned no button would otherwise match it and choose Replace All. Cancel matches none of
    // the three and returns before the library is touched.
    if (clicked && clicked == replace)
        mode = BrushPresetsLoadReplace;
    else if (clicked && clicked == append)
        mode = BrushPresetsLoadAppend;
    else if (clicked && clicked == group)
        mode = BrushPresetsLoadAsNewFolder;
    else
        return;

    std::string errors;
    const bool loaded = library->load(path, errors, mode);
    // A failed load is reported as critical even when it gave no error text, a load that succeeded
    // with errors as a warning, and a load without errors shows no box.
    if (!loaded || !errors.empty()) {
        QMessageBox issues(loaded ? QMessageBox::Warning : QMessageBox::Critical, appName() + tr(": Import Brushes"),
                           tr("The Following issues occurred during importing:"), QMessageBox::Ok, nullptr);
        issues.setDefaultButton(QMessageBox::Ok);
        const BrushIssuesReport report = brushIssuesReport(errors);
        issues.setInformativeText(report.informativeText);
        // Detailed text is what gives a QMessageBox its Show Details button, so only reports too
        // long for the informative text get one.
        if (!report.detailedText.isEmpty())
            issues.setDetailedText(report.detailedText);
        QtUtils::addWidthSpacer(issues, 1000);
        runMessageBox(issues);
    }
    library->setNeedSave();
    updateUI_toolsChanged();
}

void QCustomApplication::brushPresetsExport() {
    const std::shared_ptr<BrushPresets>& library = brushPresets();
    if (!library || !m_fileAccess)
        return;
    const std::string start =
        QSettings().value(kBrushExportFolderKey, defaultDocumentFilePath()).toString().toStdString();
    std::string path;
    if (!m_fileAccess->saveFile(start, path, "zqb", tr("Brush Presets").toStdString(),
                                tr("Save Brush Presets File:").toStdString()) ||
        path.empty())
        return;
    // Runs on the live library, not on a copy, and only once a target path is known, so a
    // cancelled export changes nothing.
    library->cleanupUnusedTextures();
    // Success ends silently; only a failed write goes on to the message below.
    if (library->save(path, false))
        return;
    // A library that could not be written is not a success: the user is told
    // where, and the previous file (if any) is still there.
    QMessageBox failure(QMessageBox::Critical, appName() + tr(": Export Brushes"),
                        tr("The brush presets could not be written to:"), QMessageBox::Ok, nullptr);
    failure.setDefaultButton(QMessageBox::Ok);
    failure.setInformativeText(QString::fromStdString(path));
    runMessageBox(failure);
}
