#include "gui/interactive.h"

#include "app/startup.h"
#include "console/alert.h"
#include "console/clock.h"
#include "console/console.h"
#include "experiment/experiment.h"
#include "experiment/protocol.h"
#include "experiment/scenario.h"
#include "gui/helm_keys.h"
#include "gui/hull_view.h"
#include "gui/sea_tick.h"
#include "gui/sea_view.h"
#include "hull/hull_file.h"
#include "window/events.h"
#include "window/file_dialog.h"
#include "window/platform.h"

namespace zarnia {

namespace {

// The sea advances on every tick of its window's timer, the pictures and the panel are redrawn on
// every tick of the hull window's, and the wait loop wakes four times a second for its mark.
constexpr unsigned SeaTickMs = 500;
constexpr unsigned PictureTickMs = 1000;
constexpr unsigned WaitMs = 250;
constexpr const char* ActivityMarks = "0123456789ABCDEF";
constexpr int ActivityColumn = 1, ActivityLine = 22;

// One tick of the sea window: its status strip, then the sea held, stopped or advanced to the
// wall clock by the sub-steps of the batch run.
bool seaTick(Experiment& ex, SeaView& sea) {
    DayTime clock = now();
    sea.showStatus(clock);
    updateAltHeld(ex);
    // Ctrl held now holds the sea; the keys' own modifiers are not what counts here.
    seaTimer(ex, clock, static_cast<int>(liveModifiers()));
    return false;
}

// The experiment's fatal conditions (a hull that does not float, a sea that cannot be built)
// end the program from inside the windows' handlers, where the windows are open to show them.
template <class Work>
auto endOnFatal(Work work) -> decltype(work()) {
    try {
        return work();
    } catch (const FatalError& error) {
        fatal(error);
    }
}

}  // namespace

int runInteractive(const std::string& hullArgument) {
    openConsole();
    showTitleAndLegend();

    Experiment ex;
    // The hull window shows its title screen while the hull is read.
    HullView hull(ex);
    // A hull file that is not there, and F3, ask in the hull window.
    installFileDialog(&hull);
    endOnFatal([&] { loadStartHull(ex.hull, hullArgument); });
    hull.aimAtHull();
    hull.placeOnScreen();

    // The sea window, then the sea of the scenario files.
    SeaView sea(ex);
    endOnFatal([&] { openSea(ex); });
    sea.aimAtSea();
    // A long catch-up stops after the sub-step in which the sea window went away.
    ex.afterStep = [&sea] { return alive(&sea) != nullptr; };

    endOnFatal([&] { restartExperiment(ex, true); });
    showShipState(ex, true);
    logSea(ex);

    hull.onKey = [&ex](int code) { return endOnFatal([&] { return helmKeys(ex, code); }); };
    sea.onKey = [&ex](int code) { return endOnFatal([&] { return helmKeys(ex, code); }); };
    hull.raise();

    // Ctrl+C in a window, or at the terminal: the end at once, the protocol cut after this run's
    // records as a batch run's is (no end line, no summary).
    setQuitHook([&ex](int code) {
        if (code == CtrlCExitCode) abandonProtocol(ex);
        tellFileNotices(ex, false);
    });
    platform::quitOnInterrupt(CtrlCExitCode);

    setTimer(&sea, SeaTickMs, [&ex, &sea](Window*) { return seaTick(ex, sea); });
    // The pictures and the panel; a tick that arrives while one is drawing is dropped. A picture
    // is drawn only when something it shows changed since it was last drawn (a stopped sea, no
    // key, the same camera and size draw nothing); a window uncovered or resized draws itself.
    bool refreshing = false;
    setTimer(&hull, PictureTickMs, [&](Window*) {
        if (refreshing) return false;
        refreshing = true;
        if (hull.pictureStale()) hull.draw();  // a closed window draws nothing
        if (sea.pictureStale()) sea.draw();
        showShipState(ex, false);
        refreshing = false;
        return false;
    });

    // Until either window is closed (Escape with confirmation, or by the window manager).
    int mark = 0;
    while (alive(&hull) && alive(&sea)) {
        // A scenario file that was not read, a protocol that is not kept or could no longer be
        // written (the experiment goes on without it): said once, in the window too. Here, between
        // the windows' handlers, the box leaves the sea and the pictures going.
        if (!ex.protocol.notices.empty()) {
            tellFileNotices(ex, true);
            // The box was shown over the pictures.
            hull.markStale();
            sea.markStale();
        }
        mark = (mark + 1) % 16;
        printAt(ActivityColumn, ActivityLine, "%c", ActivityMarks[mark]);
        flushConsole();  // the mark reaches the terminal now, not with the next line
        runClock(WaitMs, nullptr, 0);
    }
    ex.afterStep = nullptr;
    setQuitHook(nullptr);
    if (hull.window) hull.close();
    if (sea.window) sea.close();

    endExperiment(ex);
    tellFileNotices(ex, false);
    return 0;
}

}  // namespace zarnia
