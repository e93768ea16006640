#include "gui/sea_drawing.h"

#include <GL/gl.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "experiment/experiment.h"
#include "experiment/protocol.h"
#include "geometry/units.h"
#include "gui/hull_drawing.h"
#include "gui/instruments.h"
#include "gui/sea_view.h"
#include "hydro/hydrostatics.h"
#include "sea/trochoid_kernel.h"
#include "window/colors.h"
#include "window/drawing.h"
#include "window/font.h"
#include "window/view.h"

namespace zarnia {

const char* const ColouringNames[4] = {
    "Раскраска сине-зелёно-пенных склонов",
    "Сеточное покрытие в цветовой палитре",
    "Разреженная сетка, сто контуров волн",
    "Профили волнения по курсу и траверзу",
};
const char* const WaterNames[4] = {
    "Тёмная вода с освещёнными оттенками ",
    "Светлая вода с выделением ватерлинии",
    "Тёмная вода + три слоя исходных волн",
    "Светлая вода с послойным разложением",
};

namespace {

// Colourings.
constexpr int SlopesColouring = 0;    // filled, lit surface
constexpr int SparseColouring = 2;    // about a hundred rows and columns as lines
constexpr int ProfilesColouring = 3;  // no surface: the hull drawing shows the wave profiles
// Water pictures: bit 0 light water (two colours by the sign of z), bit 1 the train layers.
constexpr int LightWaterBit = 1;
constexpr int LayersBit = 2;
constexpr int LayersInPalette = 2;

// The elevation that spans half the palette, per metre of wavelength: 0.567·λ/(2π).
constexpr double PaletteHalfSpan = 0.09024085273310466;
constexpr double PaletteMiddle = 127.5;
constexpr int PaletteTop = PaletteSize - 1;

constexpr double LightWaterShade = -0.1;
constexpr double SeeThroughOpacity = 0.75;  // the surface over dark or light water alone
constexpr double SolidOpacity = 1;          // the surface over the train layers

// The sparse grid: at least this many rows are thinned to about a hundred.
constexpr int SparseRows = 200;
constexpr int SparseLines = 100;

// Depths of the train layers below the calm level, in sea lengths.
constexpr double SurgeLayer = -0.25;
constexpr double SwellLayer = -0.18751171948246764;
constexpr double WindWaveLayer = -0.125;
constexpr double LayersBottom = -0.25;  // the corner lines reach the lowest layer

// The axes over the sea area: 0.52 L to the north, 0.53 W to the west, 30 m up.
constexpr double AxisNorth = 0.52;
constexpr double AxisWest = 0.53;
constexpr double AxisUp = 30;

constexpr float SeaLineWidth = 0.01f;
constexpr float ClearRed = 0.9f, ClearGreen = 0.95f, ClearBlue = 0.99f;

// Text lines at the top of the window.
constexpr int TextColumn = 2;
constexpr const char* LagrangianTitle = "Трохоидальные волны:";
constexpr const char* FlowTitle = "В полных потоках:";
constexpr const char* MotionFormat =
    "Курс %0.1f°, дрейф %0.1f°, скорость %0.1f узлов (Fr=%4.2f, Lw/L=%4.2f) ";

// The scene about the sea origin that the planes must hold, as a multiple of its extent.
constexpr double SceneMargin = 1.05;

// Runs body (begin, end) on contiguous blocks of first … last − 1, ⌈N/n⌉ indices for each of the
// n threads of a parallel region: each thread writes only its own block.
template <class Body>
void forBlocks(int first, int last, const Body& body) {
    int count = last - first;
    if (count <= 0) return;
#pragma omp parallel
    {
        int threads = omp_get_num_threads(), thread = omp_get_thread_num();
        int size = (count + threads - 1) / threads;
        int begin = first + thread * size;
        int end = std::min(begin + size, last);
        if (begin < end) body(begin, end);
    }
}

// Vertex, colour and normal arrays of quadrilateral strips; they only grow, so a redraw of the
// same grid allocates nothing.
struct StripArrays {
    std::vector<GLfloat> vertices;  // x, y, z per vertex
    std::vector<GLfloat> colours;   // r, g, b, a per vertex
    std::vector<GLfloat> normals;   // x, y, z per vertex
    int strips = 0, perStrip = 0;   // strips of perStrip vertices each

    void reserve(int stripCount, int vertexCount) {
        strips = stripCount;
        perStrip = vertexCount;
        std::size_t n =
            static_cast<std::size_t>(stripCount) * static_cast<std::size_t>(vertexCount);
        if (vertices.size() < 3 * n) vertices.resize(3 * n);
        if (colours.size() < 4 * n) colours.resize(4 * n);
        if (normals.size() < 3 * n) normals.resize(3 * n);
    }
    void put(std::size_t k, const Point& p, const Shade& c, const Point& n) {
        vertices[3 * k] = static_cast<GLfloat>(p.x);
        vertices[3 * k + 1] = static_cast<GLfloat>(p.y);
        vertices[3 * k + 2] = static_cast<GLfloat>(p.z);
        colours[4 * k] = static_cast<GLfloat>(c.r);
        colours[4 * k + 1] = static_cast<GLfloat>(c.g);
        colours[4 * k + 2] = static_cast<GLfloat>(c.b);
        colours[4 * k + 3] = static_cast<GLfloat>(c.a);
        normals[3 * k] = static_cast<GLfloat>(n.x);
        normals[3 * k + 1] = static_cast<GLfloat>(n.y);
        normals[3 * k + 2] = static_cast<GLfloat>(n.z);
    }
};

StripArrays surfaceArrays, layerArrays;
StripArrays surfaceColumns, layerColumns;  // the column lines of a grid drawn as lines
std::vector<int> paletteIndices;  // the colour buffer, row by row

// When a strip's normal is given relative to its pair of vertices: before the pair (the pair
// takes it), after it (the pair takes the one given after the previous pair), or never.
enum class NormalOrder { Before, After, None };

// Strips over a grid of nodeRows × nodeColumns nodes, every s-th row and column: for rows
// i = 0, s, … while i < nodeRows − s one strip, along it for columns j = 0, s, … while
// j < nodeColumns the vertices at (i + s, j) and (i, j). position (i, j) and colour (i, j, p)
// give a vertex; normal (i, j) the normal of the cell at (i, j), given while j < nodeColumns − s.
// Each vertex gets the normal that would be current when it is sent in that order: the pair's
// own (given before), the previous pair's (given after), and at a strip's ends the last one
// given in the strip before.
template <class Position, class Colour, class Normal>
void buildStrips(StripArrays& a, int nodeRows, int nodeColumns, int s, NormalOrder order,
                 const Position& position, const Colour& colour, const Normal& normal) {
    int strips = nodeRows > s ? (nodeRows - s + s - 1) / s : 0;
    int pairs = (nodeColumns + s - 1) / s;
    a.reserve(strips, 2 * pairs);
    int lastNormal = nodeColumns - s;  // normals are given at columns below this
    // The last column at which a strip gives a normal, or −1 when none does.
    int lastGiven = lastNormal > 0 ? (lastNormal - 1) / s * s : -1;
    forBlocks(0, strips, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            int i = k * s;
            // The normal current when the strip begins: the last one the strip before gave
            // (the first strip takes its own first normal).
            Point carried{0, 0, 1};
            if (lastGiven >= 0 && order != NormalOrder::None)
                carried = i >= s ? normal(i - s, lastGiven) : normal(i, 0);
            Point previous = carried;  // the normal given at the previous pair
            std::size_t v = static_cast<std::size_t>(k) * static_cast<std::size_t>(a.perStrip);
            for (int j = 0; j < nodeColumns; j += s, v += 2) {
                bool gives = j < lastNormal && order != NormalOrder::None;
                Point own = gives ? normal(i, j) : previous;
                Point n = order == NormalOrder::Before ? own : previous;
                Point upper = position(i + s, j), lower = position(i, j);
                a.put(v, upper, colour(i + s, j, upper), n);
                a.put(v + 1, lower, colour(i, j, lower), n);
                previous = own;
            }
        }
    });
}

// The normal that buildStrips gives the pair at column j of the strip at row i (the strip's
// rule for the order, its carried normal at the start and its last one after its last cell).
template <class Normal>
Point pairNormal(int i, int j, int s, int nodeColumns, NormalOrder order, const Normal& normal) {
    if (order == NormalOrder::None) return {0, 0, 1};
    int lastNormal = nodeColumns - s;
    int lastGiven = lastNormal > 0 ? (lastNormal - 1) / s * s : -1;
    // The normal given at column c of the strip, or the one still current there.
    auto own = [&](int c) {
        if (c < lastNormal) return normal(i, c);
        if (lastGiven >= 0) return normal(i, lastGiven);
        return Point{0, 0, 1};
    };
    if (order == NormalOrder::Before) return own(j);
    if (j > 0) return own(j - s);
    if (lastGiven < 0) return Point{0, 0, 1};
    return i >= s ? normal(i - s, lastGiven) : normal(i, 0);
}

// The lines of the grid that buildStrips covers with strips, each edge once: a line strip along
// every drawn row (rows) and one along every drawn column (columns, the same vertices taken
// column by column). A node takes the position, colour and normal its pair has in the strip
// whose lower row it is (the top row: in the strip below it).
template <class Position, class Colour, class Normal>
void buildGridLines(StripArrays& rows, StripArrays& columns, int nodeRows, int nodeColumns, int s,
                    NormalOrder order, const Position& position, const Colour& colour,
                    const Normal& normal) {
    int strips = nodeRows > s ? (nodeRows - s + s - 1) / s : 0;
    int lineRows = strips > 0 ? strips + 1 : 0;
    int lineColumns = (nodeColumns + s - 1) / s;
    rows.reserve(lineRows, lineColumns);
    columns.reserve(lineColumns, lineRows);
    forBlocks(0, lineRows, [&](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            int i = r * s;
            int stripRow = std::min(r, strips - 1) * s;
            for (int c = 0; c < lineColumns; ++c) {
                int j = c * s;
                Point p = position(i, j);
                Shade shade = colour(i, j, p);
                Point n = pairNormal(stripRow, j, s, nodeColumns, order, normal);
                rows.put(static_cast<std::size_t>(r) * static_cast<std::size_t>(lineColumns) +
                             static_cast<std::size_t>(c),
                         p, shade, n);
                columns.put(static_cast<std::size_t>(c) * static_cast<std::size_t>(lineRows) +
                                static_cast<std::size_t>(r),
                            p, shade, n);
            }
        }
    });
}

// Draws the arrays' strips as primitives of the given mode, with or without their normals.
void drawStripArrays(const StripArrays& a, bool withNormals, GLenum mode) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (withNormals) glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a.vertices.data());
    glColorPointer(4, GL_FLOAT, 0, a.colours.data());
    if (withNormals) glNormalPointer(GL_FLOAT, 0, a.normals.data());
    for (int k = 0; k < a.strips; ++k) glDrawArrays(mode, k * a.perStrip, a.perStrip);
    if (withNormals) glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Draws the arrays' strips as line strips, with or without their normals.
void drawLineStrips(const StripArrays& a, bool withNormals) {
    if (a.strips == 0 || a.perStrip < 2) return;
    drawStripArrays(a, withNormals, GL_LINE_STRIP);
}

// Draws the strips of the arrays, one quadrilateral strip each, with or without their normals.
// When one face is filled and the other drawn as lines, the lines are not smoothed: with line
// smoothing on, Mesa's software renderer loses large parts of the filled faces drawn together
// with line faces, and the clear colour shows through the surface.
void drawStrips(const StripArrays& a, bool withNormals) {
    if (a.strips == 0 || a.perStrip < 4) return;
    GLint faces[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, faces);
    bool plainLines =
        glIsEnabled(GL_LINE_SMOOTH) && ((faces[0] == GL_FILL && faces[1] == GL_LINE) ||
                                        (faces[0] == GL_LINE && faces[1] == GL_FILL));
    if (plainLines) glDisable(GL_LINE_SMOOTH);
    drawStripArrays(a, withNormals, GL_QUAD_STRIP);
    if (plainLines) glEnable(GL_LINE_SMOOTH);
}

// A grid as buildStrips describes it: filled, as quadrilateral strips (into strips), or, when its
// faces are lines, as the line strips of buildGridLines along its rows (into strips) and columns
// (into columnLines), so that an edge two cells share is drawn once and not twice.
template <class Position, class Colour, class Normal>
void drawGrid(StripArrays& strips, StripArrays& columnLines, bool asLines, int nodeRows,
              int nodeColumns, int s, NormalOrder order, const Position& position,
              const Colour& colour, const Normal& normal, bool withNormals) {
    if (!asLines) {
        buildStrips(strips, nodeRows, nodeColumns, s, order, position, colour, normal);
        drawStrips(strips, withNormals);
        return;
    }
    buildGridLines(strips, columnLines, nodeRows, nodeColumns, s, order, position, colour, normal);
    // As the strips: nothing without a cell.
    if (strips.strips < 2 || strips.perStrip < 2) return;
    drawLineStrips(strips, withNormals);
    drawLineStrips(columnLines, withNormals);
}

// The radius about the sea origin that holds everything drawn: the sea area and the axes over
// it, the train grids (a step wider than the area, their particles moved by up to the wave
// heights) and the layers down to −L/4.
double sceneRadius(const Field& f) {
    double step = 0, heights = 0;
    for (const WaveTrain& t : f.trains) {
        step = std::max(step, t.step);
        heights += t.height;
    }
    double across = std::hypot(std::max(0.5, AxisNorth) * f.length + step + heights,
                               std::max(0.5, AxisWest) * f.width + step + heights);
    double depth = std::max(-LayersBottom * f.length + heights, AxisUp);
    return SceneMargin * std::hypot(across, depth);
}

// The surface of the sea grid: vertices in sea axes relative to the ship, coloured by the
// palette or by the sign of z, with the normal (row edge × column edge) before the pair in the
// light water and after it in the dark.
void drawSurface(const Field& f, const ShownGrids& grids, int s, int water) {
    int rows = f.grid.rowCount(), columns = f.grid.columnCount();
    const Point* const* nodes = f.grid.complete();
    bool light = (water & LightWaterBit) != 0;
    double opacity = (water & LayersBit) ? SolidOpacity : SeeThroughOpacity;
    if (!light) seaColours(f, grids);
    const int* palette = paletteIndices.data();
    auto position = [nodes](int i, int j) { return nodes[i][j]; };
    auto normal = [nodes, s](int i, int j) {
        const Point& o = nodes[i][j];
        return cross(nodes[i + s][j] - o, nodes[i][j + s] - o);
    };
    bool asLines = colouringOf(f.seaMode) != SlopesColouring;
    if (light) {
        Shade above = shadeOf(lightWaterColour(1), LightWaterShade, opacity);
        Shade below = shadeOf(lightWaterColour(0), LightWaterShade, opacity);
        drawGrid(
            surfaceArrays, surfaceColumns, asLines, rows, columns, s, NormalOrder::Before,
            position, [&](int, int, const Point& p) { return p.z > 0 ? above : below; }, normal,
            true);
    } else {
        drawGrid(
            surfaceArrays, surfaceColumns, asLines, rows, columns, s, NormalOrder::After,
            position,
            [&](int i, int j, const Point&) {
                return shadeOf(palette[static_cast<std::size_t>(i) * columns + j], 0, opacity);
            },
            normal, true);
    }
}

// The three lines of text at the top: the sea model, the hydromechanics model and the ship's
// course, drift, speed, Froude number and relative length of its own wave.
void writeTexts(SeaView& view) {
    const Experiment& ex = view.experiment;
    const Hull& h = ex.hull;
    const Field& f = ex.field;
    pickColor(navy);
    writeAt(&view, TextColumn, 1, "%s", f.lagrangian() ? LagrangianTitle : FlowTitle);
    pickColor(blue);
    write(&view, "%s", SeaModelTexts[f.seaModel()]);
    pickColor(black);
    writeAt(&view, TextColumn, 2, "%s", HydroModelNames[h.hydroModel]);
    // The drift: the heading's yaw against the ordered course, in [−π, π].
    double drift = (h.attitudes.empty() ? 0 : h.attitudes[-1].z) + h.course;
    wrapAngle(drift);
    double froude = h.shipSpeed / std::sqrt(Gravity * h.length);
    double ownWave = h.shipSpeed * h.shipSpeed * WaveLengthPerSpeedSquared / h.length;
    writeAt(&view, TextColumn, 3, MotionFormat, h.course * DegreesPerRadian,
            drift * DegreesPerRadian, h.shipSpeed * KnotsPerMetrePerSecond, froude, ownWave);
}

}  // namespace

int colourLevel(const WaveTrain& train, double z) {
    double level = (z / (PaletteHalfSpan * train.length) + 1) * PaletteMiddle;
    if (!(level > 0)) return 0;
    if (level >= PaletteTop) return PaletteTop;
    return static_cast<int>(level);
}

int lightWaterColour(double z) {
    return z > 0 ? lightCyan : lightGreen;
}

int surfaceStep(int rows, int colouring) {
    return colouring == SparseColouring && rows >= SparseRows ? rows / SparseLines : 1;
}

void fillTrainGrid(const WaveTrain& train, const WaveInstant& at, bool lagrangian,
                   TrainGrid& nodes) {
    if (train.nodes.empty()) {
        nodes.clear();
        return;
    }
    if (nodes.rows() != train.nodes.rows() || nodes.columns() != train.nodes.columns())
        nodes.reset(train.nodes.rows(), train.nodes.columns());
    // The nodes are surface points at rest on the train's lattice: each row goes through the
    // vector kernel of the sea's trochoid in pieces, their resting positions plus the
    // displacements (trainNode's values to far below a micrometre).
    const TrochoidCoefficients c = trochoidCoefficients(train, at);
    const int columns = train.columns + 1;
    forBlocks(0, train.rows + 1, [&](int begin, int end) {
        alignas(64) double x[TrochoidBatchSize], y[TrochoidBatchSize];
        alignas(64) double dx[TrochoidBatchSize], dy[TrochoidBatchSize], dz[TrochoidBatchSize];
        for (int i = begin; i < end; ++i)
            for (int first = 0; first < columns; first += TrochoidBatchSize) {
                int n = std::min(TrochoidBatchSize, columns - first);
                for (int q = 0; q < n; ++q) {
                    Point rest = trainRest(train, i, first + q);
                    x[q] = dx[q] = rest.x;
                    y[q] = dy[q] = rest.y;
                    dz[q] = 0;
                }
                addTrochoidBatch(c, n, x, y, dx, dy, dz);
                double* zs = nodes.z(i) + first;
                for (int q = 0; q < n; ++q) zs[q] = dz[q];
                if (!lagrangian) continue;
                double *xs = nodes.x(i) + first, *ys = nodes.y(i) + first;
                for (int q = 0; q < n; ++q) xs[q] = dx[q], ys[q] = dy[q];
            }
    });
}

void seaColours(const Field& field, const ShownGrids& grids) {
    int rows = field.grid.rowCount(), columns = field.grid.columnCount();
    std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (paletteIndices.size() < count) paletteIndices.resize(count);
    if (count == 0) return;
    const Point* const* nodes = field.grid.complete();
    bool trainsHaveGrids = true;
    for (const TrainGrid* g : grids) trainsHaveGrids = trainsHaveGrids && !g->empty();
    forBlocks(0, rows, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            for (int j = 0; j < columns; ++j) {
                // Levels are never negative, so the largest of the three picks the colour.
                int level = 0;
                if (trainsHaveGrids)
                    for (int t = 0; t < 3; ++t)
                        level = std::max(level, colourLevel(field.trains[t],
                                                            trainLevel(field.trains[t], *grids[t],
                                                                       nodes[i][j])));
                paletteIndices[static_cast<std::size_t>(i) * columns + j] = PaletteStart + level;
            }
    });
}

const std::vector<int>& colourBuffer() {
    return paletteIndices;
}

void drawTrainGrid(const Field& field, const WaveTrain& train, const TrainGrid& nodes,
                   double offset, int s, bool palette) {
    if (nodes.empty() || s < 1) return;
    int n = train.columns, m = train.rows;
    double d = train.step;
    bool lagrangian = field.lagrangian();
    // The node in sea axes (the particle, or its resting place with the elevation), before the
    // offset.
    auto at = [&](int i, int j) {
        Point p = nodes.at(i, j);
        return lagrangian ? p : Point{d * (j - n / 2), d * (i - m / 2), p.z};
    };
    auto position = [&](int i, int j) {
        Point p = at(i, j);
        p.z += offset;
        return p;
    };
    auto colour = [&](int i, int j, const Point&) {
        double z = at(i, j).z;
        return shadeOf(palette ? PaletteStart + colourLevel(train, z) : lightWaterColour(z), 0, 1);
    };
    // Column edge × row edge: upwards on a calm layer.
    auto normal = [&](int i, int j) {
        Point o = at(i, j);
        return cross(at(i, j + s) - o, at(i + s, j) - o);
    };
    bool lit = colouringOf(field.seaMode) == SlopesColouring;
    drawGrid(layerArrays, layerColumns, !lit, m + 1, n + 1, s,
             lit ? NormalOrder::Before : NormalOrder::None, position, colour, normal, lit);

    // The outline of the layer's half with y ≥ 0.
    double halfX = d * n / 2, halfY = d * m / 2;
    line({-halfX, 0, offset}, {-halfX, halfY, offset}, lightGray);
    line({-halfX, halfY, offset}, {halfX, halfY, offset});
    line({halfX, halfY, offset}, {halfX, 0, offset});
}

bool drawSea(SeaView& view) {
    const Experiment& ex = view.experiment;
    const Field& f = ex.field;
    // Nothing before the initial hydrostatics, nor inside a drawing that runs.
    if (!view.window || view.running || f.stepCount == 0) return false;
    view.running = true;
    const double L = f.length, W = f.width;
    int colouring = colouringOf(f.seaMode), water = waterOf(f.seaMode);

    // The camera of the view, with planes that hold the sea area and the layers below it.
    view.setUpCamera(FieldOfView, sceneRadius(f));
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glClearColor(ClearRed, ClearGreen, ClearBlue, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Sea axes: x to the north, y to the west.
    axes(&view, AxisNorth * L, AxisWest * W, AxisUp, "N", "W", "n", teal);
    // The outline of the sea area's half with y ≥ 0, at the calm level.
    line({L / 2, W / 2, 0}, {-L / 2, W / 2, 0}, lightBlue);
    line({-L / 2, W / 2, 0}, {-L / 2, 0, 0});
    line({L / 2, W / 2, 0}, {L / 2, 0, 0});

    // The ship, both faces of its plating filled.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    drawShipScene(ex, view, colouring == ProfilesColouring ? SeaProfilesScene : SeaScene);
    view.activate(false);

    // The sea: front faces filled in the lit colouring, otherwise as lines; back faces as lines.
    glPolygonMode(GL_FRONT, colouring == SlopesColouring ? GL_FILL : GL_LINE);
    glPolygonMode(GL_BACK, GL_LINE);
    if (colouring != ProfilesColouring) {
        int s = surfaceStep(f.rows, colouring);
        ShownGrids grids = {&f.trains[0].nodes, &f.trains[1].nodes, &f.trains[2].nodes};
        // In the theoretical sea the step computes no grids of the trains: the window fills its
        // own for the layers and the palette.
        if (f.seaModel() == 1) {
            WaveInstant now = f.instant(Point{ex.hull.position.x, ex.hull.position.y, 0});
            for (int k = 0; k < 3; ++k) {
                fillTrainGrid(f.trains[k], now, f.lagrangian(), view.trainGrids[k]);
                grids[k] = &view.trainGrids[k];
            }
        }
        glLineWidth(SeaLineWidth);
        if (water & LayersBit) {
            line({L / 2, W / 2, 0}, {L / 2, W / 2, LayersBottom * L}, lightBlue);
            line({-L / 2, W / 2, 0}, {-L / 2, W / 2, LayersBottom * L});
            bool palette = water == LayersInPalette;
            drawTrainGrid(f, f.trains[Surge], *grids[Surge], SurgeLayer * L, s, palette);
            drawTrainGrid(f, f.trains[Swell], *grids[Swell], SwellLayer * L, s, palette);
            drawTrainGrid(f, f.trains[WindWave], *grids[WindWave], WindWaveLayer * L, s, palette);
        }
        drawSurface(f, grids, s, water);
        glLineWidth(1);
    }

    if (view.instruments) drawInstruments(ex, view, *view.instruments, false);
    writeTexts(view);

    view.presentLive();
    view.running = false;
    return false;
}

}  // namespace zarnia
