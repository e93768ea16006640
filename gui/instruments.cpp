#include "gui/instruments.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "console/clock.h"
#include "experiment/experiment.h"
#include "experiment/scenario.h"
#include "geometry/units.h"
#include "hydro/motion.h"
#include "window/colors.h"
#include "window/drawing.h"
#include "window/font.h"
#include "window/place.h"
#include "window/view.h"

namespace zarnia {

namespace {

constexpr double HalfPi = 1.5707963267948966;

// ---- Layout ----

// Hull window: the card's area in character cells, left and low.
constexpr int HullCardColumn = 1, HullCardRow = -6, HullCardColumns = 24, HullCardRows = 16;
// Sea window: the card's height is this share of the window's diagonal, its width 1.25 heights.
constexpr double SeaCardShare = 0.18;
constexpr double SeaCardAspect = 1.25;
// The state block's cell in the window.
constexpr int StateColumn = 1, StateRow = -7;
// The recorder's two panels, each seven lines high, right of the card.
constexpr int RecorderColumn = 25, UpperPanelRow = -1, LowerPanelRow = -8, PanelRows = 7;
// Columns kept free right of the curves for the scale labels.
constexpr int ScaleColumns = 12;

// ---- The card ----

// The card sits a little below the area's centre and fills nine tenths of it.
constexpr double CardShift = -0.1;
constexpr double CardScale = 0.9;
// A rim point is the ordered course's when it lies within this angle of it (rad).
constexpr double CoursePointTolerance = 0.1939254724438144;
// The ship's icon in card units (bow at +x): an arrow with a notched stern.
constexpr double IconOutline[8][2] = {{0.75, 0}, {0.4, -0.05},  {0.5, -0.01}, {-0.75, -0.05},
                                      {-0.6, 0}, {-0.75, 0.05}, {0.5, 0.01},  {0.4, 0.05}};
// Rim points: inner end of the arrows, and where the names stand.
constexpr double RimMarkShare = 0.8;
constexpr double RimNameShare = 0.96;
// Flags of the names by octant of the rim, counted from SSW clockwise seen on the screen.
constexpr int RimNameFlags[8] = {1, 9, 8, 12, 4, 6, 2, 3};

// The rudder: stock at x = −0.85 of the icon; blade length and swing for a steady course, a slow
// and a fast turn.
constexpr double RudderStock = -0.85;
constexpr double RudderThickness = 0.025;
constexpr double SteadyDeviation = 0.09817477042468103;  // π/32
constexpr double FastTurnRate = 0.06981317007977318;     // 4°/s
constexpr double SteadyBlade = 0.2, FastBlade = 0.18, SlowBlade = 0.2;
constexpr double FastSwing = 0.125, SlowSwing = 0.06;
constexpr double RudderBack = 1.5;  // the blade's fore part is this much shorter

// The ship's own wave: its length 2πv²/g, and the half-angle of the Kelvin wedge (tangent 1/√8).
constexpr double ShipWavePerSpeedSquared = 0.6404486277271101;
constexpr double KelvinTangent = 0.3535533905932738;

// Arrows of the trains: the arrow is at least this wide for its length.
constexpr double ArrowShare = 0.06;
// The arrow's text is cut to this many characters.
constexpr int ArrowTextLimit = 22;

// ---- The recorder ----

constexpr double TenDegrees = 0.17453292519943295;  // rad
// Every range starts this far about its first value, so that it never is empty.
constexpr double RangeSeed = 0.00001;

// Sea-axis vector to card axes: north up, west left.
Point quarterTurn(const Point& p) {
    return {-p.y, p.x, p.z};
}

void put(double x, double y) {
    glVertex2d(x, y);
}

// The GL state of the caller, kept for the overlay's end: every attribute and both matrices
// (saved by value, so the overlay needs no room on the matrix stacks).
class SavedState {
  public:
    SavedState() {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_);
    }
    ~SavedState() {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection_);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelview_);
        glPopAttrib();
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

  private:
    GLdouble projection_[16];
    GLdouble modelview_[16];
};

// Flat, blended drawing for the overlay.
void overlayState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1);
}

// The card frame: the area's unit square, shifted down a little and scaled by 0.9·k.
void loadCardFrame(double k) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, CardShift, 0);
    glScaled(CardScale * k, CardScale * k, 1);
}

// ---- Card parts ----

// A closed outline of the points in the outline's width and shade, then the shape filled as a
// fan from its first point (which must see the whole shape) in the fill's shade; line width 1
// after it.
template <std::size_t N>
void outlinedShape(const double (&points)[N][2], float width, int outlineColour,
                   double outlineOpacity, int fillColour, double fillOpacity) {
    glLineWidth(width);
    setShade(outlineColour, 0, outlineOpacity);
    glBegin(GL_LINE_LOOP);
    for (const auto& p : points) put(p[0], p[1]);
    glEnd();
    glLineWidth(1);
    setShade(fillColour, 0, fillOpacity);
    glBegin(GL_TRIANGLE_FAN);
    for (const auto& p : points) put(p[0], p[1]);
    glEnd();
}

// The ship's icon along the ordered course: outline, then a translucent fill.
void drawShipIcon(double course, double k) {
    glPushMatrix();
    glRotated((HalfPi - course) * DegreesPerRadian, 0, 0, 1);
    glScaled(1 / k, 1 / k, 1);
    // A fan from the bow: the outline is star-shaped about it.
    outlinedShape(IconOutline, 2, 12, 0.75, 6, 0.3);
    glPopMatrix();
}

// Rim marks every compass point, the ordered course's in its own colour; in the sea window the
// even positions clear of the text carry the point's name.
void drawCompassRose(Place& area, double course, double k, int column, bool names) {
    for (int i = 0; i < 32; ++i) {
        double a = i * Pi / 16;
        Point r = Point{std::sin(a), std::cos(a), 0} * (-1 / k);
        bool coursePoint = std::fabs(std::remainder(a - course - Pi, TwoPi)) < CoursePointTolerance;
        if (coursePoint) {
            pickColor(11);
        } else {
            setShade(7, 0, 0.5);
        }
        bool cardinal = i % 4 == 0;
        point(r * RimMarkShare, cardinal ? 10 : 6);
        arrow(r * RimMarkShare, r, (cardinal ? 0.15 : 0.1) / k);
        if (names && labelledCompassPosition(i, column)) {
            pickColor(12);
            label(&area, compassLabelFlags(i), r * RimNameShare, "%s", CompassNames[(i + 16) % 32]);
        }
    }
}

// The rudder at the icon's stern, in the frame of the actual heading: amidships on course,
// swung to the side of the deviation, more while turning fast.
void drawRudder(const Hull& hull, double yaw) {
    double deviation = std::remainder(hull.course + yaw, TwoPi);
    double a = SteadyBlade, w = 0;
    if (std::fabs(deviation) >= SteadyDeviation) {
        if (hull.turnRate >= FastTurnRate) {
            a = FastBlade;
            w = FastSwing;
        } else {
            a = SlowBlade;
            w = SlowSwing;
        }
        if (deviation < 0) w = -w;
    }
    point(Point{RudderStock, 0, 0}, 10, 3);
    pickColor(12);
    glBegin(GL_POLYGON);
    put(RudderStock - a, -w);
    put(RudderStock, -RudderThickness);
    put(RudderStock + a / RudderBack, w / RudderBack);
    put(RudderStock, RudderThickness);
    glEnd();
}

// The ship's own wave, hull metres: a wedge from the anchor, opening aft with headway.
void drawOwnWave(const Hull& hull) {
    double v = hull.shipSpeed;
    double lambda = ShipWavePerSpeedSquared * v * std::fabs(v);
    double w = KelvinTangent * lambda;
    double a = ownWaveAnchor(hull.initialWaterline, v);
    const double points[6][2] = {{a, 0},
                                 {a - lambda, w},
                                 {a - 0.9 * lambda, 0.6 * w},
                                 {a - 0.5 * lambda, 0},
                                 {a - 0.9 * lambda, -0.6 * w},
                                 {a - lambda, -w}};
    // A fan from the apex, which sees the whole wedge.
    outlinedShape(points, 8, 1, 0.3, 9, 0.3);
}

// The initial waterplane as a fan of triangles from the centre, hull metres.
void drawInitialWaterplane(const PointList& waterline) {
    glBegin(GL_TRIANGLES);
    for (int s = 0; s + 2 < waterline.count(); s += 3) {
        setShade(16, 0, 0.5);
        put(0, 0);
        setShade(2, 0, 0.5);
        put(waterline[s + 1].x, waterline[s + 1].y);
        put(waterline[s + 2].x, waterline[s + 2].y);
    }
    glEnd();
}

// The present waterline, turned by the hull's axes (heel and trim too) onto the card.
void drawWaterline(const Hull& hull, double halfLength) {
    const Tensor& axes = hull.axes;
    const PointList& wl = hull.waterline;
    setShade(3, -0.25, 1);
    for (int s = 0; s + 2 < wl.count(); s += 3) {
        Point a = quarterTurn(axes * wl[s + 1]) / halfLength;
        Point b = quarterTurn(axes * wl[s + 2]) / halfLength;
        line(a, b);
    }
}

// The state of the experiment: time, speed, Froude number, hydrostatics against the initial.
void writeStateBlock(const Experiment& ex, View& window) {
    const Hull& h = ex.hull;
    const Field& f = ex.field;
    double v = h.shipSpeed;
    double froude = h.length > 0 ? v / std::sqrt(Gravity * h.length) : 0;
    double waveRatio = h.length > 0 ? ShipWavePerSpeedSquared * v * v / h.length : 0;
    std::string time = angleText(f.modelTime / 3600, 3, DegreeUnit);
    pickColor(11);
    writeAt(&window, StateColumn, StateRow,
            " Time %s + %.2f\"\n"
            " Speed %.1f от %.1f узл\n"
            "    Fr %.2f ~ %.1f длин\n"
            " Volume %.0f << %.0f\n"
            " Surface %.0f << %.0f\n"
            " Floatable %.0f << %.0f\n"
            " Metacenter %.1f << %.1f\n"
            "          h %.1f << %.1f",
            time.c_str(), f.timeStep, v * KnotsPerMetrePerSecond,
            h.orderedSpeed * KnotsPerMetrePerSecond, froude, waveRatio, h.initialVolume, h.volume,
            h.initialWettedArea, h.wettedArea, h.initialWaterplaneArea, h.waterplaneArea,
            h.initialMetacentre.transverse, h.metacentre.transverse, h.metacentricHeight,
            h.metacentre.stability);
}

// ---- The recorder ----

// Lowest and highest of a series, seeded about its first value so that the range is never empty.
struct Range {
    double low = 0, high = 0;
    bool seeded = false;
    void take(double v) {
        if (!seeded) {
            low = v - RangeSeed;
            high = v + RangeSeed;
            seeded = true;
        }
        low = std::min(low, v);
        high = std::max(high, v);
    }
    double size() const { return high - low; }
    double magnitude() const { return std::max(std::fabs(low), std::fabs(high)); }
};

// A heel folded into [−π/2, π/2] (a ship on her beam ends reads as the supplement).
double foldHeel(double phi) {
    if (phi > HalfPi) return Pi - phi;
    if (phi < -HalfPi) return -Pi - phi;
    return phi;
}

// One recorder panel: its area placed and activated with x from −A to A and y from −1 to 1.
struct Panel {
    double A = 1;       // half-width in height units
    double right = 1;   // R: right end of the curves
    double scaleX = 0;  // x per entry
    double x(double j) const { return -A + j * scaleX; }
};

Panel placePanel(Place& area, const View& window, int row, int entries) {
    area.setArea(RecorderColumn, row, 0, PanelRows);
    area.activate(true);
    Panel p;
    int h = std::max(area.height, 1);
    p.A = static_cast<double>(area.width) / h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-p.A, p.A, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const Font* f = window.effectiveFont();
    int cw = f ? f->charWidth : 0;
    p.right = p.A - ScaleColumns * static_cast<double>(cw) / h;
    p.scaleX = entries > 0 ? (p.right + p.A) / entries : 0;
    return p;
}

// Time ticks from the top edge down (and mirrored at the bottom) while τ·j < limit; returns the
// last tick drawn, or −1.
int drawTicks(const Panel& p, const RecorderSpan& s, const TimeTicks& t, double limit, double major,
              double minor) {
    if (!(t.step > 0) || !(s.subStep > 0)) return -1;
    int last = -1;
    for (int j = 0; t.step * j < limit; ++j) {
        double x = p.x(t.step * j / s.subStep);
        mirroredLine(Point{x, 1, 0}, Point{x, j % t.majorEvery == 0 ? major : minor, 0});
        last = j;
    }
    return last;
}

void drawUpperPanel(const Experiment& ex, Place& area, const View& window, const RecorderSpan& s,
                    const TimeTicks& t) {
    const Hull& h = ex.hull;
    int m = s.last - s.first;
    Panel p = placePanel(area, window, UpperPanelRow, m);

    // Extremes of heel, trim and the heights (heave and the sea level under the hull).
    Range heel, trim, z;
    for (int e = s.first; e <= s.last; ++e) {
        heel.take(foldHeel(h.attitudes[e].x));
        trim.take(h.attitudes[e].y);
        z.take(h.track[e].z);
        z.take(h.courseLog[e].z);
    }
    double heelMax = heel.magnitude(), trimMax = trim.magnitude();
    double M = std::max(heelMax, trimMax);

    // Bands of 10° to 20° when the motions exceed 10°.
    if (M > TenDegrees) {
        double b = TenDegrees / M;
        setShade(10, 0, 0.2);
        rectangle(Point{-p.A, b, 0}, Point{p.right, std::min(2 * b, 1.0), 0}, true);
        rectangle(Point{-p.A, -b, 0}, Point{p.right, std::max(-2 * b, -1.0), 0}, true);
    }

    // Grid and time scale.
    setShade(14, 0.25, 1);
    line(Point{-p.A, 0, 0}, Point{p.right, 0, 0});
    setShade(7, 0.25, 1);
    mirroredLine(Point{-p.A, 0.5, 0}, Point{p.right, 0.5, 0});
    setShade(7, -0.25, 1);
    mirroredLine(Point{-p.A, 1, 0}, Point{p.right, 1, 0});
    int lastTick = drawTicks(p, s, t, s.span + 0.1, 0.85, 0.92);
    for (int j = t.majorEvery; j <= lastTick; j += t.majorEvery) {
        label(&area, LabelBelow, Point{p.x(t.step * j / s.subStep), -1, 0}, "%s",
              angleText(t.step * j / 3600, 3, DegreeUnit));
    }
    if (lastTick >= 0 && lastTick % t.majorEvery > 1) {
        label(&area, LabelBelow | LabelLeft, Point{p.A, -1, 0}, "%s",
              angleText(s.span / 3600, 3, DegreeUnit));
    }

    // Backing of the scale labels.
    setShade(10, 0.7, 0.8);
    rectangle(Point{p.right, -0.5, 0}, Point{p.A, 0.46, 0}, true);

    // Heave against the sea level, heights scaled into −0.5 … 0.5.
    auto zy = [&](double v) { return (v - z.low) / z.size() - 0.5; };
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= m; ++j) {
        setShade(7, 0.75, 1);
        put(p.x(j), zy(h.courseLog[s.first + j].z));
        setShade(14, 0.5, 1);
        put(p.x(j), zy(h.track[s.first + j].z));
    }
    glEnd();
    setShade(7, 0.5, 1);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= m; ++j) put(p.x(j), zy(h.courseLog[s.first + j].z));
    glEnd();
    setShade(14, -0.5, 1);
    glLineWidth(1.6f);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= m; ++j) put(p.x(j), zy(h.track[s.first + j].z));
    glEnd();
    glLineWidth(1);
    writeAt(&area, -1, 3, "%3.2f", z.high);
    writeAt(&area, 0, 4, "/Z}");
    writeAt(&area, -1, 5, "%3.2f", z.low);

    // Trim about the ship's trim; the labels show the pitch itself. The larger motion's labels
    // take the outer rows.
    bool heelLarger = trimMax < heelMax;
    bool trimLarger = heelMax < trimMax;
    pickColor(12);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= m; ++j) put(p.x(j), (h.attitudes[s.first + j].y - h.trim) / M);
    glEnd();
    PitchLabels labels = recorderPitchLabels(ex, s);
    writeAt(&area, -1, heelLarger ? 2 : 1, "%s", angleText(labels.high, -1, DegreeUnit));
    writeAt(&area, -1, trimLarger ? 7 : 6, "%s", angleText(labels.low, -1, DegreeUnit));
    writeAt(&area, -3, 4, "/Y");

    // Heel.
    pickColor(23);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= m; ++j) put(p.x(j), foldHeel(h.attitudes[s.first + j].x) / M);
    glEnd();
    writeAt(&area, -1, heelLarger ? 1 : 2, "%s",
            angleText(heel.high * DegreesPerRadian, -1, DegreeUnit));
    writeAt(&area, -1, trimLarger ? 6 : 7, "%s",
            angleText(heel.low * DegreesPerRadian, -1, DegreeUnit));
    writeAt(&area, -5, 4, "{X");
}

void drawLowerPanel(const Experiment& ex, Place& area, const View& window, const RecorderSpan& s,
                    const TimeTicks& t) {
    const Hull& h = ex.hull;
    int m = s.last - s.first;
    Panel p = placePanel(area, window, LowerPanelRow, m);

    setShade(7, 0.25, 1);
    mirroredLine(Point{-p.A, 1, 0}, Point{p.right, 1, 0});
    drawTicks(p, s, t, s.span, 0.9, 0.95);

    // Vertical accelerations (g) of the origin, the bow and the stern by second differences of
    // their heights; the value of entry j − 1 is drawn at half height.
    double halfLength = h.length / 2;
    std::vector<Point> heights;  // (origin, bow, stern) per entry shown
    heights.reserve(static_cast<std::size_t>(m) + 1);
    for (int j = 0; j <= m; ++j) {
        double zo = h.track[s.first + j].z;
        double lift = halfLength * std::sin(h.attitudes[s.first + j].y);
        heights.push_back({zo, zo - lift, zo + lift});
    }
    double scale = s.subStep * s.subStep * Gravity;
    std::vector<Point> acc;  // at entries 2 … m − 1, relative
    for (int j = 3; j <= m; ++j) {
        const Point& a = heights[j - 2];
        const Point& b = heights[j - 1];
        const Point& c = heights[j];
        acc.push_back((a - 2 * b + c) / scale);
    }
    if (!acc.empty()) {
        auto ax = [&](std::size_t i) { return p.x(static_cast<double>(i) + 2); };
        glBegin(GL_QUAD_STRIP);
        for (std::size_t i = 0; i < acc.size(); ++i) {
            setShade(12, 0, 0.1);
            put(ax(i), acc[i].y / 2);
            setShade(18, 0, 0.1);
            put(ax(i), acc[i].z / 2);
        }
        glEnd();
        Range origin;
        glLineWidth(3);
        pickColor(6);
        glBegin(GL_LINE_STRIP);
        for (std::size_t i = 0; i < acc.size(); ++i) {
            put(ax(i), acc[i].x / 2);
            origin.take(acc[i].x);
        }
        glEnd();
        pickColor(3);
        // The load felt: gravity plus the acceleration.
        writeAt(&area, -1, 3, "%+3.1f", origin.high + 1);
        writeAt(&area, -1, 5, "%+3.1f", origin.low + 1);
        glLineWidth(1);
        pickColor(14);
        glBegin(GL_LINE_STRIP);
        for (std::size_t i = 0; i < acc.size(); ++i) put(ax(i), acc[i].y / 2);
        glEnd();
        writeAt(&area, 0, 4, "/St}");
        setShade(23, 0.5, 1);
        glBegin(GL_LINE_STRIP);
        for (std::size_t i = 0; i < acc.size(); ++i) put(ax(i), acc[i].z / 2);
        glEnd();
        writeAt(&area, -4, 4, "{As");
    }
    glLineWidth(1);
    line(Point{-p.A, 0, 0}, Point{p.right, 0, 0}, 14);
    setShade(6, -0.4, 1);
    line(Point{-p.A, -0.5, 0}, Point{p.right, -0.5, 0});
    line(Point{-p.A, 0.5, 0}, Point{p.right, 0.5, 0});
    labelXYZ(&area, LabelBelow | LabelLeft, -p.A, 1, 0, "3g");
    labelXYZ(&area, LabelLeft, -p.A, 0, 0, " g");
    labelXYZ(&area, LabelAbove | LabelLeft, -p.A, -1, 0, "-g");

    // Speed through the water, m/s, written in knots.
    Range u, e;
    std::vector<double> steering;
    steering.reserve(static_cast<std::size_t>(m) + 1);
    for (int j = 0; j <= m; ++j) {
        u.take(h.velocities[s.first + j].x);
        // The ordered course less the heading.
        double d = std::remainder(h.attitudes[s.first + j].z + h.courseLog[s.first + j].y, TwoPi);
        steering.push_back(d);
        e.take(d);
    }
    pickColor(7);
    writeAt(&area, -1, 1, "%+3.1f", u.high * KnotsPerMetrePerSecond);
    writeAt(&area, -1, 7, "%+3.1f", u.low * KnotsPerMetrePerSecond);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= m; ++j)
        put(p.x(j), 2 * (h.velocities[s.first + j].x - u.low) / u.size() - 1);
    glEnd();

    // Steering: the deviation of the heading from the ordered course.
    pickColor(12);
    writeAt(&area, -1, 2, "%s", angleText(e.high * DegreesPerRadian, -1, DegreeUnit));
    writeAt(&area, -1, 6, "%s", angleText(e.low * DegreesPerRadian, -1, DegreeUnit));
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= m; ++j)
        put(p.x(j), 2 * (steering[static_cast<std::size_t>(j)] - e.low) / e.size() - 1);
    glEnd();
}

}  // namespace

// ---- Texts and choices ----

CardSea cardSea(const Field& field) {
    bool anyHeight = false;
    for (const WaveTrain& t : field.trains) anyHeight = anyHeight || t.height != 0;
    bool running = field.seaModel() != 0;
    return {anyHeight ? "" : "Штиль", running, !running && anyHeight ? "Заштилело" : nullptr};
}

int trainCompassPoint(const WaveTrain& train) {
    const Point& ex = train.axes().x;
    double beta = std::remainder(std::atan2(ex.y, -ex.x), TwoPi);
    if (beta < 0) beta += TwoPi;
    int k = static_cast<int>(std::floor(beta * 32 / TwoPi + 0.49));
    return ((k % 32) + 32) % 32;
}

std::string trainArrowText(const WaveTrain& train) {
    double period = train.speed > 0 ? train.length / train.speed : 0;
    char text[ArrowTextLimit + 1];
    std::snprintf(text, sizeof text, "%3s:%3.1f/%3.1f\n", CompassNames[trainCompassPoint(train)],
                  train.height, period);
    std::string s = text;
    std::size_t first = s.find('.');
    if (first != std::string::npos) {
        s[first] = ',';
        std::size_t second = s.find('.', first + 1);
        if (second != std::string::npos) s[second] = '"';
    }
    return s;
}

int cardTextColumn(double course) {
    double n = std::floor(2 * course / Pi + 2);
    return std::fmod(n, 2) == 0 ? 1 : -1;
}

bool labelledCompassPosition(int i, int column) {
    if (i < 0 || i >= 32 || i % 2 != 0) return false;
    if (column > 0) return i < 11 || i > 15;
    return i < 17 || i > 21;
}

int compassLabelFlags(int i) {
    return RimNameFlags[((i + 18) / 4) % 8];
}

double ownWaveAnchor(const PointList& waterline, double v) {
    if (waterline.empty()) return 0;
    if (v > 0) return waterline[-1].x;
    // Astern or stopped: the stern end, the least x among the segments' ends (never the normals).
    double aft = 0;
    bool found = false;
    for (int s = 0; s + 2 < waterline.count(); s += 3) {
        double x = std::min(waterline[s + 1].x, waterline[s + 2].x);
        aft = found ? std::min(aft, x) : x;
        found = true;
    }
    return aft;
}

bool recorderSpan(const Experiment& ex, RecorderSpan& span) {
    const Hull& h = ex.hull;
    const Field& f = ex.field;
    // The histories grow together; the shortest one bounds what can be shown.
    int count =
        std::min({h.track.count(), h.attitudes.count(), h.velocities.count(), h.courseLog.count()});
    if (count < RecorderEntries) return false;
    double dt = f.timeDivisor != 0 ? f.timeStep / f.timeDivisor : 0;
    if (!(dt > 0)) return false;
    int n = count - 1;
    // At least one interval, at most the whole history (the motion step keeps the whole sample).
    int k = std::min(sampleIntervals(ex.display.sampleLength, dt), n);
    span.last = n;
    span.first = std::max(0, n - k);
    span.subStep = dt;
    span.span = (span.last - span.first) * dt;
    return true;
}

PitchLabels recorderPitchLabels(const Experiment& ex, const RecorderSpan& span) {
    // The pitch of the histories already holds the trim (a trimmed ship at rest pitches by it).
    Range pitch;
    for (int e = span.first; e <= span.last; ++e) pitch.take(ex.hull.attitudes[e].y);
    return {pitch.high * DegreesPerRadian, pitch.low * DegreesPerRadian};
}

TimeTicks recorderTicks(double span) {
    TimeTicks t;
    double step = span >= 60 ? 10 * niceStep(span / 60) : 0.2 * niceStep(span);
    t.majorEvery = span >= 60 ? 6 : 5;
    t.step = step > 0 ? step : 0;
    return t;
}

// ---- Drawing ----

void drawTrainArrow(const Experiment& ex, const WaveTrain& train, int colour, Place& area) {
    double L = ex.hull.length;
    if (train.height == 0 || !(L > 0)) return;
    double w = 4 * train.height / L;
    double e = train.length / L;
    if (w < ArrowShare * e) w = ArrowShare * e;
    // Tail with a notch at +y, head at −y: the arrow points where the waves run once turned by
    // the train's axes.
    const Point shape[7] = {{0, 0, 0},  {-w, w - e, 0}, {0, -e, 0}, {w, w - e, 0},
                            {-w, e, 0}, {0, e - w, 0},  {w, e, 0}};
    const Matrix& axes = train.axes();
    setShade(colour, 0, 0.6);
    glBegin(GL_POLYGON);
    for (const Point& v : shape) {
        Point q = axes * v;
        glVertex3d(q.x, q.y, q.z);
    }
    glEnd();
    pickColor(colour);
    write(&area, "%s", trainArrowText(train).c_str());
}

void drawInstruments(const Experiment& ex, View& window, Place& area, bool hullWindow) {
    if (!window.window || !area.window || !window.makeCurrent()) return;
    const Hull& hull = ex.hull;
    const Field& field = ex.field;
    SavedState saved;
    overlayState();

    if (hullWindow) {
        area.setArea(HullCardColumn, HullCardRow, HullCardColumns, HullCardRows);
    } else {
        double diagonal = std::sqrt(static_cast<double>(window.width) * window.width +
                                    static_cast<double>(window.height) * window.height);
        int h = static_cast<int>(std::floor(SeaCardShare * diagonal));
        int w = static_cast<int>(std::floor(SeaCardAspect * h));
        area.setArea(0, 0, -w, -h);
    }
    area.activate(true);
    int column = cardTextColumn(hull.course);

    // Card units: the rim's radius is 1/k, the longest wave's length in ship lengths.
    double L = hull.length;
    double longest = 0;
    for (const WaveTrain& t : field.trains) longest = std::max(longest, t.length);
    double k = L > 0 && longest > 0 ? std::min(1.0, L / longest) : 1;
    loadCardFrame(k);
    setShade(0, 0, 0.33);
    circle(Point{0, 0, 0}, 1 / k, true);

    // The sea's title and the trains.
    CardSea sea = cardSea(field);
    pickColor(11);
    writeAt(&area, column, 1, "%s", sea.title);
    if (sea.arrows) {
        const int colours[3] = {7, 12, 14};
        for (int t = 0; t < 3; ++t) drawTrainArrow(ex, field.trains[t], colours[t], area);
    } else if (sea.note) {
        write(&area, "%s", sea.note);
    }

    drawShipIcon(hull.course, k);
    drawCompassRose(area, hull.course, k, column, !hullWindow);

    // The rudder, own wave and waterplane in the frame of the actual heading (yaw is minus it).
    double yaw = hull.attitudes.empty() ? 0 : hull.attitudes[-1].z;
    loadCardFrame(k);
    glRotated((HalfPi + yaw) * DegreesPerRadian, 0, 0, 1);
    drawRudder(hull, yaw);
    if (L > 0) {
        double halfLength = L / 2;
        glScaled(1 / halfLength, 1 / halfLength, 1);
        drawOwnWave(hull);
        drawInitialWaterplane(hull.initialWaterline);
        loadCardFrame(k);
        drawWaterline(hull, halfLength);
    }
    loadCardFrame(k);

    // Heading and speed at the card's centre.
    const Point& bow = hull.axes.x;
    double heading = std::atan2(-bow.y, bow.x) * DegreesPerRadian;
    setShade(13, -0.25, 1);
    label(&area, 0, Point{0, 0, 0}, "%s ", angleText(heading, -1, DegreeUnit));
    label(&area, LabelBelow, Point{0, 0, 0}, "%3.1fуз", hull.shipSpeed * KnotsPerMetrePerSecond);

    writeStateBlock(ex, window);

    RecorderSpan span;
    if (hullWindow && recorderSpan(ex, span)) {
        TimeTicks ticks = recorderTicks(span.span);
        drawUpperPanel(ex, area, window, span, ticks);
        drawLowerPanel(ex, area, window, span, ticks);
    }
}

}  // namespace zarnia
