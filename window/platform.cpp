// The platform layer on SDL2: windows with OpenGL compatibility contexts, a framebuffer object per
// window as the persistent back buffer, events translated into the framework's codes, timers whose
// callbacks only queue events, the work area, cursor confinement, the beep and the message box.
#include "window/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/text.h"
#include "window/events.h"

namespace zarnia::platform {

struct Surface {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::uint32_t id = 0;
    // Back buffer: a framebuffer object with colour and depth renderbuffers; 0 when the context
    // offers none, and then the window's own back buffer serves with front-buffer copies.
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    bool titled = false;
};

namespace {

std::string errorText;
bool videoOpen = false;
bool eventsOpen = false;
Uint32 userEventType = 0;
int beeps = 0;
// Border sizes of the last titled window the system decorated (0 until one was).
FrameMetrics titledFrame{0, 0, 0};

// Codes of the framework's own events (SDL user events).
enum UserCode : Sint32 { WindowTick = 1, ProgramTick = 2, QuitRequest = 3 };

// The framebuffer-object entry points, loaded with the first context.
struct FramebufferApi {
    bool loaded = false;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    bool complete() const {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers &&
               deleteRenderbuffers && bindRenderbuffer && renderbufferStorage &&
               framebufferRenderbuffer && checkFramebufferStatus && blitFramebuffer;
    }
} fbo;

template <class F>
void load(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

void loadFramebufferApi() {
    if (fbo.loaded) return;
    fbo.loaded = true;
    load(fbo.genFramebuffers, "glGenFramebuffers");
    load(fbo.deleteFramebuffers, "glDeleteFramebuffers");
    load(fbo.bindFramebuffer, "glBindFramebuffer");
    load(fbo.genRenderbuffers, "glGenRenderbuffers");
    load(fbo.deleteRenderbuffers, "glDeleteRenderbuffers");
    load(fbo.bindRenderbuffer, "glBindRenderbuffer");
    load(fbo.renderbufferStorage, "glRenderbufferStorage");
    load(fbo.framebufferRenderbuffer, "glFramebufferRenderbuffer");
    load(fbo.checkFramebufferStatus, "glCheckFramebufferStatus");
    load(fbo.blitFramebuffer, "glBlitFramebuffer");
}

// Gives the surface's framebuffer object storage of its current size (the context is current).
bool sizeBackBuffer(Surface& s) {
    int w = s.width > 0 ? s.width : 1, h = s.height > 0 ? s.height : 1;
    fbo.bindRenderbuffer(GL_RENDERBUFFER, s.colour);
    fbo.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    fbo.bindRenderbuffer(GL_RENDERBUFFER, s.depth);
    fbo.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    fbo.bindRenderbuffer(GL_RENDERBUFFER, 0);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    if (fbo.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // A new back buffer starts black with the farthest depth.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return true;
}

void createBackBuffer(Surface& s) {
    loadFramebufferApi();
    if (!fbo.complete()) return;
    fbo.genFramebuffers(1, &s.framebuffer);
    fbo.genRenderbuffers(1, &s.colour);
    fbo.genRenderbuffers(1, &s.depth);
    if (sizeBackBuffer(s)) return;
    // The context cannot render into this framebuffer: draw to the window's own back buffer.
    fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo.deleteFramebuffers(1, &s.framebuffer);
    fbo.deleteRenderbuffers(1, &s.colour);
    fbo.deleteRenderbuffers(1, &s.depth);
    s.framebuffer = s.colour = s.depth = 0;
}

// The window's own back buffer when there is no framebuffer object: copy one rectangle of it to
// the front buffer in pixel coordinates.
void copyToFront(Surface& s, int x, int y, int width, int height) {
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, s.width, 0, s.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, s.width, s.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_FRONT);
    glRasterPos2i(x, y);
    glCopyPixels(x, y, width, height, GL_COLOR);
    glDrawBuffer(GL_BACK);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glFlush();
}

// Timer slots live for the whole program: a callback on the timer thread may still hold one
// after its timer was removed.
struct TimerSlot {
    std::atomic<bool> pending{false};
    std::atomic<std::uint32_t> surface{0};
    int timerId = 0;
    SDL_TimerID sdlTimer = 0;
};
// Never destroyed: a timer thread may still look at a slot while the program ends.
std::map<int, TimerSlot*>& windowTimers = *new std::map<int, TimerSlot*>;
TimerSlot programTimer;

void pushUserEvent(Sint32 code, void* data) {
    SDL_Event e{};
    e.type = userEventType;
    e.user.code = code;
    e.user.data1 = data;
    SDL_PushEvent(&e);
}

// Runs on the timer thread: only queues a tick, and only when the previous one has been taken.
Uint32 windowTimerCallback(Uint32 interval, void* param) {
    auto* slot = static_cast<TimerSlot*>(param);
    if (!slot->pending.exchange(true)) pushUserEvent(WindowTick, slot);
    return interval;
}

Uint32 programTimerCallback(Uint32, void* param) {
    auto* slot = static_cast<TimerSlot*>(param);
    if (!slot->pending.exchange(true)) pushUserEvent(ProgramTick, slot);
    return 0;  // one-shot: the timer loop starts the next one after the tick
}

std::deque<Event> pending;
// The modifiers of the last key that went down: a typed character's text event carries none of
// its own, and it follows its key-down event in the queue.
unsigned keyDownModifiers = 0;
// Whether that key-down was the keyboard's auto-repeat (its text repeats with it).
bool keyDownRepeat = false;

// Queues a key or character event; an auto-repeat is dropped while an earlier repeat of the same
// code for the same window still waits to be taken.
void queueKeyEvent(const Event& e) {
    if (e.repeat)
        for (const Event& q : pending)
            if (q.repeat && q.kind == e.kind && q.code == e.code && q.surface == e.surface) return;
    pending.push_back(e);
}

// A SIGINT, SIGTERM or SIGHUP taken as a quit request (quitOnInterrupt): the code, and whether one
// came.
int interruptCode = 0;
volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterruptSignal(int) {
    interrupted = 1;
    // A second signal ends the program at once.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

// The framework's modifier bits of an SDL modifier state.
unsigned modifierBits(unsigned m) {
    unsigned bits = 0;
    if (m & KMOD_RSHIFT) bits |= RightShift;
    if (m & KMOD_LSHIFT) bits |= LeftShift;
    if (m & KMOD_LCTRL) bits |= LeftCtrl;
    if (m & KMOD_RCTRL) bits |= RightCtrl;
    if (m & KMOD_LALT) bits |= LeftAlt;
    if (m & KMOD_RALT) bits |= RightAlt;
    return bits;
}

// Surfaces that exist, and the one whose context is current.
std::set<Surface*> liveSurfaces;
Surface* current = nullptr;

Event eventFor(EventKind kind, std::uint32_t surface, std::uint32_t timestamp) {
    Event e;
    e.kind = kind;
    e.surface = surface;
    e.timestamp = timestamp;
    return e;
}

// The editing keys, and the keypad's editing block (used while Num Lock is off).
struct KeyCode {
    SDL_Keycode sym;
    int code;
};
constexpr KeyCode editingKeys[] = {
    {SDLK_UP, KeyUp},         {SDLK_LEFT, KeyLeft},         {SDLK_HOME, KeyHome},
    {SDLK_DOWN, KeyDown},     {SDLK_END, KeyEnd},           {SDLK_RIGHT, KeyRight},
    {SDLK_PAGEUP, KeyPageUp}, {SDLK_PAGEDOWN, KeyPageDown}, {SDLK_INSERT, KeyInsert},
    {SDLK_DELETE, KeyDelete},
};
constexpr KeyCode keypadKeys[] = {
    {SDLK_KP_8, KeyUp},          {SDLK_KP_4, KeyLeft},     {SDLK_KP_7, KeyHome},
    {SDLK_KP_2, KeyDown},        {SDLK_KP_1, KeyEnd},      {SDLK_KP_6, KeyRight},
    {SDLK_KP_9, KeyPageUp},      {SDLK_KP_3, KeyPageDown}, {SDLK_KP_0, KeyInsert},
    {SDLK_KP_PERIOD, KeyDelete},
};
// Keys that type a control character.
constexpr KeyCode controlKeys[] = {
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},
};

template <std::size_t N>
int lookUp(const KeyCode (&table)[N], SDL_Keycode sym) {
    for (const KeyCode& k : table)
        if (k.sym == sym) return k.code;
    return 0;
}

// Key-down: the editing keys and function keys give their codes; Backspace, Tab, Enter, Escape
// and Ctrl with a letter give the characters a terminal would (8, 9, 13, 27, 1…26). Printable
// characters come from text input instead.
void translateKey(const SDL_KeyboardEvent& k) {
    keyDownModifiers = modifierBits(k.keysym.mod);
    keyDownRepeat = k.repeat != 0;
    SDL_Keycode sym = k.keysym.sym;
    int code = lookUp(editingKeys, sym);
    if (!code && !(k.keysym.mod & KMOD_NUM)) code = lookUp(keypadKeys, sym);
    if (!code && sym >= SDLK_F1 && sym <= SDLK_F12) code = KeyF1 + (sym - SDLK_F1);
    if (code) {
        Event e = eventFor(EventKind::Key, k.windowID, k.timestamp);
        e.code = code;
        e.repeat = k.repeat != 0;
        e.modifiers = keyDownModifiers;
        queueKeyEvent(e);
        return;
    }
    int ch = lookUp(controlKeys, sym);
    unsigned mods = k.keysym.mod;
    if (!ch && (mods & KMOD_CTRL) && !(mods & KMOD_ALT)) {
        // Control characters follow the letter on the key, whatever the layout prints there.
        if (sym >= SDLK_a && sym <= SDLK_z) {
            ch = static_cast<int>(sym - SDLK_a) + 1;
        } else if (k.keysym.scancode >= SDL_SCANCODE_A && k.keysym.scancode <= SDL_SCANCODE_Z) {
            ch = static_cast<int>(k.keysym.scancode - SDL_SCANCODE_A) + 1;
        }
    }
    if (ch) {
        Event e = eventFor(EventKind::Char, k.windowID, k.timestamp);
        e.code = ch;
        e.repeat = k.repeat != 0;
        e.modifiers = keyDownModifiers;
        queueKeyEvent(e);
    }
}

void translateText(const SDL_TextInputEvent& t) {
    // Left Alt with a letter is a menu accelerator elsewhere, not a typed character.
    if (keyDownModifiers & LeftAlt) return;
    const char* p = t.text;
    while (*p) {
        Cp1251Char c = cp1251Char(p);
        if (c.next == p) break;
        p = c.next;
        if (c.code < 32 || c.code == 127) continue;
        Event e = eventFor(EventKind::Char, t.windowID, t.timestamp);
        e.code = c.code;
        e.modifiers = keyDownModifiers;
        e.repeat = keyDownRepeat;
        queueKeyEvent(e);
    }
}

void translateMouseButton(const SDL_MouseButtonEvent& m, bool down) {
    Event e = eventFor(down ? EventKind::ButtonDown : EventKind::ButtonUp, m.windowID, m.timestamp);
    e.a = m.x;
    e.b = m.y;
    switch (m.button) {
        case SDL_BUTTON_LEFT:
            e.button = 1;
            break;
        case SDL_BUTTON_RIGHT:
            e.button = 2;
            break;
        case SDL_BUTTON_MIDDLE:
            e.button = 4;
            break;
        default:
            e.kind = EventKind::OtherMouse;
            break;
    }
    pending.push_back(e);
}

void translateWheel(const SDL_MouseWheelEvent& w) {
    Event e = eventFor(EventKind::Wheel, w.windowID, w.timestamp);
    Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    unsigned mods = modifierState();
    int state = 0;
    if (held & SDL_BUTTON_LMASK) state |= 1;
    if (held & SDL_BUTTON_RMASK) state |= 2;
    if (mods & ShiftKeys) state |= 4;
    if (mods & CtrlKeys) state |= 8;
    if (held & SDL_BUTTON_MMASK) state |= 16;
    int notches = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
    e.a = state;
    e.b = notches * 120;  // a notch of the wheel is 120 units
    pending.push_back(e);
}

void translate(const SDL_Event& sdl) {
    switch (sdl.type) {
        case SDL_WINDOWEVENT: {
            const SDL_WindowEvent& w = sdl.window;
            Event e = eventFor(EventKind::Paint, w.windowID, w.timestamp);
            switch (w.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    e.kind = EventKind::Resized;
                    e.a = w.data1;
                    e.b = w.data2;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    e.kind = EventKind::Moved;
                    e.a = w.data1;
                    e.b = w.data2;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    e.kind = EventKind::Close;
                    break;
                default:
                    return;
            }
            pending.push_back(e);
            return;
        }
        case SDL_MOUSEMOTION: {
            Event e = eventFor(EventKind::MouseMove, sdl.motion.windowID, sdl.motion.timestamp);
            e.a = sdl.motion.x;
            e.b = sdl.motion.y;
            pending.push_back(e);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
            translateMouseButton(sdl.button, true);
            return;
        case SDL_MOUSEBUTTONUP:
            translateMouseButton(sdl.button, false);
            return;
        case SDL_MOUSEWHEEL:
            translateWheel(sdl.wheel);
            return;
        case SDL_KEYDOWN:
            translateKey(sdl.key);
            return;
        case SDL_TEXTINPUT:
            translateText(sdl.text);
            return;
        default:
            break;
    }
    if (sdl.type != userEventType || userEventType == 0) return;
    const SDL_UserEvent& u = sdl.user;
    if (u.code == WindowTick) {
        auto* slot = static_cast<TimerSlot*>(u.data1);
        slot->pending = false;
        // A tick still waiting for its window (another window's events were taken first) stands
        // for this one too: ticks of one timer never pile up.
        for (const Event& q : pending)
            if (q.kind == EventKind::WindowTimer && q.code == slot->timerId) return;
        Event e = eventFor(EventKind::WindowTimer, slot->surface, u.timestamp);
        e.code = slot->timerId;
        pending.push_back(e);
    } else if (u.code == ProgramTick) {
        auto* slot = static_cast<TimerSlot*>(u.data1);
        slot->pending = false;
        pending.push_back(eventFor(EventKind::ProgramTimer, 0, u.timestamp));
    } else if (u.code == QuitRequest) {
        Event e = eventFor(EventKind::Quit, 0, u.timestamp);
        e.code = static_cast<int>(reinterpret_cast<std::intptr_t>(u.data1));
        pending.push_back(e);
    }
}

}  // namespace

const char* lastError() {
    return errorText.c_str();
}

bool openEvents() {
    if (eventsOpen) return true;
    // The program's own handling of Ctrl+C and of closing windows decides how it ends.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // One pass of polling takes every queued event, not only those before SDL's sentinel.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        errorText = SDL_GetError();
        return false;
    }
    userEventType = SDL_RegisterEvents(1);
    if (userEventType == static_cast<Uint32>(-1)) {
        errorText = "no user event type";
        return false;
    }
    eventsOpen = true;
    return true;
}

bool openDisplay() {
    if (videoOpen) return true;
    // Nothing to look for without a display named: probing for one only makes the display
    // libraries print their own complaints.
    auto named = [](const char* variable) {
        const char* value = SDL_getenv(variable);
        return value && *value;
    };
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER")) {
        errorText = "no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
        return false;
    }
    if (!openEvents()) return false;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        errorText = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; only one asked for by name
    // (SDL_VIDEODRIVER) is taken.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                   std::strcmp(driver, "evdev") == 0);
    if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        errorText = "no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
        return false;
    }
    videoOpen = true;
    return true;
}

WorkArea workArea() {
    WorkArea area;
    SDL_Rect r;
    if (openDisplay() && SDL_GetDisplayUsableBounds(0, &r) == 0) {
        area.width = r.w;
        area.height = r.h;
    }
    return area;
}

FrameMetrics frameMetrics(bool titled) {
    if (!titled) return FrameMetrics{1, 1, 0};
    return titledFrame;
}

namespace {

// The caption as the window manager's older properties hold it (WM_NAME, WM_ICON_NAME): as UTF-8
// text, marked as such. SDL converts it to the C library's locale first, which is plain ASCII
// unless the program sets one, and a Russian caption turns into Latin-1 garbage there.
void nameWindow(SDL_Window* window, const char* title) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (utf8 == None) return;
    const auto* text = reinterpret_cast<const unsigned char*>(title);
    int length = static_cast<int>(std::strlen(title));
    for (Atom property : {XA_WM_NAME, XA_WM_ICON_NAME})
        XChangeProperty(display, info.info.x11.window, property, utf8, 8, PropModeReplace, text,
                        length);
    XFlush(display);
#else
    (void)window;
    (void)title;
#endif
}

}  // namespace

Surface* createSurface(const char* title, int x, int y, int width, int height) {
    if (!openDisplay()) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    flags |= title ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS;
    SDL_Window* window =
        SDL_CreateWindow(title ? title : "Window-Place", x, y, width, height, flags);
    if (!window) {
        errorText = SDL_GetError();
        return nullptr;
    }
    if (title) nameWindow(window, title);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        errorText = SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto* s = new Surface;
    liveSurfaces.insert(s);
    s->window = window;
    s->context = context;
    s->id = SDL_GetWindowID(window);
    s->titled = title != nullptr;
    SDL_GL_GetDrawableSize(window, &s->width, &s->height);
    SDL_GL_MakeCurrent(window, context);
    current = s;
    // Presenting copies many areas a frame: never wait for the vertical retrace.
    SDL_GL_SetSwapInterval(0);
    createBackBuffer(*s);
    if (s->titled) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && top > 0)
            titledFrame = FrameMetrics{left, bottom, top - bottom};
    }
    return s;
}

void destroySurface(Surface* s) {
    if (!s || !liveSurfaces.count(s)) return;
    liveSurfaces.erase(s);
    if (SDL_GL_MakeCurrent(s->window, s->context) == 0 && s->framebuffer) {
        fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
        fbo.deleteFramebuffers(1, &s->framebuffer);
        fbo.deleteRenderbuffers(1, &s->colour);
        fbo.deleteRenderbuffers(1, &s->depth);
    }
    SDL_GL_MakeCurrent(nullptr, nullptr);
    current = nullptr;
    SDL_GL_DeleteContext(s->context);
    SDL_SetWindowMouseRect(s->window, nullptr);
    SDL_DestroyWindow(s->window);
    delete s;
}

bool makeCurrent(Surface* s) {
    // A surface destroyed meanwhile (a handler closed its window) leaves no context current.
    if (!s || !liveSurfaces.count(s)) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        current = nullptr;
        return s == nullptr;
    }
    if (current == s && SDL_GL_GetCurrentContext() == s->context) return true;
    if (SDL_GL_MakeCurrent(s->window, s->context) != 0) return false;
    current = s;
    return true;
}

Surface* currentSurface() {
    // Someone else may have changed the context behind the framework's back.
    if (current && SDL_GL_GetCurrentContext() != current->context) current = nullptr;
    return current;
}

std::uint32_t surfaceId(const Surface* s) {
    return s ? s->id : 0;
}

void resizeBackBuffer(Surface* s, int width, int height) {
    if (!s || (width == s->width && height == s->height)) return;
    s->width = width;
    s->height = height;
    if (!s->framebuffer) return;
    Surface* previous = currentSurface();
    if (!makeCurrent(s)) return;
    sizeBackBuffer(*s);
    if (previous != s) makeCurrent(previous);
}

void moveSurface(Surface* s, int x, int y, int width, int height) {
    if (!s) return;
    SDL_SetWindowPosition(s->window, x, y);
    SDL_SetWindowSize(s->window, width, height);
    resizeBackBuffer(s, width, height);
}

void present(Surface* s, int x, int y, int width, int height) {
    if (!s) return;
    if (!s->framebuffer) {
        copyToFront(*s, x, y, width, height);
        return;
    }
    // The whole back buffer goes to the window: after a swap the window's own back buffer holds
    // nothing worth keeping, and the framebuffer object keeps every area that was not redrawn.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    fbo.bindFramebuffer(GL_READ_FRAMEBUFFER, s->framebuffer);
    fbo.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    fbo.blitFramebuffer(0, 0, s->width, s->height, 0, 0, s->width, s->height, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    SDL_GL_SwapWindow(s->window);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

namespace {

// The copy of part of a window's back buffer to the screen (GLX_MESA_copy_sub_buffer), looked up
// once: null where the context is not a GLX one or the extension is missing.
#if defined(SDL_VIDEO_DRIVER_X11)
using CurrentDisplayFunction = Display* (*)();
using CurrentDrawableFunction = XID (*)();
using QueryExtensionsFunction = const char* (*)(Display*, int);
using CopySubBufferFunction = void (*)(Display*, XID, int, int, int, int);

struct SubBufferApi {
    bool looked = false;
    CurrentDisplayFunction currentDisplay = nullptr;
    CurrentDrawableFunction currentDrawable = nullptr;
    CopySubBufferFunction copy = nullptr;
} subBuffer;

// Whether the name is one of the space-separated names of the list.
bool listed(const char* list, const char* name) {
    std::size_t length = std::strlen(name);
    for (const char* p = list; p && *p;) {
        while (*p == ' ') ++p;
        const char* end = std::strchr(p, ' ');
        std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (n == length && std::strncmp(p, name, n) == 0) return true;
        p += n;
    }
    return false;
}

// The copy for the current context, or null.
CopySubBufferFunction subBufferCopy(Display*& display, XID& drawable) {
    if (!subBuffer.looked) {
        subBuffer.looked = true;
        auto* currentDisplay =
            reinterpret_cast<CurrentDisplayFunction>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
        auto* currentDrawable = reinterpret_cast<CurrentDrawableFunction>(
            SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
        auto* query = reinterpret_cast<QueryExtensionsFunction>(
            SDL_GL_GetProcAddress("glXQueryExtensionsString"));
        Display* d = currentDisplay ? currentDisplay() : nullptr;
        // A name that is not listed may still give an address: only the list tells.
        if (d && currentDrawable && query &&
            listed(query(d, DefaultScreen(d)), "GLX_MESA_copy_sub_buffer")) {
            subBuffer.currentDisplay = currentDisplay;
            subBuffer.currentDrawable = currentDrawable;
            subBuffer.copy = reinterpret_cast<CopySubBufferFunction>(
                SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
        }
    }
    if (!subBuffer.copy) return nullptr;
    display = subBuffer.currentDisplay();
    drawable = subBuffer.currentDrawable();
    return display && drawable ? subBuffer.copy : nullptr;
}
#endif

}  // namespace

void presentArea(Surface* s, int x, int y, int width, int height) {
    if (!s) return;
    // The rectangle within the window.
    int x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    int x1 = x + width < s->width ? x + width : s->width;
    int y1 = y + height < s->height ? y + height : s->height;
    if (x1 <= x0 || y1 <= y0) return;
    if (!s->framebuffer) {
        copyToFront(*s, x0, y0, x1 - x0, y1 - y0);
        return;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    XID drawable = 0;
    CopySubBufferFunction copy = subBufferCopy(display, drawable);
    if (copy && current == s) {
        // The rectangle goes into the window's own back buffer and from there to the screen;
        // the rest of that buffer is not looked at.
        GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        fbo.bindFramebuffer(GL_READ_FRAMEBUFFER, s->framebuffer);
        fbo.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        fbo.blitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        copy(display, drawable, x0, y0, x1 - x0, y1 - y0);
        fbo.bindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        return;
    }
#endif
    present(s, x0, y0, x1 - x0, y1 - y0);
}

void raiseSurface(Surface* s) {
    if (s) SDL_RaiseWindow(s->window);
}

bool readScreen(Surface* s, int x, int y, int width, int height, unsigned char* rgba) {
    if (!s || width <= 0 || height <= 0) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(s->window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (SDL_GL_GetCurrentContext()) glFinish();
    Display* display = info.info.x11.display;
    XSync(display, False);
    // X counts rows from the top.
    XImage* image =
        XGetImage(display, info.info.x11.window, x, s->height - y - height,
                  static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return false;
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask) return 0;
        int shift = 0;
        while (!(mask & 1)) mask >>= 1, ++shift;
        return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
    };
    for (int row = 0; row < height; ++row) {
        unsigned char* out = rgba + static_cast<std::size_t>(height - 1 - row) * width * 4;
        for (int col = 0; col < width; ++col) {
            unsigned long p = XGetPixel(image, col, row);
            out[col * 4 + 0] = static_cast<unsigned char>(channel(p, image->red_mask));
            out[col * 4 + 1] = static_cast<unsigned char>(channel(p, image->green_mask));
            out[col * 4 + 2] = static_cast<unsigned char>(channel(p, image->blue_mask));
            out[col * 4 + 3] = 255;
        }
    }
    XDestroyImage(image);
    return true;
#else
    (void)x, (void)y, (void)rgba;
    return false;
#endif
}

void confineCursor(Surface* s, int x, int y, int width, int height) {
    if (!s) return;
    SDL_Rect r{x, y, width, height};
    SDL_SetWindowMouseRect(s->window, &r);
}

void releaseCursor(Surface* s) {
    if (s) SDL_SetWindowMouseRect(s->window, nullptr);
}

bool pollEvent(Event& event, const EventFilter& accept) {
    if (interrupted) {
        interrupted = 0;
        event = eventFor(EventKind::Quit, 0, eventsOpen ? SDL_GetTicks() : 0);
        event.code = interruptCode;
        return true;
    }
    // Everything SDL holds is translated first, so that events can be taken ahead of older ones
    // that must wait.
    if (eventsOpen) {
        SDL_Event sdl;
        while (SDL_PollEvent(&sdl)) translate(sdl);
    }
    auto take = [&](auto it) {
        event = *it;
        pending.erase(it);
        return true;
    };
    auto accepted = [&](const Event& e) { return !accept || accept(e); };
    auto isTick = [](const Event& e) {
        return e.kind == EventKind::WindowTimer || e.kind == EventKind::ProgramTimer;
    };
    // Ticks and the other events take turns: a backlog of input does not hold the timers back,
    // and timers whose handlers take longer than their interval do not shut input out.
    static bool tickLast = false;
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (isTick(*it) != tickLast && accepted(*it)) {
            tickLast = isTick(*it);
            return take(it);
        }
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if (accepted(*it)) {
            tickLast = isTick(*it);
            return take(it);
        }
    return false;
}

void quitOnInterrupt(int code) {
    interruptCode = code;
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void waitEvent() {
    // The events already translated were offered to the take that found nothing: only a new one,
    // a signal or the safety interval wakes the caller.
    if (!eventsOpen || interrupted) return;
    // A bounded wait: an event pushed from a timer thread wakes it sooner.
    SDL_WaitEventTimeout(nullptr, 100);
}

void postQuit(int code) {
    if (!openEvents()) return;
    pushUserEvent(QuitRequest, reinterpret_cast<void*>(static_cast<std::intptr_t>(code)));
}

unsigned modifierState() {
    return modifierBits(SDL_GetModState());
}

std::uint32_t ticks() {
    openEvents();
    return SDL_GetTicks();
}

void sleep(unsigned ms) {
    SDL_Delay(ms);
}

void startWindowTimer(std::uint32_t surface, int timerId, unsigned interval) {
    if (!openEvents()) return;
    TimerSlot*& slot = windowTimers[timerId];
    if (!slot) slot = new TimerSlot;
    if (slot->sdlTimer) SDL_RemoveTimer(slot->sdlTimer);
    slot->timerId = timerId;
    slot->surface = surface;
    slot->pending = false;
    slot->sdlTimer = SDL_AddTimer(interval, windowTimerCallback, slot);
}

void stopWindowTimer(int timerId) {
    auto it = windowTimers.find(timerId);
    if (it == windowTimers.end() || !it->second->sdlTimer) return;
    SDL_RemoveTimer(it->second->sdlTimer);
    it->second->sdlTimer = 0;
}

void startProgramTimer(unsigned interval) {
    if (!openEvents()) return;
    if (programTimer.sdlTimer) SDL_RemoveTimer(programTimer.sdlTimer);
    programTimer.pending = false;
    programTimer.sdlTimer = SDL_AddTimer(interval, programTimerCallback, &programTimer);
}

void stopProgramTimer() {
    if (programTimer.sdlTimer) SDL_RemoveTimer(programTimer.sdlTimer);
    programTimer.sdlTimer = 0;
}

void beep() {
    ++beeps;
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

int beepCount() {
    return beeps;
}

bool messageBox(const char* caption, const char* text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0;
}

namespace {

// The question box the program shows: the system's, unless a replacement answers instead.
QuestionBoxFunction questionBoxFunction = nullptr;

constexpr int OkButton = 1, CancelButton = 0;

Answer systemQuestionBox(const char* caption, const char* text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OkButton, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CancelButton, "Cancel"},
    };
    // SDL has no question icon; the warning icon is the nearest.
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.title = caption;
    box.message = text;
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return Answer::NotShown;
    return pressed == OkButton ? Answer::Ok : Answer::Cancel;
}

}  // namespace

Answer questionBox(const char* caption, const char* text) {
    return questionBoxFunction ? questionBoxFunction(caption, text)
                               : systemQuestionBox(caption, text);
}

void setQuestionBoxFunction(QuestionBoxFunction function) {
    questionBoxFunction = function;
}

}  // namespace zarnia::platform
