// A window with a three-dimensional camera: a perspective projection, the eye orbiting a look-at
// point, navigation by arrow keys, mouse drags and the wheel, and the OpenGL state (lighting,
// materials, fog, smoothing, depth) that all 3-D drawing of the program shares.
//
// Angles are degrees: the scene turns by `turn` about its z axis, by `bank` about y and by
// `tilt` − 90 about x, so that the scene's z axis points up on the screen at tilt 0.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/vector.h"
#include "window/place.h"

namespace zarnia {

// Camera of a new view and of the Home key.
constexpr double InitialTurn = -130;
constexpr double InitialTilt = -10;
constexpr double InitialBank = 0;
constexpr Point InitialLookAt{0, 0, 30};
// Vertical field of view of the perspective projection, degrees.
constexpr double FieldOfView = 16.2;
// Ctrl+Up moves the eye away by this factor, Ctrl+Down back by its inverse.
constexpr double DistanceFactor = 1.1;
constexpr double InverseDistanceFactor = 0.9090909090909091;
// A view made with distance 0 puts the eye this many client widths away.
constexpr double DefaultDistancePerWidth = 0.8;

// The distance Home restores in every view: the distance of the first view that handled a key.
extern double homeDistance;

// What a picture was drawn from: numbers compared bit for bit, so that a picture is drawn again
// only when one of them changed (a NaN equals itself here).
class PictureKey {
  public:
    void add(double value);
    void add(std::uint64_t value);
    bool operator==(const PictureKey& other) const { return values_ == other.values_; }
    bool operator!=(const PictureKey& other) const { return values_ != other.values_; }

  private:
    std::vector<std::uint64_t> values_;
};

class View : public Window {
  public:
    // A Window with the camera; distance is the eye's distance from the look-at plane (0: 0.8 ×
    // the client width).
    View(const char* title, int x, int y, int width, int height, double distance);

    // Camera set-up, then the window's draw (the onDraw callback).
    bool draw() override;
    // Remembers the position, then the place's default.
    bool mouseHover(int x, int y) override;
    // Wheel: distance; left drag: turn and tilt (with Ctrl bank and distance); right drag: pans.
    bool mouseButtons(unsigned buttons, int x, int y) override;
    // Arrows, Ctrl+arrows, Shift+arrows and Home move the camera; other keys go to onKey.
    bool keyboard(int code) override;

    // Viewport, perspective projection, eye and scene rotations for drawing.
    void setUpCamera();
    // The same for a scene that lies within sceneRadius of its origin, with a vertical field of
    // view of fieldOfView degrees: the near and far planes enclose the whole scene at whatever
    // distance the eye is, and the depth order is the ordinary one (nearer is smaller).
    void setUpCamera(double fieldOfView, double sceneRadius);

    // The key of the picture as it would be drawn now: the camera, the client size, the count of
    // input taken by any view (noteInput), and what the view adds about its scene (sceneKey).
    PictureKey pictureKey() const;
    // Whether the picture on the screen may differ from one drawn now: none drawn yet, marked
    // stale, or its key changed. A periodic redraw draws only then.
    bool pictureStale() const;
    // The picture of key has just been drawn whole.
    void pictureDrawn(const PictureKey& key);
    // The next pictureStale is true whatever the key.
    void markStale() { stale_ = true; }
    // A key or mouse input was taken by some view: every view's picture counts as stale, since an
    // order given in one window may show in the other.
    static void noteInput();

    double turn = InitialTurn, tilt = InitialTilt, bank = InitialBank;
    Point lookAt = InitialLookAt;
    double distance = 0;  // z of the eye before the scene rotations; negative in practice
    int lastX = 0, lastY = 0;

  protected:
    // What besides the camera and the size the view's picture shows; nothing in a bare view.
    virtual void sceneKey(PictureKey& key) const;

  private:
    void setUp3D();
    // Viewport, the perspective with these planes, the eye and the scene's rotations.
    void loadCamera(double fieldOfView, double nearPlane, double farPlane);

    PictureKey drawnKey_;  // the key of the last picture drawn whole
    bool stale_ = true;
};

}  // namespace zarnia
