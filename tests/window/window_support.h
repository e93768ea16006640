// Helpers of the window tests: real SDL events pushed into the queue, pixels read back from a
// window's back buffer and from the screen, and a keeper window that stays open for the whole
// run, so that closing a test's windows never closes the last one (which would end the program
// with code 18 at the next message).
#pragma once

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "window/events.h"
#include "window/font.h"
#include "window/place.h"
#include "window/platform.h"

namespace windowtest {

using namespace zarnia;

// The keeper window (created by the test environment before the first test).
Window* keeper();
// Destroys the keeper (tests of the program's end).
void dropKeeper();

inline std::uint32_t idOf(const Window& w) {
    return platform::surfaceId(w.surface());
}
inline SDL_Window* sdlWindow(const Window& w) {
    return SDL_GetWindowFromID(idOf(w));
}

// Processes every pending message.
inline void drain() {
    while (pumpMessage(nullptr)) {
    }
}

inline void pushKey(const Window& w, SDL_Keycode sym, bool repeat = false,
                    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = idOf(w);
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    SDL_PushEvent(&e);
}

// Typed text, after the key-down event that a keyboard sends first (with the modifiers held).
inline void pushText(const Window& w, const char* utf8) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.windowID = idOf(w);
    down.key.state = SDL_PRESSED;
    down.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    SDL_PushEvent(&down);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = idOf(w);
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

inline void pushMotion(const Window& w, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = idOf(w);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

inline void pushButton(const Window& w, Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = idOf(w);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

inline void pushWheel(const Window& w, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = idOf(w);
    e.wheel.y = notches;
    e.wheel.preciseY = static_cast<float>(notches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

inline void pushWindowEvent(const Window& w, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = idOf(w);
    e.window.event = event;
    SDL_PushEvent(&e);
}

// RGBA pixels of a rectangle of the window's back buffer (rows from the bottom).
inline std::vector<unsigned char> backPixels(Window& w, int x, int y, int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    ContextScope scope(&w);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// RGBA pixels of what the window shows on the screen.
inline std::vector<unsigned char> screenPixels(Window& w, int x, int y, int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    EXPECT_TRUE(platform::readScreen(w.surface(), x, y, width, height, rgba.data()));
    return rgba;
}

struct Rgb {
    int r, g, b;
};
inline Rgb pixelAt(const std::vector<unsigned char>& rgba, int width, int x, int y) {
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}
inline bool near(Rgb a, Rgb b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
// Whether every pixel of the rectangle has the colour.
inline bool allOf(const std::vector<unsigned char>& rgba, Rgb colour) {
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        if (!near({rgba[i], rgba[i + 1], rgba[i + 2]}, colour)) return false;
    return true;
}

// Fills the area with a colour in the back buffer (the current colour becomes it).
inline void paintArea(Place& p, float r, float g, float b) {
    p.activate(true);
    glColor3f(r, g, b);
    p.clear(false);
}

// Processes messages until the condition holds or ms milliseconds pass.
template <class Condition>
bool pumpUntil(Condition done, int ms = 2000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!pumpMessage(nullptr)) platform::waitEvent();
    }
    return true;
}

}  // namespace windowtest
