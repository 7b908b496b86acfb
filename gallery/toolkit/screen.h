#pragma once
// The LUT Manager's screen: the toolkit's screen with our shared rules, so a key reaches every
// widget whatever has the focus, and a click on no widget does not take the focus. A button's
// release from the window system reaches the widgets only when its press did, and input that
// waited while the window was busy can be dropped before it reaches widgets the user never saw.
// It also keeps what all its tiles share (the one program that draws their textures) and knows
// whether anything happened since it was last drawn, so an idle window is not drawn again.
#include <memory>
#include <utility>

#include <nanogui/screen.h>

#include "gallery/toolkit/dispatch.h"
#include "gallery/toolkit/tile_program.h"

namespace toolkit {

class Screen : public Dispatching<nanogui::Screen> {
public:
    // The toolkit's constructor, parameter for parameter: (size, caption, resizable, fullscreen,
    // colorBits, alphaBits, depthBits, stencilBits, nSamples, glMajor, glMinor, maximized,
    // eglContext).
    template <typename... Args>
    explicit Screen(Args&&... args) : Dispatching(std::forward<Args>(args)...) {
        takeButtonEvents();
        watchExposure();
    }
    // Frees the widgets and the tile program in the screen's own context, before the toolkit
    // destroys the system window and the context with it.
    ~Screen() override;

    void draw(NVGcontext* ctx) override;
    bool focusEvent(bool focused) override;

    // The program every tile of this screen draws its texture with; made at its first use.
    TileProgram& tileProgram();

    // Paints what NanoVG has queued in this frame, the first time a tile asks: a tile's texture
    // goes straight to OpenGL and must cover the window's background. Tiles do not overlap and
    // their frames are queued after their own textures, so one flush a frame serves them all.
    void paintQueuedOnce(NVGcontext* ctx);

    // Whether the screen must be drawn: an event reached it, the system window was uncovered or
    // resized, or a widget asked for it (redraw) since the last drawing.
    bool needsDraw() const { return mRedraw || mLastInteraction != mDrawnInteraction; }
    // Asks for one more drawing; a widget that changed the layout while being drawn calls it.
    void redraw() { mRedraw = true; }

    // Drops the clicks and key presses the window system holds for this screen and forgets any
    // press in progress, so none of them lands on widgets made since (key releases stay: they
    // only end what a press began).
    void dropPendingInput();

private:
    // Routes the window system's button events through buttonEvent.
    void takeButtonEvents();
    void buttonEvent(int button, int action, int modifiers);
    void watchExposure();

    std::unique_ptr<TileProgram> mTileProgram;
    double mDrawnInteraction = -1.0;
    bool mRedraw = true;
    bool mQueuePainted = false;    // in the frame being drawn
    unsigned mPressedButtons = 0;  // buttons whose press reached the widgets, not yet released

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// The screen the widget is drawn on when it is one of ours; null otherwise.
Screen* screenOf(const nanogui::Widget& widget);

// Asks the widget's screen for another drawing (nothing when it is on none of ours).
void requestRedraw(const nanogui::Widget& widget);

}  // namespace toolkit
