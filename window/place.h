// Places and windows: rectangular areas of an OpenGL window with their own handlers, font, text
// cursor and saved picture, and the top-level windows that own them.
//
// All drawing goes to the window's back buffer; showing an area makes the back buffer visible,
// and an area with SavePicture keeps a copy of its last picture so that the whole window can be
// repainted (refresh) without drawing its contents again. Coordinates of areas are window pixels
// from the lower-left corner; mouse positions given to handlers are area pixels from the area's
// top-left corner, y growing downward.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "window/events.h"

namespace zarnia {

namespace platform {
struct Surface;
}

struct Font;
class Window;

// Mode bits of a place.
constexpr std::uint8_t SavePicture = 128;  // the picture is stored after the area is shown
constexpr std::uint8_t Isotropic = 64;     // the default projection keeps the aspect ratio

// A saved picture: a 16-byte header, then width × height RGBA pixels, rows from the bottom.
struct Picture {
    std::uint32_t bytes;  // allocated size of the whole block
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t zero;
    unsigned char* pixels() { return reinterpret_cast<unsigned char*>(this + 1); }
    const unsigned char* pixels() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

// Handlers of a place. Positions are area pixels from the top-left corner. A handler carries its
// own context (a lambda that captures the view or the experiment it serves).
using HoverCallback = std::function<bool(int x, int y)>;
using MouseCallback = std::function<bool(unsigned buttons, int x, int y)>;
using DrawCallback = std::function<bool()>;
using KeyCallback = std::function<bool(int code)>;

class Place {
  public:
    // An area of the window, covering the whole window until setArea; appended to the window's
    // chain of areas.
    Place(Window* window, std::uint8_t mode);
    virtual ~Place();
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // Calls onDraw and presents what it drew; true asks the caller to present by refresh.
    virtual bool draw();
    // Mouse movement without buttons and button release; true: the handler drew, present it.
    virtual bool mouseHover(int x, int y);
    // Button presses, drags and the wheel (buttons 8, y the wheel delta).
    virtual bool mouseButtons(unsigned buttons, int x, int y);

    // Places the area in its window in character cells of its font (negative counts: pixels).
    void setArea(int column, int row, int columns, int rows);
    // Makes the window's context current and the viewport the area; with projection true also an
    // orthographic projection (pixels, or the unit square for an Isotropic area).
    void activate(bool projection);
    // Clears colour and depth inside the area, with the clear colour or the current colour.
    void clear(bool useClearColor);
    // Makes the area visible and stores its picture when it has SavePicture.
    void show();
    // Reads the area from the back buffer into picture.
    void savePicture();
    // Draws the saved picture into the back buffer at the area, scaled to the area's size.
    void restorePicture();
    // A pixel overlay on a rectangle of the window (depth test and lighting off) and its end.
    void beginOverlay(int x, int y, int width, int height);
    void endOverlay();
    // Flat drawing (no depth test, culling or lighting; back faces filled) and its end.
    void beginFlat(bool withMatrices);
    void endFlat();

    // The place's own font, or its window's.
    Font* effectiveFont() const;

    Place* next = nullptr;     // next area in the window's chain
    Window* window = nullptr;  // owning window (itself for a window); null once closed
    std::uint8_t mode = 0;
    unsigned buttons = 0;       // 1 left, 2 right, 4 middle held; 8 a wheel event
    int dragX = 0, dragY = -1;  // state of a mouse drag
    int x = 0, y = 0;           // lower-left corner in window pixels
    int textX = 0, textY = 0;   // text cursor in area pixels from the lower-left corner
    int textColumn = 1;         // column of the last writeAt
    Picture* picture = nullptr;
    Font* font = nullptr;  // own font, or null for the window's
    int width = 0, height = 0;
    HoverCallback onHover = nullptr;
    MouseCallback onMouse = nullptr;
    DrawCallback onDraw = nullptr;
    bool painting = false;  // a repaint of the window runs

  protected:
    // The place part of a window: no context exists yet.
    explicit Place(Window* self);

    // Frees the picture and the font and unlinks the area from its window (the window's context
    // is current or gone).
    void release();

  private:
    unsigned flatStack_ = 0;  // one bit per open beginFlat: whether it pushed the matrices
    friend class Window;
};

// One key of a window's ring.
struct KeyEntry {
    std::uint8_t modifiers = 0;
    std::uint8_t code = 0;
};

class Window : public Place {
  public:
    // A top-level window; title null gives one without caption bar. Positive x, y are screen
    // positions, 0 and negative ones are placed in the work area (placeWindow); width and height
    // are the client size (800 × 600 when not positive).
    Window(const char* title, int x, int y, int width, int height);
    ~Window() override;

    // If onKey is set, calls it with the window's context current; true: the key was consumed.
    virtual bool keyboard(int code);
    // Calls onTimer; true: the handler drew, present the window.
    virtual bool timer();

    // Computes size and position on the screen and, for an existing window, moves it there.
    void placeWindow(int x, int y, int width, int height);
    // Repaints the whole window from the saved pictures. A window that draws its whole picture
    // anew each time (a view of a running experiment) repaints by drawing instead.
    virtual void refresh();
    // Brings the window to the front and refreshes it.
    void raise();
    // Makes the window's context current; false when that failed.
    bool makeCurrent();
    // Closes the window: stops its timer, releases its areas, destroys the system window; after
    // the last window a quit request with code 18 is posted.
    void close();
    // Presents after a handler drew: the window saves its picture and refreshes.
    void presentWindow();
    // Presents a picture the window has just drawn whole, without keeping a copy of it: the areas
    // that keep their pictures (menus, boxes) are put back over it, then it goes to the screen.
    void presentLive();

    // The platform window (null once closed).
    platform::Surface* surface() const { return surface_; }
    bool hasTitle() const { return hasTitle_; }

    std::string title;                  // caption (UTF-8), empty without caption bar
    int posX = 0, posY = 0;             // screen position
    int workWidth = 0, workHeight = 0;  // size of the screen's work area
    Window* nextWindow = nullptr;       // next window of the program-wide list
    unsigned timerInterval = 0;         // ms, 0 when no timer runs
    bool timerBusy = false;             // the timer handler runs
    KeyEntry keys[KeyRingSize];         // ring of keystrokes
    int keyRead = 0, keyWrite = 0;
    int timerId = 18;        // 18 for the first window, 18 + n for the n-th after it
    bool mouseBusy = false;  // a mouse handler runs
    bool keysHeld = false;   // keys are queued but not dispatched
    bool keysDeferred = false;  // keys came while a handler ran: offered once it has ended
    KeyCallback onKey = nullptr;
    TimerCallback onTimer = nullptr;

  private:
    platform::Surface* surface_ = nullptr;
    bool hasTitle_ = false;
    bool closing_ = false;
};

// refresh of the place's window.
void refreshOwner(Place* place);
// The first window of the program-wide list (the first created that is still open), or null.
Window* firstWindow();
// The open window whose platform surface has this identifier, or null.
Window* findWindow(std::uint32_t surfaceId);

// Makes a window's context current for a handler call and restores the previous one afterwards
// (nothing changes when the window's context already is the current one).
class ContextScope {
  public:
    explicit ContextScope(Window* window);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    bool ok() const { return ok_; }

  private:
    platform::Surface* previous_;
    bool switched_ = false;
    bool ok_ = false;
};

}  // namespace zarnia
