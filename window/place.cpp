/*
 * Keeps a window as the head of a linked chain of rectangular areas that draw into one shared back
 * buffer. A handler draws, the result is presented and, where wanted, read back into a saved
 * picture; a refresh clears the buffer, puts the pictures back in chain order and presents it
 * without calling a draw handler. GL calls act on the current context, so methods such as clear
 * and show first switch to the window's own, while ContextScope also restores the earlier one.
 * Closing a window frees the resources of its chain and detaches the areas before the surface is
 * destroyed.
 */
#include "window/place.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

#include "console/alert.h"
#include "console/memory.h"
#include "window/font.h"
#include "window/platform.h"

namespace zarnia {

namespace {

// Program-wide list of open windows, in order of creation, and the count of windows created
// after the first (it numbers their timers).
Window* windowList = nullptr;
int laterWindows = 0;

// Window size used when none is asked for.
constexpr int DefaultWindowWidth = 800;
constexpr int DefaultWindowHeight = 600;

// Character cell assumed for an area whose window has lost its font.
constexpr int FallbackCharWidth = 8;
constexpr int FallbackLineHeight = 16;

int lineHeightOf(const Font* f) {
    return f ? f->lineHeight : FallbackLineHeight;
}

// Pushes and pops both matrices, leaving the model-view matrix current.
void pushMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void popMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// One unit becomes one pixel, with the origin at the lower-left corner. Both matrices are
// overwritten, so callers push them first.
void loadPixelProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

Window* firstWindow() {
    return windowList;
}

// A window whose surface could not be created stays in the list, so the surface is tested before
// its identifier is compared.
Window* findWindow(std::uint32_t surfaceId) {
    for (Window* w = windowList; w; w = w->nextWindow)
        if (w->surface() && platform::surfaceId(w->surface()) == surfaceId) return w;
    return nullptr;
}

void refreshOwner(Place* place) {
    if (place && place->window) place->window->refresh();
}

// ---- ContextScope ----------------------------------------------------------------------------

ContextScope::ContextScope(Window* window) : previous_(platform::currentSurface()) {
    if (!window || !window->surface()) return;
    if (previous_ == window->surface()) {
        ok_ = true;
        return;
    }
    // switched_ is set only on success, so the destructor puts the old context back only if this
    // scope really replaced it.
    ok_ = platform::makeCurrent(window->surface());
    switched_ = ok_;
}

ContextScope::~ContextScope() {
    // previous_ may be null or destroyed by now; platform::makeCurrent then leaves no context
    // current.
    if (switched_) platform::makeCurrent(previous_);
}

// ---- Place -----------------------------------------------------------------------------------

Place::Place(Window* self) : window(self) {}

// The area goes to the end of the chain, so a refresh draws it over the areas created before it.
Place::Place(Window* owner, std::uint8_t placeMode) : mode(placeMode) {
    if (!owner || !owner->window) return;  // a closed window takes no new areas
    window = owner;
    width = owner->width;
    height = owner->height;
    if (!owner->makeCurrent()) return;
    Place* last = owner;
    while (last->next) last = last->next;
    last->next = this;
    // The text cursor starts on the top line: height 600 and line height 16 give 584.
    textY = height - lineHeightOf(effectiveFont());
}

Place::~Place() {
    if (window && window != this) {
        Window* owner = window;
        bool repaint = (mode & SavePicture) != 0;
        if (owner->makeCurrent()) {
            // The area must leave the chain before the refresh below walks it, or the refresh
            // would draw from an object being destroyed.
            release();
            // The space the area leaves is repainted from the remaining pictures.
            if (repaint) owner->refresh();
        }
    }
    // Whatever the closed window left: the memory, not the GL objects that died with it.
    if (picture) picture = static_cast<Picture*>(allocate(0, picture));
    deleteFont(font, false);
}

void Place::release() {
    if (picture) picture = static_cast<Picture*>(allocate(0, picture));
    deleteFont(font, true);
    if (window && window != this) {
        // The window itself heads the chain, so a linked area has a predecessor and the head needs
        // no special case.
        for (Place* p = window; p; p = p->next) {
            if (p->next == this) {
                p->next = next;
                break;
            }
        }
        next = nullptr;
    }
}

Font* Place::effectiveFont() const {
    if (font) return font;
    return window ? window->font : nullptr;
}

// The result is the reverse of the handler's: when the handler reports a drawing, it is presented
// here and false is returned. A missing or idle handler gives true, and a place without a window
// gives false.
bool Place::draw() {
    if (!window || !onDraw) return window != nullptr;
    // The handler may close the window, which sets the member to null; the local copy keeps the
    // comparison below meaningful.
    Window* owner = window;
    ContextScope scope(owner);
    DrawCallback handler = onDraw;  // the handler may replace itself while it runs
    if (handler()) {
        // A window's drawing can cover its areas, so its picture is saved first and the refresh
        // then puts the areas back on top. An area just shows itself.
        if (this == owner) {
            savePicture();
            owner->refresh();
        } else {
            show();
        }
        return false;
    }
    return true;
}

// An area's own handler has the last word, even when it returns false. Without one the window's
// handler is asked, with the position converted to the window's top-left corner: in a window 600
// high, an area at x 100, y 50, height 201 turns (5, 10) into (105, 359), as its top edge lies 600
// - 50 - 201 = 349 pixels down.
bool Place::mouseHover(int px, int py) {
    if (onHover) return onHover(px, py);
    if (window && window != this && window->onHover)
        return window->onHover(px + x, py + window->height - y - height);
    return false;
}

bool Place::mouseButtons(unsigned held, int px, int py) {
    if (onMouse) return onMouse(held, px, py);
    if (window && window != this && window->onMouse)
        return window->onMouse(held, px + x, py + window->height - y - height);
    return false;
}

void Place::setArea(int column, int row, int columns, int rows) {
    Window* w = window;
    if (!w) return;
    const Font* f = effectiveFont();
    int cw = f ? f->charWidth : FallbackCharWidth;
    int lh = lineHeightOf(f);

    // Width and x, in cells of the font or (negative counts) in pixels.
    int unitX = cw;
    int newWidth;
    if (columns == 0) {
        newWidth = w->width;
    } else if (columns < 0) {
        newWidth = -columns;
        unitX = 1;
    } else {
        newWidth = columns * cw;
    }
    // Columns from 1 count from the left, 0 and below from the right. With 8-pixel characters, a
    // window 800 wide and 10 columns, column 3 gives x 16, column 0 gives 720 and column -1 gives
    // 712.
    int newX = column >= 1 ? (column - 1) * unitX : column * unitX + w->width - newWidth;
    // std::clamp needs its low bound not above the high one; min and max keep that true in a
    // window narrower than one character.
    int lowX = std::min(0, w->width - cw), highX = std::max(0, w->width - cw);
    newX = std::clamp(newX, lowX, highX);
    // A full-width area keeps its left edge and shrinks: column 3 gives x 16 and width 784 of 800.
    // Others slide left: 10 columns at column 98 would start at 776 and are moved to 720.
    if (newX + newWidth > w->width) {
        if (newWidth == w->width) {
            newWidth -= newX;
        } else {
            newX = std::max(w->width - newWidth, 0);
        }
    }

    // Height and y: lines count from the top (row ≥ 1) or the bottom; pixel rows the other way.
    int unitY = lh;
    int newHeight;
    if (rows == 0) {
        newHeight = w->height;
    } else if (rows < 0) {
        newHeight = -rows;
        unitY = 1;
    } else {
        newHeight = rows * lh;
    }
    // One extra pixel row: 5 lines of 16 make 81, and an area starting on the line below overlaps
    // this one by that pixel.
    newHeight += 1;
    int newY;
    if (unitY > 1) {
        // In a window 600 high with height 81, row 1 gives y 519, touching the top edge; row 0
        // gives y 0 and row -1 gives 16.
        newY = row >= 1 ? w->height - newHeight - (row - 1) * lh : -row * lh;
    } else {
        newY = row >= 1 ? row : row + w->height - newHeight;
    }
    // The height is cut before y is limited, so that the next step cannot produce a negative y.
    if (newHeight > w->height) newHeight = w->height;
    if (newY + newHeight > w->height) newY = w->height - newHeight;
    if (newY < 0) newY = 0;

    // The old picture is drawn once more where the area was.
    if (picture && (newX != x || newY != y || newWidth != width || newHeight != height))
        restorePicture();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    // The cursor moves only when it would stick out at the top: in an area 81 high with 16-pixel
    // lines, 584 becomes 65.
    if (textY > height - lh) textY = height - lh;
}

void Place::activate(bool projection) {
    if (!window || !window->makeCurrent()) return;
    glViewport(x, y, width, height);
    if (!projection) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (mode & Isotropic) {
        // The unit square spans the shorter side.
        double a = height > 0 ? static_cast<double>(width) / height : 1;
        if (a <= 1) {
            glOrtho(-1, 1, -1 / a, 1 / a, -1, 1);
        } else {
            glOrtho(-a, a, -1, 1, -1, 1);
        }
    } else {
        glOrtho(0, width, 0, height, -1, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Place::clear(bool useClearColor) {
    if (!window || !window->makeCurrent()) return;
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glScissor(x, y, width, height);
    // glClear ignores the viewport; without the scissor box it would wipe the whole window.
    glEnable(GL_SCISSOR_TEST);
    if (!useClearColor) {
        GLfloat c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        glClearColor(c[0], c[1], c[2], c[3]);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
}

void Place::show() {
    Window* owner = window;
    if (!owner || !owner->makeCurrent()) return;
    platform::present(owner->surface(), x, y, width, height);
    // A window is left out because refresh ends in show: saving here would copy the areas just put
    // back into the window's own picture.
    if ((mode & SavePicture) && this != owner) savePicture();
    glFlush();
}

void Place::savePicture() {
    if (!window || width <= 0 || height <= 0 || !window->makeCurrent()) return;
    std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::size_t need = pixels + sizeof(Picture);
    // The block is replaced only when too small, so bytes is its capacity and may exceed the
    // current picture. An area of 80 × 81 needs 25920 bytes of pixels plus the 16-byte header.
    if (!picture || picture->bytes < need) {
        picture = static_cast<Picture*>(allocate(need, picture));
        picture->bytes = static_cast<std::uint32_t>(need);
    }
    picture->width = static_cast<std::uint32_t>(width);
    picture->height = static_cast<std::uint32_t>(height);
    picture->zero = 0;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // A row length or skip left by other code would make glReadPixels write outside the block,
    // which is sized for tightly packed rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture->pixels());
    glPopClientAttrib();
}

void Place::restorePicture() {
    Window* owner = window;
    if (!picture || !owner || !owner->makeCurrent()) return;
    int pw = static_cast<int>(picture->width), ph = static_cast<int>(picture->height);
    if (pw <= 0 || ph <= 0) return;
    // Pixel coordinates of the whole window; the picture's pixels go in unchanged, untouched by
    // depth, blending, fog or texturing.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_PIXEL_MODE_BIT | GL_TRANSFORM_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    pushMatrices();
    glViewport(0, 0, owner->width, owner->height);
    loadPixelProjection(owner->width, owner->height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // GL discards glDrawPixels when the raster position is outside the view volume; with the
    // projection set above, x and y are plain window pixels.
    glRasterPos2i(x, y);
    // The picture may date from another size: one 80 wide in an area 160 wide is zoomed by 2.
    if (pw != width || ph != height) {
        glPixelZoom(static_cast<GLfloat>(width) / static_cast<GLfloat>(pw),
                    static_cast<GLfloat>(height) / static_cast<GLfloat>(ph));
    }
    glDrawPixels(pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, picture->pixels());
    glPixelZoom(1, 1);
    popMatrices();
    glPopClientAttrib();
    glPopAttrib();
    glFlush();
}

// The context must already be current, and each call needs its endOverlay, since attributes and
// matrices stay on GL's stacks until then.
void Place::beginOverlay(int ox, int oy, int ow, int oh) {
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT);
    pushMatrices();
    glViewport(ox, oy, ow, oh);
    loadPixelProjection(ow, oh);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
}

void Place::endOverlay() {
    popMatrices();
    glPopAttrib();
}

void Place::beginFlat(bool withMatrices) {
    // Nested flat blocks each remember their own choice.
    flatStack_ = (flatStack_ << 1) | (withMatrices ? 1u : 0u);
    if (withMatrices) {
        pushMatrices();
        glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT);
    } else {
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_BACK, GL_FILL);
}

void Place::endFlat() {
    bool withMatrices = (flatStack_ & 1u) != 0;
    flatStack_ >>= 1;
    glPopAttrib();
    if (withMatrices) popMatrices();
}

// ---- Window ----------------------------------------------------------------------------------

Window::Window(const char* caption, int px, int py, int w, int h) : Place(this) {
    mode = Isotropic;
    hasTitle_ = caption != nullptr;
    if (caption) title = caption;
    platform::WorkArea area = platform::workArea();
    workWidth = area.width;
    workHeight = area.height;

    // Program-wide list; every window after the first numbers its timer after it.
    if (!windowList) {
        windowList = this;
        installAlertBox();
    } else {
        // The count never goes down, so windows open together have different timer numbers: after
        // 18, 19 and 20, closing the last and opening another gives 21.
        ++laterWindows;
        timerId += laterWindows;
        Window* last = windowList;
        while (last->nextWindow) last = last->nextWindow;
        last->nextWindow = this;
    }

    // No surface exists yet, so this only computes position and size, which createSurface needs
    // below.
    placeWindow(px, py, w, h);
    platform::FrameMetrics frame = platform::frameMetrics(hasTitle_);
    // posX and posY are the outer corner of the frame; the border and caption sizes are added to
    // reach the client area.
    surface_ = platform::createSurface(hasTitle_ ? title.c_str() : nullptr, posX + frame.width,
                                       posY + frame.height + frame.caption, width, height);
    if (!surface_) {
        alert("Окно \"%s\" не открыто: %s", hasTitle_ ? title.c_str() : "Window-Place",
              platform::lastError());
        return;
    }
    next = nullptr;
    window = this;
    activate(false);
    setFont(this, 0, nullptr, DefaultFontWeight, false);
    clear(true);
    // Must follow setFont, as the line height comes from the font.
    textY = height - lineHeightOf(font);
}

// Closing happens here, while the Window members still exist. It sets window to null, so the Place
// destructor skips its unlinking; after an earlier close this call does nothing.
Window::~Window() {
    close();
}

bool Window::keyboard(int code) {
    if (!onKey) return false;
    ContextScope scope(this);
    // A copy: the handler may replace itself (or close the window) while it runs.
    KeyCallback handler = onKey;
    return handler(code);
}

// Unlike keyboard, this does not switch to the window's context before the call.
bool Window::timer() {
    if (!onTimer) return false;
    // A copy: stopping the timer from inside its own tick clears onTimer while it runs.
    TimerCallback handler = onTimer;
    return handler(this);
}

bool Window::makeCurrent() {
    return surface_ && platform::makeCurrent(surface_);
}

// For a 1920 × 1080 work area and an untitled 800 × 600 window with a 1-pixel border, the outer
// size is 802 × 602 and the free space 1118 × 478. Position 0, 0 then becomes 745, 119, and x -10
// becomes 1108.
void Window::placeWindow(int px, int py, int w, int h) {
    platform::FrameMetrics frame = platform::frameMetrics(hasTitle_);
    int clientWidth = w > 0 ? w : DefaultWindowWidth;
    clientWidth = std::min(clientWidth, workWidth - 2 * frame.width);
    int clientHeight = h > 0 ? h : DefaultWindowHeight;
    clientHeight = std::min(clientHeight, workHeight - 2 * frame.height - frame.caption);
    int outerWidth = clientWidth + 2 * frame.width;
    int outerHeight = clientHeight + 2 * frame.height + frame.caption;
    int freeX = workWidth - outerWidth, freeY = workHeight - outerHeight;

    // 0 places the window two thirds across and a quarter down the free space; negative
    // positions count from the right and bottom edges.
    if (px == 0) {
        px = freeX * 2 / 3;
    } else if (px < 0) {
        px += freeX;
    }
    if (py == 0) {
        py = freeY / 4;
    } else if (py < 0) {
        py += freeY;
    }
    // The size was cut to the work area above, so the free space is not negative and the whole
    // frame stays inside: x 1500 becomes 1118 in the example.
    posX = std::clamp(px, std::min(0, freeX), std::max(0, freeX));
    posY = std::clamp(py, std::min(0, freeY), std::max(0, freeY));
    x = y = 0;
    width = clientWidth;
    height = clientHeight;
    if (!surface_) return;

    // A changed size gives the back buffer new, cleared storage, so the refresh below has to
    // rebuild it, stretching the window's own picture to the new size.
    platform::moveSurface(surface_, posX + frame.width, posY + frame.height + frame.caption, width,
                          height);
    activate(false);
    setFont(this, 0, nullptr, DefaultFontWeight, false);
    textY = height - lineHeightOf(font);
    refresh();
}

void Window::refresh() {
    if (!surface_) return;
    ContextScope scope(this);
    if (!scope.ok()) return;
    clear(true);
    // The window's own picture goes first and later areas cover earlier ones. An area without a
    // picture leaves what lies beneath it.
    for (Place* p = this; p; p = p->next) p->restorePicture();
    show();
    glFlush();
}

void Window::raise() {
    if (!surface_) return;
    platform::raiseSurface(surface_);
    refresh();
}

void Window::presentWindow() {
    // The picture must be read before refresh, which clears the back buffer.
    savePicture();
    refresh();
}

void Window::presentLive() {
    if (!surface_) return;
    ContextScope scope(this);
    if (!scope.ok()) return;
    // Starts after the window itself and without clearing: its old picture would overwrite what
    // was just drawn.
    for (Place* p = next; p; p = p->next) p->restorePicture();
    show();
}

void Window::close() {
    if (!window || closing_) return;
    // Messages pumped further down may lead back here; the flag makes such a nested call return at
    // once.
    closing_ = true;
    stopTimer(this);
    // Drops the keystrokes still queued.
    keyRead = keyWrite;
    onMouse = nullptr;
    onHover = nullptr;
    onDraw = nullptr;
    onKey = nullptr;

    // Areas still chained lose their pictures and fonts while the context lives.
    bool current = makeCurrent();
    for (Place* p = next; p;) {
        // The link is read first because it is cleared below. The areas are detached, not deleted:
        // with window null their drawing calls return early, and their owners may destroy them
        // later.
        Place* following = p->next;
        if (p->picture) p->picture = static_cast<Picture*>(allocate(0, p->picture));
        deleteFont(p->font, current);
        p->next = nullptr;
        p->window = nullptr;
        p = following;
    }
    next = nullptr;
    if (picture) picture = static_cast<Picture*>(allocate(0, picture));
    deleteFont(font, current);

    // Out of the program-wide list first, so that the messages still pending for the window
    // find no handler.
    if (windowList == this) {
        windowList = nextWindow;
    } else {
        for (Window* w = windowList; w; w = w->nextWindow) {
            if (w->nextWindow == this) {
                w->nextWindow = nextWindow;
                break;
            }
        }
    }
    nextWindow = nullptr;
    // Runs while the surface still exists, but findWindow no longer returns this window.
    pumpMessages(this);
    window = nullptr;

    platform::destroySurface(surface_);
    surface_ = nullptr;
    if (windowList) {
        // destroySurface leaves no context current, so the first remaining window takes over.
        windowList->makeCurrent();
    } else {
        // This only queues the request; the program ends when its event loop takes it.
        platform::postQuit(LastWindowExitCode);
    }
}

}  // namespace zarnia
