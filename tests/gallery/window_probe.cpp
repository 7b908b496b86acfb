// Looks at the LUT Manager's window from outside, as a person would, for the end-to-end tests.
//   window_probe pixel WINDOW X Y     prints the colour "R G B" (0..255) at (X, Y) of the window
//   window_probe stop-on-map PID      prints "ready" once it watches, then, when a top-level window
//                                     named "LUT Manager" is mapped, stops process PID (SIGSTOP)
//                                     and prints the window's id; gives up after 60 s
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One colour channel of pixel under mask, scaled to 0..255.
int channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) mask >>= 1, ++shift;
    return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
}

int pixel(Display* display, Window window, int x, int y) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 1;
    const unsigned long value = XGetPixel(image, 0, 0);
    const Visual* visual = attributes.visual;
    std::printf("%d %d %d\n", channel(value, visual->red_mask), channel(value, visual->green_mask),
                channel(value, visual->blue_mask));
    XDestroyImage(image);
    return 0;
}

bool isLutManager(Display* display, Window window) {
    char* name = nullptr;
    const bool match = XFetchName(display, window, &name) && name && std::strcmp(name, "LUT Manager") == 0;
    if (name) XFree(name);
    return match;
}

int stopOnMap(Display* display, pid_t pid) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (int waited = 0; waited < 60000;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && isLutManager(display, event.xmap.window)) {
                kill(pid, SIGSTOP);
                std::printf("%lu\n", event.xmap.window);
                return 0;
            }
        }
        if (poll(&connection, 1, 100) == 0) waited += 100;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool pixelCommand = argc == 5 && std::strcmp(argv[1], "pixel") == 0;
    const bool stopCommand = argc == 3 && std::strcmp(argv[1], "stop-on-map") == 0;
    if (!pixelCommand && !stopCommand) {
        std::fprintf(stderr, "usage: window_probe pixel WINDOW X Y | stop-on-map PID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_probe: no display\n");
        return 1;
    }
    const int result = pixelCommand ? pixel(display, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]), std::atoi(argv[4]))
                                    : stopOnMap(display, static_cast<pid_t>(std::atol(argv[2])));
    XCloseDisplay(display);
    return result;
}
