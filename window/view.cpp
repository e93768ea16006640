#include "window/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "window/colors.h"
#include "window/events.h"

namespace zarnia {

double homeDistance = 0;

namespace {

// Keys and mouse input taken by any view since the start.
std::uint64_t inputCount = 0;

// Keys and drags: one pixel of horizontal drag turns by 1/16 degree, of vertical drag tilts by
// 1/24 degree; Ctrl with a horizontal drag banks by 1/24 degree a pixel.
constexpr double TurnPixels = 16;
constexpr double TiltPixels = 24;
constexpr double BankPixels = 24;
// Shift+arrow pans the look-at point by this many distance-per-width units.
constexpr double PanStep = 6;
// A wheel delta of the view's height moves the eye by a third of its distance.
constexpr double WheelDivisor = 3;
constexpr double AngleStep = 1;

void setLight(GLenum light, const GLfloat ambient[4], const GLfloat diffuse[4],
              const GLfloat specular[4], const GLfloat position[4]) {
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
    glLightfv(light, GL_POSITION, position);
}

}  // namespace

View::View(const char* title, int x, int y, int width, int height, double eyeDistance)
    : Window(title, x, y, width, height) {
    distance = eyeDistance != 0 ? -eyeDistance : -DefaultDistancePerWidth * this->width;
    lastX = lastY = 0;
    setUp3D();
}

// The OpenGL state every 3-D picture of the program relies on.
void View::setUp3D() {
    if (!makeCurrent()) return;
    glClearColor(0.9f, 0.95f, 0.99f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glPointSize(1);
    glLineWidth(1);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_LINE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0);
    glEnable(GL_DITHER);

    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, 0.0016f);
    glHint(GL_FOG_HINT, GL_NICEST);

    const GLfloat modelAmbient[] = {0.5f, 0.7f, 0.6f, 0.75f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);

    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1};
    const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1};
    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, 0.5f};
    const GLfloat emission[] = {0.1f, 0.1f, 0.1f, 0.1f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 127);

    const GLfloat ambient0[] = {0.1f, 0.3f, 0.2f, 0.6f};
    const GLfloat diffuse0[] = {0.6f, 0.8f, 1, 1};
    const GLfloat specular0[] = {0.8f, 0.9f, 1, 1};
    const GLfloat position0[] = {-2000, 20, -100, 1};
    setLight(GL_LIGHT0, ambient0, diffuse0, specular0, position0);
    const GLfloat ambient1[] = {0.1f, 0.2f, 0.3f, 0.8f};
    const GLfloat diffuse1[] = {0.8f, 1, 1, 1};
    const GLfloat specular1[] = {0.6f, 0.8f, 0.9f, 1};
    const GLfloat position1[] = {2000, 100, 10, 1};
    setLight(GL_LIGHT1, ambient1, diffuse1, specular1, position1);

    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);

    // Near 1 and far −1 (OpenGL clamps them to 1 and 0) reverse the depth order of the odd
    // perspective below, whose near and far planes are −1 and 1.
    glDepthRange(1, -1);
    glDepthMask(GL_TRUE);
    glClearDepth(2000);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);

    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);

    // The first view fills the colour table's sea palette.
    computePalette();
}

void View::loadCamera(double fieldOfView, double nearPlane, double farPlane) {
    activate(false);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double aspect = height > 0 ? static_cast<double>(width) / height : 1;
    gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
    gluLookAt(0, 0, distance, lookAt.x, lookAt.y, lookAt.z, 0, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(tilt - 90, 1, 0, 0);
    glRotated(bank, 0, 1, 0);
    glRotated(turn, 0, 0, 1);
}

void View::setUpCamera() {
    loadCamera(FieldOfView, -1, 1);
}

void View::setUpCamera(double fieldOfView, double sceneRadius) {
    // Depth of the scene's origin along the line of sight; every point of the scene lies within
    // sceneRadius of it, and the planes are put there. The near plane keeps at least 1/4096 of
    // the far one, which leaves the 24-bit depth buffer centimetres at a kilometre.
    Point eye{0, 0, distance};
    Point sight = lookAt - eye;
    double sightLength = norm(sight);
    double originDepth = sightLength > 0 ? -dot(eye, sight) / sightLength : std::abs(distance);
    double farPlane = std::max(originDepth + sceneRadius, 1.0);
    double nearPlane = std::max(originDepth - sceneRadius, farPlane / 4096);
    loadCamera(fieldOfView, nearPlane, farPlane);
    glDepthRange(0, 1);
    glClearDepth(1);
    glDepthFunc(GL_LEQUAL);
}

void PictureKey::add(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    values_.push_back(bits);
}

void PictureKey::add(std::uint64_t value) {
    values_.push_back(value);
}

PictureKey View::pictureKey() const {
    PictureKey key;
    for (double v : {turn, tilt, bank, lookAt.x, lookAt.y, lookAt.z, distance}) key.add(v);
    key.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32 |
            static_cast<std::uint32_t>(height));
    key.add(inputCount);
    sceneKey(key);
    return key;
}

void View::sceneKey(PictureKey&) const {}

bool View::pictureStale() const {
    return stale_ || pictureKey() != drawnKey_;
}

void View::pictureDrawn(const PictureKey& key) {
    drawnKey_ = key;
    stale_ = false;
}

void View::noteInput() {
    ++inputCount;
}

bool View::draw() {
    if (!window) return false;
    setUpCamera();
    return Window::draw();
}

bool View::mouseHover(int px, int py) {
    lastX = px;
    lastY = py;
    return Window::mouseHover(px, py);
}

bool View::mouseButtons(unsigned held, int px, int py) {
    noteInput();
    if (held == 8) {
        // The wheel: y is its delta, 120 a notch.
        if (py == 0) return Window::mouseButtons(held, px, py);
        distance += distance * py / height / WheelDivisor;
        return draw();
    }
    if (px == lastX && py == lastY) return Window::mouseButtons(held, px, py);
    double dx = px - lastX, dy = py - lastY;
    if (held == 1) {
        if (liveModifiers() & CtrlKeys) {
            bank += dx / BankPixels;
            distance -= distance * dy / height;
        } else {
            tilt -= dy / TiltPixels;
            turn += dx / TurnPixels;
        }
    } else if (held == 2) {
        lookAt.x -= dx * distance / width;
        lookAt.y -= dy * distance / width;
    }
    lastX = px;
    lastY = py;
    return draw();
}

bool View::keyboard(int code) {
    noteInput();
    if (homeDistance == 0) homeDistance = distance;
    if (code != KeyUp && code != KeyDown && code != KeyLeft && code != KeyRight && code != KeyHome)
        return Window::keyboard(code);
    // Only the navigation keys read the modifiers (which processes pending messages).
    unsigned held = modifiers(this);
    bool shift = (held & ShiftKeys) != 0, ctrl = (held & CtrlKeys) != 0;
    double step = PanStep * distance / width;
    switch (code) {
        case KeyUp:
            if (ctrl) {
                distance *= DistanceFactor;
            } else if (shift) {
                lookAt.y += step;
            } else {
                tilt += AngleStep;
            }
            break;
        case KeyDown:
            if (ctrl) {
                distance *= InverseDistanceFactor;
            } else if (shift) {
                lookAt.y -= step;
            } else {
                tilt -= AngleStep;
            }
            break;
        case KeyLeft:
            if (shift) {
                lookAt.x += step;
            } else if (ctrl) {
                bank -= AngleStep;
            } else {
                turn -= AngleStep;
            }
            break;
        case KeyRight:
            if (shift) {
                lookAt.x -= step;
            } else if (ctrl) {
                bank += AngleStep;
            } else {
                turn += AngleStep;
            }
            break;
        case KeyHome:
            distance = homeDistance;
            turn = InitialTurn;
            tilt = InitialTilt;
            bank = InitialBank;
            lookAt = InitialLookAt;
            break;
        default:
            return Window::keyboard(code);
    }
    draw();
    return true;
}

}  // namespace zarnia
