// Window events and timers: key codes and modifier bits, the message-processing and waiting
// functions, per-window timers, the program-wide timer loop and the message box in front of the
// console's alert.
//
// Everything runs on the one user-interface thread. Timer ticks arrive as events and run the
// window's timer handler inside the message processing, never on the timer's own thread.
#pragma once

#include <cstdint>
#include <functional>

namespace zarnia {

class Place;
class Window;

// Key codes as the keyboard handlers see them. Characters other than these arrive as their 8-bit
// code (CP1251 for letters beyond ASCII).
constexpr int KeyUp = 1;
constexpr int KeyLeft = 2;
constexpr int KeyHome = 3;
constexpr int KeyDown = 4;
constexpr int KeyEnd = 6;
constexpr int KeyRight = 8;
constexpr int KeyPageUp = 9;
constexpr int KeyPageDown = 12;
constexpr int KeyEnter = 13;
constexpr int KeyBackspace = 14;
constexpr int KeyF1 = 15;
constexpr int KeyF2 = 16;
constexpr int KeyF3 = 17;
constexpr int KeyF4 = 18;
constexpr int KeyF5 = 19;
constexpr int KeyF6 = 20;
constexpr int KeyF7 = 21;
constexpr int KeyF8 = 22;
constexpr int KeyF9 = 23;
constexpr int KeyF10 = 24;
constexpr int KeyF11 = 25;
constexpr int KeyF12 = 26;
constexpr int KeyEscape = 27;
constexpr int KeyInsert = 28;
constexpr int KeyDelete = 29;
constexpr int KeyTab = 30;

// Modifier bits, recorded with each queued key and available live.
constexpr unsigned RightShift = 1;
constexpr unsigned LeftShift = 2;
constexpr unsigned LeftCtrl = 4;
constexpr unsigned RightCtrl = 8;
constexpr unsigned LeftAlt = 16;
constexpr unsigned RightAlt = 32;
constexpr unsigned ShiftKeys = RightShift | LeftShift;
constexpr unsigned CtrlKeys = LeftCtrl | RightCtrl;

// Character 3 (Ctrl+C) in a window ends the program with this code.
constexpr int CtrlCExitCode = 3;
// Closing the last window posts a quit request with this code.
constexpr int LastWindowExitCode = 18;
// Capacity of a window's key ring (one entry stays free: 63 keys wait at most).
constexpr int KeyRingSize = 64;

// Takes one pending message (of the window, or of any window when null) and dispatches it without
// waiting; false when none was pending. A quit request ends the program with its code.
bool pumpMessage(Window* window);
// pumpMessage while it finds messages; with no window only while at least one window exists.
void pumpMessages(Window* window);
// The place's window after processing its pending messages, or null when it is closed.
Window* alive(Place* place);
// Processes all pending messages; without a place whether any window exists, otherwise whether
// the place's window is still open.
bool anyAlive(Place* place = nullptr);
// Processes the window's pending messages and returns its next unread key, or 0.
int getKey(Window* window);
// Waits for the next key of the window (keys are queued, not dispatched, meanwhile; every
// window's other messages and timers go on); 0 when the window is closed while waiting.
int waitKey(Window* window);
// The modifiers recorded with the window's key last taken (the key its handler is handling, or
// the one getKey or waitKey returned). Processes no messages. Null: the live modifiers.
unsigned modifiers(Window* window);
// The six modifier bits from the keyboard's current state.
unsigned liveModifiers();
// Queues a key in the window's ring as a keystroke does, with the modifiers held when it went
// down, and offers the unread keys to the window's keyboard handler unless keys are held or a
// handler (key, timer, mouse, paint) runs: then they are offered once the outermost handler has
// ended. No key's handler runs inside another handler.
void pushKey(Window* window, int code, unsigned modifiers);
// The same with the live modifiers.
void pushKey(Window* window, int code);
// The Insert key's toggle: off at the start, flipped by every press of Insert (not by its
// auto-repeat). Text fields insert typed characters while it is on and overwrite otherwise.
bool insertToggled();

using TimerCallback = std::function<bool(Window* window)>;
// Starts the window's timer (interval in ms; 0 stops it). callback becomes onTimer; it may be
// null, leaving only the window's virtual timer.
void setTimer(Window* window, unsigned interval, TimerCallback callback);
// Stops the window's timer, waiting until a running tick has finished.
void stopTimer(Window* window);

using ClockCallback = std::function<bool()>;
// The program-wide timer loop: calls callback every interval ms (repeatedly while its time since
// the tick stays below budget ms) until it returns false, processing messages between ticks.
// With a null callback returns after one interval. Returns the total time (ms) the callback has
// used since the program started.
std::uint32_t runClock(unsigned interval, ClockCallback callback, unsigned budget);

// Called with the code of a quit request (Ctrl+C in a window, a signal after quitOnInterrupt,
// the last window closed) just before the program ends with it: the program's last word.
using QuitHook = std::function<void(int code)>;
void setQuitHook(QuitHook hook);

// The message box the alerts show (caption "Info" or "Break", text UTF-8). Replaceable, so that
// a program without anyone to press its button can answer it.
using MessageBoxFunction = void (*)(const char* caption, const char* text);
void setMessageBoxFunction(MessageBoxFunction function);
// Puts the message box in front of the console's alert (done by the first window).
void installAlertBox();

}  // namespace zarnia
