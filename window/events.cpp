// The one event handler of all windows (mouse routing, keys, timers, paint, moves and closes),
// the waiting functions built on it, and the program-wide timer loop.
#include "window/events.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "console/alert.h"
#include "window/place.h"
#include "window/platform.h"
#include "window/question_box.h"

namespace zarnia {

namespace {

// The program timer: callback, time budget and interval (non-zero while runClock runs), and the
// total time the callback has used.
ClockCallback clockCallback = nullptr;
unsigned clockBudget = 0;
unsigned clockInterval = 0;
std::uint32_t clockTotal = 0;

void systemMessageBox(const char* caption, const char* text) {
    platform::messageBox(caption, text);
}
MessageBoxFunction messageBoxFunction = systemMessageBox;

// Mouse buttons of the events: 1 left, 2 right, 4 middle; a wheel event is 8.
constexpr unsigned WheelButtons = 8;

bool stillOpen(Window* w, std::uint32_t id) {
    return findWindow(id) == w;
}

bool inChain(Window* w, Place* p) {
    for (Place* q = w; q; q = q->next)
        if (q == p) return true;
    return false;
}

// After a handler drew: the window saves its picture and repaints, a sub-area shows itself.
void presentTarget(Window* w, Place* target) {
    if (target == w) {
        w->presentWindow();
    } else if (inChain(w, target)) {
        target->show();
    }
}

// The Insert key's toggle state.
bool insertToggle = false;

}  // namespace

namespace {

// How many handlers (keys, timers, the program timer, the mouse, paints) run now, one inside the
// other. A key is handled only when none runs: one that comes while a handler waits or processes
// messages is queued and offered when the outermost handler has ended, so no key's handler ever
// runs inside another handler, however fast keys come or a held key repeats.
int handlerDepth = 0;

struct HandlerScope {
    HandlerScope() { ++handlerDepth; }
    ~HandlerScope() { --handlerDepth; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// Ends the program with a quit request's code, after the program's last word (quit hook).
QuitHook quitHook;

// Offers the window's unread keys to its keyboard handler, oldest first.
void offerKeys(Window* w) {
    std::uint32_t id = platform::surfaceId(w->surface());
    while (w->keyRead != w->keyWrite) {
        int before = w->keyRead;
        w->makeCurrent();
        w->keyRead = (w->keyRead + 1) % KeyRingSize;
        bool used;
        {
            HandlerScope scope;
            used = w->keyboard(w->keys[w->keyRead].code);
        }
        if (!stillOpen(w, id)) return;
        // A refused key stays unread, ahead of newer ones.
        if (!used) {
            w->keyRead = before;
            break;
        }
    }
}

// Once no handler runs: the keys that came meanwhile, window by window.
void offerDeferredKeys() {
    for (bool again = true; again && handlerDepth == 0;) {
        again = false;
        for (Window* w = firstWindow(); w; w = w->nextWindow) {
            if (!w->keysDeferred || w->keysHeld) continue;
            w->keysDeferred = false;
            offerKeys(w);
            // The handler may have opened or closed windows: the list is walked anew.
            again = true;
            break;
        }
    }
}

}  // namespace

// Queues a key with the modifiers it came with and, unless keys are held or a handler runs,
// offers every unread key to the window's handler.
void pushKey(Window* w, int code, unsigned modifiers) {
    if (!w || !w->window) return;
    w->keyWrite = (w->keyWrite + 1) % KeyRingSize;
    w->keys[w->keyWrite] =
        KeyEntry{static_cast<std::uint8_t>(modifiers), static_cast<std::uint8_t>(code)};
    // A full ring drops its oldest unread key.
    if (w->keyWrite == w->keyRead) {
        platform::beep();
        w->keyRead = (w->keyRead + 1) % KeyRingSize;
    }
    if (w->keysHeld || handlerDepth > 0) {
        w->keysDeferred = true;
        return;
    }
    offerKeys(w);
}

void pushKey(Window* w, int code) {
    pushKey(w, code, liveModifiers());
}

namespace {

void routeMouse(Window* w, const platform::Event& e) {
    std::uint32_t id = e.surface;
    switch (e.kind) {
        case platform::EventKind::ButtonDown:
            w->buttons |= e.button;
            break;
        case platform::EventKind::ButtonUp:
            w->buttons &= ~e.button;
            break;
        case platform::EventKind::Wheel:
            w->buttons = WheelButtons;
            break;
        case platform::EventKind::MouseMove:
            break;
        default:
            w->buttons = 0;
            return;
    }
    int a = e.a, b = e.b;

    // The wheel always goes to the window itself.
    if (w->buttons == WheelButtons) {
        if ((a == 0 && b == 0) || w->mouseBusy) {
            w->buttons = 0;
            return;
        }
        w->mouseBusy = true;
        {
            HandlerScope handler;
            ContextScope scope(w);
            bool drew = w->mouseButtons(WheelButtons, a, b);
            if (!stillOpen(w, id)) return;
            if (drew) w->presentWindow();
        }
        w->mouseBusy = false;
        w->buttons = 0;
        return;
    }

    // The last area of the chain that contains the point, edges included.
    Place* target = w;
    int lx = a, ly = b;
    for (Place* p = w; p; p = p->next) {
        int px = a - p->x, py = b - (w->height - p->y - p->height);
        if (px >= 0 && px <= p->width && py >= 0 && py <= p->height) {
            target = p;
            lx = px;
            ly = py;
        }
    }

    if (w->buttons == 0) {
        if (w->dragX < -1) platform::releaseCursor(w->surface());
        w->dragX = w->dragY = -1;
        if (w->mouseBusy) return;
        w->mouseBusy = true;
        {
            HandlerScope handler;
            ContextScope scope(w);
            bool drew = target->mouseHover(lx, ly);
            if (!stillOpen(w, id)) return;
            if (drew) presentTarget(w, target);
        }
        w->mouseBusy = false;
        return;
    }

    // Left Alt with the left button alone drags the window.
    if (liveModifiers() == LeftAlt && w->buttons == 1) {
        if (w->dragX < -1) platform::releaseCursor(w->surface());
        if (w->dragY < 0) {
            w->dragX = a;
            w->dragY = b;
            return;
        }
        if (a == w->dragX && b == w->dragY) return;
        int fx = 1, fy = 1;
        if (w->hasTitle()) {
            platform::FrameMetrics frame = platform::frameMetrics(true);
            fx = frame.width;
            fy = frame.height + frame.caption;
        }
        w->placeWindow(w->posX + a - w->dragX - fx, w->posY + b - w->dragY - fy, w->width,
                       w->height);
        return;
    }

    // Any other drag: the cursor stays inside the area while the buttons are held.
    if (w->dragY >= 0) {
        w->dragY = -1;
        return;
    }
    if (w->dragX != -2) {
        platform::confineCursor(w->surface(), target->x, w->height - target->y - target->height,
                                target->width, target->height);
    }
    if (!w->mouseBusy) {
        w->mouseBusy = true;
        {
            HandlerScope handler;
            ContextScope scope(w);
            bool drew = target->mouseButtons(w->buttons, lx, ly);
            if (!stillOpen(w, id)) return;
            if (drew) presentTarget(w, target);
        }
        w->mouseBusy = false;
    }
    w->dragX = -2;
}

void paint(Window* w) {
    if (!w->surface() || w->painting) return;
    std::uint32_t id = platform::surfaceId(w->surface());
    HandlerScope handler;
    ContextScope scope(w);
    w->painting = true;
    bool repaint = w->draw();
    if (!stillOpen(w, id)) return;
    if (repaint) w->refresh();
    w->painting = false;
}

void windowTick(Window* w) {
    if (w->timerInterval == 0) {
        w->timerBusy = false;
        return;
    }
    if (w->timerBusy) return;
    std::uint32_t id = platform::surfaceId(w->surface());
    w->timerBusy = true;
    {
        HandlerScope handler;
        ContextScope scope(w);
        bool drew = w->timer();
        if (!stillOpen(w, id)) return;
        if (drew) w->presentWindow();
    }
    w->timerBusy = false;
}

void programTick(std::uint32_t timestamp) {
    platform::stopProgramTimer();
    if (!clockCallback) {
        clockInterval = 0;
        return;
    }
    // With a budget the callback runs again while its tick is younger than the budget.
    do {
        std::uint32_t t0 = platform::ticks();
        ClockCallback handler = clockCallback;  // it may start another clock loop
        bool goOn;
        {
            HandlerScope scope;
            goOn = handler();
        }
        if (!goOn) clockInterval = 0;
        clockTotal += platform::ticks() - t0;
        if (clockInterval == 0) return;
    } while (static_cast<std::uint32_t>(platform::ticks() - timestamp) < clockBudget);
    platform::startProgramTimer(clockInterval);
}

void dispatchTo(const platform::Event& e) {
    using platform::EventKind;
    if (e.kind == EventKind::Quit) {
        if (quitHook) {
            QuitHook last = std::move(quitHook);
            quitHook = nullptr;
            last(e.code);
        }
        std::exit(e.code);
    }
    if (e.kind == EventKind::ProgramTimer) {
        programTick(e.timestamp);
        return;
    }
    Window* w = findWindow(e.surface);
    if (!w) return;
    switch (e.kind) {
        case EventKind::MouseMove:
        case EventKind::ButtonDown:
        case EventKind::ButtonUp:
        case EventKind::OtherMouse:
        case EventKind::Wheel:
            routeMouse(w, e);
            break;
        case EventKind::Close:
            w->close();
            break;
        case EventKind::Moved:
            w->posX = e.a & 0xFFFF;
            w->posY = e.b & 0xFFFF;
            break;
        case EventKind::Resized:
            w->width = e.a;
            w->height = e.b;
            platform::resizeBackBuffer(w->surface(), e.a, e.b);
            paint(w);
            break;
        case EventKind::Paint:
            paint(w);
            break;
        case EventKind::Key:
            // Function keys count once however long they are held.
            if (e.repeat && e.code >= KeyF1 && e.code <= KeyF12) break;
            if (e.code == KeyInsert && !e.repeat) insertToggle = !insertToggle;
            pushKey(w, e.code, e.modifiers);
            break;
        case EventKind::Char:
            if (e.code == 3) {
                platform::postQuit(CtrlCExitCode);
            } else if (e.code == 8) {
                pushKey(w, KeyBackspace, e.modifiers);
            } else if (e.code == 9) {
                pushKey(w, KeyTab, e.modifiers);
            } else {
                pushKey(w, e.code & 0xFF, e.modifiers);
            }
            break;
        case EventKind::WindowTimer:
            if (e.code == w->timerId) windowTick(w);
            break;
        default:
            break;
    }
}

void dispatch(const platform::Event& e) {
    dispatchTo(e);
    if (handlerDepth == 0) offerDeferredKeys();
}

// The window an alert shows itself in: the one whose handler runs (its context is current),
// else the first; null when no window is open.
Window* boxWindow() {
    platform::Surface* current = platform::currentSurface();
    Window* w = current ? findWindow(platform::surfaceId(current)) : nullptr;
    return w ? w : firstWindow();
}

// The alert's box: inside a window with the program's own glyphs where one is open (the system's
// box draws with the display's core fonts, which often lack Cyrillic); the system's box only
// without a window, after the pending messages, the drawing finished.
void alertBox(const char* text, bool fatal) {
    const char* caption = fatal ? "Break" : "Info";
    Window* w = messageBoxFunction == systemMessageBox ? boxWindow() : nullptr;
    if (w) {
        // After a fatal error nothing may go on behind the box: the timers stop.
        if (fatal)
            for (Window* t = firstWindow(); t; t = t->nextWindow) stopTimer(t);
        tellInWindow(*w, caption, text);
        return;
    }
    pumpMessages(nullptr);
    if (platform::currentSurface()) glFinish();
    messageBoxFunction(caption, text);
}

}  // namespace

bool pumpMessage(Window* window) {
    // With a window, only its own messages (and a quit request) are taken; the other windows'
    // wait in their order for a take without one.
    std::uint32_t only = 0;
    if (window) {
        if (!window->surface()) return false;
        only = platform::surfaceId(window->surface());
    }
    auto accept = [only](const platform::Event& e) {
        using platform::EventKind;
        if (only != 0 && e.surface != only && e.kind != EventKind::Quit) return false;
        // While a handler runs, a key waits in the queue unless its window is waiting for one
        // (a menu's waitKey): it is handled after that handler, never inside it.
        if ((e.kind == EventKind::Key || e.kind == EventKind::Char) && handlerDepth > 0 &&
            !(e.kind == EventKind::Char && e.code == 3)) {  // Ctrl+C ends at once
            Window* w = findWindow(e.surface);
            return w && w->keysHeld;
        }
        return true;
    };
    platform::Event e;
    if (!platform::pollEvent(e, accept)) return false;
    dispatch(e);
    return true;
}

void pumpMessages(Window* window) {
    while ((window || firstWindow()) && pumpMessage(window)) {
    }
}

Window* alive(Place* place) {
    if (!place || !place->window) return nullptr;
    pumpMessages(place->window);
    return place->window;
}

bool anyAlive(Place* place) {
    pumpMessages(nullptr);
    if (!place) return firstWindow() != nullptr;
    return alive(place) != nullptr;
}

int getKey(Window* w) {
    if (!w) return 0;
    pumpMessages(w);
    if (w->keyRead == w->keyWrite) return 0;
    w->keyRead = (w->keyRead + 1) % KeyRingSize;
    return w->keys[w->keyRead].code;
}

int waitKey(Window* w) {
    if (!w || !w->window) return 0;
    w->keysHeld = true;
    // Every window's messages are processed meanwhile: the timers go on while a menu waits.
    while (w->keyRead == w->keyWrite) {
        if (!w->window) {
            w->keysHeld = false;
            return 0;
        }
        if (!pumpMessage(nullptr)) platform::waitEvent();
    }
    w->keysHeld = false;
    w->keyRead = (w->keyRead + 1) % KeyRingSize;
    return w->keys[w->keyRead].code;
}

unsigned modifiers(Window* w) {
    // The entry at keyRead is the key last taken: the one its handler, getKey or waitKey has.
    if (!w) return liveModifiers();
    return w->keys[w->keyRead].modifiers;
}

unsigned liveModifiers() {
    return platform::modifierState();
}

bool insertToggled() {
    return insertToggle;
}

void setTimer(Window* w, unsigned interval, TimerCallback callback) {
    if (!w) return;
    if (interval == 0) {
        stopTimer(w);
        return;
    }
    w->timerInterval = interval;
    platform::startWindowTimer(platform::surfaceId(w->surface()), w->timerId, interval);
    w->onTimer = callback;
}

void stopTimer(Window* w) {
    if (!w || w->timerInterval == 0) return;
    // A tick that runs now is below this call on the one thread's stack: it ends after us, and
    // its own end sees the stopped timer.
    w->timerInterval = 0;
    w->onTimer = nullptr;
    platform::stopWindowTimer(w->timerId);
}

std::uint32_t runClock(unsigned interval, ClockCallback callback, unsigned budget) {
    clockCallback = callback;
    clockBudget = budget;
    clockInterval = interval;
    if (interval != 0) platform::startProgramTimer(interval);
    while (clockInterval != 0) {
        if (!pumpMessage(nullptr)) platform::waitEvent();
    }
    return clockTotal;
}

void setQuitHook(QuitHook hook) {
    quitHook = std::move(hook);
}

void setMessageBoxFunction(MessageBoxFunction function) {
    messageBoxFunction = function ? function : systemMessageBox;
}

void installAlertBox() {
    setAlertHook(alertBox);
}

}  // namespace zarnia
