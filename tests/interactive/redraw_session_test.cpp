// What the windows show while the sea stands still, end to end: the program draws nothing again
// when nothing changed (its processor time stays small), yet every change still shows: a key
// that changes the ship shows in the other window at its next picture, the camera moves, the
// status strip keeps its clock going, and a part of the sea window that is uncovered shows the
// sea again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_session.h"

// Xlib last: its macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace interactivetest {
namespace {

// The pixels of a rectangle of the screen, as the user sees them.
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // How many pixels differ from the other shot of the same rectangle.
    long differences(const Shot& other) const {
        if (other.pixels.size() != pixels.size()) return static_cast<long>(pixels.size());
        long n = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) n += pixels[i] != other.pixels[i];
        return n;
    }
};

// A window's place on the screen.
struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
};

class Screen {
  public:
    Screen() : display_(XOpenDisplay(nullptr)) {}
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool open() const { return display_ != nullptr; }

    Frame frame(const std::string& windowId) {
        Frame f;
        Window w = std::strtoul(windowId.c_str(), nullptr, 0);
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, w, &a)) return f;
        Window child;
        XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &f.x, &f.y, &child);
        f.width = a.width;
        f.height = a.height;
        return f;
    }

    // The part of the window between the fractions of its width and height (from its top left).
    Shot grab(const std::string& windowId, double left, double top, double right, double bottom) {
        Frame f = frame(windowId);
        int x = f.x + static_cast<int>(left * f.width), y = f.y + static_cast<int>(top * f.height);
        int w = static_cast<int>((right - left) * f.width);
        int h = static_cast<int>((bottom - top) * f.height);
        return grabScreen(x, y, w, h);
    }

    Shot grabScreen(int x, int y, int w, int h) {
        Shot shot;
        if (w <= 0 || h <= 0) return shot;
        XSync(display_, False);
        XImage* image =
            XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(w),
                      static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.width = w;
        shot.height = h;
        shot.pixels.reserve(static_cast<std::size_t>(w) * h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                shot.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, col, row)));
        XDestroyImage(image);
        return shot;
    }

    // Waits until the condition on a new shot of the rectangle holds; false after ms.
    template <class Take, class Condition>
    static bool waitFor(Take take, Condition condition, int ms) {
        auto end = std::chrono::steady_clock::now() + paced(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (condition(take())) return true;
            pause(150);
        }
        return false;
    }

  private:
    Display* display_;
};

// User plus system time of the process, in seconds.
double processorSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the name in parentheses: state is field 3, utime 14, stime 15.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i >= 14) ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Ctrl+Shift over two of the sea's ticks stops the sea; letting go of Ctrl before Shift keeps it
// stopped.
void stopTheSea(ProgramSession& p) {
    shell("xdotool windowfocus --sync " + p.seaWindow +
          " keydown Control_L keydown Shift_L sleep 1.2 keyup Control_L keyup Shift_L 2>/dev/null");
}

// Waits until the rectangle's shots stay the same for two seconds.
bool settles(Screen& screen, const std::string& window, double left, double top, double right,
             double bottom, int ms = 20000) {
    Shot last = screen.grab(window, left, top, right, bottom);
    auto since = std::chrono::steady_clock::now();
    return Screen::waitFor([&] { return screen.grab(window, left, top, right, bottom); },
                           [&](const Shot& shot) {
                               if (shot.differences(last) != 0) {
                                   last = shot;
                                   since = std::chrono::steady_clock::now();
                                   return false;
                               }
                               return std::chrono::steady_clock::now() - since > paced(2000);
                           },
                           ms);
}

TEST(InteractiveRedraw, AStoppedSeaDrawsNothingAgainYetEveryChangeShows) {
    ProgramSession p;
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    Screen screen;
    ASSERT_TRUE(screen.open());

    // The part of the sea window right of the hull window, above the status strip, and the
    // strip's row at the bottom right.
    auto seaPart = [&] { return screen.grab(p.seaWindow, 0.75, 0.05, 0.98, 0.9); };
    auto strip = [&] { return screen.grab(p.seaWindow, 0.5, 0.97, 1.0, 1.0); };
    auto hull = [&] { return screen.grab(p.hullWindow, 0.0, 0.0, 1.0, 1.0); };

    stopTheSea(p);
    ASSERT_TRUE(settles(screen, p.seaWindow, 0.75, 0.05, 0.98, 0.9)) << "the sea did not stop";
    ASSERT_TRUE(settles(screen, p.hullWindow, 0, 0, 1, 1));

    // Standing still, the program draws no pictures: some milliseconds a second for the status
    // strip, the console panel and the clock's marks (drawing the two pictures once a second
    // took about a tenth of a core).
    double cpu0 = processorSeconds(p.pid());
    auto t0 = std::chrono::steady_clock::now();
    // Meanwhile the status strip's clock goes on, shown without the rest of the window.
    Shot stripBefore = strip();
    EXPECT_TRUE(Screen::waitFor(
        strip, [&](const Shot& s) { return s.differences(stripBefore) > 0; }, 5000))
        << "the status strip stands still";
    pause(5000);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double share = (processorSeconds(p.pid()) - cpu0) / wall;
    EXPECT_LT(share, 0.05) << "a stopped sea used " << 100 * share << " % of a core";

    // A heel of 30° typed into the sea window draws nothing there at once; both pictures show it
    // at their next tick.
    Shot hullBefore = hull(), seaBefore = seaPart();
    p.keys(p.seaWindow, {"1"});
    EXPECT_TRUE(Screen::waitFor(
        hull, [&](const Shot& s) { return s.differences(hullBefore) > 500; }, 5000))
        << "the heel does not show in the hull window";
    EXPECT_TRUE(Screen::waitFor(
        seaPart, [&](const Shot& s) { return s.differences(seaBefore) > 100; }, 5000))
        << "the heel does not show in the sea window";

    // The camera of the sea window turns.
    ASSERT_TRUE(settles(screen, p.seaWindow, 0.75, 0.05, 0.98, 0.9));
    seaBefore = seaPart();
    p.keys(p.seaWindow, {"Left", "Left", "Left"});
    EXPECT_TRUE(Screen::waitFor(
        seaPart, [&](const Shot& s) { return s.differences(seaBefore) > 500; }, 5000))
        << "the sea window's camera does not show";

    // The hull window moved away uncovers part of the sea window, which shows the sea again, not
    // what the hull window left there.
    ASSERT_TRUE(settles(screen, p.hullWindow, 0, 0, 1, 1));
    Frame h = screen.frame(p.hullWindow);
    Shot covered = screen.grabScreen(h.x, h.y, h.width / 2, h.height / 2);
    shell("xdotool windowmove --sync " + p.hullWindow + " " + std::to_string(h.x + h.width) + " " +
          std::to_string(h.y) + " 2>/dev/null");
    auto uncovered = [&] { return screen.grabScreen(h.x, h.y, h.width / 2, h.height / 2); };
    EXPECT_TRUE(Screen::waitFor(
        uncovered,
        [&](const Shot& s) {
            return s.differences(covered) > static_cast<long>(covered.pixels.size() / 2);
        },
        5000))
        << "the uncovered part of the sea window is not drawn again";
    EXPECT_TRUE(p.running()) << p.errors();
}

}  // namespace
}  // namespace interactivetest
