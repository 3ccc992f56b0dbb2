/*
 * Moves stage entries to the clipboard and takes them out of the panel's stage, keeping the
 * removed objects so that undo can put the same ones back. exec writes the clipboard data while
 * the entries are still in the stage, then removes them. Undo rebuilds the entry map, the scene
 * and the parent links from the kept objects but leaves the clipboard alone; redo cuts again and
 * so also replaces the clipboard contents.
 */
#include "Commands-Qt/Stage/CutStageEntryCommand.h"

#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/StageCommand.h"
#include "Commands-Qt/Stage/StageEntryRecord.h"
#include "Core/Stage.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

using namespace StageCommandSupport;

CutStageEntryCommand::CutStageEntryCommand(const std::string& panelUuid, const std::string& entryUuid)
    : CutStageEntryCommand(panelUuid, std::vector<std::string>{entryUuid})
{
}

CutStageEntryCommand::CutStageEntryCommand(const std::string& panelUuid, const std::deque<std::string>& entryUuids)
    : CutStageEntryCommand(panelUuid, std::vector<std::string>(entryUuids.begin(), entryUuids.end()))
{
}

CutStageEntryCommand::CutStageEntryCommand(const std::string& panelUuid, const std::vector<std::string>& entryUuids)
    : PanelCommand(panelUuid), entryUuids_(entryUuids)
{
}

void CutStageEntryCommand::exec()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;

    const std::vector<std::shared_ptr<StageEntry>> ordered = StageEntryRecord::collect(*target, entryUuids_);
    G3D::BinaryOutput output;
    std::string unused;
    StageEntryRecord::write(output, ordered, unused);

    auto* data = new QMimeData;
    // QByteArray copies the bytes, so the data outlives output. The clipboard takes ownership of
    // the QMimeData in setMimeData, so it is not deleted here.
    data->setData(QString::fromLatin1(StageEntryRecord::kMime),
                  QByteArray(reinterpret_cast<const char*>(output.getCArray()), qsizetype(output.size())));
    EditMenuClipboard::markOwnData(*data);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);

    selectionBefore_ = target->stageEntriesSelected();
    removedEntries_.clear();
    for (const std::string& uuid : entryUuids_) {
        const auto found = target->stageEntries().find(uuid);
        if (found == target->stageEntries().end() || !found->second) {
            // The null keeps removedEntries_ in step with entryUuids_; undo skips it.
            removedEntries_.push_back(nullptr);
            continue;
        }
        // This shared pointer, and the copy in removedEntries_, keep the entry alive once the
        // stage lets go of it.
        std::shared_ptr<StageEntry> entry = found->second;
        removedEntries_.push_back(entry);
        target->removeEntry(entry, true, true);
    }
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageSelectionChanged();
    notifyStageChanged();
}

void CutStageEntryCommand::undo()
{
    Stage* target = preconditions(*this);
    if (!target)
        return;
    std::deque<std::shared_ptr<StageEntry>> queue;
    for (const auto& entry : removedEntries_)
        if (entry)
            queue.push_back(entry);
    // Works level by level, so a parent is back before its children: for P with children A and B,
    // and C under A, the order is P, A, B, C.
    while (!queue.empty()) {
        std::shared_ptr<StageEntry> entry = queue.front();
        queue.pop_front();
        for (const auto& child : entry->children())
            if (child)
                queue.push_back(child);
        target->stageEntries()[entry->uuid()] = entry;
        // Also binds a decal or model to its material again.
        target->addStageEntrytoLumbrelScene(entry);
        if (const std::shared_ptr<StageEntry>& parent = entry->parent()) {
            auto& siblings = parent->children();
            const bool present = std::any_of(siblings.begin(), siblings.end(),
                                             [&](const auto& c) { return c && c->uuid() == entry->uuid(); });
            // An entry that its parent still lists, as a child queued from that very list is, must
            // not be added a second time.
            if (!present)
                siblings.push_back(entry);
        } else {
            target->addEntryToRoot(entry, true);
        }
    }
    target->stageEntriesSelected() = selectionBefore_;
    removedEntries_.clear();
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    notifyStageSelectionChanged();
    notifyStageChanged();
}

void CutStageEntryCommand::redo()
{
    exec();
}

void CutStageEntryCommand::label(std::string& out)
{
    out = "Cut Stage Entrys";
}
