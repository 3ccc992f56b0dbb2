/*
 * Pages through a stacked widget and keeps the counter, the buttons and the default button in step
 * with the page shown. The previous and next slots only ask WizardPages to turn the page; the
 * stack's currentChanged signal then brings tabChanged, which refreshes the rest. A page's picture
 * is loaded the first time that page shows.
 */
#include "UI/Dialogs/QQuickStartWizardBasicDialog.h"
#include "ui_QQuickStartWizardBasicDialog.h"

#include "UI/Dialogs/DialogPictures.h"
#include "UI/Dialogs/WizardPages.h"
#include "UI/QCustomApplication.h"

#include "UI/QtUtils.h"

#include <QSettings>

#include <iterator>

namespace {

// The lighter border marks whichever of Next and Done is the default button; tabChanged swaps the
// two styles.
const char* const kDefaultBorder = "border: 1px solid #888;";
const char* const kPlainBorder = "border: 1px solid #4d4d4d;";

} // namespace

QQuickStartWizardBasicDialog::QQuickStartWizardBasicDialog(QWidget* parent, const QString& settingsKey)
    : QDialog(parent), m_ui(std::make_unique<Ui_QuickStartHintsMacDialog>()), m_settingsKey(settingsKey) {
    m_ui->setupUi(this);
    m_ui->buttonBarFrame->setStyleSheet(QString::fromUtf8(WizardPages::kDisabledStyle) + WizardPages::kButtonBarStyle);
    // 900 x 700: on a small screen its title bar must not start above it.
    QtUtils::keepInsideScreen(this);
    m_ui->buttonBarFrame->raise();

    WizardPages::setPicture(m_ui->backgroundLabel, "dialogs/HintsWizardBackground@2x.png");

    m_ui->stackedWidget->setCurrentIndex(0);
    // Called by hand because the stack's signal is not connected yet, and would not fire anyway if
    // page 0 was already current. Without it the first page would have no picture and no counter.
    tabChanged(0);

    const float ratio = QCustomApplication::devicePixelRatio(this);
    DialogPictures::setIcon(m_ui->previousPushButton, ":/WorkspaceIcons/workspaceBack", ratio);
    DialogPictures::setIcon(m_ui->nextPushButton, ":/WorkspaceIcons/workspaceForward", ratio);

    connect(m_ui->donePushButton, &QPushButton::released, this, &QQuickStartWizardBasicDialog::comfirmAccept);
    connect(m_ui->previousPushButton, &QPushButton::released, this, &QQuickStartWizardBasicDialog::previousTab);
    connect(m_ui->nextPushButton, &QPushButton::released, this, &QQuickStartWizardBasicDialog::nextTab);
    connect(m_ui->stackedWidget, &QStackedWidget::currentChanged, this, &QQuickStartWizardBasicDialog::tabChanged);
}

QQuickStartWizardBasicDialog::~QQuickStartWizardBasicDialog() = default;

bool QQuickStartWizardBasicDialog::dontShowAgain() const { return m_ui->dontShowCheckBox->isChecked(); }

bool QQuickStartWizardBasicDialog::eventFilter(QObject* watched, QEvent* event) {
    return QDialog::eventFilter(watched, event);
}

// The state is written whether the box is ticked or not, so a clear box overwrites an earlier true
// with false. It is stored before accept, so whatever reacts to the acceptance already finds the
// new value.
void QQuickStartWizardBasicDialog::comfirmAccept() {
    QSettings().setValue(m_settingsKey, dontShowAgain());
    accept();
}

void QQuickStartWizardBasicDialog::previousTab() { WizardPages::turnPage(m_ui->stackedWidget, -1); }

void QQuickStartWizardBasicDialog::nextTab() { WizardPages::turnPage(m_ui->stackedWidget, 1); }

void QQuickStartWizardBasicDialog::showPagePicture(int index) {
    // The pages' pictures are large and the window is made while a project
    // opens: each is decoded when its page first shows.
    QLabel* const pages[] = {m_ui->welcomeWizardElement0101Label, m_ui->welcomeWizardElement0201Label,
                             m_ui->welcomeWizardElement0301Label, m_ui->welcomeWizardElement0401Label};
    // Bit n of m_picturesLoaded stands for page n: page 2 tests 1u << 2, which is 4. The range is
    // checked first, so the -1 of an empty stack reaches neither the shift nor the array.
    if (index < 0 || index >= int(std::size(pages)) || m_picturesLoaded & (1u << index))
        return;
    m_picturesLoaded |= 1u << index;
    WizardPages::setPicture(pages[index], "dialogs/QuickStartWizardElement0" + QString::number(index + 1) + "01@2x.png");
}

void QQuickStartWizardBasicDialog::tabChanged(int index) {
    showPagePicture(index);
    const int count = m_ui->stackedWidget->count();
    // With four pages, index 3 is the last (3 + 1 == 4): Next is disabled and Done becomes the
    // default. Before that Next is the default, yet Done stays enabled so the user can leave from
    // any page.
    const bool last = index + 1 == count;
    m_ui->pageNumberLabel->setText(WizardPages::pageCounter(index, count));
    m_ui->previousPushButton->setEnabled(index > 0);
    m_ui->nextPushButton->setEnabled(!last);
    m_ui->nextPushButton->setDefault(!last);
    m_ui->nextPushButton->setStyleSheet(last ? kPlainBorder : kDefaultBorder);
    m_ui->donePushButton->setEnabled(true);
    m_ui->donePushButton->setDefault(last);
    m_ui->donePushButton->setStyleSheet(last ? kDefaultBorder : kPlainBorder);
}
