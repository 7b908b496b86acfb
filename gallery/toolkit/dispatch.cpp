#include "gallery/toolkit/dispatch.h"

#include <nanogui/opengl.h>

namespace toolkit {
namespace {

using Held = nanogui::ref<nanogui::Widget>;

std::vector<Held> held(const nanogui::Widget& self) {
    return std::vector<Held>(self.children().begin(), self.children().end());
}

// A child an earlier handler took out of the tree gets nothing more.
bool stillChild(nanogui::Widget& self, nanogui::Widget* child) {
    return self.childIndex(child) >= 0;
}

}  // namespace

bool clickChildren(nanogui::Widget& self, const nanogui::Vector2i& p, int button, bool down,
                   int modifiers) {
    const nanogui::Vector2i local = p - self.position();
    // Held copies: a child's click may remove siblings (a form that rebuilds itself).
    std::vector<Held> children = held(self);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        nanogui::Widget* child = it->get();
        if (stillChild(self, child) && child->visible() && child->contains(local) &&
            child->mouseButtonEvent(local, button, down, modifiers))
            return true;
    }
    return false;
}

bool keyToChildren(nanogui::Widget& self, int key, int scancode, int action, int modifiers) {
    for (Held& child : held(self))
        if (stillChild(self, child.get()))
            child->keyboardEvent(key, scancode, action, modifiers);
    return false;
}

void drawChildren(nanogui::Widget& self, NVGcontext* ctx) {
    const std::vector<nanogui::Widget*>& children = self.children();
    if (children.empty())
        return;
    nvgSave(ctx);
    nvgTranslate(ctx, self.position().x(), self.position().y());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        nanogui::Widget* child = *it;
        if (!child->visible())
            continue;
        nvgSave(ctx);
        nvgIntersectScissor(ctx, child->position().x(), child->position().y(), child->width(),
                            child->height());
        child->draw(ctx);
        nvgRestore(ctx);
    }
    nvgRestore(ctx);
}

}  // namespace toolkit
