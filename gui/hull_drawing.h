// The picture of the ship: reference rectangles and wave profiles along and across its course,
// its axes and hydrostatic marks, its frames and outlines, its plating cut by the sea (drawn by
// the drawing pass of the hydrostatics) and, in the hull window, the instrument overlay.
#pragma once

#include <cstdint>

#include "experiment/pictures.h"

namespace zarnia {

class Experiment;
class HullView;
class View;

// Names of the four pictures and of bit 2 (set, clear), as the settings menu shows them.
extern const char* const DrawModeNames[4];
extern const char* const DrawEdgesNames[2];

// What drawShipScene is drawing into.
enum SceneKind : std::uint8_t {
    HullScene = 0,         // the hull window
    SeaScene = 1,          // the sea window with a sea surface
    SeaProfilesScene = 2,  // the sea window with the profiles instead of a surface (colouring 3)
};

// The hull window's picture; false (nothing drawn) while a drawing runs or before a hull is read.
bool drawHull(HullView& view);
// The ship in the scene of window (its matrices set): reference lines, axes, marks, track, frames
// by the drawing mode, plating and waterline; in the hull window also the instruments. In the sea
// window the plating is drawn as in mode 3 whatever DisplaySettings::drawMode holds.
void drawShipScene(const Experiment& ex, View& window, SceneKind kind);
// The waterplane and keel rectangles, the course and beam lines across the sea area and, while
// the sea runs, the wave profiles along them with the particles' orbits.
void drawSeaReference(const Experiment& ex);

// Radius about the sea origin (m) of everything drawShipScene draws: the hull with its axes and
// marks, the track, and the reference lines and wave profiles out to the sea area's corners.
double shipSceneRadius(const Experiment& ex);
// The hull window's camera in view: a 15° vertical field whose near and far planes enclose
// shipSceneRadius, the view's eye, and the scene turned by tilt − 90 about x, turn plus the ship's
// heading about z and bank about y, so that the picture follows the ship's heading.
void setUpHullCamera(const Experiment& ex, View& view);
// The plating cut by the sea and the waterline, drawn by the drawing pass of the hydrostatics
// with drawMode (bits 0–1 the picture, bit 2 edge outlines); DisplaySettings::drawMode is not
// read, and the experiment is only read.
void drawPlating(const Experiment& ex, std::uint8_t drawMode);

}  // namespace zarnia
