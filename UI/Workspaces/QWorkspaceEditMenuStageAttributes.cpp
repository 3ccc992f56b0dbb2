// The Edit menu's Copy Special: the stage attribute record of the selected
// stage entry, written in the order the attribute paste reads it.

#include "UI/Workspaces/QWorkspaceEditMenu.h"

#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/PasteStageEntryAttributesCommand.h"
#include "Commands-Qt/Stage/StageAttributesRecord.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/Workspaces/QWorkspaceEditMenu_helpers.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using StageAttributesRecord::Value;
using StageAttributesRecord::ValueType;

namespace {
constexpr const char* kStageAttributesMenuEvent = "MenuEdit";

// The typed writers below each fill just the member of Value that belongs to the ValueType they
// pass. Keep the two in step: a float put into v.i, or tagged Int, would give a record whose tag
// and payload disagree.
void writeBool(G3D::BinaryOutput& out, const char* key, bool v) {
    Value value;
    value.b = v;
    StageAttributesRecord::writeValue(out, key, ValueType::Bool, value);
}
// Takes int32_t, so the callers cast their enums explicitly and the width in the record does not
// depend on the enum's own type.
void writeInt(G3D::BinaryOutput& out, const char* key, int32_t v) {
    Value value;
    value.i = v;
    StageAttributesRecord::writeValue(out, key, ValueType::Int, value);
}
void writeFloat(G3D::BinaryOutput& out, const char* key, float v) {
    Value value;
    value.f = v;
    StageAttributesRecord::writeValue(out, key, ValueType::Float, value);
}
void writeString(G3D::BinaryOutput& out, const char* key, const std::string& v) {
    Value value;
    value.s = v;
    StageAttributesRecord::writeValue(out, key, ValueType::String, value);
}
void writeVector2(G3D::BinaryOutput& out, const char* key, const G3D::Vector2& v) {
    Value value;
    value.v2 = v;
    StageAttributesRecord::writeValue(out, key, ValueType::Vector2, value);
}
void writeVector3(G3D::BinaryOutput& out, const char* key, const G3D::Vector3& v) {
    Value value;
    value.v3 = v;
    StageAttributesRecord::writeValue(out, key, ValueType::Vector3, value);
}

// The number of entries of each group, by kind.
uint32_t transformCount(const StageEntry& entry) { return entry.type() == StageEntryTypeCamera ? 9 : 8; }
// These numbers go into the record's header, so each one has to equal the number of write calls
// streamOtherAttributes makes for that kind: 6 for a model, 13 for a light. Adding or removing an
// attribute there means changing the number here as well. The custom material is not included;
// copySpecial adds it. A kind without a case counts 0, just as streamOtherAttributes writes
// nothing of its own for it.
uint32_t kindCount(const StageEntry& entry) {
    switch (entry.type()) {
    case StageEntryTypeModel: return 6;
    case StageEntryTypeCamera: return 9;
    case StageEntryTypeLight: return 13;
    case StageEntryTypeDecal: return 3;
    case StageEntryTypeNull: return 2;
    default: return 0;
    }
}
} // namespace

// The lookup is the paste command's own, asked with the workspace's stage, or with null when there
// is no workspace. streamOtherAttributes asks the same function with the stage it is given, so the
// count made from this result is right only while both mean the same stage.
std::shared_ptr<StageMaterial> QWorkspaceEditMenu::getCustomMaterial(std::shared_ptr<StageEntry> entry) {
    QWorkspaceWidget* w = workspace();
    return PasteStageEntryAttributesCommand::getCustomMaterial(w ? w->stage() : nullptr, entry);
}

// Writes exactly the entries transformCount counts and no count of its own, so the caller must
// have written that first. A null entry writes nothing.
void QWorkspaceEditMenu::streamTransformAttributes(G3D::BinaryOutput& output, std::shared_ptr<StageEntry> entry) {
    if (!entry)
        return;
    writeVector3(output, "scalePivotPoint", entry->scalePivotPoint());
    writeVector3(output, "scale", entry->scale());
    writeVector3(output, "scalePivotTranslation", entry->scalePivotTranslation());
    writeVector3(output, "rotationPivotPoint", entry->rotationPivotPoint());
    writeInt(output, "rotationOrder", int32_t(entry->rotationOrder()));
    writeVector3(output, "rotation", entry->rotation());
    writeVector3(output, "rotationPivotTranslation", entry->rotationPivotTranslation());
    writeVector3(output, "translation", entry->translation());
    // The ninth entry. It is chosen by cast while transformCount chooses by type(), so a camera
    // has to answer both alike for the count to hold.
    if (auto camera = std::dynamic_pointer_cast<StageEntryCamera>(entry))
        writeVector3(output, "cameraLookAtPos", camera->cameraLookAtPos());
}

// The casts pick one branch, whose writes must match kindCount in number; an entry of none of
// these kinds falls through to the material part. The count in the header is the caller's job here
// too.
void QWorkspaceEditMenu::streamOtherAttributes(G3D::BinaryOutput& output, std::shared_ptr<StageEntry> entry,
                                               const Stage* stage) {
    if (!entry)
        return;
    if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry)) {
        writeString(output, "material", model->material);
        writeBool(output, "reference", model->reference());
        writeString(output, "referenceLibrary", model->referenceLibrary);
        writeString(output, "referenceFilename", model->referenceFilename);
        writeString(output, "exportObjectLabel", model->exportObjectLabel);
        writeString(output, "exportFilePath", model->exportFilePath);
    } else if (auto camera = std::dynamic_pointer_cast<StageEntryCamera>(entry)) {
        writeFloat(output, "cameraDisplayScale", camera->cameraDisplayScale);
        writeInt(output, "cameraType", int32_t(camera->cameraType));
        writeInt(output, "cameraRenderMode", int32_t(camera->cameraRenderMode));
        writeFloat(output, "cameraOrthographicWidth", camera->cameraOrthographicWidth);
        writeFloat(output, "cameraFocalLength", camera->cameraFocalLength);
        writeVector2(output, "cameraAperture", camera->cameraAperture);
        writeBool(output, "cameraLight", camera->cameraLight);
        writeFloat(output, "cameraNearClip", camera->cameraNearClip);
        writeFloat(output, "cameraFarClip", camera->cameraFarClip);
    } else if (auto light = std::dynamic_pointer_cast<StageEntryLight>(entry)) {
        writeFloat(output, "lightDisplaySize", light->lightDisplaySize);
        writeBool(output, "lightActive", light->lightActive);
        writeInt(output, "lightType", light->lightType);
        writeBool(output, "lightSquare", light->lightSquare);
        writeFloat(output, "lightIntensity", light->lightIntensity);
        // The colour travels as a Vector3 of its r, g and b members, in that order.
        writeVector3(output, "lightColor",
                     G3D::Vector3(light->lightColor.r, light->lightColor.g, light->lightColor.b));
        writeFloat(output, "lightAngle", light->lightAngle);
        writeFloat(output, "lightPenumbra", light->lightPenumbra);
        writeVector3(output, "lightAttenuation", light->lightAttenuation);
        writeBool(output, "lightShadow", light->lightShadow);
        writeInt(output, "lightShadowResolution", light->lightShadowResolution);
        writeFloat(output, "lightShadowNearClip", light->lightShadowNearClip);
        writeFloat(output, "lightShadowFarClip", light->lightShadowFarClip);
    } else if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(entry)) {
        writeString(output, "decalMaterial", decal->decalMaterial);
        writeVector2(output, "decalUvOffsetStart", decal->decalUvOffsetStart());
        writeVector2(output, "decalUvOffsetEnd", decal->decalUvOffsetEnd());
    } else if (auto null = std::dynamic_pointer_cast<StageEntryNull>(entry)) {
        writeInt(output, "nullType", null->nullType);
        writeFloat(output, "nullDisplaySize", null->nullDisplaySize);
    }
    // The const_cast is there because the lookup takes a non-const Stage pointer, while this
    // method promises its callers a const one.
    const std::shared_ptr<StageMaterial> material =
        PasteStageEntryAttributesCommand::getCustomMaterial(const_cast<Stage*>(stage), entry);
    // Without a custom material the record simply ends after the entries of the kind. copySpecial
    // leaves the extra 1 out of the count in the same case.
    if (!material)
        return;
    // The uuid and then the whole material: the reader finds its end only by
    // reading the material.
    output.writeString(StageAttributesRecord::kMaterialStreamKey);
    // This entry is put together by hand instead of through writeString above, because more than
    // one value follows the key: the String tag describes the uuid alone, and the material's own
    // stream comes right after it.
    output.writeString(StageAttributesRecord::typeName(ValueType::String));
    output.writeString(material->uuid());
    std::string errors;
    material->streamOut(output, errors);
    // Errors are logged and the copy goes on: the entry is already counted in the header and its
    // key, type and uuid are already in the output.
    if (!errors.empty())
        logStream() << errors;
}

// Builds the record in memory, count first, and then replaces the clipboard's content with it.
// With both flags a model with a custom material gives 8 + 6 + 1 = 15 entries, and a camera
// without one 9 + 9 = 18. A light copied for its transform alone gives 8.
void QWorkspaceEditMenu::copySpecial(bool transform, bool attributes) {
    QWorkspaceWidget* w = workspace();
    Stage* stage = shownStage();
    // The workspace is dereferenced only behind a non-null stage, so shownStage() has to return
    // null whenever there is no workspace.
    const std::shared_ptr<StageEntry> entry = stage ? w->selectedStageEntry() : nullptr;
    // Nothing selected leaves the clipboard as it was.
    if (!entry)
        return;
    // Tied to the attributes flag because streamOtherAttributes is what writes the material; a
    // transform-only copy must not count it.
    const bool custom = attributes && getCustomMaterial(entry);
    const uint32_t count =
        (transform ? transformCount(*entry) : 0) + (attributes ? kindCount(*entry) : 0) + (custom ? 1 : 0);
    G3D::BinaryOutput output;
    // The count stands ahead of the entries, which is why it is worked out from the kind
    // beforehand rather than tallied while writing.
    output.writeUInt32(count);
    if (transform)
        streamTransformAttributes(output, entry);
    if (attributes)
        streamOtherAttributes(output, entry, stage);
    auto* data = new QMimeData;
    // QByteArray copies the bytes here, so the clipboard data does not depend on output, which
    // dies with this method.
    data->setData(QString::fromLatin1(StageAttributesRecord::kMime),
                  QByteArray(reinterpret_cast<const char*>(output.getCArray()), qsizetype(output.size())));
    // Without the mark isOwnData() answers false for this data, so it has to be set before the
    // data is handed over.
    EditMenuClipboard::markOwnData(*data);
    // The clipboard takes ownership of data, so it is neither deleted nor used after this call.
    QGuiApplication::clipboard()->setMimeData(data);
}

void QWorkspaceEditMenu::copySpecialTransformAttributesAction() {
    recordUsage(kStageAttributesMenuEvent, "Clipboard", "CopySpecialTransformAttributes");
    copySpecial(true, true);
}

void QWorkspaceEditMenu::copySpecialTransformAction() {
    recordUsage(kStageAttributesMenuEvent, "Clipboard", "CopySpecialTransform");
    copySpecial(true, false);
}

void QWorkspaceEditMenu::copySpecialAttributesAction() {
    recordUsage(kStageAttributesMenuEvent, "Clipboard", "CopySpecialAttributes");
    copySpecial(false, true);
}

// Tests the same condition as copySpecial, so the three copies are visible exactly when they would
// find an entry. Otherwise the m_copyNone item takes their place and the submenu is not left
// blank.
void QWorkspaceEditMenu::copySpecialMenuShowAction() {
    QWorkspaceWidget* w = workspace();
    const bool selected = shownStage() && w->selectedStageEntry();
    for (QAction* action : {m_copyTransformAttributes, m_copyTransform, m_copyAttributes})
        action->setVisible(selected);
    m_copyNone->setVisible(!selected);
}
