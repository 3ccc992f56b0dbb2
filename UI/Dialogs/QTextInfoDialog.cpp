/*
 * Loads a resource text into a form once, at construction, and leaves the check box for the caller
 * to read after closing.
 */
#include "UI/Dialogs/QTextInfoDialog.h"
#include "ui_QTextInfoDialog.h"

#include "Base/MacUtils.h"
#include "UI/Dialogs/DialogPictures.h"
#include "UI/QCustomApplication.h"

#include <QFile>

QTextInfoDialog::QTextInfoDialog(QWidget* parent, const std::string& heading, const std::string& fileName)
    : QDialog(parent), m_ui(std::make_unique<Ui_TextInfoDialog>()) {
    m_ui->setupUi(this);
    m_ui->textLabel->setText(QString::fromStdString(heading) + QStringLiteral(":"));
    // setText lets Qt guess between plain and rich text, so a file that looks like HTML is shown
    // formatted.
    m_ui->textBrowser->setText(QString::fromUtf8(readText(MacUtils::getResourcePath() + "/" + fileName)));
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QTextInfoDialog::~QTextInfoDialog() = default;

bool QTextInfoDialog::dontShowAgain() const { return m_ui->dontShowCheckBox->isChecked(); }

void QTextInfoDialog::setHideDontShowAgain() { m_ui->dontShowCheckBox->hide(); }

// "a\nb" gives "a\nb\n", "a\n" gives "a\n\n", and an empty file that opens gives a single line
// feed, because lineOpen starts out true.
QByteArray QTextInfoDialog::readText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    QByteArray text;
    if (!file.open(QIODevice::ReadOnly))
        return text;
    // Read as lines up to the end: a final line feed starts one more, empty line.
    bool lineOpen = true;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // A failed read may leave atEnd false, so without this exit the loop could spin forever.
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            break;
        lineOpen = line.endsWith('\n');
        if (lineOpen)
            line.chop(1);
        text += line;
        text += '\n';
    }
    if (lineOpen)
        text += '\n';
    return text;
}
