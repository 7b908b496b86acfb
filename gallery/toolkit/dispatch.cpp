#include "gallery/toolkit/dispatch.h"

#include <algorithm>

#include <nanogui/opengl.h>

namespace toolkit {
namespace {

using Held = nanogui::ref<nanogui::Widget>;

std::vector<Held> held(const nanogui::Widget& self) {
    return std::vector<Held>(self.children().begin(), self.children().end());
}

Rect rectAt(const nanogui::Vector2i& position, const nanogui::Vector2i& size) {
    return {position.x(), position.y(), position.x() + size.x(), position.y() + size.y()};
}

Rect intersection(const Rect& a, const Rect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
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

Rect visibleRect(const nanogui::Widget& widget) {
    nanogui::Vector2i origin = widget.absolutePosition();  // of the widget, then of each ancestor
    Rect shown = rectAt(origin, widget.size());
    const nanogui::Widget* below = &widget;
    for (const nanogui::Widget* ancestor = widget.parent(); ancestor; below = ancestor, ancestor = ancestor->parent()) {
        origin -= below->position();
        shown = intersection(shown, rectAt(origin, ancestor->size()));
        if (shown.empty())
            return Rect{};
    }
    return shown;
}

void drawChildren(nanogui::Widget& self, NVGcontext* ctx) {
    const std::vector<nanogui::Widget*>& children = self.children();
    if (children.empty())
        return;
    const Rect shown = visibleRect(self);
    const nanogui::Vector2i origin = self.absolutePosition();
    nvgSave(ctx);
    nvgTranslate(ctx, self.position().x(), self.position().y());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        nanogui::Widget* child = *it;
        if (!child->visible())
            continue;
        const Rect area = rectAt(origin + child->position(), child->size());
        if (!area.empty() && intersection(area, shown).empty())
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
