// The 3-D view: construction, camera set-up and navigation by keys, wheel and drags.
#include "window/view.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "window_support.h"

namespace windowtest {
namespace {

std::vector<int> otherKeys;
bool recordOther(int code) {
    otherKeys.push_back(code);
    return true;
}

// An 800 × 600 view with the default distance (−0.8 × 800 = −640).
class ViewTest : public ::testing::Test {
protected:
    ViewTest() : v(nullptr, 40, 40, 800, 600, 0) {
        homeDistance = 0;
        SDL_SetModState(KMOD_NONE);
        drain();
        otherKeys.clear();
        v.onKey = recordOther;
    }
    ~ViewTest() override { SDL_SetModState(KMOD_NONE); }

    void key(SDL_Keycode sym, SDL_Keymod mods = KMOD_NONE) {
        SDL_SetModState(mods);
        pushKey(v, sym);
        drain();
        SDL_SetModState(KMOD_NONE);
    }
    void drag(Uint8 button, int x0, int y0, int x1, int y1, SDL_Keymod mods = KMOD_NONE) {
        SDL_SetModState(mods);
        pushMotion(v, x0, y0);  // the hover before the press remembers the start
        pushButton(v, button, true, x0, y0);
        pushMotion(v, x1, y1);
        pushButton(v, button, false, x1, y1);
        drain();
        SDL_SetModState(KMOD_NONE);
    }
    View v;
};

TEST_F(ViewTest, ConstructionSetsTheCameraAndThe3DState) {
    EXPECT_EQ(v.distance, -640);
    EXPECT_EQ(v.turn, -130);
    EXPECT_EQ(v.tilt, -10);
    EXPECT_EQ(v.bank, 0);
    EXPECT_EQ(v.lookAt, (Point{0, 0, 30}));
    View given(nullptr, 40, 40, 300, 200, 500);
    EXPECT_EQ(given.distance, -500);

    ContextScope scope(&v);
    GLfloat clear[4], range[2], depthClear;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_DEPTH_RANGE, range);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClear);
    EXPECT_FLOAT_EQ(clear[1], 0.95f);
    EXPECT_EQ(range[0], 1);  // near 1, far −1 clamped to 0
    EXPECT_EQ(range[1], 0);
    EXPECT_EQ(depthClear, 1);  // 2000 clamped
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING) && glIsEnabled(GL_LIGHT0) && glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_FOG) && glIsEnabled(GL_BLEND) && glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunc;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
}

TEST_F(ViewTest, KeysMoveTheCamera) {
    struct KeyCase {
        SDL_Keycode sym;
        SDL_Keymod mods;
        double turn, tilt, bank, lookX, lookY, distance;
    };
    // Each case starts from the initial camera; the pan step is 6 × −640 / 800 = −4.8.
    const KeyCase cases[] = {
        {SDLK_UP, KMOD_NONE, -130, -9, 0, 0, 0, -640},
        {SDLK_DOWN, KMOD_NONE, -130, -11, 0, 0, 0, -640},
        {SDLK_LEFT, KMOD_NONE, -131, -10, 0, 0, 0, -640},
        {SDLK_RIGHT, KMOD_NONE, -129, -10, 0, 0, 0, -640},
        {SDLK_UP, KMOD_LSHIFT, -130, -10, 0, 0, -4.8, -640},
        {SDLK_DOWN, KMOD_RSHIFT, -130, -10, 0, 0, 4.8, -640},
        {SDLK_LEFT, KMOD_LSHIFT, -130, -10, 0, -4.8, 0, -640},
        {SDLK_RIGHT, KMOD_LSHIFT, -130, -10, 0, 4.8, 0, -640},
        {SDLK_UP, KMOD_LCTRL, -130, -10, 0, 0, 0, -704},
        {SDLK_DOWN, KMOD_RCTRL, -130, -10, 0, 0, 0, -640 / 1.1},
        {SDLK_LEFT, KMOD_LCTRL, -130, -10, -1, 0, 0, -640},
        {SDLK_RIGHT, KMOD_RCTRL, -130, -10, 1, 0, 0, -640},
        // Ctrl wins over Shift for Up and Down, Shift over Ctrl for Left and Right.
        {SDLK_UP, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT), -130, -10, 0, 0, 0, -704},
        {SDLK_LEFT, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT), -130, -10, 0, -4.8, 0, -640},
    };
    for (const KeyCase& c : cases) {
        v.turn = -130, v.tilt = -10, v.bank = 0, v.lookAt = Point{0, 0, 30}, v.distance = -640;
        key(c.sym, c.mods);
        SCOPED_TRACE(testing::Message() << SDL_GetKeyName(c.sym) << " mods " << c.mods);
        EXPECT_DOUBLE_EQ(v.turn, c.turn);
        EXPECT_DOUBLE_EQ(v.tilt, c.tilt);
        EXPECT_DOUBLE_EQ(v.bank, c.bank);
        EXPECT_DOUBLE_EQ(v.lookAt.x, c.lookX);
        EXPECT_DOUBLE_EQ(v.lookAt.y, c.lookY);
        EXPECT_EQ(v.lookAt.z, 30);
        EXPECT_NEAR(v.distance, c.distance, 1e-9);
    }
    EXPECT_TRUE(otherKeys.empty());  // navigation keys are consumed
}

TEST_F(ViewTest, APictureIsStaleOnlyWhenItsCameraSizeOrTheInputChanged) {
    EXPECT_TRUE(v.pictureStale());  // none drawn yet
    v.pictureDrawn(v.pictureKey());
    EXPECT_FALSE(v.pictureStale());
    EXPECT_FALSE(v.pictureStale());  // asking changes nothing
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"turn", [&] { v.turn += 1; }},
        {"tilt", [&] { v.tilt -= 1e-9; }},
        {"bank", [&] { v.bank = 2; }},
        {"look-at", [&] { v.lookAt.z += 0.5; }},
        {"distance", [&] { v.distance *= 1.1; }},
        {"width", [&] { v.width += 1; }},
        {"height", [&] { v.height -= 1; }},
        {"input in any view", [] { View::noteInput(); }},
        {"marked", [&] { v.markStale(); }},
        {"arrow key", [&] { key(SDLK_LEFT); }},
        {"a key the view passes on", [&] { key(SDLK_F5); }},
        {"wheel", [&] { v.mouseButtons(8, 0, 120); }},
    };
    for (const Change& c : changes) {
        c.apply();
        EXPECT_TRUE(v.pictureStale()) << c.what;
        v.pictureDrawn(v.pictureKey());
        EXPECT_FALSE(v.pictureStale()) << c.what;
    }
    // A value that is not a number is the same as itself.
    v.tilt = std::nan("");
    v.pictureDrawn(v.pictureKey());
    EXPECT_FALSE(v.pictureStale());
}

TEST_F(ViewTest, CtrlUpThenCtrlDownReturnsTheDistance) {
    key(SDLK_UP, KMOD_LCTRL);
    EXPECT_NEAR(v.distance, -704, 1e-9);
    key(SDLK_DOWN, KMOD_LCTRL);
    EXPECT_NEAR(v.distance, -640, 1e-9);
}

TEST_F(ViewTest, HomeRestoresTheCameraAndTheFirstKeysDistance) {
    key(SDLK_UP, KMOD_LCTRL);  // the first key: home distance is −640
    EXPECT_EQ(homeDistance, -640);
    key(SDLK_LEFT);
    key(SDLK_UP, KMOD_LSHIFT);
    key(SDLK_RIGHT, KMOD_LCTRL);
    View other(nullptr, 900, 40, 400, 300, 0);  // Home in another view gives the same distance
    pushKey(other, SDLK_HOME);
    key(SDLK_HOME);
    EXPECT_EQ(v.distance, -640);
    EXPECT_EQ(other.distance, -640);
    EXPECT_EQ(v.turn, -130);
    EXPECT_EQ(v.tilt, -10);
    EXPECT_EQ(v.bank, 0);
    EXPECT_EQ(v.lookAt, (Point{0, 0, 30}));
}

TEST_F(ViewTest, OtherKeysReachTheKeyCallback) {
    pushText(v, "q");
    key(SDLK_F3);
    EXPECT_EQ(otherKeys, (std::vector<int>{'q', KeyF3}));
}

TEST_F(ViewTest, WheelMovesTheEyeByAThirdOfDeltaOverHeight) {
    pushMotion(v, 400, 300);
    pushWheel(v, 1);
    drain();
    EXPECT_NEAR(v.distance, -640 + (-640.0 * 120 / 600 / 3), 1e-9);  // −682.67
    pushWheel(v, -1);
    drain();
    EXPECT_NEAR(v.distance, -682.6666666666666 * (1 - 120.0 / 600 / 3), 1e-9);
}

TEST_F(ViewTest, DragsTurnTiltBankAndPan) {
    drag(SDL_BUTTON_LEFT, 100, 100, 116, 100);  // 16 pixels right: one degree of turn
    EXPECT_DOUBLE_EQ(v.turn, -129);
    drag(SDL_BUTTON_LEFT, 100, 100, 100, 124);  // 24 pixels down: one degree of tilt down
    EXPECT_DOUBLE_EQ(v.tilt, -11);
    drag(SDL_BUTTON_LEFT, 100, 100, 116, 100, KMOD_LCTRL);  // with Ctrl: bank by 16/24
    EXPECT_DOUBLE_EQ(v.bank, 2.0 / 3);
    drag(SDL_BUTTON_LEFT, 100, 100, 100, 160, KMOD_LCTRL);  // with Ctrl, vertical: distance
    EXPECT_DOUBLE_EQ(v.distance, -640 - (-640.0 * 60 / 600));
    double d = v.distance;
    drag(SDL_BUTTON_RIGHT, 100, 100, 110, 95);  // right button pans the look-at point
    EXPECT_DOUBLE_EQ(v.lookAt.x, -10 * d / 800);
    EXPECT_DOUBLE_EQ(v.lookAt.y, 5 * d / 800);
    EXPECT_EQ(v.lastX, 110);
    EXPECT_EQ(v.lastY, 95);
}

TEST_F(ViewTest, CameraSetUpRotatesTheSceneTiltBankTurn) {
    v.tilt = 90, v.bank = 0, v.turn = 90;  // only the turn remains: x goes to y
    v.draw();
    ContextScope scope(&v);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[0], 0, 1e-6);  // image of x: (m0, m1, m2)
    EXPECT_NEAR(m[1], 1, 1e-6);
    EXPECT_NEAR(m[2], 0, 1e-6);
    v.tilt = 0, v.turn = 0;  // −90 about x: the scene's z axis points up on the screen (y)
    v.draw();
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[8], 0, 1e-6);  // image of z: (m8, m9, m10)
    EXPECT_NEAR(m[9], 1, 1e-6);
    EXPECT_NEAR(m[10], 0, 1e-6);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
}

TEST_F(ViewTest, ViewDrawsA3DScene) {
    static View* view = nullptr;
    view = &v;
    // A red square around the look-at point, facing the eye at the initial camera.
    v.tilt = 90, v.turn = 0, v.bank = 0;
    v.onDraw = [] {
        view->clear(true);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glColor3f(1, 0, 0);
        // Counter-clockwise as the eye sees it (looking along +z, x runs to the left).
        glBegin(GL_QUADS);
        glVertex3d(-5, -5, 30);
        glVertex3d(-5, 5, 30);
        glVertex3d(5, 5, 30);
        glVertex3d(5, -5, 30);
        glEnd();
        glEnable(GL_FOG);
        glEnable(GL_LIGHTING);
        return true;
    };
    EXPECT_FALSE(v.draw());
    auto centre = screenPixels(v, 395, 295, 10, 10);
    auto corner = screenPixels(v, 5, 5, 10, 10);
    EXPECT_TRUE(near(pixelAt(centre, 10, 5, 5), {255, 0, 0}, 8));
    EXPECT_FALSE(near(pixelAt(corner, 10, 5, 5), {255, 0, 0}, 8));
}

}  // namespace
}  // namespace windowtest
