// The recording Drawbot: the drawing suites hand out references to the host's records and log
// every string drawn, with its brush, font and placement.
#include "host/standin/host_state.h"

namespace standin {
namespace {

constexpr size_t kMaxTextUnits = 4096;  // a text without terminator is cut here

// The drawing, supplier and surface references all name the host's records.
Host::State* fromRef(const void* ref) { return static_cast<Host::State*>(const_cast<void*>(ref)); }

SPErr getSupplier(DRAWBOT_DrawRef draw_ref, DRAWBOT_SupplierRef* supplier) {
    if (!draw_ref || !supplier) return PF_Err_BAD_CALLBACK_PARAM;
    *supplier = reinterpret_cast<DRAWBOT_SupplierRef>(draw_ref);
    return PF_Err_NONE;
}

SPErr getSurface(DRAWBOT_DrawRef draw_ref, DRAWBOT_SurfaceRef* surface) {
    if (!draw_ref || !surface) return PF_Err_BAD_CALLBACK_PARAM;
    *surface = reinterpret_cast<DRAWBOT_SurfaceRef>(draw_ref);
    return PF_Err_NONE;
}

DrawObject* newObject(Host::State* s, DrawObject::Kind kind) {
    DrawObject& o = s->drawObjects.emplace_back();
    o.owner = s;
    o.kind = kind;
    ++s->drawbot.liveObjects;
    return &o;
}

SPErr newBrush(DRAWBOT_SupplierRef supplier, const DRAWBOT_ColorRGBA* color, DRAWBOT_BrushRef* brush) {
    if (!supplier || !color || !brush) return PF_Err_BAD_CALLBACK_PARAM;
    Host::State* s = fromRef(supplier);
    DrawObject* o = newObject(s, DrawObject::Brush);
    o->color = *color;
    ++s->drawbot.brushesMade;
    *brush = reinterpret_cast<DRAWBOT_BrushRef>(o);
    return PF_Err_NONE;
}

SPErr getDefaultFontSize(DRAWBOT_SupplierRef supplier, float* size) {
    if (!supplier || !size) return PF_Err_BAD_CALLBACK_PARAM;
    *size = kDefaultFontSize;
    return PF_Err_NONE;
}

SPErr newDefaultFont(DRAWBOT_SupplierRef supplier, float size, DRAWBOT_FontRef* font) {
    if (!supplier || !font) return PF_Err_BAD_CALLBACK_PARAM;
    Host::State* s = fromRef(supplier);
    DrawObject* o = newObject(s, DrawObject::Font);
    o->size = size;
    ++s->drawbot.fontsMade;
    *font = reinterpret_cast<DRAWBOT_FontRef>(o);
    return PF_Err_NONE;
}

SPErr releaseObject(DRAWBOT_ObjectRef object) {
    auto* o = reinterpret_cast<DrawObject*>(object);
    if (!o || o->released) return PF_Err_BAD_CALLBACK_PARAM;
    o->released = true;
    ++o->owner->drawbot.objectsReleased;
    --o->owner->drawbot.liveObjects;
    return PF_Err_NONE;
}

SPErr drawString(DRAWBOT_SurfaceRef surface, DRAWBOT_BrushRef brush, DRAWBOT_FontRef font,
                 const DRAWBOT_UTF16Char* text, const DRAWBOT_PointF32* origin, DRAWBOT_TextAlignment alignment,
                 DRAWBOT_TextTruncation truncation, float truncation_width) {
    auto* b = reinterpret_cast<DrawObject*>(brush);
    auto* f = reinterpret_cast<DrawObject*>(font);
    if (!surface || !b || !f || !text || !origin || b->released || f->released || b->kind != DrawObject::Brush ||
        f->kind != DrawObject::Font)
        return PF_Err_BAD_CALLBACK_PARAM;
    DrawnString d;
    for (size_t i = 0; i < kMaxTextUnits && text[i] != 0; ++i) d.text.push_back(static_cast<char16_t>(text[i]));
    d.origin = *origin;
    d.color = b->color;
    d.fontSize = f->size;
    d.alignment = alignment;
    d.truncation = truncation;
    d.truncationWidth = truncation_width;
    fromRef(surface)->drawbot.strings.push_back(std::move(d));
    return PF_Err_NONE;
}

SPErr pathCall(DRAWBOT_PathRef path, float, float) {
    Host::State* s = currentState();
    if (!path) return PF_Err_BAD_CALLBACK_PARAM;
    if (s) ++s->drawbot.pathCalls;
    return PF_Err_NONE;
}

PF_Err getDrawingReference(PF_ContextH context, DRAWBOT_DrawRef* draw_ref) {
    if (!context || !*context || !draw_ref) return PF_Err_BAD_CALLBACK_PARAM;
    Host::State* s = static_cast<Host::State*>((*context)->reserved);
    if (!s) return PF_Err_BAD_CALLBACK_PARAM;
    ++s->drawbot.drawingReferences;
    *draw_ref = reinterpret_cast<DRAWBOT_DrawRef>(s);
    return PF_Err_NONE;
}

const DRAWBOT_DrawbotSuite1 kDrawbot{&getSupplier, &getSurface};
const DRAWBOT_SupplierSuite1 kSupplier{&newBrush, &getDefaultFontSize, &newDefaultFont, &releaseObject};
const DRAWBOT_SurfaceSuite1 kSurface{&drawString};
const DRAWBOT_PathSuite1 kPath{&pathCall, &pathCall};
const PF_EffectCustomUISuite1 kCustomUi{&getDrawingReference};

}  // namespace

const DRAWBOT_DrawbotSuite1* drawbotSuite() { return &kDrawbot; }
const DRAWBOT_SupplierSuite1* supplierSuite() { return &kSupplier; }
const DRAWBOT_SurfaceSuite1* surfaceSuite() { return &kSurface; }
const DRAWBOT_PathSuite1* pathSuite() { return &kPath; }
const PF_EffectCustomUISuite1* customUiSuite() { return &kCustomUi; }

}  // namespace standin
