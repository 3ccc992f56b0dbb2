/*
 * Builds a table with one row per non-null clip, coloured by targetType, with a drop-down in the
 * last column that picks the clip's target. A box starts with just its present target and gets the
 * full list whenever it is opened. A choice is kept in the box and repaints the row, and
 * updateClips() later carries it over to the clip. Boxes and clips are paired by position in two
 * deques, so updateUI() adds a slot even for a null clip.
 */
#include "UI/Dialogs/QManageFinalCutPro7Dialog.h"
#include "ui_QManageFinalCutPro7Dialog.h"

#include "App/App/Application.h"
#include "Base/FileSystem.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "UI/CurrentApplication.h"
#include "UI/FinalCutPro7Utils.h"
#include "UI/QtUtils.h"

#include <QCheckBox>
#include <QTreeWidget>

namespace {

// The match colours are bright: the row's text is dark on them.
void paintRow(QTreeWidgetItem* item, const QColor& colour) {
    // Columns 0 to 3 are the four set as header labels; a further column would stay unpainted
    // unless this bound grows too.
    for (int column = 0; column < 4; ++column) {
        item->setBackground(column, colour);
        item->setForeground(column, QColor(Qt::black));
    }
}

} // namespace

QTargetComboBox::QTargetComboBox(QTreeWidget* tree, int row, const std::string& target)
    : QComboBox(tree), m_tree(tree), m_row(row), m_target(target) {
    if (m_target == "blank") {
        addItem(tr("Blank Panel"));
    } else if (m_target == "import") {
        addItem(tr("Import Clip Image"));
    } else if (const Project* project = projectOfApplication()) {
        // A uuid that no panel has leaves the box empty here; once opened, it falls back to Blank
        // Panel.
        for (const auto& panel : project->panels()) {
            if (panel && panel->uuid() == m_target) {
                addItem(QString::fromStdString(panel->name()));
                break;
            }
        }
    }
    // Qt emits activated for a user's choice and not for setCurrentIndex(), so a refill neither
    // changes m_target nor repaints the row.
    connect(this, qOverload<int>(&QComboBox::activated), this, &QTargetComboBox::setActivated);
}

void QTargetComboBox::updateUI() {
    clear();
    addItem(tr("Blank Panel"), QStringLiteral("blank"));
    addItem(tr("Import Clip Image"), QStringLiteral("import"));
    // The separator takes up index 2 itself, so the panels begin at index 3.
    insertSeparator(2);
    int selected = m_target == "import" ? 1 : 0;
    if (const Project* project = projectOfApplication()) {
        int k = 0;
        for (const auto& panel : project->panels()) {
            if (!panel)
                continue;
            addItem(QString::fromStdString(panel->name()), QString::fromStdString(panel->uuid()));
            // k counts the non-null panels already added, so the third one has k = 2 and index 5.
            // Testing selected for 0 keeps the first match and leaves an import target at index 1.
            if (panel->uuid() == m_target && selected == 0)
                selected = 3 + k;
            ++k;
        }
    }
    setCurrentIndex(selected);
    logStream() << "QTargetComboBox::updateUI " << selected << "\n";
}

void QTargetComboBox::showPopup() {
    updateUI();
    QComboBox::showPopup();
}

void QTargetComboBox::setActivated(int index) {
    m_target = itemData(index).toString().toStdString();
    QTreeWidgetItem* item = m_tree ? m_tree->topLevelItem(m_row) : nullptr;
    logStream() << "QTargetComboBox::setActivated " << index << " " << m_row << " " << m_target << " " << item << "\n";
    if (item)
        paintRow(item, QManageFinalCutPro7Dialog::modifiedColour());
}

// The deque is copied while its pointers still lead to the caller's records: edits to a clip reach
// the caller, but clips later added to the caller's deque do not appear here.
QManageFinalCutPro7Dialog::QManageFinalCutPro7Dialog(QWidget* parent,
                                                     std::deque<std::shared_ptr<FinalCut7XMLClip>>& clips)
    : QDialog(parent), m_ui(std::make_unique<Ui_manageFinalCutPro7Dialog>()), m_clips(clips) {
    m_ui->setupUi(this);
    // 800 x 800: on a smaller screen it is fitted to the screen, its buttons
    // on it.
    QtUtils::keepInsideScreen(this);
    QTreeWidget* tree = m_ui->treeWidget;
    tree->setHeaderLabels({QString(), tr("Clip Name"), tr("Clip Source"), tr("Sync Panel")});
    tree->setColumnWidth(0, 40);
    tree->setColumnWidth(1, 250);
    tree->setColumnWidth(2, 250);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setRootIsDecorated(false);
    m_ui->reincrementPanelNamesCheckBox->setChecked(false);
    updateUI();
}

QManageFinalCutPro7Dialog::~QManageFinalCutPro7Dialog() = default;

QTreeWidget* QManageFinalCutPro7Dialog::treeWidget() const { return m_ui->treeWidget; }

QCheckBox* QManageFinalCutPro7Dialog::reincrementPanelNamesCheckBox() const {
    return m_ui->reincrementPanelNamesCheckBox;
}

QCheckBox* QManageFinalCutPro7Dialog::findUnkownMediaCheckBox() const { return m_ui->findUnkownMediaCheckBox; }

bool QManageFinalCutPro7Dialog::reincrementPanelNames() const {
    return m_ui->reincrementPanelNamesCheckBox->isChecked();
}

bool QManageFinalCutPro7Dialog::findUnkownMedia() const { return m_ui->findUnkownMediaCheckBox->isChecked(); }

QColor QManageFinalCutPro7Dialog::kindColour(int targetType) {
    switch (targetType) {
    case 0: return QColor(114, 255, 109);
    case 1: return QColor(255, 232, 109);
    case 2: return QColor(205, 255, 109);
    case 4: return QColor(254, 178, 109);
    default: return QColor(253, 104, 109);
    }
}

void QManageFinalCutPro7Dialog::updateUI() {
    QTreeWidget* tree = m_ui->treeWidget;
    tree->clear();
    // Clearing the tree discards the row widgets as well, so the pointers to them have to go at
    // the same time.
    m_comboBoxes.clear();
    int n = 0;
    for (const auto& clip : m_clips) {
        if (!clip) {
            // The empty slot keeps later boxes level with their clips. With clips A, null, B the
            // slots are A's box, null, B's box, while B sits in row 1 because n skips the null.
            m_comboBoxes.push_back(nullptr);
            continue;
        }
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, QString::number(n));
        item->setText(1, clip->name);
        QFont bold = item->font(1);
        bold.setWeight(QFont::Bold);
        item->setFont(1, bold);
        item->setText(2, QString::fromStdString(G3D::FilePath::baseExt(clip->pathurl.toStdString())));
        const int kind = clip->targetType;
        const std::string target = kind >= 0 && kind <= 2 ? clip->targetPanelUuid : kind == 4 ? "import" : "blank";
        // The box finds its row again through topLevelItem(n), so n must equal the item's position
        // in the tree.
        auto* box = new QTargetComboBox(tree, n, target);
        m_comboBoxes.push_back(box);
        tree->setItemWidget(item, 3, box);
        paintRow(item, kindColour(kind));
        ++n;
    }
}

void QManageFinalCutPro7Dialog::updateClips() {
    for (size_t i = 0; i < m_clips.size() && i < m_comboBoxes.size(); ++i) {
        const std::shared_ptr<FinalCut7XMLClip>& clip = m_clips[i];
        QTargetComboBox* box = m_comboBoxes[i];
        if (!clip || !box)
            continue;
        const std::string target = box->currentData().toString().toStdString();
        // A box that was never opened has an item without data, which reads as an empty string;
        // its clip keeps the match it came with.
        if (target.empty())
            continue;
        if (target == "blank") {
            clip->targetType = 5;
            clip->targetPanelUuid.clear();
            clip->targetMediaPath.clear();
        } else if (target == "import") {
            // Unlike the other two cases, an import keeps targetMediaPath.
            clip->targetType = 4;
            clip->targetPanelUuid.clear();
        } else {
            clip->targetType = 3;
            clip->targetPanelUuid = target;
            clip->targetMediaPath.clear();
        }
    }
}
