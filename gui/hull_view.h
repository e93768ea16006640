// The hull window: a View that shows the experiment's ship in its waves, with the instrument
// overlay and the recorder. It draws the Hull of its Experiment; it owns no ship state.
#pragma once

#include <memory>

#include "window/view.h"

namespace zarnia {

class Experiment;

class HullView : public View {
  public:
    // The window with its caption and title screen (the hull is not read here); call aimAtHull
    // and placeOnScreen once a hull is read.
    explicit HullView(Experiment& ex);
    ~HullView() override;

    // The picture of the hull window (drawHull); nothing before a hull is read.
    bool draw() override;
    // Repaints by drawing the picture anew (once there is one to draw).
    void refresh() override;
    // The window's own keys, then the camera's (hullKeys).
    bool keyboard(int code) override;

    // The camera a newly read hull gets: turn 45°, tilt −15°, the eye 2.4 × the hull's diagonal
    // (length, twice the breadth, four draughts) away, looking at (−5, 0, 0).
    void aimAtHull();
    // Places the window on the screen (the left two thirds) and moves the eye a little back, above
    // the water and aside, as the program's start does.
    void placeOnScreen();
    // Writes the title screen: the program's name and motto in several fonts.
    void titleScreen();

    Experiment& experiment;
    std::unique_ptr<Place> instruments;  // child area of the compass card and the recorder
    bool busy = false;                   // a drawing runs: a nested draw returns at once

  protected:
    // The experiment as the picture shows it (addExperimentKey).
    void sceneKey(PictureKey& key) const override;

  private:
    // Draws the picture (drawHull) and, when one was drawn, remembers what it was drawn from.
    void drawPicture();
};

}  // namespace zarnia
