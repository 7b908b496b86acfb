#pragma once
// One OpenGL texture name, deleted with its owner. Move-only: a copy would delete it twice.
#include <utility>

#include <nanogui/opengl.h>

namespace toolkit {

class GlTexture {
public:
    GlTexture() = default;
    explicit GlTexture(GLuint name) : mName(name) {}
    ~GlTexture() { reset(); }
    GlTexture(GlTexture&& other) noexcept : mName(std::exchange(other.mName, 0)) {}
    GlTexture& operator=(GlTexture&& other) noexcept {
        if (this != &other) {
            reset();
            mName = std::exchange(other.mName, 0);
        }
        return *this;
    }
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    GLuint get() const { return mName; }
    explicit operator bool() const { return mName != 0; }
    GLuint release() { return std::exchange(mName, 0); }
    void reset(GLuint name = 0) {
        if (mName != 0 && mName != name)
            glDeleteTextures(1, &mName);
        mName = name;
    }

private:
    GLuint mName = 0;
};

}  // namespace toolkit
