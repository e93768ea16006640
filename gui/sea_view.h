// The sea window: a View that shows the sea area around the ship, the ship in it, the wave
// trains as layers, the instrument overlay and the status strip of the sea's ticks. It draws the
// Field (and Hull) of its Experiment; it owns no sea state.
#pragma once

#include <memory>

#include "console/clock.h"
#include "sea/wave_train.h"
#include "window/view.h"

namespace zarnia {

class Experiment;

class SeaView : public View {
  public:
    // The window on most of the screen, with its status strip and the camera of aimAtSea.
    explicit SeaView(Experiment& ex);
    ~SeaView() override;

    // The picture of the sea window (drawSea); nothing before the initial hydrostatics.
    bool draw() override;
    // Repaints by drawing the picture anew (once there is one to draw).
    void refresh() override;
    // The window's own keys, then the camera's (seaKeys).
    bool keyboard(int code) override;

    // The sea window's camera: turn 150°, tilt −16.4°, the eye 0.8 sea lengths away, looking at
    // (0, −10, 0).
    void aimAtSea();
    // Draws the status strip of a tick (clock, step count, pause, lag, jams) at the window's
    // bottom and shows it: only the strip goes to the screen, the rest of the window stays.
    void showStatus(const DayTime& clock);

    Experiment& experiment;
    std::unique_ptr<Place> instruments;  // child area of the compass card
    std::unique_ptr<Place> statusStrip;  // the bottom line of the sea's ticks
    bool running = false;                // a drawing runs: a nested draw returns at once
    // The trains' grids of the theoretical sea's picture, filled at each drawing (the step keeps
    // none in that sea).
    TrainGrid trainGrids[3];

    // The window's place on the screen: nearly all of it, from the top.
    struct Placement {
        int x, y, width, height;
    };
    static Placement defaultPlacement();

  protected:
    // The experiment as the picture shows it (addExperimentKey).
    void sceneKey(PictureKey& key) const override;

  private:
    SeaView(Experiment& ex, const Placement& at);
    // Draws the picture (drawSea) and, when one was drawn, remembers what it was drawn from.
    void drawPicture();
};

}  // namespace zarnia
