#pragma once
// Framebuffer objects for drawing off screen, talking to OpenGL directly.
// OpenGLOffscreenRenderBuffer attaches render buffers (drawing that is only
// read back); OpenGLOffscreenTextureBuffer attaches textures (drawing that is
// sampled later, or textures made elsewhere) and serves both the canvas 3.3
// core and the stage 2.1 compatibility contexts. Every operation needs the
// owning view's context current; destructors release nothing, so owners call
// remove() first.

class OpenGLOffscreenBuffer {
public:
    // 0 GL_RGBA8, 1 GL_RGBA32F, 2 GL_R8; other values act as 0.
    enum ColorFormat { RGBA8 = 0, RGBA32F = 1, R8 = 2 };
    // 0 binds GL_FRAMEBUFFER (reading and drawing); 1 binds GL_DRAW_FRAMEBUFFER only.
    enum BufferMode { ReadDraw = 0, DrawOnly = 1 };
    // Passed on by callers; only 0 exists and creation does not depend on it.
    enum PixelFormat { DefaultPixels = 0 };

    virtual ~OpenGLOffscreenBuffer() = default;
    virtual void remove() = 0;
    virtual void bind(BufferMode mode) = 0;
    virtual void unbind() = 0;

    bool empty() const { return m_empty; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    unsigned framebuffer() const { return m_framebuffer; }

protected:
    OpenGLOffscreenBuffer() = default;

    bool m_empty = true;
    int m_width = 0;
    int m_height = 0;
    unsigned m_framebuffer = 0;
    // The framebuffer bound at creation (texture buffers: at every bind),
    // bound again by unbind.
    int m_previousFramebuffer = 0;
};

class OpenGLOffscreenRenderBuffer : public OpenGLOffscreenBuffer {
public:
    OpenGLOffscreenRenderBuffer() = default;
    ~OpenGLOffscreenRenderBuffer() override = default;
    // Deletes both render buffers and the framebuffer; binds framebuffer 0.
    void remove() override;
    void bind(BufferMode mode) override;
    void unbind() override;
    // A colour render buffer of the format and a 16-bit depth render buffer.
    virtual void create(int width, int height, ColorFormat colour);

    unsigned colorRenderbuffer() const { return m_colorBuffer; }
    unsigned depthRenderbuffer() const { return m_depthBuffer; }

private:
    unsigned m_colorBuffer = 0;
    unsigned m_depthBuffer = 0;
};

class OpenGLOffscreenTextureBuffer : public OpenGLOffscreenBuffer {
public:
    OpenGLOffscreenTextureBuffer() = default;
    ~OpenGLOffscreenTextureBuffer() override = default;
    // remove(true).
    void remove() override;
    void bind(BufferMode mode) override;
    void unbind() override;
    // A colour texture of the format and, with depth, a float depth texture.
    virtual void create(int width, int height, PixelFormat pixels, ColorFormat colour, bool depth);
    // A framebuffer over textures made elsewhere (depthTexture 0: none),
    // which the buffer then treats as its own.
    virtual void createExistingTextures(int width, int height, unsigned colourTexture, unsigned depthTexture);
    // Deletes the framebuffer and, with deleteTextures, its textures; the
    // names are forgotten either way. Binds framebuffer 0.
    virtual void remove(bool deleteTextures);
    // Re-attach only the colour or only the depth texture to the bound framebuffer.
    virtual void bindDepth(BufferMode mode);
    virtual void bindColor(BufferMode mode);

    unsigned colorTexture() const { return m_colorTexture; }
    unsigned depthTexture() const { return m_depthTexture; }

private:
    unsigned m_colorTexture = 0;
    unsigned m_depthTexture = 0;
};
