#pragma once
// A named framebuffer object over stage textures on the OpenGL 2.1
// compatibility context. Attachments are set by texture; the GL object is
// made on first bind and deleted with the last reference while its context
// is current.

#include "Base/Rect2D.h"

#include <map>
#include <memory>
#include <string>

class QOpenGLContext;

namespace G3D {

class Texture;

class Framebuffer {
public:
    enum AttachmentPoint { COLOR0 = 0, COLOR1, COLOR2, COLOR3, COLOR4, COLOR5, COLOR6, COLOR7, DEPTH = 100 };

    static std::shared_ptr<Framebuffer> create(const std::string& name);
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    const std::string& name() const { return m_name; }
    // A null texture removes the attachment.
    void set(AttachmentPoint point, const std::shared_ptr<Texture>& texture);
    std::shared_ptr<Texture> texture(AttachmentPoint point) const;
    const std::map<int, std::shared_ptr<Texture>>& attachments() const { return m_attachments; }

    // (0, 0) to the size of the first colour attachment (else the depth's).
    Rect2D rect2DBounds() const;
    int width() const { return int(rect2DBounds().width()); }
    int height() const { return int(rect2DBounds().height()); }

    // Binds the object, attaching what changed since the last bind and
    // selecting the colour attachments as draw buffers. False without a
    // context or when the object is incomplete (it is bound all the same).
    bool bind();
    unsigned openGLID() const { return m_glName; }

private:
    Framebuffer() = default;

    std::string m_name;
    std::map<int, std::shared_ptr<Texture>> m_attachments;
    bool m_dirty = true;
    unsigned m_glName = 0;
    QOpenGLContext* m_context = nullptr; // not owned
};

} // namespace G3D
