#include "gallery/toolkit/tile_program.h"

namespace toolkit {
namespace {

// The first texture row is drawn at the bottom of the tile: images are stored bottom row first.
constexpr const char* kVertexShader = R"(#version 330
uniform vec2 scaleFactor;
uniform vec2 position;
in vec2 vertex;
out vec2 uv;
void main() {
    uv = vec2(vertex.x, 1.0 - vertex.y);
    vec2 scaled = vertex * scaleFactor + position;
    gl_Position = vec4(2.0 * scaled.x - 1.0, 1.0 - 2.0 * scaled.y, 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 330
uniform sampler2D image;
in vec2 uv;
out vec4 color;
void main() {
    color = texture(image, uv);
}
)";

}  // namespace

TileProgram::TileProgram() {
    mShader.init("ImageViewShader", kVertexShader, kFragmentShader);
    nanogui::MatrixXu indices(3, 2);
    indices.col(0) << 0, 1, 2;
    indices.col(1) << 2, 3, 1;
    nanogui::MatrixXf vertices(2, 4);
    vertices.col(0) << 0, 0;
    vertices.col(1) << 1, 0;
    vertices.col(2) << 0, 1;
    vertices.col(3) << 1, 1;
    mShader.bind();
    mShader.uploadIndices(indices);
    mShader.uploadAttrib("vertex", vertices);
}

TileProgram::~TileProgram() { mShader.free(); }

void TileProgram::draw(GLuint texture, const nanogui::Vector2f& position, const nanogui::Vector2f& scaleFactor) {
    mShader.bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    mShader.setUniform("image", 0);
    mShader.setUniform("scaleFactor", scaleFactor);
    mShader.setUniform("position", position);
    mShader.drawIndexed(GL_TRIANGLES, 0, 2);
}

}  // namespace toolkit
