/*
 * Fills the new image form with a starting size of 1920 x 1080 and wires its buttons; the caller
 * reads the answer from the two spin boxes after the dialog closes.
 */
#include "UI/Dialogs/QNewImageDialog.h"

#include "UI/Dialogs/DialogPictures.h"
#include "UI/QCustomApplication.h"
#include "UI/QtUtils.h"
#include "ui_QNewImageDialog.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace {
constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;
} // namespace

QNewImageDialog::QNewImageDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui_NewImageDialog>())
{
    m_ui->setupUi(this);
    m_ui->resolutionXSpinBox->setValue(kDefaultWidth);
    m_ui->resolutionYSpinBox->setValue(kDefaultHeight);
    DialogPictures::setHeaderPicture(m_ui->label_2, QCustomApplication::devicePixelRatio(this));
    connect(m_ui->resolutionComboBox, &QComboBox::currentIndexChanged, this,
            &QNewImageDialog::setResolutionComboBox);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QNewImageDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QNewImageDialog::reject);
    connect(m_ui->buttonBox, &QDialogButtonBox::helpRequested, this, &QNewImageDialog::setHelpRequested);
}

// Defined here, where the generated form class is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
QNewImageDialog::~QNewImageDialog() = default;

QSpinBox* QNewImageDialog::widthSpinBox() const { return m_ui->resolutionXSpinBox; }

QSpinBox* QNewImageDialog::heightSpinBox() const { return m_ui->resolutionYSpinBox; }

QComboBox* QNewImageDialog::presetComboBox() const { return m_ui->resolutionComboBox; }

// Adds no check of its own: a spin box already holds its value within its range.
void QNewImageDialog::accept() { QDialog::accept(); }

void QNewImageDialog::setResolutionComboBox(int) {}

void QNewImageDialog::setHelpRequested()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(QtUtils::documentationBaseAddress) + QStringLiteral("New_Image")));
}
