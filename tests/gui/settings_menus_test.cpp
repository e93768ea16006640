// The settings menus run in their windows with real keys. What their returns do to the experiment
// is tested without a window in tests/experiment/menu_rules_test.cpp.
#include "gui/settings_menus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "console/alert.h"
#include "experiment/experiment.h"
#include "experiment/experiment_fixture.h"
#include "experiment_windows.h"
#include "geometry/units.h"
#include "gui/hull_drawing.h"
#include "gui/sea_drawing.h"
#include "hydro/hydrostatics.h"
#include "sea/wave_train.h"

namespace windowtest {
namespace {


// ---- The menus in their windows ----

class SettingsMenusWindow : public ::testing::Test {
  protected:
    SettingsMenusWindow() {
        SDL_SetModState(KMOD_NONE);
        drain();
        // Typed characters overwrite the field from its start.
        if (insertToggled()) {
            pushKey(*windows.hull, SDLK_INSERT);
            drain();
            drain();
        }
        EXPECT_FALSE(insertToggled());
    }
    ~SettingsMenusWindow() override { SDL_SetModState(KMOD_NONE); }

    // Hands the window one key (a code, or a typed text as its characters) each time a menu
    // waits for one with nothing unread, from the window's timer: a menu drops keys that came
    // before it started, so a run of several menus cannot be queued at once.
    void feed(Window& w, std::vector<std::variant<int, std::string>> keys) {
        std::vector<int> codes;
        for (const auto& k : keys) {
            if (const int* code = std::get_if<int>(&k))
                codes.push_back(*code);
            else
                for (char c : std::get<std::string>(k))
                    codes.push_back(static_cast<unsigned char>(c));
        }
        pending = std::move(codes);
        next = 0;
        setTimer(&w, 50, [this](Window* window) {
            if (window->keysHeld && window->keyRead == window->keyWrite && next < pending.size())
                zarnia::pushKey(window, pending[next++]);
            return false;  // nothing drawn
        });
    }

    ExperimentWindows windows;
    std::vector<int> pending;
    std::size_t next = 0;
};

TEST_F(SettingsMenusWindow, ModelMenuAnswersRealKeys) {
    Experiment& ex = windows.ex;
    ex.hull.hydroModel = 1;
    // The menu starts on the present model; Down and Enter choose the next one.
    pushKey(*windows.hull, SDLK_DOWN);
    pushKey(*windows.hull, SDLK_RETURN);
    hydroModelMenu(ex, *windows.hull);
    EXPECT_EQ(ex.hull.hydroModel, 2);
    pushKey(*windows.sea, SDLK_UP);
    pushKey(*windows.sea, SDLK_ESCAPE);
    hydroModelMenu(ex, *windows.sea);
    EXPECT_EQ(ex.hull.hydroModel, 2);
}

TEST_F(SettingsMenusWindow, SeaMenuChangesThePictureAndAWave) {
    Experiment& ex = windows.ex;
    Field& f = ex.field;
    ASSERT_EQ(f.seaMode, DefaultSeaMode);
    double length = f.trains[WindWave].length;
    // From the model line: down to the colouring, Enter; then down to the wind wave's α, type
    // 0.5 over it, Enter; Escape.
    feed(*windows.sea, {KeyDown, KeyDown, KeyEnter, KeyDown, KeyDown, KeyDown, std::string("0.5 "),
                        KeyEnter, KeyEscape});
    seaMenu(*windows.sea);
    stopTimer(windows.sea.get());
    EXPECT_EQ(next, pending.size());
    EXPECT_EQ(colouringOf(f.seaMode), 1);
    EXPECT_EQ(f.seaModel(), 1);
    EXPECT_EQ(f.trains[WindWave].length, length);
    EXPECT_NEAR(f.trains[WindWave].height, 0.5 * length * HeightPerSteepness, 1e-9);
}

TEST_F(SettingsMenusWindow, HullMenuChangesTheSampleAndCallsTheModelMenu) {
    Experiment& ex = windows.ex;
    Hull& h = ex.hull;
    h.hydroModel = 1;
    ex.display.drawMode = 3;
    // Enter on the model line opens the model menu (Down, Enter: model 2); then Up to the
    // sample length (the last field), 0.2 typed, Enter; Escape.
    feed(*windows.hull,
         {KeyEnter, KeyDown, KeyEnter, KeyUp, std::string("0.2  "), KeyEnter, KeyEscape});
    hullMenu(*windows.hull);
    stopTimer(windows.hull.get());
    EXPECT_EQ(next, pending.size());
    EXPECT_EQ(h.hydroModel, 2);
    EXPECT_EQ(ex.display.sampleLength, 30);
    EXPECT_EQ(ex.display.drawMode, 3);
}

}  // namespace
}  // namespace windowtest
