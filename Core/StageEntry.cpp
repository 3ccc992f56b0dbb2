#include "Core/StageEntry.h"

#include "Base/ArticulatedModel.h"
#include "Base/VisibleEntity.h"
#include "Core/Guid.h"
#include "Core/Log.h"

#include <utility>
#include <vector>

StageEntry::StageEntry(const std::string& label) : m_label(label), m_transform(std::make_shared<Transform>()) {
    Guid::create(m_uuid, true);
}

StageEntry::StageEntry(const StageEntry& other)
    : m_label(other.m_label), m_uuid(other.m_uuid), m_visibility(other.m_visibility), m_locked(other.m_locked),
      m_receiveDecal(other.m_receiveDecal), m_transform(std::make_shared<Transform>(*other.m_transform)),
      m_lookAtPoint(other.m_lookAtPoint), m_color1(other.m_color1), m_colorFlag(other.m_colorFlag),
      m_color2(other.m_color2), m_parent(other.m_parent), m_children(other.m_children),
      m_displayChildren(other.m_displayChildren) {}

StageEntry::~StageEntry() = default;

void StageEntry::setUuid(const std::string& uuid) {
    m_uuid = uuid;
    if (m_entity)
        m_entity->setName(uuid);
}

void StageEntry::generateNewUuid() { setUuid(Guid::createBraced()); }

void StageEntry::setLabel(const std::string& label) {
    m_label = label;
    if (m_entity)
        m_entity->setLabel(label);
}

std::string StageEntry::typeString() const {
    std::string text;
    typeString(text);
    return text;
}

void StageEntry::setEntity(const std::shared_ptr<G3D::Entity>& e) {
    m_entity = e;
    if (m_entity) {
        m_entity->setName(m_uuid);
        m_entity->setLabel(m_label);
    }
}

void StageEntry::setVisibility(bool visible) {
    m_visibility = visible;
    updateEntryDetails();
}

void StageEntry::setLocked(bool locked) {
    m_locked = locked;
    updateEntryDetails();
}

void StageEntry::setReceiveDecal(bool receive) {
    m_receiveDecal = receive;
    updateEntryDetails();
}

bool StageEntry::worldVisibility() const {
    for (const StageEntry* e = this; e; e = e->m_parent.get())
        if (!e->m_visibility)
            return false;
    return true;
}

bool StageEntry::worldLocked() const {
    for (const StageEntry* e = this; e; e = e->m_parent.get())
        if (e->m_locked)
            return true;
    return false;
}

void StageEntry::setTranslation(const G3D::Vector3& translation) {
    m_transform->setTranslation(translation);
    updateEntryFrame();
}

void StageEntry::setRotation(const G3D::Vector3& angles) {
    m_transform->setRotation(angles);
    updateEntryFrame();
}

void StageEntry::setRotation(const G3D::Matrix3& rotation) {
    m_transform->setRotation(rotation);
    updateEntryFrame();
}

void StageEntry::setScalePivotPoint(const G3D::Vector3& v) {
    m_transform->setScalePivotPoint(v);
    updateEntryFrame();
}

void StageEntry::setScale(const G3D::Vector3& v) {
    m_transform->setScale(v);
    updateEntryFrame();
}

void StageEntry::setScalePivotTranslation(const G3D::Vector3& v) {
    m_transform->setScalePivotTranslation(v);
    updateEntryFrame();
}

void StageEntry::setRotationPivotPoint(const G3D::Vector3& v) {
    m_transform->setRotationPivotPoint(v);
    updateEntryFrame();
}

void StageEntry::setRotationPivotTranslation(const G3D::Vector3& v) {
    m_transform->setRotationPivotTranslation(v);
    updateEntryFrame();
}

void StageEntry::setRotationOrder(TransformRotationOrder order, bool keep) {
    m_transform->setRotationOrder(order, keep);
    updateEntryFrame();
}

void StageEntry::transform(const G3D::Matrix4& m) {
    m_transform->transform(m);
    updateEntryFrame();
}

// Walks up iteratively so that deep trees read from files cannot exhaust the stack.
G3D::Matrix4 StageEntry::worldMatrix() const {
    G3D::Matrix4 m = matrix();
    for (const StageEntry* p = m_parent.get(); p; p = p->m_parent.get())
        m = p->matrix() * m;
    return m;
}

static G3D::Matrix4 parentWorldMatrix(const std::shared_ptr<StageEntry>& parent) {
    return parent ? parent->worldMatrix() : G3D::Matrix4::identity();
}

G3D::Vector3 StageEntry::worldRotationPivotPoint() const {
    return parentWorldMatrix(m_parent).transformPoint(rotationPivotPoint() + rotationPivotTranslation() +
                                                      translation());
}

G3D::Vector3 StageEntry::worldScalePivotPoint() const {
    return parentWorldMatrix(m_parent).transformPoint(scalePivotPoint() + scalePivotTranslation() +
                                                      rotationPivotTranslation() + translation());
}

void StageEntry::worldLabel(std::string& text, bool escape) const {
    if (m_parent)
        text += "/";
    for (char c : m_label)
        text += (escape && c == '/') ? '|' : c;
}

std::string StageEntry::worldLabel() const {
    std::string text;
    worldLabel(text, true);
    return text;
}

void StageEntry::updateEntryFrame() {
    if (!m_entity)
        return;
    m_entity->setObjectToWorldMatrix(worldMatrix());
    m_entity->setLookAtPoint(m_lookAtPoint);
}

void StageEntry::updateEntryDetails() {
    auto visible = std::dynamic_pointer_cast<G3D::VisibleEntity>(m_entity);
    if (!visible)
        return;
    visible->setVisible(worldVisibility());
    if (auto model = std::dynamic_pointer_cast<G3D::ArticulatedModel>(visible->model()))
        for (const auto& mesh : model->meshArray())
            mesh->receiveDecal = m_receiveDecal;
}

void StageEntry::updateChildrenDisplayTransforms() {
    std::deque<StageEntry*> queue{this};
    while (!queue.empty()) {
        StageEntry* e = queue.front();
        queue.pop_front();
        const G3D::Matrix4 world = e->worldMatrix();
        for (const auto& c : e->m_children) {
            if (!c)
                continue;
            if (c->m_entity)
                c->m_entity->setObjectToWorldMatrix(world * c->matrix());
            if (!c->m_children.empty())
                queue.push_back(c.get());
        }
    }
}

void StageEntry::updateChildrenDisplayVisibility() {
    std::deque<std::pair<StageEntry*, bool>> queue{{this, m_visibility}};
    while (!queue.empty()) {
        auto [e, shown] = queue.front();
        queue.pop_front();
        for (const auto& c : e->m_children) {
            if (!c)
                continue;
            const bool childShown = shown && c->m_visibility;
            if (auto visible = std::dynamic_pointer_cast<G3D::VisibleEntity>(c->m_entity))
                visible->setVisible(childShown);
            queue.emplace_back(c.get(), childShown);
        }
    }
}

void StageEntry::boundingBox(G3D::AABox& box, bool includeChildren, bool accumulate, bool) {
    if (!accumulate)
        box = G3D::AABox();
    if (includeChildren)
        for (const auto& c : m_children)
            if (c)
                c->boundingBox(box, true, true, true);
}

void StageEntry::mergePosition(G3D::AABox& box, bool worldSpace) const {
    box.merge(worldSpace ? worldMatrix().column(3).xyz() : translation());
}

bool StageEntry::guardedRead(std::string& errors, const char* what, const std::function<bool()>& body) {
    try {
        return body();
    } catch (const G3D::BinaryInput::EndOfData&) {
        errors += what;
        errors += " record is truncated\n";
        return false;
    }
}

bool StageEntry::checkVersion(G3D::int32 version, G3D::int32 newest, const char* what, std::string& errors) {
    if (version <= newest)
        return true;
    errors += what;
    errors += " record version " + std::to_string(version) + " is not supported\n";
    return false;
}

bool StageEntry::streamOut(G3D::BinaryOutput& output, std::string&) const {
    output.writeUInt32(fileVersion);
    output.writeString(m_label);
    output.writeString(m_uuid);
    output.writeBool8(m_visibility);
    output.writeBool8(m_locked);
    output.writeBool8(m_receiveDecal);
    output.writeVector3(scalePivotPoint());
    output.writeVector3(scale());
    output.writeVector3(scalePivotTranslation());
    output.writeVector3(rotationPivotPoint());
    output.writeUInt32(static_cast<G3D::uint32>(rotationOrder()));
    output.writeVector3(rotation());
    output.writeVector3(rotationPivotTranslation());
    output.writeVector3(translation());
    output.writeColor3(m_color1);
    output.writeUInt8(m_colorFlag);
    output.writeColor3(m_color2);
    output.writeString(m_parent ? m_parent->uuid() : std::string());
    output.writeUInt32(static_cast<G3D::uint32>(m_children.size()));
    for (const auto& c : m_children)
        output.writeString(c ? c->uuid() : std::string());
    output.writeBool8(m_displayChildren);
    return true;
}

bool StageEntry::streamIn(G3D::BinaryInput& input, std::string& errors) {
    return guardedRead(errors, "Stage entry", [&] { return streamInHeader(input, errors); });
}

bool StageEntry::streamInHeader(G3D::BinaryInput& input, std::string& errors) {
    const G3D::int32 v = input.readInt32();
    logStream() << "StageEntry::streamIn " << v << "\n";
    if (!checkVersion(v, fileVersion, "Stage entry", errors))
        return false;
    m_label = input.readString();
    m_uuid = input.readString();
    logStream() << m_label << " " << m_uuid << "\n";
    m_visibility = input.readBool8();
    if (v >= 7) {
        m_locked = input.readBool8();
        m_receiveDecal = input.readBool8();
    } else if (v == 6) {
        m_receiveDecal = input.readBool8();
    }
    if (v >= 3) {
        m_transform->setScalePivotPoint(input.readVector3());
        m_transform->setScale(input.readVector3());
        m_transform->setScalePivotTranslation(input.readVector3());
        m_transform->setRotationPivotPoint(input.readVector3());
        // Stored as read: the angles that follow are in this order already.
        m_transform->setRotationOrder(static_cast<TransformRotationOrder>(input.readInt32()), false);
        m_transform->setRotation(input.readVector3());
        m_transform->setRotationPivotTranslation(input.readVector3());
        if (v == 3) {
            // These records stored Rx * Ry * Rz angles; re-express them in order XYZ.
            const G3D::Vector3 a = m_transform->rotation();
            G3D::Vector3 converted;
            Transform::eulerAngles(TransformRotationOrderXYZ, G3D::Matrix3::fromEulerAnglesXYZ(a.x, a.y, a.z),
                                   converted);
            m_transform->setRotation(converted);
        }
        m_transform->setTranslation(input.readVector3());
    } else {
        input.readVector3();
        m_transform->setTranslation(input.readVector3());
        m_transform->setRotationOrder(static_cast<TransformRotationOrder>(input.readInt32()), false);
        m_transform->setRotation(input.readVector3());
        m_transform->setScale(input.readVector3());
        if (v != 2)
            m_transform->setScale(G3D::Vector3(1, 1, 1));
    }
    m_color1 = input.readColor3();
    m_colorFlag = input.readUInt8();
    m_color2 = input.readColor3();
    m_parentUuid = input.readString();
    m_childUuids.clear();
    const G3D::uint32 childCount = input.readUInt32();
    // Every uuid takes at least its terminating byte.
    if (childCount > static_cast<G3D::uint64>(input.remaining())) {
        errors += "Stage entry child count exceeds the block\n";
        return false;
    }
    for (G3D::uint32 i = 0; i < childCount; ++i)
        m_childUuids.push_back(input.readString());
    if (v >= 5)
        m_displayChildren = input.readBool8();
    if (m_entity) {
        // Keeps the engine entity named by the uuid the record carried.
        m_entity->setName(m_uuid);
        m_entity->setLabel(m_label);
        updateEntryFrame();
        updateEntryDetails();
    }
    return true;
}
