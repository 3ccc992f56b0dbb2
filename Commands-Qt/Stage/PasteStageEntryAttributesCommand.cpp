/*
 * Applies a record of typed key and value pairs to one stage entry and can put the replaced values
 * back. exec() finds the target and hands the record to apply(), which passes each attribute to
 * setAttribute(); that writes the current value to an undo body as it makes the change. The
 * finished body becomes undoRecord_, and undo() sends it through the same apply() path, this time
 * without collecting another undo record. The target is looked up by uuid on each run, so no panel
 * or entry pointer is held between runs. A successful run, forward or back, ends in refresh().
 */
#include "Commands-Qt/Stage/PasteStageEntryAttributesCommand.h"

#include "App/App/ProjectPanelManager.h"
#include "Base/BinaryOutput.h"
#include "Commands-Qt/Stage/StageCommand.h"
#include "Commands-Qt/Stage/StageEntryCommands.h"
#include "Core/Guid.h"
#include "Core/Log.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/Stage.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/QCustomApplication.h"
#include "UI/Workspaces/QWorkspaceWidget.h"

using namespace StageCommandSupport;
using StageAttributesRecord::Attribute;
using StageAttributesRecord::Value;
using StageAttributesRecord::ValueType;

namespace {

// Lets logValue() print a vector as three numbers with spaces between, such as "1 0 2.5".
std::ostream& operator<<(std::ostream& out, const G3D::Vector3& v)
{
    return out << v.x << " " << v.y << " " << v.z;
}

// Prints the one member of value that type selects; the other members carry nothing meaningful for
// that type.
void logValue(std::ostream& out, ValueType type, const Value& value)
{
    switch (type) {
    case ValueType::Bool:
        out << (value.b ? "true" : "false");
        break;
    case ValueType::Int:
        out << value.i;
        break;
    case ValueType::Float:
        out << value.f;
        break;
    case ValueType::String:
        out << value.s;
        break;
    case ValueType::Vector2:
        out << value.v2.x << " " << value.v2.y;
        break;
    case ValueType::Vector3:
        out << value.v3;
        break;
    }
}

// Enumerations from the record are taken only within their range.
bool inRange(int32_t v, int32_t low, int32_t high)
{
    // Both ends count as inside. When a caller gets false it leaves the entry's value alone, yet
    // the current value still goes to the undo body, so undo just sets what is already there.
    return v >= low && v <= high;
}

} // namespace

PasteStageEntryAttributesCommand::PasteStageEntryAttributesCommand(const std::string& panelUuid,
                                                                   const unsigned char* data, size_t length)
    : PanelCommand(panelUuid)
{
    // Null data or a zero length leaves recordBytes_ empty; exec() still hands the empty record to
    // the reader, which decides what to make of it.
    if (data && length)
        recordBytes_.assign(data, data + length);
    // The selection is read once, here. Selecting something else later does not move the paste,
    // and undo and redo keep to the same entry.
    if (QWorkspaceWidget* widget = workspace())
        if (std::shared_ptr<StageEntry> selected = widget->selectedStageEntry())
            entryUuid_ = selected->uuid();
}

PasteStageEntryAttributesCommand::PasteStageEntryAttributesCommand(const std::string& panelUuid,
                                                                   const std::string& entryUuid,
                                                                   const unsigned char* data, size_t length)
    : PanelCommand(panelUuid), entryUuid_(entryUuid)
{
    if (data && length)
        recordBytes_.assign(data, data + length);
}

// Resolves panel, stage and entry in turn, each step yielding null when the one before it failed,
// so the final test on entry covers them all. On false the target may be partly filled and must
// not be used. The text that loadPanel() puts in errors is not passed on.
bool PasteStageEntryAttributesCommand::findTarget(Target& target)
{
    Project* open = project();
    ProjectPanelManager* manager = g_customApplication ? g_customApplication->projectPanelManager() : nullptr;
    if (!open || !manager || entryUuid_.empty() || !open->panel(panelUuid()))
        return false;
    std::string errors;
    target.panel = manager->loadPanel(panelUuid(), false, true, errors);
    target.stage = target.panel ? target.panel->stage(true) : nullptr;
    target.entry = target.stage ? target.stage->stageEntry(entryUuid_, true) : nullptr;
    return target.entry != nullptr;
}

std::shared_ptr<StageMaterial> PasteStageEntryAttributesCommand::getCustomMaterial(
    Stage* stage, const std::shared_ptr<StageEntry>& entry)
{
    if (!stage || !entry)
        return nullptr;
    std::string uuid;
    if (auto model = std::dynamic_pointer_cast<StageEntryModel>(entry))
        uuid = model->material;
    else if (auto decal = std::dynamic_pointer_cast<StageEntryDecal>(entry))
        uuid = decal->decalMaterial;
    // The default material does not count as custom, so callers get null for it just as for an
    // entry with no material; setMaterial() then looks up the default itself.
    if (uuid.empty() || uuid == Stage::defaultMaterialUuid)
        return nullptr;
    return stage->stageMaterial(uuid);
}

// Handles the attribute that carries a whole material along with its uuid. The material in use is
// written to the undo body first, then the model is pointed at an equal material of the stage or
// at a newly added copy. recordAddedMaterial is true on exec and redo and false on undo.
void PasteStageEntryAttributesCommand::setMaterial(const Target& target, const Attribute& attribute,
                                                   G3D::BinaryOutput& undoBody, bool recordAddedMaterial)
{
    Stage& stage = *target.stage;
    std::shared_ptr<StageMaterial> current = getCustomMaterial(&stage, target.entry);
    if (!current)
        current = stage.stageMaterial(Stage::defaultMaterialUuid);
    if (!current)
        current = std::make_shared<StageMaterial>("");
    // The order is key, type name, uuid, then the material's own stream. It is written before the
    // checks that may return early, so this attribute has its undo entry even when nothing is
    // changed.
    undoBody.writeString(StageAttributesRecord::kMaterialStreamKey);
    undoBody.writeString(StageAttributesRecord::typeName(ValueType::String));
    undoBody.writeString(current->uuid());
    std::string unused;
    current->streamOut(undoBody, unused);

    auto model = std::dynamic_pointer_cast<StageEntryModel>(target.entry);
    const std::shared_ptr<StageMaterial>& pasted = attribute.material;
    // The uuid in the value has to name the material that came with it. A decal stops here too,
    // because only a model is given a material by this route.
    if (!model || !pasted || attribute.value.s != pasted->uuid())
        return;
    // Materials are matched by compare() and not by uuid, so pasting one the stage already has
    // adds no second copy. The loop does not stop at a hit, so the last match is used. Undo goes
    // the same way to find the earlier material again.
    std::shared_ptr<StageMaterial> chosen;
    for (const auto& [uuid, material] : stage.stageMaterials())
        if (material && material->compare(*pasted, true, false))
            chosen = material;
    if (!chosen) {
        // A copy of its own, so that the record can be applied again.
        auto added = std::make_shared<StageMaterial>(*pasted, true);
        // A label already in use gets a suffix: pasting "Steel" into a stage that has a "Steel"
        // adds "Steel 1".
        if (stage.stageMaterialFromlabel(added->label()))
            added->setLabel(added->label() + " 1");
        // customMaterialUuid_ tells undo() which material to remove, so it is set only when exec
        // or redo really added one. While undoing, a material that has to be brought back gets a
        // new uuid and is not noted, or undo() would remove it again straight away.
        if (recordAddedMaterial) {
            if (addedMaterialUuid_.empty())
                addedMaterialUuid_ = Guid::createBraced();
            added->setUuid(addedMaterialUuid_);
            customMaterialUuid_ = added->uuid();
        } else {
            added->setUuid(Guid::createBraced());
        }
        stage.addStageMaterial(added);
        chosen = added;
    }
    model->material = chosen->uuid();
    chosen->addMappedObject(model->uuid());
}

// Each path through this method must write one entry to the undo body, because apply() puts the
// number of attributes in front of it. With a path that wrote nothing, a record of 3 attributes
// would give an undo record that claims 3 and holds 2.
void PasteStageEntryAttributesCommand::setAttribute(const Target& target, const Attribute& attribute,
                                                    G3D::BinaryOutput& undoBody, bool recordAddedMaterial)
{
    logStream() << " :: " << attribute.key << " " << attribute.typeName << "\n";
    // Tested first because this key needs the attached material and writes its own form of undo
    // entry.
    if (attribute.key == StageAttributesRecord::kMaterialStreamKey) {
        setMaterial(target, attribute, undoBody, recordAddedMaterial);
        return;
    }
    if (!attribute.known) {
        logStream() << "Unknown Attribute: " << attribute.key << " Type: " << attribute.typeName << " Value: ";
        logValue(logStream(), attribute.type, attribute.value);
        logStream() << "\n";
        // A placeholder with a default value keeps the entry count right. Nothing was changed for
        // this key, so undo has nothing to restore from it.
        StageAttributesRecord::writeValue(undoBody, StageAttributesRecord::kUnknownKey, attribute.type, Value());
        return;
    }

    StageEntry& entry = *target.entry;
    // The casts that fail are null and switch off their branches below. A key meant for another
    // kind of entry, such as "lightColor" on a model, matches no branch: the entry stays as it is
    // and a default value goes to the undo body.
    auto* camera = dynamic_cast<StageEntryCamera*>(&entry);
    auto* model = dynamic_cast<StageEntryModel*>(&entry);
    auto* light = dynamic_cast<StageEntryLight*>(&entry);
    auto* decal = dynamic_cast<StageEntryDecal*>(&entry);
    auto* null = dynamic_cast<StageEntryNull*>(&entry);
    const std::string& key = attribute.key;
    const Value& in = attribute.value;
    Value old;
    // Each branch keeps the current value in old, then applies the new one.
    if (key == "visibility") {
        old.b = entry.visibility();
        entry.setVisibility(in.b);
    } else if (key == "locked") {
        old.b = entry.locked();
        entry.setLocked(in.b);
    } else if (key == "scalePivotPoint") {
        old.v3 = entry.scalePivotPoint();
        entry.setScalePivotPoint(in.v3);
    } else if (key == "scale") {
        old.v3 = entry.scale();
        entry.setScale(in.v3);
    } else if (key == "scalePivotTranslation") {
        old.v3 = entry.scalePivotTranslation();
        entry.setScalePivotTranslation(in.v3);
    } else if (key == "rotationPivotPoint") {
        old.v3 = entry.rotationPivotPoint();
        entry.setRotationPivotPoint(in.v3);
    } else if (key == "rotationOrder") {
        // The old value is noted before the range check, so an order outside XYZ to ZYX still
        // leaves a valid undo entry.
        old.i = entry.rotationOrder();
        if (inRange(in.i, TransformRotationOrderXYZ, TransformRotationOrderZYX))
            entry.setRotationOrder(TransformRotationOrder(in.i), false);
    } else if (key == "rotation") {
        old.v3 = entry.rotation();
        if (camera)
            camera->setRotation(in.v3, true);
        else
            entry.setRotation(in.v3);
    } else if (key == "rotationPivotTranslation") {
        old.v3 = entry.rotationPivotTranslation();
        entry.setRotationPivotTranslation(in.v3);
    } else if (key == "translation") {
        old.v3 = entry.translation();
        if (camera)
            camera->setTranslation(in.v3, true);
        else
            entry.setTranslation(in.v3);
    } else if (model && key == "material") {
        // Stores the uuid only; finding or adding the material itself is the work of
        // setMaterial().
        old.s = model->material;
        model->material = in.s;
    } else if (model && key == "reference") {
        old.b = model->reference();
        model->setReference(in.b);
    } else if (model && key == "referenceLibrary") {
        old.s = model->referenceLibrary;
        // A changed source goes through its own command, run on the spot and then dropped. Its
        // undo is not needed: the old name in the undo record comes back through this same branch
        // and runs the command the other way. An equal name skips the command altogether.
        if (in.s != model->referenceLibrary) {
            SetGeometryReferenceLibrarySourceCommand reload(panelUuid(), entry.uuid(), in.s);
            reload.exec();
        }
    } else if (model && key == "referenceFilename") {
        old.s = model->referenceFilename;
        if (in.s != model->referenceFilename) {
            SetEntryReferencePathCommand reload(panelUuid(), entry.uuid(), in.s);
            reload.exec();
        }
    } else if (model && key == "exportObjectLabel") {
        old.s = model->exportObjectLabel;
        model->exportObjectLabel = in.s;
    } else if (model && key == "exportFilePath") {
        old.s = model->exportFilePath;
        model->exportFilePath = in.s;
    } else if (camera && key == "cameraDisplayScale") {
        old.f = camera->cameraDisplayScale;
        camera->cameraDisplayScale = in.f;
    } else if (camera && key == "cameraType") {
        old.i = camera->cameraType;
        if (inRange(in.i, StageEntryCameraTypePerspective, StageEntryCameraTypeOrthographic))
            camera->cameraType = StageEntryCameraType(in.i);
    } else if (camera && key == "cameraRenderMode") {
        old.i = camera->cameraRenderMode;
        if (inRange(in.i, StageEntryCameraRenderModeWireframe, StageEntryCameraRenderModeBoundingBox))
            camera->cameraRenderMode = StageEntryCameraRenderMode(in.i);
    } else if (camera && key == "cameraOrthographicWidth") {
        old.f = camera->cameraOrthographicWidth;
        camera->cameraOrthographicWidth = in.f;
    } else if (camera && key == "cameraLookAtPos") {
        old.v3 = camera->cameraLookAtPos();
        camera->setCameraLookAtPos(in.v3, false, true, G3D::Vector3::unitY());
    } else if (camera && key == "cameraFocalLength") {
        old.f = camera->cameraFocalLength;
        camera->cameraFocalLength = in.f;
        // The panel is given the focal length as well as the camera. Undo passes through here too,
        // so the panel also gets the old value back.
        target.panel->setStageCameraFocalLength(in.f);
    } else if (camera && key == "cameraAperture") {
        old.v2 = camera->cameraAperture;
        camera->cameraAperture = in.v2;
    } else if (camera && key == "cameraLight") {
        old.b = camera->cameraLight;
        camera->cameraLight = in.b;
    } else if (camera && key == "cameraNearClip") {
        old.f = camera->cameraNearClip;
        camera->cameraNearClip = in.f;
    } else if (camera && key == "cameraFarClip") {
        old.f = camera->cameraFarClip;
        camera->cameraFarClip = in.f;
    } else if (light && key == "lightDisplaySize") {
        old.f = light->lightDisplaySize;
        light->lightDisplaySize = in.f;
    } else if (light && key == "lightActive") {
        old.b = light->lightActive;
        light->lightActive = in.b;
        // The fields from lightActive to lightAttenuation are followed by updateLight() after each
        // change; the display size and the shadow fields are plain assignments.
        light->updateLight();
    } else if (light && key == "lightType") {
        old.i = light->lightType;
        light->lightType = in.i;
        light->updateLight();
    } else if (light && key == "lightSquare") {
        old.b = light->lightSquare;
        light->lightSquare = in.b;
        light->updateLight();
    } else if (light && key == "lightIntensity") {
        old.f = light->lightIntensity;
        light->lightIntensity = in.f;
        light->updateLight();
    } else if (light && key == "lightColor") {
        // The record has no colour type, so a colour travels as a vector with red in x, green in y
        // and blue in z: (1, 0.5, 0) is orange.
        old.v3 = G3D::Vector3(light->lightColor.r, light->lightColor.g, light->lightColor.b);
        light->lightColor = G3D::Color3(in.v3.x, in.v3.y, in.v3.z);
        light->updateLight();
    } else if (light && key == "lightAngle") {
        old.f = light->lightAngle;
        light->lightAngle = in.f;
        light->updateLight();
    } else if (light && key == "lightPenumbra") {
        old.f = light->lightPenumbra;
        light->lightPenumbra = in.f;
        light->updateLight();
    } else if (light && key == "lightAttenuation") {
        old.v3 = light->lightAttenuation;
        light->lightAttenuation = in.v3;
        light->updateLight();
    } else if (light && key == "lightShadow") {
        old.b = light->lightShadow;
        light->lightShadow = in.b;
    } else if (light && key == "lightShadowResolution") {
        old.i = light->lightShadowResolution;
        light->lightShadowResolution = in.i;
    } else if (light && key == "lightShadowNearClip") {
        old.f = light->lightShadowNearClip;
        light->lightShadowNearClip = in.f;
    } else if (light && key == "lightShadowFarClip") {
        old.f = light->lightShadowFarClip;
        light->lightShadowFarClip = in.f;
    } else if (decal && key == "decalMaterial") {
        old.s = decal->decalMaterial;
        decal->decalMaterial = in.s;
    } else if (decal && key == "decalUvOffsetStart") {
        old.v2 = decal->decalUvOffsetStart();
        decal->setUvOffsetStart(in.v2);
    } else if (decal && key == "decalUvOffsetEnd") {
        old.v2 = decal->decalUvOffsetEnd();
        decal->setUvOffsetEnd(in.v2);
    } else if (null && key == "nullType") {
        old.i = null->nullType;
        null->nullType = in.i;
    } else if (null && key == "nullDisplaySize") {
        old.f = null->nullDisplaySize;
        null->nullDisplaySize = in.f;
    }
    // The value is written under the type the record gave, so a new branch has to fill the member
    // of old that matches that type.
    StageAttributesRecord::writeValue(undoBody, key, attribute.type, old);
}

// The reader takes in the whole record before the loop starts, so a false return means that no
// attribute was set. A non-null undoRecord also tells setMaterial() to remember a material it
// adds.
bool PasteStageEntryAttributesCommand::apply(const Target& target, const std::vector<uint8_t>& record,
                                             std::vector<uint8_t>* undoRecord, std::string& error)
{
    StageAttributesRecord::Contents contents;
    if (!StageAttributesRecord::read(record.data(), record.size(), target.entry->type(), contents, error))
        return false;
    logStream() << "attributeCount " << contents.count << "\n";
    G3D::BinaryOutput body;
    for (const Attribute& attribute : contents.attributes)
        setAttribute(target, attribute, body, undoRecord != nullptr);
    // Stopping early is not a failure: the attributes read before the unknown type have been
    // applied, the stop is only logged, and the result is still true.
    if (contents.stopped) {
        logStream() << " :: " << contents.stopKey << " " << contents.stopType << "\n";
        logStream() << "UNKNOWN!!\n";
    }
    if (undoRecord) {
        // The count of what was written, which is less than the record's
        // when it ended at an unknown type.
        G3D::BinaryOutput whole;
        // If a record announces 10 attributes and reading stops after 7, the undo record starts
        // with 7, matching the entries in body.
        whole.writeUInt32(G3D::uint32(contents.attributes.size()));
        whole.writeBytes(body.getCArray(), body.size());
        undoRecord->assign(whole.getCArray(), whole.getCArray() + whole.size());
    }
    return true;
}

void PasteStageEntryAttributesCommand::refresh(const Target& target)
{
    setPanelChangedSinceSave();
    setPanelStagePreviewChanged();
    // Visibility, scale or position may have changed, so the children's display state is brought
    // up to date before the workspace redraws its elements.
    target.entry->updateChildrenDisplayTransforms();
    target.entry->updateChildrenDisplayVisibility();
    QWorkspaceWidget* widget = workspace();
    if (widget)
        widget->updateStageElements(target.panel, true);
    refreshManipulators(widget);
    notifyStageChanged();
}

void PasteStageEntryAttributesCommand::exec()
{
    Target target;
    if (!findTarget(target))
        return;
    std::string error;
    std::vector<uint8_t> undoRecord;
    // A refused record is reported through successExec_ and msgExec_, and undoRecord_ keeps its
    // earlier content. A target that cannot be found returns above without a message.
    if (!apply(target, recordBytes_, &undoRecord, error)) {
        successExec_ = false;
        msgExec_ = error;
        return;
    }
    undoRecord_ = std::move(undoRecord);
    refresh(target);
}

void PasteStageEntryAttributesCommand::undo()
{
    Target target;
    // A successful exec() stores at least the attribute count, so an empty undoRecord_ means there
    // is nothing to take back.
    if (!findTarget(target) || undoRecord_.empty())
        return;
    std::string error;
    apply(target, undoRecord_, nullptr, error);
    // The added material goes only after apply() has pointed the model back at its earlier one.
    // addedMaterialUuid_ is kept, so a redo can add the material under the same uuid.
    if (!customMaterialUuid_.empty()) {
        target.stage->removeStageMaterial(customMaterialUuid_);
        customMaterialUuid_.clear();
    }
    refresh(target);
}

void PasteStageEntryAttributesCommand::redo()
{
    // Reads recordBytes_ again and collects a new undo record from the values the entry has now.
    exec();
}

void PasteStageEntryAttributesCommand::label(std::string& out)
{
    out = "Paste Stage Entry Attributes";
}
