/*
 * Runs the hull window from its title screen to the ship's picture. Painting, whether asked for
 * through draw or refresh, goes through drawPicture, which calls drawHull and records the state
 * the picture was made from. The camera fields are set by aimAtHull and then adjusted by
 * placeOnScreen, so those two are called in that order once a hull is read.
 */
#include "gui/hull_view.h"

#include <GL/gl.h>

#include <cmath>

#include "experiment/experiment.h"
#include "gui/helm_keys.h"
#include "gui/hull_drawing.h"
#include "gui/sea_tick.h"
#include "window/colors.h"
#include "window/font.h"
#include "window/platform.h"

namespace zarnia {

namespace {

constexpr const char* HullCaption =
    " Аксонометрический вид корпуса корабля и профилей морских волн ";

}  // namespace

HullView::HullView(Experiment& ex) : View(HullCaption, 0, 0, 0, 0, 0), experiment(ex) {
    // Without a window there is no context to draw in, so instruments stays null and no title is
    // written.
    if (!window) return;
    makeCurrent();
    // Both faces of the plating filled: the hull is seen from inside through its open deck.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    instruments = std::make_unique<Place>(this, Isotropic);
    titleScreen();
}

HullView::~HullView() {
    // The child area goes before the window that holds its context.
    instruments.reset();
}

void HullView::titleScreen() {
    activate(true);
    clear(true);
    setFont(this, 22, "Courier", 800, false);
    pickColor(11);
    writeAt(this, 2, 1, "Zarnia ~ ");
    setFont(this, 18, "Courier", 600, false);
    pickColor(12);
    write(this, "штормовая гидромеханика");
    setFont(this, 19, "Lucida", 600, false);
    pickColor(14);
    writeAt(this, 8, 2, "Мореходные качества корабля -\n   вычислительный эксперимент\n");
    setFont(this, 18, "Times", 1, true);
    pickColor(7);
    write(this, "   корабль на волнении: плавучесть, остойчивость, качка и ход");
    setFont(this, 20, "Times", 1, true);
    pickColor(26);
    writeAt(this, -2, -2,
            "Сообразованные архитектура и обводы корпуса\n - эффективность всепогодного "
            "мореплавания");
    setFont(this, 12, "Times", 1, true);
    pickColor(6);
    writeAt(this, -3, 0, "Zarnia %s", ZARNIA_VERSION);
    show();
}

void HullView::aimAtHull() {
    const Hull& h = experiment.hull;
    turn = 45;
    tilt = -15;
    bank = 0;
    lookAt = Point{-5, 0, 0};
    // The distance is negative: a hull of length 100, breadth 15 and draught 5 gives −2.4 ·
    // √11300, about −255.
    distance = -2.4 * std::sqrt(h.length * h.length + 4 * h.breadth * h.breadth +
                                16 * h.draught * h.draught);
}

void HullView::placeOnScreen() {
    platform::WorkArea screen = platform::workArea();
    placeWindow(static_cast<int>(0.04 * screen.width), static_cast<int>(0.04 * screen.height),
                static_cast<int>(0.64 * screen.width), static_cast<int>(0.72 * screen.height));
    // This scales the present distance, so −255 becomes about −319, and a second call without
    // aimAtHull between would move the eye back again.
    distance *= 1.25;
    lookAt.x = 5;
    lookAt.y = -12;
    tilt = -5;
}

void HullView::drawPicture() {
    // drawHull draws nothing inside a drawing or before a hull is read.
    bool drawing = window && !busy && experiment.hull.hullName;
    PictureKey key;
    // The key is taken before drawing, so a change made while drawHull runs is not recorded as
    // already shown.
    if (drawing) key = pictureKey();
    drawHull(*this);
    // The window is tested again because it may be gone once drawHull returns.
    if (drawing && window) pictureDrawn(key);
}

void HullView::sceneKey(PictureKey& key) const {
    addExperimentKey(experiment, key);
}

bool HullView::draw() {
    drawPicture();
    return false;
}

void HullView::refresh() {
    // With no new picture possible, the base class handles the repaint.
    if (busy || !experiment.hull.hullName) {
        Window::refresh();
        return;
    }
    drawPicture();
}

bool HullView::keyboard(int code) {
    bool used = hullKeys(*this, code);
    // What the key changed shows in both windows at their next picture.
    noteInput();
    return used;
}

}  // namespace zarnia
