#include "UI/QFileAccessUtils.h"

#include "Core/Log.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

namespace {

QString caption(const std::string& message, const char* fallback)
{
    return message.empty() ? QString::fromUtf8(fallback) : QString::fromStdString(message);
}

// The widget dialog answers with its view's selection, which it brings in
// step with the typed names while they are typed and its folder model loads
// in the background; it can end up holding fewer files than the entry names
// (one of two typed pictures, under load). The names in the entry
// are what the user chose, so they are the answer whenever each of them is an
// existing file; anything else (a folder to enter, a missing name, nothing
// typed) is left to the dialog.
class TypedNamesFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QStringList chosenFiles() const { return m_typed.isEmpty() ? selectedFiles() : m_typed; }

protected:
    void accept() override
    {
        m_typed = typedExistingFiles();
        if (m_typed.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const QStringList selected = selectedFiles();
        if (selected != m_typed)
            logStream() << "File dialog: " << m_typed.size() << " file(s) typed, " << selected.size()
                        << " selected in its view; the typed ones are taken\n";
        QDialog::accept();
    }

private:
    // The entry's names as the dialog reads them: several in double quotes,
    // else the whole text; relative ones in the dialog's folder. Empty when
    // any is not an existing file.
    QStringList typedExistingFiles() const
    {
        const QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = edit ? edit->text() : QString();
        if (text.trimmed().isEmpty())
            return {};
        QStringList names;
        if (text.contains(u'"')) {
            const QStringList tokens = text.split(u'"');
            for (qsizetype i = 1; i < tokens.size(); i += 2)
                names << tokens.at(i);
        } else {
            names << text;
        }
        QStringList files;
        for (QString name : names) {
            if (name == u'~' || name.startsWith(QStringLiteral("~/")))
                name = QDir::homePath() + name.mid(1);
            const QFileInfo info(directory(), name);
            if (name.isEmpty() || !info.isFile())
                return {};
            files << info.absoluteFilePath();
        }
        return files;
    }

    QStringList m_typed;
};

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
    TypedNamesFileDialog dialog(nullptr, caption(message, "Open files. Click 'Open' to continue."),
                                QString::fromStdString(startPath), generateFileTypesString(filters));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    chosenPaths.clear();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (const QString& path : dialog.chosenFiles()) {
        logStream() << "Open files chosen: " << path.toStdString() << "\n";
        chosenPaths.push_back(path.toStdString());
    }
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
