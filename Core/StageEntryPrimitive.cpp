#include "Core/StageEntryPrimitive.h"

StageEntryPrimitive::StageEntryPrimitive(const std::string& label) : StageEntry(label) {}

StageEntryPrimitive::StageEntryPrimitive(const StageEntryPrimitive& other) : StageEntry(other) {
    for (const auto& [name, attr] : other.m_attributes)
        setAttribute(name, attr, true);
}

std::shared_ptr<StageEntry> StageEntryPrimitive::copy() const { return std::make_shared<StageEntryPrimitive>(*this); }

bool StageEntryPrimitive::streamOut(G3D::BinaryOutput&, std::string&) const { return false; }
bool StageEntryPrimitive::streamIn(G3D::BinaryInput&, std::string& errors) {
    errors += "Primitive stage entries have no stored form.\n";
    return false;
}

std::shared_ptr<StageEntryAttribute> StageEntryPrimitive::attribute(const std::string& name) const {
    const auto it = m_attributes.find(name);
    return it == m_attributes.end() ? nullptr : it->second;
}

void StageEntryPrimitive::setAttribute(const std::string& name, const std::shared_ptr<StageEntryAttribute>& attr,
                                       bool copyAttribute) {
    if (!attr)
        return;
    m_attributes[name] = copyAttribute ? std::make_shared<StageEntryAttribute>(*attr) : attr;
}

void StageEntryPrimitive::addChildBoxes(G3D::AABox& box) const {
    for (const auto& c : children())
        if (c)
            c->boundingBox(box, true, true, true);
}

void StageEntryPrimitive::boundingBox(G3D::AABox& box, bool includeChildren, bool accumulate, bool) {
    if (!accumulate)
        box = G3D::AABox();
    if (includeChildren)
        addChildBoxes(box);
}
