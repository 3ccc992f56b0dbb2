/*
 * Streams the project description through a writer that the caller owns, so the open elements are
 * the state shared between calls. exportProjectXMLPre leaves the root, "document" and "panels"
 * open, exportProjectXMLPanel adds a balanced element inside "panels", and exportProjectXMLPost
 * closes the three. The small helpers at the top each write one element, while writeEntry and
 * writeMaterial write the parts of a loaded stage. Most uuids pass through idForm, so that an
 * element's id and the references to it have the same spelling.
 */
#include "UI/ProjectXMLUtils.h"

#include "App/App/Application.h"
#include "Base/FileSystem.h"
#include "Base/StringUtils.h"
#include "Base/Vector4.h"
#include "Core/AssetsDirectory.h"
#include "Core/Panel.h"
#include "Core/Project.h"
#include "Core/ProjectOverlaysGuidesSettings.h"
#include "Core/ProjectSettings.h"
#include "Core/Stage.h"
#include "Core/StageEntry.h"
#include "Core/StageEntryCamera.h"
#include "Core/StageEntryDecal.h"
#include "Core/StageEntryLight.h"
#include "Core/StageEntryModel.h"
#include "Core/StageEntryNull.h"
#include "Core/StageMaterial.h"
#include "UI/QXmlStreamWriterPlus.h"

#include <QString>

#include <mutex>

namespace {

// Reads the bytes as UTF-8, which is what QString::fromStdString expects.
QString q(const std::string& text) { return QString::fromStdString(text); }

void text(QXmlStreamWriterPlus& w, const char* name, const std::string& value) {
    w.writeTextElement(QLatin1String(name), q(value));
}

// Takes long long so that canvas sizes, frame counts and library times all go through one helper
// without narrowing.
void integer(QXmlStreamWriterPlus& w, const char* name, long long value) {
    w.writeTextElement(QLatin1String(name), QString::number(value));
}

// Formats through numberText, so each float written by this helper has the same textual form.
void number(QXmlStreamWriterPlus& w, const char* name, float value) {
    w.writeTextElement(QLatin1String(name), QXmlStreamWriterPlus::numberText(value));
}

void boolean(QXmlStreamWriterPlus& w, const char* name, bool value) {
    w.writeTextBoolElement(QLatin1String(name), value);
}

// Repacks a Color4 as the Vector4 handed to writeTextColorElement, with alpha last. The guide
// colours go through here.
G3D::Vector4 rgba(const G3D::Color4& c) { return G3D::Vector4(c.r, c.g, c.b, c.a); }

// The nine ornament flags, by the element names both views share.
struct Ornaments {
    // Both callers fill this by position and every member is a bool, so reordering the members
    // without reordering the two initializer lists still compiles and silently swaps flags.
    bool actionSafe, titleSafe, canvasOrigin, name, timeCode, focalLength, dialogue, action, camera;
};

// The element name is the only thing that tells the stage view's flags from the canvas view's; the
// nine children are named alike in both.
void ornaments(QXmlStreamWriterPlus& w, const char* element, const Ornaments& o) {
    w.writeStartElement(QLatin1String(element));
    boolean(w, "showActionSafeRegion", o.actionSafe);
    boolean(w, "showTitleSafeRegion", o.titleSafe);
    boolean(w, "showCanvasOrigin", o.canvasOrigin);
    boolean(w, "showPanelName", o.name);
    boolean(w, "showPanelTimeCode", o.timeCode);
    boolean(w, "showPanelFocalLength", o.focalLength);
    boolean(w, "showPanelDialogue", o.dialogue);
    boolean(w, "showPanelAction", o.action);
    boolean(w, "showPanelCamera", o.camera);
    w.writeEndElement();
}

// Any value other than fixed or custom is written as "Advanced", so a playback type added later
// needs its own case here to be told apart.
const char* playbackName(int type) {
    switch (type) {
    case ProjectPlaybackTypeFixed:
        return "Fixed";
    case ProjectPlaybackTypeCustom:
        return "Custom";
    default:
        return "Advanced";
    }
}

// Any mode without a case of its own comes out as "Best", including values that are out of range.
const char* renderModeName(int mode) {
    switch (mode) {
    case StageEntryCameraRenderModeWireframe:
        return "Wireframe";
    case StageEntryCameraRenderModeFast:
        return "Fast";
    case StageEntryCameraRenderModeBoundingBox:
        return "BoundingBox";
    default:
        return "Best";
    }
}

// The light type is matched by plain number: 0 is "Spot", 1 is "Point", and everything else,
// negative values included, is "Directional".
const char* lightTypeName(int type) {
    switch (type) {
    case 0:
        return "Spot";
    case 1:
        return "Point";
    default:
        return "Directional";
    }
}

// Writes the fields common to all entries first, then those of the entry's own type. It does not
// recurse: children are listed by id only, and an entry gets its full element when the caller
// passes it in. The entry must not be null, which the callers check.
void writeEntry(QXmlStreamWriterPlus& w, const std::shared_ptr<StageEntry>& entry) {
    w.writeStartElement(QStringLiteral("entry"));
    // An attribute has to follow its start element directly, before any child is written, so the
    // id comes ahead of the text fields.
    w.writeAttribute(QStringLiteral("id"), q(ProjectXMLUtils::idForm(entry->uuid())));
    text(w, "type", entry->typeString());
    text(w, "label", entry->label());
    boolean(w, "visibility", entry->visibility());
    boolean(w, "locked", entry->locked());
    w.writeTextVectorElement(QStringLiteral("scalePivotPoint"), entry->scalePivotPoint());
    w.writeTextVectorElement(QStringLiteral("scale"), entry->scale());
    w.writeTextVectorElement(QStringLiteral("scalePivotTranslation"), entry->scalePivotTranslation());
    w.writeTextVectorElement(QStringLiteral("rotationPivotPoint"), entry->rotationPivotPoint());
    // rotationOrderString hands its result back through the argument, so the string has to exist
    // before the call.
    std::string order;
    entry->rotationOrderString(order);
    text(w, "rotationOrder", order);
    w.writeTextVectorElement(QStringLiteral("rotation"), entry->rotation());
    w.writeTextVectorElement(QStringLiteral("rotationPivotTranslation"), entry->rotationPivotTranslation());
    w.writeTextVectorElement(QStringLiteral("translation"), entry->translation());
    w.writeTextMatrixElement(QStringLiteral("worldMatrix"), entry->worldMatrix());
    // An entry without a parent still gets the element, with empty text, so the element is present
    // for every entry.
    text(w, "parent", entry->parent() ? ProjectXMLUtils::idForm(entry->parent()->uuid()) : std::string());
    w.writeStartElement(QStringLiteral("children"));
    // Null children are left out. The surrounding "children" element is written even when the list
    // is empty.
    for (const std::shared_ptr<StageEntry>& child : entry->children()) {
        if (!child)
            continue;
        const std::string id = ProjectXMLUtils::idForm(child->uuid());
        w.writeStartElement(QStringLiteral("child"));
        // The same id is written under both names, so a change to one must be made to the other to
        // keep them equal.
        text(w, "uuid", id);
        text(w, "id", id);
        w.writeEndElement();
    }
    w.writeEndElement();

    // The casts below are static and unchecked, so type() alone decides which class the entry is
    // read as. A new case must cast to the class that really reports that type.
    switch (entry->type()) {
    case StageEntryTypeCamera: {
        const auto* camera = static_cast<const StageEntryCamera*>(entry.get());
        // A two-way choice: every camera type that is not perspective is written as
        // "Orthographic".
        text(w, "cameraType", camera->cameraType == StageEntryCameraTypePerspective ? "Perspective" : "Orthographic");
        text(w, "cameraRenderMode", renderModeName(camera->cameraRenderMode));
        number(w, "cameraOrthographicWidth", camera->cameraOrthographicWidth);
        w.writeTextVectorElement(QStringLiteral("cameraLookAtPos"), camera->cameraLookAtPos());
        number(w, "cameraFocalLength", camera->cameraFocalLength);
        w.writeTextVectorElement(QStringLiteral("cameraAperture"), camera->cameraAperture);
        number(w, "cameraNearClip", camera->cameraNearClip);
        number(w, "cameraFarClip", camera->cameraFarClip);
        break;
    }
    case StageEntryTypeNull: {
        const auto* null = static_cast<const StageEntryNull*>(entry.get());
        // Here too there are just two names: whatever is not a group is written as "Locator".
        text(w, "nullType", null->nullType == StageEntryNullTypeGroup ? "Group" : "Locator");
        number(w, "nullDisplaySize", null->nullDisplaySize);
        break;
    }
    case StageEntryTypeLight: {
        const auto* light = static_cast<const StageEntryLight*>(entry.get());
        text(w, "lightType", lightTypeName(light->lightType));
        number(w, "lightDisplaySize", light->lightDisplaySize);
        boolean(w, "lightActive", light->lightActive);
        boolean(w, "lightSquare", light->lightSquare);
        number(w, "lightIntensity", light->lightIntensity);
        w.writeTextColorElement(QStringLiteral("lightColor"), light->lightColor);
        number(w, "lightAngle", light->lightAngle);
        number(w, "lightPenumbra", light->lightPenumbra);
        w.writeTextVectorElement(QStringLiteral("lightAttenuation"), light->lightAttenuation);
        boolean(w, "lightShadow", light->lightShadow);
        integer(w, "lightShadowResolution", light->lightShadowResolution);
        number(w, "lightShadowNearClip", light->lightShadowNearClip);
        number(w, "lightShadowFarClip", light->lightShadowFarClip);
        break;
    }
    case StageEntryTypeModel: {
        const auto* model = static_cast<const StageEntryModel*>(entry.get());
        boolean(w, "reference", model->reference());
        // The library may be a braced uuid or some other text. libraryForm converts only the first
        // kind, so that it matches the id of an "assetLibrary" element.
        text(w, "referenceLibrary", ProjectXMLUtils::libraryForm(model->referenceLibrary));
        text(w, "referenceFilename", model->referenceFilename);
        text(w, "exportObjectLabel", model->exportObjectLabel);
        text(w, "exportFilePath", model->exportFilePath);
        text(w, "material", model->material);
        break;
    }
    case StageEntryTypeDecal: {
        const auto* decal = static_cast<const StageEntryDecal*>(entry.get());
        w.writeTextVectorElement(QStringLiteral("decalUvOffsetStart"), decal->decalUvOffsetStart());
        w.writeTextVectorElement(QStringLiteral("decalUvOffsetEnd"), decal->decalUvOffsetEnd());
        text(w, "decalMaterial", decal->decalMaterial);
        break;
    }
    // An entry of any other type is still exported, with the common fields alone.
    default:
        break;
    }
    w.writeEndElement();
}

void writeMaterial(QXmlStreamWriterPlus& w, const StageMaterial& material) {
    w.writeStartElement(QStringLiteral("material"));
    // The uuid "default" is a fixed word and is kept as it is; idForm would turn it into
    // "DEFAULT". Other uuids are written in id form.
    w.writeAttribute(QStringLiteral("id"),
                     q(material.uuid() == "default" ? material.uuid() : ProjectXMLUtils::idForm(material.uuid())));
    text(w, "label", material.label());
    number(w, "diffuseAmount", material.diffuseAmount());
    w.writeTextColorElement(QStringLiteral("diffuseColor"), material.diffuseColor());
    // Each texture is a pair of library and filename. The library goes through libraryForm and the
    // filename is written as stored, here and for the specular and normal textures below.
    text(w, "diffuseLibrary", ProjectXMLUtils::libraryForm(material.diffuseLibrary()));
    text(w, "diffuseFilename", material.diffuseFilename());
    number(w, "specularAmount", material.specularAmount());
    number(w, "specularRoughness", material.specularRoughness());
    number(w, "specularSharpness", material.specularSharpness());
    text(w, "specularLibrary", ProjectXMLUtils::libraryForm(material.specularLibrary()));
    text(w, "specularFilename", material.specularFilename());
    number(w, "normalAmount", material.normalAmount());
    text(w, "normalLibrary", ProjectXMLUtils::libraryForm(material.normalLibrary()));
    text(w, "normalFilename", material.normalFilename());
    number(w, "reflectAmount", material.reflectAmount());
    w.writeEndElement();
}

} // namespace

std::string ProjectXMLUtils::idForm(const std::string& uuid) {
    // The size test comes first because front() and back() need a non-empty string. Both braces
    // must be there to be removed: "{ab-12}" gives "AB-12", "{}" gives an empty string, and "{ab"
    // keeps its brace and gives "{AB".
    if (uuid.size() >= 2 && uuid.front() == '{' && uuid.back() == '}')
        return G3D::toUpper(uuid.substr(1, uuid.size() - 2));
    return G3D::toUpper(uuid);
}

std::string ProjectXMLUtils::libraryForm(const std::string& library) {
    // Only the leading brace is tested here, and idForm then decides whether there is a pair to
    // strip. Text without a leading brace keeps its case, and an empty string stays empty.
    if (!library.empty() && library.front() == '{')
        return idForm(library);
    return library;
}

void ProjectXMLUtils::exportProjectXMLPre(QWorkspaceWidget*, QXmlStreamWriterPlus& w,
                                          const std::map<std::string, bool>& panels) {
    // Without an application the project is null, which the check further down handles like an
    // application without a project.
    Project* project = Application::current() ? Application::current()->project() : nullptr;
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    // XML requires the document type after the declaration and before the root element, so these
    // calls cannot change places.
    w.writeDTD(QLatin1String(kDocumentType));
    w.writeStartElement(QLatin1String(kRootElement));
    w.writeAttribute(QStringLiteral("version"), QLatin1String(kVersion));
    w.writeStartElement(QStringLiteral("document"));
    // With no project or no settings the "project" section is left out, but "panels" is still
    // opened. That leaves the same three elements open as the full path, so exportProjectXMLPost
    // closes the right ones.
    if (!project || !project->settings()) {
        w.writeStartElement(QStringLiteral("panels"));
        return;
    }
    // The timing list is brought up to date by the caller, on the GUI
    // thread, whose views read it while an export job writes here.
    std::shared_ptr<ProjectSettings> settings = project->settings();
    // Written while the "document" start tag is still open, because the "project" element below
    // ends the chance to add attributes to it. The id is the base name of the project file, not a
    // uuid.
    w.writeAttribute(QStringLiteral("id"), q(G3D::FilePath::base(project->currentFilePath())));

    w.writeStartElement(QStringLiteral("project"));
    w.writeAttribute(QStringLiteral("id"), q(idForm(project->uuid())));
    text(w, "currentFilePath", project->currentFilePath());
    text(w, "panelFilePath", project->panelFilePath());
    text(w, "localAssetsFilePath", project->localAssetsFilePath());
    w.writeStartElement(QStringLiteral("externalAssetsLibraries"));
    // Read only: the changing accessor would mark the project as changed.
    for (const std::shared_ptr<AssetsDirectory>& library : project->externalAssetsFilePathsConst()) {
        if (!library)
            continue;
        w.writeStartElement(QStringLiteral("assetLibrary"));
        // Uses the same form that libraryForm gives to braced references, so entries and materials
        // can be matched to their library by text.
        w.writeAttribute(QStringLiteral("id"), q(idForm(library->uuid)));
        text(w, "label", library->label);
        text(w, "path", library->path);
        integer(w, "createdTime", library->addedTime);
        integer(w, "modifiedTime", library->changedTime);
        w.writeEndElement();
    }
    w.writeEndElement();
    text(w, "currentPanel", project->currentPanelUuid().empty() ? std::string() : idForm(project->currentPanelUuid()));
    w.writeStartElement(QStringLiteral("canvasDefaults"));
    integer(w, "width", project->defaultCanvasWidth());
    integer(w, "height", project->defaultCanvasheight());
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("previewSettings"));
    // Unit 0 is "Pixels" and every other value is "Percentage".
    text(w, "previewUnits", int(project->previewUnits()) == 0 ? "Pixels" : "Percentage");
    number(w, "previewSize", project->previewSize());
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("panelNaming"));
    text(w, "namingScheme", project->namingScheme());
    integer(w, "numSchemeStart", project->numSchemeStart());
    integer(w, "numSchemeIncreament", project->numSchemeIncreament());
    boolean(w, "numSchemeInbetweenIncreament", project->numSchemeInbetweenIncreament());
    integer(w, "numSchemePadding", project->numSchemePadding());
    w.writeEndElement();

    // The reference stays valid to the end of the function because the local shared pointer holds
    // the settings.
    const ProjectSettings& s = *settings;
    w.writeStartElement(QStringLiteral("stageViewSettings"));
    w.writeTextColorElement(QStringLiteral("stageBackgroundColor"), s.StageBackgroundColor());
    number(w, "stageCameraGamma", s.stageCameraGamma());
    number(w, "stageCameraSensitivity", s.stageCameraSensitivity());
    w.writeTextColorElement(QStringLiteral("stageCameraLightColor"), s.stageCameraLightColor());
    number(w, "stageCameraLightIntensity", s.stageCameraLightIntensity());
    number(w, "stageEnvironmentLightIntensity", s.stageEnvironmentLightIntensity());
    number(w, "stageAmbientOcclusionIntensity", s.stageAmbientOcclusionIntensity());
    number(w, "stageAmbientOcclusionRadius", s.stageAmbientOcclusionRadius());
    number(w, "stageAmbientOcclusionBias", s.stageAmbientOcclusionBias());
    number(w, "stageBloom", s.stageBloom());
    boolean(w, "stageLayerPreview", s.stageLayerPreview());
    number(w, "stageLayerBrightness", s.stageLayerBrightness());
    number(w, "stageLayerContrast", s.stageLayerContrast());
    boolean(w, "showStageInfoOverlay", s.showStageInfoOverlay());
    boolean(w, "showStageGrid", s.showStageGrid());
    w.writeEndElement();
    // The values must follow the member order of Ornaments. These are the stage view's flags; the
    // canvas view's flags come from accessors without "Stage" in their names.
    ornaments(w, "stageViewOrnaments",
              {s.showStageActionSafeRegion(), s.showStageTitleSafeRegion(), s.showStageCanvasOrigin(),
               s.showStagePanelName(), s.showStagePanelTimeCode(), s.showStagePanelFocalLength(),
               s.showStagePanelDialogue(), s.showStagePanelAction(), s.showStagePanelCamera()});
    w.writeStartElement(QStringLiteral("canvasViewSettings"));
    w.writeTextColorElement(QStringLiteral("canvasBackgroundColor"), s.canvasBackgroundColor());
    w.writeEndElement();
    ornaments(w, "canvasViewOrnaments",
              {s.showActionSafeRegion(), s.showTitleSafeRegion(), s.showCanvasOrigin(), s.showPanelName(),
               s.showPanelTimeCode(), s.showPanelFocalLength(), s.showPanelDialogue(), s.showPanelAction(),
               s.showPanelCamera()});
    w.writeStartElement(QStringLiteral("panelViewOrnamentsSettings"));
    // Without guide settings the surrounding element is still written, just empty.
    if (const std::shared_ptr<ProjectOverlaysGuidesSettings> guides = s.overlaysGuidesSettings()) {
        number(w, "actionSafeRegion", guides->actionSafeRegion());
        number(w, "titleSafeRegion", guides->titleSafeRegion());
        number(w, "canvasOrigin", guides->canvasOrigin());
        w.writeTextColorElement(QStringLiteral("actionSafeRegionColor"), rgba(guides->actionSafeRegionColor()));
        w.writeTextColorElement(QStringLiteral("titleSafeRegionColor"), rgba(guides->titleSafeRegionColor()));
        w.writeTextColorElement(QStringLiteral("canvasOriginColor"), rgba(guides->canvasOriginColor()));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("animationSettings"));
    text(w, "playbackType", playbackName(int(s.playbackType())));
    integer(w, "currentFrame", s.currentFrame());
    integer(w, "framesPerSecond", s.framesPerSecond());
    integer(w, "fixedPlaybackFrameInterval", s.fixedPlaybackFrameInterval());
    integer(w, "customTimingDefaultDuration", s.customTimingDefaultDuration());

    // Each panel starts where the one before it in the project ends,
    // exported or not.
    w.writeStartElement(QStringLiteral("panelTimings"));
    // The list holds the running end frame of each panel, not its length, and is matched to the
    // project's panels by index. With ends 24 and 60 the first panel runs from 0 to 24 with
    // duration 24, and the second from 24 to 60 with duration 36.
    const std::deque<int32_t>& timing = s.timingPanelDurationsList();
    const std::deque<std::shared_ptr<Panel>>& all = project->panels();
    int32_t previous = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // A panel beyond the end of the list gets the previous end as its own, so it is written
        // with duration 0 and the index never runs past the list.
        const int32_t end = i < timing.size() ? timing[i] : previous;
        const std::shared_ptr<Panel>& panel = all[i];
        // Only the presence of the uuid in the map counts; the bool stored with it is not looked
        // at. The lookup uses the uuid as the panel holds it, not its id form.
        if (panel && (panels.empty() || panels.count(panel->uuid()))) {
            w.writeStartElement(QStringLiteral("panel"));
            w.writeAttribute(QStringLiteral("id"), q(idForm(panel->uuid())));
            integer(w, "start", previous);
            integer(w, "end", end);
            integer(w, "duration", end - previous);
            w.writeEndElement();
        }
        // Moves on for skipped and null panels too. If only the second of two panels ending at 24
        // and 60 is exported, it still starts at 24.
        previous = end;
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("customTimingPanelDurations"));
    // These durations are written for every uuid in the settings; the export set does not filter
    // them as it does the timings above.
    for (const auto& [uuid, duration] : settings->customTimingPanelDurations()) {
        w.writeStartElement(QStringLiteral("panel"));
        w.writeAttribute(QStringLiteral("id"), q(idForm(uuid)));
        integer(w, "duration", duration);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement(); // animationSettings
    w.writeEndElement(); // project
    // Left open on purpose: the elements of exportProjectXMLPanel go inside it, and
    // exportProjectXMLPost closes it.
    w.writeStartElement(QStringLiteral("panels"));
}

void ProjectXMLUtils::exportProjectXMLPanel(QWorkspaceWidget*, QXmlStreamWriterPlus& w,
                                            const std::shared_ptr<Panel>& panel) {
    // Returning before anything is written keeps the writer's nesting intact, so a null panel can
    // stand anywhere in the sequence.
    if (!panel)
        return;
    // Everything opened from here on is closed again before the function returns, so the writer is
    // back inside "panels" for the next call.
    w.writeStartElement(QStringLiteral("panel"));
    w.writeAttribute(QStringLiteral("id"), q(idForm(panel->uuid())));
    text(w, "label", panel->name());
    text(w, "currentFilePath", panel->currentFilePath());
    text(w, "actionText", panel->actionText());
    text(w, "dialogueText", panel->dialogueText());
    text(w, "cameraText", panel->cameraText());
    text(w, "notesText", panel->notesText());
    w.writeStartElement(QStringLiteral("canvas"));
    integer(w, "width", panel->canvasWidth());
    integer(w, "height", panel->canvasHeight());
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("stage"));
    // Held while the stage is read, so that no unload frees it meanwhile.
    std::lock_guard<std::mutex> lock(panel->stageIOMutex());
    // The loaded test and the reads that follow happen under one lock, so the answer cannot go
    // stale in between. A stage that is not loaded is not loaded for the export; its panel gets an
    // empty "stage" element.
    if (const Stage* stage = panel->stageLoaded() ? panel->stage() : nullptr) {
        w.writeStartElement(QStringLiteral("entries"));
        // The stage's own cameras come first, in this fixed order, and missing ones are skipped.
        // The array holds shared pointers, so the cameras stay alive while they are written.
        const std::shared_ptr<StageEntryCamera> cameras[] = {stage->panelCamera(), stage->editCamera(),
                                                              stage->frontCamera(), stage->topCamera(),
                                                              stage->leftCamera()};
        for (const std::shared_ptr<StageEntryCamera>& camera : cameras)
            if (camera)
                writeEntry(w, camera);
        // Entries are written as one flat list, whatever their place in the hierarchy. Their
        // "parent" and "children" elements carry the structure.
        for (const auto& [uuid, entry] : stage->stageEntries())
            if (entry)
                writeEntry(w, entry);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("materials"));
        // The map may hold null materials. They are skipped here because writeMaterial takes a
        // reference and cannot check for itself.
        for (const auto& [uuid, material] : stage->stageMaterials())
            if (material)
                writeMaterial(w, *material);
        w.writeEndElement();
    }
    w.writeEndElement(); // stage
    w.writeEndElement(); // panel
}

// Closes by position, not by name: each call ends the innermost open element. It therefore relies
// on exportProjectXMLPre having run on the same writer and on each panel having closed what it
// opened.
void ProjectXMLUtils::exportProjectXMLPost(QWorkspaceWidget*, QXmlStreamWriterPlus& w) {
    w.writeEndElement(); // panels
    w.writeEndElement(); // document
    w.writeEndElement(); // zqpxml
}
