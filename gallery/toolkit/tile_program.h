#pragma once
// The one OpenGL program that draws the textures of every thumbnail tile of a screen: a unit quad
// placed and scaled in the screen's coordinates, the texture drawn upside down (the pictures are
// stored bottom row first). Built on first use in the screen's context and freed with the screen.
#include <nanogui/glutil.h>

namespace toolkit {

class TileProgram {
public:
    TileProgram();
    ~TileProgram();
    TileProgram(const TileProgram&) = delete;
    TileProgram& operator=(const TileProgram&) = delete;

    // Draws texture over the rectangle at position (fractions of the screen, from its top left)
    // with the size scaleFactor (fractions of the screen). The caller sets the scissor.
    void draw(GLuint texture, const nanogui::Vector2f& position, const nanogui::Vector2f& scaleFactor);

private:
    nanogui::GLShader mShader;
};

}  // namespace toolkit
