#pragma once
// A read-only text from the resource folder under a heading, with a "Don't
// Show Again" box that the opener reads after the dialog closes. It serves
// the known-issues and version-history notes.

#include <QDialog>

#include <memory>
#include <string>

class Ui_TextInfoDialog;

// The form (Ui_TextInfoDialog) is private to the library; its widgets are
// found by their object names.
class QTextInfoDialog : public QDialog {
    Q_OBJECT
public:
    // fileName is relative to the resource folder; a file that does not open
    // leaves the text empty.
    QTextInfoDialog(QWidget* parent, const std::string& heading, const std::string& fileName);
    ~QTextInfoDialog() override;

    bool dontShowAgain() const;
    void setHideDontShowAgain();

    // Every line of the file followed by a line feed, so a file ending in a
    // line feed yields one empty line more; empty when it does not open.
    static QByteArray readText(const std::string& path);

private:
    std::unique_ptr<Ui_TextInfoDialog> m_ui;
};
