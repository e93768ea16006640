#include "gui/sea_view.h"

#include "experiment/experiment.h"
#include "gui/helm_keys.h"
#include "gui/sea_drawing.h"
#include "gui/sea_tick.h"
#include "window/colors.h"
#include "window/font.h"
#include "window/platform.h"

namespace zarnia {

namespace {

constexpr const char* SeaCaption = " Корабль и трохоидальные штормовые структуры морских волн ";
// The status strip: one line of 60 columns in the window's bottom right corner.
constexpr int StatusColumns = 60;

}  // namespace

SeaView::Placement SeaView::defaultPlacement() {
    platform::openDisplay();
    platform::WorkArea screen = platform::workArea();
    return {static_cast<int>(0.04 * screen.width), static_cast<int>(0.01 * screen.height),
            static_cast<int>(0.95 * screen.width), static_cast<int>(0.91 * screen.height)};
}

SeaView::SeaView(Experiment& ex) : SeaView(ex, defaultPlacement()) {}

SeaView::SeaView(Experiment& ex, const Placement& at)
    : View(SeaCaption, at.x, at.y, at.width, at.height, 1.0), experiment(ex) {
    if (!window) return;
    statusStrip = std::make_unique<Place>(this, 0);
    statusStrip->setArea(0, 0, StatusColumns, 1);
    instruments = std::make_unique<Place>(this, Isotropic);
    aimAtSea();
}

SeaView::~SeaView() {
    // The child areas go before the window that holds their context.
    statusStrip.reset();
    instruments.reset();
}

void SeaView::aimAtSea() {
    turn = 150;
    tilt = -16.4;
    bank = 0;
    lookAt = Point{0, -10, 0};
    distance = -0.8 * experiment.field.length;
    lastX = lastY = 0;
}

void SeaView::showStatus(const DayTime& clock) {
    if (!window || !statusStrip) return;
    SeaStatus status = seaStatus(experiment.field, clock);
    Place& strip = *statusStrip;
    strip.activate(true);
    strip.clear(true);
    bool first = true;
    for (const SeaStatus::Piece& piece : status.pieces) {
        pickColor(piece.colour);
        if (first) {
            writeAt(&strip, 1, 1, "%s", piece.text.c_str());
            first = false;
        } else {
            write(&strip, "%s", piece.text.c_str());
        }
    }
    // Twice a second: the strip alone reaches the screen, not the whole window again.
    if (makeCurrent())
        platform::presentArea(surface(), strip.x, strip.y, strip.width, strip.height);
}

void SeaView::drawPicture() {
    // drawSea draws nothing inside a drawing or before the initial hydrostatics.
    bool drawing = window && !running && experiment.field.stepCount != 0;
    PictureKey key;
    if (drawing) key = pictureKey();
    drawSea(*this);
    if (drawing && window) pictureDrawn(key);
}

void SeaView::sceneKey(PictureKey& key) const {
    addExperimentKey(experiment, key);
}

bool SeaView::draw() {
    drawPicture();
    return false;
}

void SeaView::refresh() {
    if (running || experiment.field.stepCount == 0) {
        Window::refresh();
        return;
    }
    drawPicture();
}

bool SeaView::keyboard(int code) {
    bool used = seaKeys(*this, code);
    // What the key changed shows in both windows at their next picture.
    noteInput();
    return used;
}

}  // namespace zarnia
