#include "gui/hull_drawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "console/text.h"
#include "experiment/experiment.h"
#include "geometry/units.h"
#include "gui/hull_view.h"
#include "gui/instruments.h"
#include "hydro/hydrostatics.h"
#include "window/colors.h"
#include "window/drawing.h"
#include "window/font.h"

namespace zarnia {

const char* const DrawModeNames[4] = {
    "Полупрозрачная тень, гидростатические отметки",
    "Контуры шпангоутов при поверхности ватерлинии",
    "Смоченная обшивка под поверхностью ватерлинии",
    "Обшивка корабельного корпуса и надводный борт",
};

const char* const DrawEdgesNames[2] = {
    "Контуры рёбер триангуляционного покрытия",
    "Закрашиваемая поверхность корабельной обшивки",
};

namespace {

// Vertical field of view of the hull window, degrees.
constexpr double HullFieldOfView = 15;
// The mode in which the sea window draws the plating.
constexpr std::uint8_t PlatingMode = 3;
// Frames and outlines a quarter of the way from their colour to black.
constexpr double OutlineShade = -0.25;


// Colour indices of the picture.
constexpr int MarkColour = blue;             // 12: axes, centre of buoyancy, text
constexpr int WaterplaneColour = lightBlue;  // 13
constexpr int AboveColour = dimGray;         // 4: plating and outlines above the waterline
constexpr int BelowColour = green;           // 7: below it; also "stable"
constexpr int GravityColour = gray;          // 3
constexpr int FloatationColour = teal;       // 14

// Heights of the wave profiles: every T/6 down to 1.5 T; the particles' paths every T/36.
constexpr int ProfileDepths = 9;      // 1.5 T in steps of T/6
constexpr int PathSteps = 54;         // 1.5 T in steps of T/36
constexpr int ProfileStations = 120;  // stations on half of a reference line

void put(const Point& p) {
    glVertex3d(p.x, p.y, p.z);
}

// The segment p–q of the hull and its port image, in the sea frame (inside glBegin (GL_LINES)).
void hullSegment(const Hull& h, const Point& p, const Point& q) {
    put(toGlobal(h, p));
    put(toGlobal(h, q));
    put(toGlobal(h, mirror(p)));
    put(toGlobal(h, mirror(q)));
}

// A segment along the flat of the centre plane (same height, one end on it) would only trace the
// keel or deck edge twice.
bool onCentrePlaneFlat(const Point& p, const Point& q) {
    return p.z == q.z && (p.y == 0 || q.y == 0);
}

// The stern and stem outlines, each segment with its image, dark green below the waterline.
void drawOutline(const Hull& h, const PointList& outline) {
    glBegin(GL_LINES);
    for (int i = 1; i < outline.count(); ++i) {
        setShade(outline[i - 1].z < 0 ? BelowColour : AboveColour, OutlineShade, 1);
        hullSegment(h, outline[i - 1], outline[i]);
    }
    glEnd();
}

// Frames, keel and deck lines: the body of the ship as lines.
void drawFrames(const Hull& h) {
    const int stations = static_cast<int>(h.frames.size());
    const bool bothEnds = !h.sternContour.empty() && !h.stemContour.empty();
    glBegin(GL_LINES);
    for (int j = 0; j < stations; ++j) {
        const PointList& frame = h.frames[static_cast<std::size_t>(j)];
        for (int i = 1; i < frame.count(); ++i) {
            const Point &p = frame[i - 1], &q = frame[i];
            if (onCentrePlaneFlat(p, q)) continue;
            setShade(p.z < 0 ? BelowColour : AboveColour, OutlineShade, 1);
            hullSegment(h, p, q);
        }
        if (j == 0) continue;
        const PointList& aft = h.frames[static_cast<std::size_t>(j - 1)];
        if (frame.empty() || aft.empty()) continue;
        // The keel runs between the stern and stem outlines only, where they exist.
        const Point &keelAft = aft.front(), &keelFore = frame.front();
        bool keelInside = !bothEnds || (keelFore.x <= h.stemContour.front().x &&
                                        keelAft.x >= h.sternContour.front().x);
        if (keelInside && !onCentrePlaneFlat(keelAft, keelFore)) {
            setShade(BelowColour, OutlineShade, 1);
            hullSegment(h, keelAft, keelFore);
        }
        if (!onCentrePlaneFlat(aft.back(), frame.back())) {
            setShade(WaterplaneColour, OutlineShade, 1);
            hullSegment(h, aft.back(), frame.back());
        }
    }
    glEnd();
}

// What the drawing pass of the hydrostatics hands out, drawn: each triangle filled (or its edges)
// with its normal on the sea positions, coloured by its class and side, and the waterline.
class PlatingPainter final : public HydroVisitor {
  public:
    explicit PlatingPainter(std::uint8_t drawMode)
        : mode_(drawMode & DrawModeMask), edges_((drawMode & DrawEdges) != 0) {}

    // The triangles are gathered and drawn in one call per sweep: the renderer's cost per call is
    // far above its cost per triangle.
    void triangle(int triangleClass, int halfSign, const ShellVertex& a, const ShellVertex& b,
                  const ShellVertex& c) override {
        int colour = WaterplaneColour;
        double shift = 0, opacity;
        if (triangleClass == WaterplaneTriangle) {
            // The surface closing the immersed volume: hidden under the full plating.
            if (mode_ == 3) return;
            opacity = mode_ == 0 ? 0.2 : 0.7;
        } else {
            colour = halfSign >= 0 ? AboveColour : BelowColour;
            if (triangleClass < 0) {
                opacity = mode_ <= 1 ? 0.2 : 0.9;
                shift = halfSign == 1 ? -0.15 : 0;
            } else {
                opacity = mode_ == 3 ? 0.8 : 0.2;
                shift = halfSign == -1 ? -0.25 : 0;
            }
            // The pieces of cut triangles a little lighter than the whole ones.
            if (triangleClass == WettedPiece || triangleClass == DryPiece) shift *= 0.75;
        }
        Point n = cross(b.sea - a.sea, c.sea - a.sea);
        Shade shade = shadeOf(colour, shift, opacity);
        if (edges_) {
            // The triangle's outline as three separate segments.
            add(a.sea, n, shade);
            add(b.sea, n, shade);
            add(b.sea, n, shade);
            add(c.sea, n, shade);
            add(c.sea, n, shade);
            add(a.sea, n, shade);
        } else {
            add(a.sea, n, shade);
            add(b.sea, n, shade);
            add(c.sea, n, shade);
        }
    }

    // The waterline of the initial pass as a thick reference on the hull, then the present one as
    // arrows running round the hull, each with its outward normal from its middle.
    void waterline(const Hull& h, const PointList& present) override {
        flush();
        glLineWidth(5);
        pickColor(h.trim != 0 ? FloatationColour : silver);
        glBegin(GL_LINES);
        const PointList& initial = h.initialWaterline;
        for (int k = 0; k + 2 < initial.count(); k += 3) {
            put(toGlobal(h, initial[k + 1]));
            put(toGlobal(h, initial[k + 2]));
        }
        glEnd();
        glLineWidth(1);
        // The arrows of each colour in one call, in thin lines over the thick reference.
        const double head = h.breadth / 64;
        const Matrix& axes = h.axes;
        std::vector<Point> segments, normals;
        for (int k = 0; k + 2 < present.count(); k += 3) {
            Point a = toGlobal(h, present[k + 1]), b = toGlobal(h, present[k + 2]);
            arrowSegments(a, b, head, segments);
            Point middle = (a + b) / 2;
            arrowSegments(middle, middle + 3 * head * (axes * present[k]), head, normals);
        }
        pickColor(navy);
        lines(segments);
        pickColor(GravityColour);
        lines(normals);
        glLineWidth(1);
    }

    // Draws what was gathered since the last flush.
    void flush() {
        if (vertices_.empty()) return;
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices_.data());
        glNormalPointer(GL_FLOAT, 0, normals_.data());
        glColorPointer(4, GL_FLOAT, 0, colours_.data());
        glDrawArrays(edges_ ? GL_LINES : GL_TRIANGLES, 0,
                     static_cast<GLsizei>(vertices_.size() / 3));
        glPopClientAttrib();
        // The current normal and colour are those the last triangle left, as if drawn one by one.
        glNormal3fv(&normals_[normals_.size() - 3]);
        glColor4fv(&colours_[colours_.size() - 4]);
        vertices_.clear();
        normals_.clear();
        colours_.clear();
    }

  private:
    void add(const Point& p, const Point& n, const Shade& c) {
        vertices_.insert(vertices_.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                           static_cast<float>(p.z)});
        normals_.insert(normals_.end(), {static_cast<float>(n.x), static_cast<float>(n.y),
                                         static_cast<float>(n.z)});
        colours_.insert(colours_.end(), {static_cast<float>(c.r), static_cast<float>(c.g),
                                         static_cast<float>(c.b), static_cast<float>(c.a)});
    }

    int mode_;
    bool edges_;
    std::vector<float> vertices_, normals_, colours_;
};

// The point where a horizontal ray from the sea origin along u leaves the sea area.
Point toSeaBoundary(const Field& field, Point u) {
    u.z = 0;
    double length = norm(u);
    if (length == 0) return {};
    u = u / length;
    double reach = std::hypot(field.length / 2, field.width / 2);
    if (u.x != 0) reach = std::min(reach, field.length / 2 / std::fabs(u.x));
    if (u.y != 0) reach = std::min(reach, field.width / 2 / std::fabs(u.y));
    return reach * u;
}

}  // namespace

void drawSeaReference(const Experiment& ex) {
    const Hull& h = ex.hull;
    const Field& field = ex.field;
    const double L = h.length, B = h.breadth, T = h.draught;
    if (h.frameX.empty()) return;
    const double xm = (h.frameX.front() + h.frameX.back()) / 2;

    // The waterplane and the keel plane of a box of the ship's dimensions.
    glLineWidth(0.05f);
    glEnable(GL_LINE_SMOOTH);
    for (auto [z, colour] : {std::pair{0.0, FloatationColour}, std::pair{-T, GravityColour}}) {
        pickColor(colour);
        glBegin(GL_LINE_LOOP);
        put(toGlobal(h, {xm - L / 2, -B / 2, z}));
        put(toGlobal(h, {xm + L / 2, -B / 2, z}));
        put(toGlobal(h, {xm + L / 2, B / 2, z}));
        put(toGlobal(h, {xm - L / 2, B / 2, z}));
        glEnd();
    }

    // The course (D) and the beam (P) across the whole sea area.
    const Matrix& axes = h.axes;
    const Point D = toSeaBoundary(field, axes.x), P = toSeaBoundary(field, axes.y);
    glLineWidth(0.01f);
    arrow(-1 * P, P, L / 240, lightCyan);
    arrow(-1 * D, D, L / 240, yellow);

    if (field.seaModel() != 0) {
        const WaveInstant at = field.instant(h.position);
        // Profiles of the surface and of the water below it along both lines, sampled at the
        // grid step.
        pickColor(WaterplaneColour);
        for (const Point& line : {D, P}) {
            double half = norm(line);
            if (half == 0 || field.cellSize <= 0) continue;
            Point along = line / half;
            int samples = static_cast<int>(std::ceil(2 * half / field.cellSize));
            for (int k = 0; k <= ProfileDepths; ++k) {
                double depth = -k * T / 6;
                glBegin(GL_LINE_STRIP);
                for (int i = 0; i <= samples; ++i) {
                    Point p = std::min(i * field.cellSize, 2 * half) * along - line;
                    p.z = depth;
                    put(seaDisplacement(field, at, p));
                }
                glEnd();
            }
        }
        // The paths of the water columns and the particles' velocities (m/s drawn as metres).
        // Each kind is gathered as line strips and drawn in one call: there are thousands of
        // them. The storage is kept from picture to picture (drawing runs on one thread).
        glLineWidth(0.01f);
        static LineStrips paths, velocities;
        paths.clear();
        velocities.clear();
        for (const Point& line : {P, D}) {
            for (int i = 0; i <= 2 * ProfileStations; ++i) {
                Point station = (static_cast<double>(i) / ProfileStations - 1) * line;
                paths.begin();
                for (int j = 0; j <= PathSteps; ++j) {
                    Point p = station;
                    p.z = -j * T / 36;
                    paths.add(seaDisplacement(field, at, p));
                }
                for (int k = 0; k <= ProfileDepths; ++k) {
                    Point p = station, v;
                    p.z = -k * T / 6;
                    Point moved = seaMotion(field, at, p, v);
                    arrowStrips(moved, moved + v, norm(v) / 6, velocities);
                }
            }
        }
        pickColor(lightGreen);
        lineStrips(paths);
        pickColor(FloatationColour);
        lineStrips(velocities);
    }
    glLineWidth(1);
}

double shipSceneRadius(const Experiment& ex) {
    const Hull& h = ex.hull;
    const Field& field = ex.field;
    const double L = h.length, B = h.breadth, T = h.draught;
    double radius = 0;
    auto cover = [&radius](const Point& p) { radius = std::max(radius, norm(p)); };

    // The hull: its frames and outlines (both sides alike), its axes about the rotation centre.
    double hullReach = 0;
    for (const PointList& frame : h.frames)
        for (const Point& p : frame) hullReach = std::max(hullReach, norm(p));
    for (const PointList* outline : {&h.sternContour, &h.stemContour})
        for (const Point& p : *outline) hullReach = std::max(hullReach, norm(p));
    double axisReach = norm(h.rotationCentre) + std::max({0.6 * L, B, 3 * T});
    radius = norm(h.frame().origin()) +
             std::max({hullReach, axisReach, std::hypot(L / 2, B / 2, T)});

    // The marks, wherever an odd state of the hydrostatics puts them.
    const double zmT = h.metacentre.transverse;
    Point G = toGlobal(h, h.gravityCentre), C = toGlobal(h, h.C);
    for (const Point& p :
         {G + h.metacentricHeight * Ez, Point{C.x, C.y, h.position.z + zmT}, toGlobal(h, h.vF),
          toGlobal(h, h.vD), toGlobal(h, h.initialC), toGlobal(h, h.initialVF)})
        cover(p);

    // The track behind the ship, relative to its present position.
    for (const Point& p : h.track) cover(p - h.position);

    // The reference lines end at the sea area's boundary; the particles' paths and velocity
    // arrows reach beyond it by less than twice the trains' heights and orbital speeds.
    double waves = 0;
    for (const WaveTrain& train : field.trains) waves += 2 * train.height * (1 + train.frequency);
    cover(Point{field.length / 2, field.width / 2, 1.5 * T + waves});
    // A margin for the arrow heads and the rounding of the planes.
    return 1.02 * radius + 1;
}

void setUpHullCamera(const Experiment& ex, View& view) {
    view.setUpCamera(HullFieldOfView, shipSceneRadius(ex));
    // The picture turns with the ship's heading.
    const Matrix& axes = ex.hull.axes;
    double heading = std::atan2(axes.x.x, axes.x.y) * DegreesPerRadian;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(view.tilt - 90, 1, 0, 0);
    glRotated(view.turn + heading, 0, 0, 1);
    glRotated(view.bank, 0, 1, 0);
}

void drawPlating(const Experiment& ex, std::uint8_t drawMode) {
    // The plating is cut by the sea: nothing to cut before the ship's start.
    if (ex.field.stepCount == 0 || ex.field.rows == 0) return;
    // The drawing pass's own work space, kept from picture to picture.
    static PassWork work;
    PlatingPainter painter(drawMode);
    visitShell(ex.hull, ex.field, painter, work);
    painter.flush();
}

void drawShipScene(const Experiment& ex, View& window, SceneKind kind) {
    const Hull& h = ex.hull;
    if (h.frames.empty()) return;
    const double L = h.length, B = h.breadth, T = h.draught;
    const double s = L / 132;  // arrow heads
    const Matrix& axes = h.axes;
    const Point xAxis = axes.x, yAxis = axes.y, zAxis = axes.z;
    const double h0 = h.metacentricHeight;

    if (kind != SeaScene) drawSeaReference(ex);

    // The ship's axes through the centre it turns about, and the arm to the reference point of
    // the hydrodynamic couples.
    const Point R = toGlobal(h, h.rotationCentre);
    arrow(R - 2 * T * zAxis, R + 3 * T * zAxis, s, MarkColour);
    label(&window, LabelAbove, R + 3 * T * zAxis, "z");
    arrow(R + B * yAxis, R - B * yAxis, s, MarkColour);
    label(&window, LabelAbove, R - B * yAxis, "y");
    arrow(R - 0.6 * L * xAxis, R + 0.6 * L * xAxis, s, MarkColour);
    label(&window, LabelAbove, R + 0.6 * L * xAxis, "x");
    const Point vD = toGlobal(h, h.vD);
    point(R, 24, white);
    point(vD, 12, white);
    arrow(R, vD, s);

    // The stability triangle: initial centre of buoyancy, centre of gravity, initial metacentre
    // (h0 over G) and initial centre of flotation, coloured by the present metacentric height.
    const int stabilityColour = h.metacentre.stability >= h0  ? BelowColour
                                : h.metacentre.stability >= 0 ? yellow
                                                              : red;
    const Point G = toGlobal(h, h.gravityCentre), M0 = G + h0 * Ez;
    const Point C0 = toGlobal(h, h.initialC), F0 = toGlobal(h, h.initialVF);
    GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glBegin(GL_POLYGON);
    glNormal3d(yAxis.x, yAxis.y, yAxis.z);  // it lies in the centre plane, or near it
    vertex(C0, WaterplaneColour);
    vertex(G, GravityColour);
    vertex(M0, stabilityColour);
    vertex(F0, FloatationColour);
    glEnd();
    if (culling) glEnable(GL_CULL_FACE);

    // The present centres against their initial places; zmT is measured up from the hull origin.
    glLineWidth(2);
    point(G, 18, GravityColour);
    label(&window, LabelRight, G, "G ");
    const Point F = toGlobal(h, h.vF);
    point(F, 12, FloatationColour);
    label(&window, LabelLeft, F, "F ");
    point(F0, 18);
    arrow(F0, F, s);
    const Point C = toGlobal(h, h.C);
    point(C, 12, MarkColour);
    label(&window, LabelBelow, C, "C");
    point(C0, 18);
    arrow(C0, C, s);
    const Point M{C.x, C.y, h.position.z + h.metacentre.transverse};
    point(M, 12, stabilityColour);
    label(&window, LabelAbove, M, "M ");
    point(M0, 18);
    arrow(M0, M, s);
    glLineWidth(1);
    line(C, M);

    // The track, relative to where the ship is now, newest first.
    setShade(MarkColour, 0, 0.5);
    // It grows by an entry a sub-step: its lines and points go in one call each.
    const PointList& track = h.track;
    std::vector<Point> steps, stations;
    for (int i = track.count() - 1; i > 0; --i) {
        steps.push_back(track[i] - h.position);
        steps.push_back(track[i - 1] - h.position);
        stations.push_back(track[i] - h.position);
    }
    lines(steps);
    points(stations, 5);

    // Frames and outlines by the picture.
    const int mode = ex.display.drawMode & DrawModeMask;
    if (mode == 1 || mode == 2) drawFrames(h);
    if (mode != 0) {
        drawOutline(h, h.sternContour);
        drawOutline(h, h.stemContour);
    }
    if (mode > 1) glEnable(GL_LINE_SMOOTH);

    // The plating: in the sea window always the full plating, keeping the edge bit. There the
    // ship is small and the renderer's smoothing of its edges costs more than it shows: the
    // plating is drawn without it.
    if (kind != HullScene) {
        GLboolean smoothLines = glIsEnabled(GL_LINE_SMOOTH);
        GLboolean smoothPolygons = glIsEnabled(GL_POLYGON_SMOOTH);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_POLYGON_SMOOTH);
        drawPlating(ex, static_cast<std::uint8_t>((ex.display.drawMode & ~DrawModeMask) |
                                                  PlatingMode));
        if (smoothLines) glEnable(GL_LINE_SMOOTH);
        if (smoothPolygons) glEnable(GL_POLYGON_SMOOTH);
        return;
    }
    drawPlating(ex, ex.display.drawMode);
    auto* hullView = dynamic_cast<HullView*>(&window);
    if (hullView && hullView->instruments)
        drawInstruments(ex, window, *hullView->instruments, true);
}

bool drawHull(HullView& view) {
    const Experiment& ex = view.experiment;
    const Hull& h = ex.hull;
    if (view.busy || !h.hullName || !view.window) return false;
    view.busy = true;
    view.activate(false);
    setUpHullCamera(ex, view);

    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.9f, 0.95f, 0.99f, 1);
    view.clear(true);

    drawShipScene(ex, view, HullScene);

    // The hull file's name (the path itself is kept whole), the ship's name and the model.
    std::string path = h.hullPath;
    std::string name = cutExtension(path);
    pickColor(MarkColour);
    writeAt(&view, 2, 1, "%s\n { %s }\n %s", name.c_str(), h.hullName->c_str(),
            HydroModelNames[h.hydroModel]);

    view.presentLive();
    view.busy = false;
    return false;
}

}  // namespace zarnia
