// The operating-system layer under the window framework: top-level windows with one OpenGL
// compatibility context each, a persistent back buffer per window, the event queue, timers, the
// work area, cursor confinement, the beep and the message box.
//
// Only platform*.cpp sees the windowing library; everything else in the framework talks to this
// interface. Events come out already translated into the framework's key codes (window/events.h),
// mouse positions in client pixels from the top-left corner.
#pragma once

#include <cstdint>
#include <functional>

namespace zarnia::platform {

// One top-level window, its GL context and its back buffer (opaque).
struct Surface;

// Starts the video subsystem once; false (with the reason in lastError) when there is no display.
bool openDisplay();
// Starts the event queue and timers without video (waiting loops before any window exists).
bool openEvents();
const char* lastError();

// Size of the screen less the task bar or panels.
struct WorkArea {
    int width = 0, height = 0;
};
WorkArea workArea();

// Frame around the client area: the frame width on each side, the frame height at top and bottom
// and the caption height. A captionless window has a 1-pixel frame and no caption.
struct FrameMetrics {
    int width = 1, height = 1, caption = 0;
};
FrameMetrics frameMetrics(bool titled);

// Creates a visible window whose client area is width × height at screen position (x, y), with
// a caption bar when title (UTF-8) is not null, a GL context made current and a back buffer the
// size of the client area. Null on failure (lastError tells why).
Surface* createSurface(const char* title, int x, int y, int width, int height);
// Releases the context (none is current afterwards if it was) and destroys the window.
void destroySurface(Surface* surface);
// Makes the surface's context current (null: no context); false when that failed.
bool makeCurrent(Surface* surface);
// The surface whose context is current, or null.
Surface* currentSurface();
// Identifier carried by the surface's events.
std::uint32_t surfaceId(const Surface* surface);
// Moves the client area to (x, y) on the screen and resizes it; the back buffer follows the size.
void moveSurface(Surface* surface, int x, int y, int width, int height);
// The client area was resized by the system: the back buffer takes the new size (it is cleared).
void resizeBackBuffer(Surface* surface, int width, int height);
// Copies the rectangle (x, y from the lower-left corner) of the back buffer to the screen.
// The surface's context must be current.
void present(Surface* surface, int x, int y, int width, int height);
// Copies only the rectangle (x, y from the lower-left corner) of the back buffer to the screen;
// the rest of the window stays as it was last presented. Where the system offers no copy of part
// of a window, the whole back buffer is presented as by present. The context must be current.
void presentArea(Surface* surface, int x, int y, int width, int height);
// Brings the window to the front.
void raiseSurface(Surface* surface);
// Reads what the window shows on the screen (RGBA rows from the bottom, x, y from the lower-left
// corner of the client area); false when the screen cannot be read.
bool readScreen(Surface* surface, int x, int y, int width, int height, unsigned char* rgba);
// Confines the mouse cursor to a rectangle of the client area (top-left origin); release lifts it.
void confineCursor(Surface* surface, int x, int y, int width, int height);
void releaseCursor(Surface* surface);

// Translated events.
enum class EventKind {
    MouseMove,   // a, b: position
    ButtonDown,  // button 1 left, 2 right, 4 middle; a, b: position
    ButtonUp,
    OtherMouse,  // extra buttons
    Wheel,  // a: key state (1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle), b: delta (120 a notch)
    Close,
    Moved,    // a, b: client area position on the screen
    Resized,  // a, b: client size
    Paint,
    Key,          // code: a framework key code; repeat: an auto-repeat
    Char,         // code: a character (CP1251 for letters beyond ASCII)
    WindowTimer,  // code: the window's timer identifier
    ProgramTimer,
    Quit,  // code: exit code
};

struct Event {
    EventKind kind = EventKind::Paint;
    std::uint32_t surface = 0;  // surfaceId of the window, 0 for none
    int a = 0, b = 0;
    int code = 0;
    unsigned button = 0;
    bool repeat = false;
    // Key and Char: the modifier bits (as modifierState) that the keyboard held when the key went
    // down, not when the event is taken, which may be after the modifiers were released.
    unsigned modifiers = 0;
    std::uint32_t timestamp = 0;  // tick count when the event was queued
};

// Which events a take accepts now (none given: all); the others wait, in their order.
using EventFilter = std::function<bool(const Event& event)>;
// Takes the next event the filter accepts without waiting; false when none is pending. Timer
// ticks and other events take turns, so that neither a backlog of input nor timers that are
// always due shut the other out. A key's auto-repeat is dropped while an earlier repeat of it
// still waits, so a held key never piles up work.
bool pollEvent(Event& event, const EventFilter& accept = {});
// Sleeps until a new event arrives (or a short safety interval passes); called after pollEvent
// found nothing it could take.
void waitEvent();
// From now on SIGINT, SIGTERM and SIGHUP (Ctrl+C at the terminal, a kill, the terminal closed)
// arrive as a quit request with the given code instead of ending the process at once; a second
// one ends it at once.
void quitOnInterrupt(int code);
// Queues a quit request that ends the program with code when it is taken.
void postQuit(int code);
// The modifier bits (1 right Shift, 2 left Shift, 4 left Ctrl, 8 right Ctrl, 16 left Alt,
// 32 right Alt) as the keyboard holds them now.
unsigned modifierState();
// Milliseconds since the event system started.
std::uint32_t ticks();
// Sleeps for ms milliseconds.
void sleep(unsigned ms);

// A periodic timer for a window: WindowTimer events with the timer identifier for the surface.
// A tick is queued only when the previous one of the same timer has been taken.
void startWindowTimer(std::uint32_t surface, int timerId, unsigned interval);
void stopWindowTimer(int timerId);
// A one-shot timer without window: one ProgramTimer event after interval ms.
void startProgramTimer(unsigned interval);
void stopProgramTimer();

// The default beep; beepCount tells how many have sounded.
void beep();
int beepCount();

// A modal information box with the caption and the text (UTF-8); false when it cannot be shown.
bool messageBox(const char* caption, const char* text);

// A modal question box with the caption, the text (UTF-8, shown as it is), the question icon and
// the buttons OK (Enter) and Cancel (Escape). A box closed by the window manager answers Cancel.
enum class Answer { Ok, Cancel, NotShown };
Answer questionBox(const char* caption, const char* text);
// Replaces the question box (null: the system's box again), so that a program without anyone to
// press its buttons, a test above all, can answer it.
using QuestionBoxFunction = Answer (*)(const char* caption, const char* text);
void setQuestionBoxFunction(QuestionBoxFunction function);

}  // namespace zarnia::platform
