// Window events: key codes and modifiers from real SDL events, the key ring, mouse routing and
// drags, timers, the timer loop, the alert box and the exit codes of Ctrl+C.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/alert.h"
#include "window_support.h"

namespace windowtest {
namespace {

// What the keyboard handler saw: codes and the modifiers it read while handling each.
std::vector<int> seenCodes;
std::vector<unsigned> seenModifiers;
Window* keyWindow = nullptr;
int refuseCode = -1;  // the handler refuses this code
int refusals = 0;     // ...this many times

bool recordKey(int code) {
    if (code == refuseCode && refusals > 0) {
        --refusals;
        seenCodes.push_back(code);
        return false;
    }
    seenCodes.push_back(code);
    seenModifiers.push_back(modifiers(keyWindow));
    return true;
}

class KeyTest : public ::testing::Test {
protected:
    KeyTest() : w(nullptr, 100, 100, 200, 150) {
        keyWindow = &w;
        w.onKey = recordKey;
        seenCodes.clear();
        seenModifiers.clear();
        refuseCode = -1;
        refusals = 0;
        SDL_SetModState(KMOD_NONE);
        drain();
    }
    ~KeyTest() override { SDL_SetModState(KMOD_NONE); }
    Window w;
};

struct KeyCase {
    SDL_Keycode sym;
    int code;
};

TEST_F(KeyTest, EditingAndFunctionKeysGiveTheirCodes) {
    const KeyCase cases[] = {
        {SDLK_UP, KeyUp},
        {SDLK_LEFT, KeyLeft},
        {SDLK_HOME, KeyHome},
        {SDLK_DOWN, KeyDown},
        {SDLK_END, KeyEnd},
        {SDLK_RIGHT, KeyRight},
        {SDLK_PAGEUP, KeyPageUp},
        {SDLK_PAGEDOWN, KeyPageDown},
        {SDLK_INSERT, KeyInsert},
        {SDLK_DELETE, KeyDelete},
        {SDLK_F1, KeyF1},
        {SDLK_F5, 19},
        {SDLK_F12, KeyF12},
        {SDLK_BACKSPACE, KeyBackspace},
        {SDLK_TAB, KeyTab},
        {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},
        {SDLK_ESCAPE, 27},
        // Letters, digits and Shift alone give nothing by key: characters come as text.
        {SDLK_a, -1},
        {SDLK_5, -1},
        {SDLK_LSHIFT, -1},
    };
    for (const KeyCase& c : cases) {
        seenCodes.clear();
        pushKey(w, c.sym);
        drain();
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        if (c.code < 0) {
            EXPECT_TRUE(seenCodes.empty());
        } else {
            EXPECT_EQ(seenCodes, std::vector<int>{c.code});
        }
    }
}

TEST_F(KeyTest, TypedCharactersGiveTheirCp1251Codes) {
    pushText(w, "a");
    pushText(w, " ");
    pushText(w, "Ж");
    pushText(w, "я");
    pushText(w, "Ё");
    pushText(w, "₪");
    pushText(w, "中");  // no CP1251 code: the no-break space
    pushText(w, "Ab");  // one event, two characters
    drain();
    EXPECT_EQ(seenCodes, (std::vector<int>{'a', ' ', 198, 255, 168, 152, 160, 'A', 'b'}));
}

TEST_F(KeyTest, ModifierBitsAreSeparateForLeftAndRight) {
    struct ModCase {
        SDL_Keymod sdl;
        unsigned bits;
    };
    const ModCase cases[] = {
        {KMOD_NONE, 0},
        {KMOD_RSHIFT, RightShift},
        {KMOD_LSHIFT, LeftShift},
        {KMOD_LCTRL, LeftCtrl},
        {KMOD_RCTRL, RightCtrl},
        {KMOD_LALT, LeftAlt},
        {KMOD_RALT, RightAlt},
        {static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL), LeftShift | RightCtrl},
    };
    for (const ModCase& c : cases) {
        seenModifiers.clear();
        SDL_SetModState(c.sdl);
        pushKey(w, SDLK_LEFT);
        drain();
        ASSERT_EQ(seenModifiers.size(), 1u);
        EXPECT_EQ(seenModifiers[0], c.bits);
        EXPECT_EQ(liveModifiers(), c.bits);
    }
}

TEST_F(KeyTest, QueuedKeysKeepTheModifiersTheyCameWith) {
    w.keysHeld = true;
    SDL_SetModState(KMOD_LSHIFT);
    pushKey(w, SDLK_UP);
    drain();
    SDL_SetModState(KMOD_RCTRL);
    pushKey(w, SDLK_DOWN);
    drain();
    SDL_SetModState(KMOD_NONE);
    // modifiers tells those held when the key last taken went down, not the live state.
    EXPECT_EQ(getKey(&w), KeyUp);
    EXPECT_EQ(modifiers(&w), LeftShift);
    EXPECT_EQ(getKey(&w), KeyDown);
    EXPECT_EQ(modifiers(&w), RightCtrl);
    EXPECT_EQ(liveModifiers(), 0u);
    EXPECT_TRUE(seenCodes.empty());  // held keys are not dispatched
}

TEST_F(KeyTest, RefusedKeyStaysUnreadAndIsOfferedFirstAgain) {
    refuseCode = 27;
    refusals = 2;
    pushKey(w, SDLK_ESCAPE);
    drain();
    EXPECT_EQ(seenCodes, std::vector<int>{27});
    EXPECT_NE(w.keyRead, w.keyWrite);
    // The next key brings the refused one back first; refused again, both stay queued.
    pushText(w, "q");
    drain();
    EXPECT_EQ(seenCodes, (std::vector<int>{27, 27}));
    EXPECT_EQ(getKey(&w), 27);
    EXPECT_EQ(getKey(&w), 'q');
    EXPECT_EQ(getKey(&w), 0);
}

TEST_F(KeyTest, RingOf64KeepsTheLast63AndBeepsForEachDrop) {
    w.keysHeld = true;
    int beeps = platform::beepCount();
    for (int i = 0; i < 65; ++i) {
        char text[2] = {static_cast<char>('0' + i % 64), 0};  // codes 48…111, then 48 again
        pushText(w, text);
    }
    drain();
    EXPECT_EQ(platform::beepCount() - beeps, 2);
    std::vector<int> read;
    for (int code; (code = getKey(&w)) != 0;) read.push_back(code);
    ASSERT_EQ(read.size(), 63u);
    EXPECT_EQ(read.front(), '0' + 2);  // the first two were dropped
    EXPECT_EQ(read.back(), '0');       // the 65th key
}

TEST_F(KeyTest, HeldFunctionKeyCountsOnceHeldArrowRepeats) {
    pushKey(w, SDLK_F5);
    pushKey(w, SDLK_F5, true);
    pushKey(w, SDLK_F5, true);
    pushKey(w, SDLK_UP);
    drain();
    pushKey(w, SDLK_UP, true);
    drain();
    pushKey(w, SDLK_UP, true);
    drain();
    EXPECT_EQ(seenCodes, (std::vector<int>{KeyF5, KeyUp, KeyUp, KeyUp}));
    // Repeats that come faster than they are handled do not pile up: one waits at a time.
    seenCodes.clear();
    for (int i = 0; i < 10; ++i) pushKey(w, SDLK_DOWN, true);
    drain();
    EXPECT_EQ(seenCodes, std::vector<int>{KeyDown});
}

TEST_F(KeyTest, CtrlWithLetterGivesControlCharacters) {
    SDL_SetModState(KMOD_LCTRL);
    pushKey(w, SDLK_h);  // Ctrl+H is Backspace
    pushKey(w, SDLK_z);
    drain();
    EXPECT_EQ(seenCodes, (std::vector<int>{KeyBackspace, 26}));
}

TEST_F(KeyTest, WaitKeyQueuesWithoutDispatching) {
    pushText(w, "x");
    // waitKey holds the keys: the handler does not see the key, waitKey returns it.
    EXPECT_EQ(waitKey(&w), 'x');
    EXPECT_TRUE(seenCodes.empty());
    EXPECT_FALSE(w.keysHeld);
}

TEST_F(KeyTest, ModifiersAreThoseHeldWhenTheKeyWentDown) {
    // Shift released before the program takes the key (a quick Shift+Delete): still Shift.
    SDL_SetModState(KMOD_LSHIFT);
    pushKey(w, SDLK_DELETE);
    pushText(w, "x");
    SDL_SetModState(KMOD_NONE);
    drain();
    EXPECT_EQ(seenCodes, (std::vector<int>{KeyDelete, 'x'}));
    EXPECT_EQ(seenModifiers, (std::vector<unsigned>{LeftShift, LeftShift}));
}

// A handler that processes messages while it runs, as a menu or a long sea step does: the keys
// that come meanwhile wait until it has ended, then are handled one by one, none inside another.
struct Nesting {
    int depth = 0, deepest = 0;
    std::vector<int> codes;
    std::vector<int> depthAtKey;  // handlers running (key or timer) when each key was handled
};
Nesting nesting;

TEST_F(KeyTest, KeysThatComeWhileAHandlerRunsWaitForItsEnd) {
    nesting = Nesting{};
    // A key handler that processes every pending message, as the modifiers query once did.
    w.onKey = [](int code) {
        nesting.depthAtKey.push_back(nesting.depth);
        nesting.deepest = std::max(nesting.deepest, ++nesting.depth);
        nesting.codes.push_back(code);
        drain();
        --nesting.depth;
        return true;
    };
    // A burst of 100 keys (an auto-repeat with 99 repeats of the first key behind it counts as
    // one, plus the typed ones): each handled after the one before, none lost.
    for (int i = 0; i < 100; ++i) pushKey(w, SDLK_LEFT);
    pushKey(w, SDLK_RIGHT);
    for (int i = 0; i < 20; ++i) pushKey(w, SDLK_RIGHT, true);
    pushText(w, "z");
    drain();
    EXPECT_EQ(nesting.deepest, 1);
    ASSERT_EQ(nesting.codes.size(), 100u + 2u + 1u);
    EXPECT_EQ(nesting.codes[100], KeyRight);
    EXPECT_EQ(nesting.codes[101], KeyRight);  // the repeats that waited together count once
    EXPECT_EQ(nesting.codes.back(), 'z');     // in the order typed
    w.onKey = recordKey;
}

TEST_F(KeyTest, AKeyIsNeverHandledInsideATimerTick) {
    nesting = Nesting{};
    w.onKey = [](int code) {
        nesting.depthAtKey.push_back(nesting.depth);
        nesting.codes.push_back(code);
        return true;
    };
    // The tick takes a key that arrives while it processes messages (a long catch-up of the sea).
    bool ticked = false;
    setTimer(&w, 10, [this, &ticked](Window*) {
        if (ticked) return false;
        ticked = true;
        ++nesting.depth;
        pushKey(w, SDLK_F4);
        drain();
        EXPECT_TRUE(nesting.codes.empty()) << "the key waits for the tick's end";
        --nesting.depth;
        return false;
    });
    EXPECT_TRUE(pumpUntil([] { return !nesting.codes.empty(); }, 5000));
    stopTimer(&w);
    EXPECT_EQ(nesting.codes, std::vector<int>{KeyF4});
    EXPECT_EQ(nesting.depthAtKey, std::vector<int>{0});
    w.onKey = recordKey;
}

TEST_F(KeyTest, ATimerAlwaysDueDoesNotShutKeysOut) {
    // A tick that takes longer than its interval: the next one is due before it ends.
    int ticks = 0;
    setTimer(&w, 5, [&ticks](Window*) {
        ++ticks;
        platform::sleep(20);
        return false;
    });
    EXPECT_TRUE(pumpUntil([&ticks] { return ticks >= 3; }, 5000));
    pushText(w, "k");
    EXPECT_TRUE(pumpUntil([] { return !seenCodes.empty(); }, 3000));
    stopTimer(&w);
    EXPECT_EQ(seenCodes, std::vector<int>{'k'});
}

TEST_F(KeyTest, AWindowsMessagesAreTakenWithoutTheOthers) {
    Window other(nullptr, 320, 100, 200, 150);
    std::vector<int> otherCodes;
    other.onKey = [&otherCodes](int code) {
        otherCodes.push_back(code);
        return true;
    };
    pushText(other, "a");
    pushText(w, "b");
    pushText(other, "c");
    // Only w's messages: the other window's keys stay queued, in their order.
    while (pumpMessage(&w)) {
    }
    EXPECT_EQ(seenCodes, std::vector<int>{'b'});
    EXPECT_TRUE(otherCodes.empty());
    drain();
    EXPECT_EQ(otherCodes, (std::vector<int>{'a', 'c'}));
    EXPECT_TRUE(alive(&w));
}

TEST(EventDeathTest, CtrlCEndsTheProgramWithCode3) {
    EXPECT_EXIT(
        {
            Window w(nullptr, 100, 100, 200, 150);
            SDL_SetModState(KMOD_LCTRL);
            pushKey(w, SDLK_c);
            for (;;)
                if (!pumpMessage(nullptr)) platform::waitEvent();
        },
        testing::ExitedWithCode(CtrlCExitCode), "");
}

// ---- Mouse ----------------------------------------------------------------------------------

struct MouseCall {
    char who;
    unsigned buttons;  // 0 for a hover
    int x, y;
};
std::vector<MouseCall> mouseCalls;

template <char Who>
bool hover(int x, int y) {
    mouseCalls.push_back({Who, 0, x, y});
    return false;
}
template <char Who>
bool press(unsigned buttons, int x, int y) {
    mouseCalls.push_back({Who, buttons, x, y});
    return false;
}

bool operator==(const MouseCall& a, const MouseCall& b) {
    return a.who == b.who && a.buttons == b.buttons && a.x == b.x && a.y == b.y;
}
void PrintTo(const MouseCall& c, std::ostream* os) {
    *os << c.who << "(" << c.buttons << ", " << c.x << ", " << c.y << ")";
}

// A 400 × 300 window with area A (x 50…150, 50 high, its top at window row 150) and area B over
// A's right half.
class MouseTest : public ::testing::Test {
protected:
    MouseTest() : w(nullptr, 300, 300, 400, 300), a(&w, 0), b(&w, 0) {
        a.x = 50, a.y = 100, a.width = 100, a.height = 50;
        b.x = 100, b.y = 100, b.width = 50, b.height = 50;
        w.onHover = hover<'W'>;
        w.onMouse = press<'W'>;
        a.onHover = hover<'A'>;
        a.onMouse = press<'A'>;
        b.onHover = hover<'B'>;
        b.onMouse = press<'B'>;
        SDL_SetModState(KMOD_NONE);
        drain();
        mouseCalls.clear();
    }
    ~MouseTest() override { SDL_SetModState(KMOD_NONE); }
    Window w;
    Place a, b;
};

TEST_F(MouseTest, TheLastAreaContainingThePointGetsItEdgesIncluded) {
    pushMotion(w, 10, 10);    // the window alone
    pushMotion(w, 50, 150);   // A's top-left corner
    pushMotion(w, 99, 199);   // inside A only
    pushMotion(w, 120, 170);  // A and B: B comes later in the chain
    pushMotion(w, 150, 200);  // the right and bottom edges of A and B
    pushMotion(w, 151, 200);  // just outside
    drain();
    EXPECT_EQ(mouseCalls, (std::vector<MouseCall>{{'W', 0, 10, 10},
                                                  {'A', 0, 0, 0},
                                                  {'A', 0, 49, 49},
                                                  {'B', 0, 20, 20},
                                                  {'B', 0, 50, 50},
                                                  {'W', 0, 151, 200}}));
}

TEST_F(MouseTest, AreaWithoutHandlerPassesWindowCoordinates) {
    b.onHover = nullptr;
    pushMotion(w, 120, 170);
    drain();
    EXPECT_EQ(mouseCalls, (std::vector<MouseCall>{{'W', 0, 120, 170}}));
}

TEST_F(MouseTest, DragConfinesTheCursorToTheAreaUntilRelease) {
    pushButton(w, SDL_BUTTON_LEFT, true, 60, 160);
    pushMotion(w, 70, 165);
    drain();
    EXPECT_EQ(mouseCalls, (std::vector<MouseCall>{{'A', 1, 10, 10}, {'A', 1, 20, 15}}));
    EXPECT_EQ(w.dragX, -2);
    const SDL_Rect* confined = SDL_GetWindowMouseRect(sdlWindow(w));
    ASSERT_NE(confined, nullptr);
    EXPECT_EQ(confined->x, 50);
    EXPECT_EQ(confined->y, 150);
    EXPECT_EQ(confined->w, 100);
    EXPECT_EQ(confined->h, 50);

    // Right button added: the state holds both.
    pushButton(w, SDL_BUTTON_RIGHT, true, 70, 165);
    pushButton(w, SDL_BUTTON_RIGHT, false, 70, 165);
    pushButton(w, SDL_BUTTON_LEFT, false, 70, 165);
    drain();
    EXPECT_EQ(mouseCalls.at(2), (MouseCall{'A', 3, 20, 15}));
    EXPECT_EQ(mouseCalls.at(3), (MouseCall{'A', 1, 20, 15}));
    EXPECT_EQ(mouseCalls.back(), (MouseCall{'A', 0, 20, 15}));  // the release is a hover
    EXPECT_EQ(SDL_GetWindowMouseRect(sdlWindow(w)), nullptr);
    EXPECT_EQ(w.dragX, -1);
    EXPECT_EQ(w.buttons, 0u);
}

TEST_F(MouseTest, WheelGoesToTheWindowItself) {
    pushMotion(w, 120, 170);
    pushWheel(w, 1);
    pushWheel(w, -2);
    drain();
    EXPECT_EQ(mouseCalls,
              (std::vector<MouseCall>{{'B', 0, 20, 20}, {'W', 8, 0, 120}, {'W', 8, 0, -240}}));
    EXPECT_EQ(w.buttons, 0u);
}

TEST_F(MouseTest, LeftAltDragMovesTheWindow) {
    int x0 = 0, y0 = 0;
    SDL_GetWindowPosition(sdlWindow(w), &x0, &y0);
    SDL_SetModState(KMOD_LALT);
    pushButton(w, SDL_BUTTON_LEFT, true, 20, 20);
    pushMotion(w, 70, 40);
    drain();
    pumpUntil([&] { return w.posX != 300 - 1 && w.posX != 300; }, 500);
    int x1 = 0, y1 = 0;
    SDL_GetWindowPosition(sdlWindow(w), &x1, &y1);
    // Moved with the pointer by (50, 20), less the frame the window position leaves out.
    EXPECT_NEAR(x1 - x0, 50, 1);
    EXPECT_NEAR(y1 - y0, 20, 1);
    EXPECT_TRUE(mouseCalls.empty());  // no handler saw the move
    EXPECT_EQ(SDL_GetWindowMouseRect(sdlWindow(w)), nullptr);
}

// ---- Timers ---------------------------------------------------------------------------------

struct TickLog {
    int ticks = 0;
    int depth = 0, maxDepth = 0;
    bool offMainThread = false;
    std::vector<std::chrono::steady_clock::time_point> times;
    bool nest = false;  // the first tick processes messages for 150 ms
};
TickLog tickLog;
std::thread::id mainThread;

bool countTick(Window*) {
    TickLog& log = tickLog;
    if (std::this_thread::get_id() != mainThread) log.offMainThread = true;
    ++log.ticks;
    log.maxDepth = std::max(log.maxDepth, ++log.depth);
    log.times.push_back(std::chrono::steady_clock::now());
    if (log.nest && log.ticks == 1) {
        // Ticks that arrive while this one runs are dropped, never nested.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < end)
            if (!pumpMessage(nullptr)) platform::sleep(2);
    }
    --log.depth;
    return false;
}

TEST(TimerTest, WindowTimerTicksOnTheMainThreadAtItsInterval) {
    Window w(nullptr, 100, 100, 100, 100);
    tickLog = TickLog{};
    mainThread = std::this_thread::get_id();
    setTimer(&w, 50, countTick);
    EXPECT_EQ(w.timerInterval, 50u);
    // Ten ticks take about half a second (a busy machine may stretch them, never squeeze them).
    EXPECT_TRUE(pumpUntil([] { return tickLog.ticks >= 10; }, 5000));
    stopTimer(&w);
    EXPECT_EQ(w.timerInterval, 0u);
    EXPECT_EQ(w.onTimer, nullptr);
    EXPECT_FALSE(tickLog.offMainThread);
    double mean =
        std::chrono::duration<double, std::milli>(tickLog.times.back() - tickLog.times.front())
            .count() /
        (tickLog.ticks - 1);
    EXPECT_GT(mean, 40);
    EXPECT_LT(mean, 200);
    int after = tickLog.ticks;
    runClock(150, nullptr, 0);
    EXPECT_EQ(tickLog.ticks, after);  // stopped means no more ticks
}

TEST(TimerTest, TimerHandlerIsNeverReEntered) {
    Window w(nullptr, 100, 100, 100, 100);
    tickLog = TickLog{};
    tickLog.nest = true;
    mainThread = std::this_thread::get_id();
    setTimer(&w, 20, countTick);
    EXPECT_TRUE(pumpUntil([] { return tickLog.ticks >= 3; }, 5000));
    stopTimer(&w);
    EXPECT_EQ(tickLog.maxDepth, 1);
    EXPECT_FALSE(w.timerBusy);
}

TEST(TimerTest, VirtualTimerOfTheWindowClassRunsWithoutCallback) {
    struct Ticking : Window {
        Ticking() : Window(nullptr, 100, 100, 100, 100) {}
        bool timer() override {
            ++ticks;
            return true;  // drew: the window is presented
        }
        int ticks = 0;
    } w;
    setTimer(&w, 30, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return w.ticks >= 2; }, 5000));
    stopTimer(&w);
    EXPECT_NE(w.picture, nullptr);  // presenting saved the window's picture
}

TEST(TimerTest, RunClockWithoutCallbackWaitsOneInterval) {
    std::uint32_t before = runClock(0, nullptr, 0);
    auto start = std::chrono::steady_clock::now();
    std::uint32_t total = runClock(250, nullptr, 0);
    double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 245);
    EXPECT_LT(elapsed, 600);
    EXPECT_EQ(total, before);
}

int clockCalls = 0;
bool sleepyClock() {
    ++clockCalls;
    platform::sleep(10);
    return clockCalls < 3;
}

TEST(TimerTest, RunClockCallsUntilTheCallbackSaysStopAndAddsItsTime) {
    clockCalls = 0;
    std::uint32_t before = runClock(0, nullptr, 0);
    std::uint32_t total = runClock(20, sleepyClock, 0);
    EXPECT_EQ(clockCalls, 3);
    EXPECT_GE(total - before, 28u);
}

int budgetCalls = 0;
bool quickClock() {
    return ++budgetCalls < 50;
}

TEST(TimerTest, RunClockRepeatsTheCallbackWithinItsBudget) {
    budgetCalls = 0;
    auto start = std::chrono::steady_clock::now();
    runClock(100, quickClock, 1000);
    double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // All 50 calls in the first tick's budget, not 50 intervals.
    EXPECT_EQ(budgetCalls, 50);
    EXPECT_LT(elapsed, 1000);
}

// ---- Alert box ------------------------------------------------------------------------------

std::string boxCaption, boxText;
void recordBox(const char* caption, const char* text) {
    boxCaption = caption;
    boxText = text;
}
void printBox(const char* caption, const char* text) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
}

TEST(AlertTest, InformationBoxReturns) {
    ASSERT_NE(keeper(), nullptr);  // the first window put the box in front of the alert
    setMessageBoxFunction(recordBox);
    alert("~Проверка %d", 7);
    setMessageBoxFunction(nullptr);
    EXPECT_EQ(boxCaption, "Info");
    EXPECT_EQ(boxText, "~Проверка 7");
}

TEST(AlertDeathTest, BreakBoxEndsTheProgramWithCode1) {
    EXPECT_EXIT(
        {
            setMessageBoxFunction(printBox);
            alert("Корпус не читается: %s", "Zarnia.vsl");
        },
        testing::ExitedWithCode(AlertExitCode), "\\[Break\\] Корпус не читается: Zarnia.vsl");
}

}  // namespace
}  // namespace windowtest
