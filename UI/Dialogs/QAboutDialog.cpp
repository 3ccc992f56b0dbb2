/*
 * Fills the generated form's labels once, in the constructor; a later move to a screen of another
 * density keeps the first icon.
 */
#include "UI/Dialogs/QAboutDialog.h"
#include "ui_QAboutDialog.h"

#include "UI/MacQtUtils.h"
#include "UI/QCustomApplication.h"

#include <QPixmap>

#include <string>

QAboutDialog::QAboutDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_AboutDialog>()) {
    m_ui->setupUi(this);
    if (QCustomApplication::devicePixelRatio(this) > 1.0f) {
        QPixmap icon(QStringLiteral(":/Media/appIcon@2x"));
        // Shows the denser picture at the same logical size as one of half its pixels.
        icon.setDevicePixelRatio(2.0);
        m_ui->iconLabel->setPixmap(icon);
    } else {
        m_ui->iconLabel->setPixmap(QPixmap(QStringLiteral(":/Media/appIcon")));
    }
    // The fixed name stands in when the dialog is opened without the application object.
    const QString name = g_customApplication ? g_customApplication->appName() : QStringLiteral("Quarvel");
    m_ui->titleLabel->setText(QStringLiteral("<html><head/><body><p><span style=\" font-size:22pt;\">") + name +
                              QStringLiteral("</span></p></body></html>"));
    std::string version;
    MacQtUtils::buildVersion(version);
    m_ui->versionLabel->setText(
        QStringLiteral("<html><head/><body><p><strong><span style=\" font-size:13pt;\">Version ") +
        QString::fromStdString(version) + QStringLiteral("</span></strong></p></body></html>"));
    m_ui->versionLabel_3->setText(
        QStringLiteral("<html><head/><body><p><span style=\" font-size:11pt;\">Copyright \u00a9 2026 the Quarvel "
                       "developers.<br/>All rights reserved.</span></p></body></html>"));
}

// Defined here because the unique_ptr needs the complete Ui_AboutDialog to delete it, and the
// header merely declares that class.
QAboutDialog::~QAboutDialog() = default;
