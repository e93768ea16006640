#include "sea/field.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "console/work_team.h"
#include "sea/vector_clones.h"
#include "sea/wave_experiment.h"

namespace zarnia {

Field::Field(double seaLength, double seaWidth, double displayStep)
    : startClock(now()), timeStep(displayStep), length(seaLength), width(seaWidth) {
    trains[WindWave].asymmetry = WindWaveAsymmetry;
    subStep = timeStep / timeDivisor;
}

double seaNodes(const Field& field, const TrainSetting (&settings)[3]) {
    double nodes = 0;
    double most = 0;
    for (const TrainSetting& s : settings) {
        // The grid of setupTrain.
        double halfColumns, halfRows;
        if (!trainHalfCells(s.wavelength, field.timeStep, field.length, field.width, halfColumns,
                            halfRows))
            return HUGE_VAL;
        double columns = 2 * std::floor(halfColumns), rows = 2 * std::floor(halfRows);
        nodes += (columns + 1) * (rows + 1);
        most = std::max(most, columns);
    }
    // The sea grid, as setupSea lays it.
    double columns = 2 * most;
    double rows = std::floor(field.width / (field.length / (columns - 1)) + 1);
    return nodes + columns * rows;
}

bool setupSea(Field& field, const TrainSetting (&settings)[3]) {
    if (!(seaNodes(field, settings) <= MaxSeaNodes)) return false;
    for (int k = 0; k < 3; ++k)
        if (!setupTrain(field.trains[k], settings[k].wavelength, settings[k].steepness,
                        settings[k].direction, field.timeStep, field.length, field.width))
            return false;
    // The sea grid is twice as fine as the finest train grid.
    int most = 0;
    for (const WaveTrain& t : field.trains) most = std::max(most, t.columns);
    int columns = 2 * most;
    double cellSize = field.length / (columns - 1);
    field.columns = columns;
    field.cellSize = cellSize;
    field.rows = static_cast<int>(field.width / cellSize + 1);
    field.grid.resize(field.rows, field.columns);
    return true;
}

namespace {

// Row index of the resting sea grid's centre line, (R − 1)/2 as a real number.
double rowOrigin(const Field& field) {
    return (field.rows - 1) / 2.0;
}

SeaFill fillFor(const Field& field, SeaFill::Kind kind) {
    SeaFill fill;
    fill.kind = kind;
    fill.lagrangian = field.lagrangian();
    fill.cellSize = field.cellSize;
    fill.halfLength = field.length / 2;
    fill.rowOrigin = rowOrigin(field);
    return fill;
}

}  // namespace

void layGrid(Field& field) {
    field.grid.lay(field.cellSize, field.length / 2, rowOrigin(field));
}

void resetTrains(Field& field) {
    for (WaveTrain& train : field.trains) resetTrain(train, field.modelTime, field.seaMode);
}

void theoreticalSea(Field& field, const Point& ship) {
    SeaFill fill = fillFor(field, SeaFill::Theoretical);
    WaveInstant at = field.instant(ship);
    for (int k = 0; k < 3; ++k) {
        fill.trochoids[k] = trochoidCoefficients(field.trains[k], at);
        fill.lattices[k] =
            trochoidLattice(fill.trochoids[k], fill.cellSize, fill.halfLength, fill.rowOrigin);
    }
    field.grid.request(fill);
}

void sampledSea(Field& field) {
    SeaFill fill = fillFor(field, SeaFill::Sampled);
    for (int k = 0; k < 3; ++k) fill.trains[k] = &field.trains[k];
    field.grid.request(fill);
}

void computedSea(Field& field, const Point& ship, const Point& step) {
    SchemeSettings settings{field.subStep, field.timeDivisor, field.lagrangian()};
    WaveInstant at = field.instant(ship);
    // One chunk per train on the work team, the largest grids first: this thread takes the first
    // chunk (the wind wave), a helper the last (the swell), and the surge goes to whichever is
    // free first. A train is advanced by one thread alone, so its values do not depend on the
    // threads; the sea grid is sampled after all three.
    static constexpr int Order[3] = {WindWave, Surge, Swell};
    runChunks(3, [&](int k) { advanceTrain(field.trains[Order[k]], settings, at, step); });
    sampledSea(field);
}

namespace {

// Index of the cell holding grid coordinate g, ⌊g⌋ limited to 0 … last (0 for a NaN). Within
// the limits truncation is the floor; it is cheaper than the library's floor on processors
// without a rounding instruction.
int clampedIndex(double g, int last) {
    if (!(g >= 0)) return 0;
    return g >= last + 1.0 ? last : static_cast<int>(g);
}

// The resting cell of a point with the Lagrangian flag, where only the index matters:
// clampedIndex(exact()) with exact() the grid coordinate as a quotient, found from the product g
// by 1/δ instead. The two differ by a few units in the last place, so they truncate alike unless
// g lies within a hair of a whole number (or of a limit, where the clamp makes them alike
// anyway); there the quotient is taken. So the cell is exactly the quotient's.
template <class Exact>
int restingIndex(double g, int last, const Exact& exact) {
    if (!(g >= 0)) return 0;
    if (g >= last + 1.0) return last;
    int i = static_cast<int>(g);
    double f = g - i;
    if (f > 1e-9 && f < 1 - 1e-9) return i;
    return clampedIndex(exact(), last);
}

// The bilinear mix over the displaced cell whose corner node is corner (its right neighbour next,
// the row above columns further on) at the point (x, y).
__attribute__((always_inline)) inline double displacedMix(const Point* corner, int columns,
                                                          double x, double y) {
    const Point* right = corner + 1;
    const Point* top = corner + columns;
    const Point* far = top + 1;
    double fx = (x - corner->x) / (right->x - corner->x);
    double fy = (y - corner->y) / (top->y - corner->y);
    return fx * ((1 - fy) * right->z + fy * far->z) + (1 - fx) * ((1 - fy) * corner->z + fy * top->z);
}

}  // namespace

SeaLevelFinder::SeaLevelFinder(const Field& field)
    : g(field.grid),
      halfLength(field.length / 2),
      cellSize(field.cellSize),
      rowOrigin((field.rows - 1) / 2.0),
      inverseCell(1 / field.cellSize),
      lastColumn(field.grid.columnCount() - 2),
      lastRow(field.grid.rowCount() - 2),
      lagrangian(field.lagrangian()) {}

// Inlined into the loops that call it: a look-up is short, and most of its work is the call.
__attribute__((always_inline)) inline double SeaLevelFinder::level(double x, double y) const {
    if (!lagrangian) {
        // The fractions within the cell come from the same quotients as the cell.
        double gx = (halfLength + x) / cellSize;
        double gy = y / cellSize + rowOrigin;
        int c = clampedIndex(gx, lastColumn);
        int r = clampedIndex(gy, lastRow);
        double fx = gx - c, fy = gy - r;
        SeaGrid::Cell n = g.cell(r, c);
        return fx * ((1 - fy) * n.right->z + fy * n.far->z) +
               (1 - fx) * ((1 - fy) * n.corner->z + fy * n.top->z);
    }
    return displacedMix(g.nodes() + displacedCell(x, y), g.columnCount(), x, y);
}

// With the Lagrangian flag, the index of the corner node of the displaced cell that holds the
// point (x, y), its blocks brought up to date. The nodes have moved: walk from the resting cell
// towards the point, one cell at a time, the axis with the larger overshoot first, never stepping
// back along an axis.
__attribute__((always_inline)) inline int SeaLevelFinder::displacedCell(double x, double y) const {
    int c = restingIndex((halfLength + x) * inverseCell, lastColumn,
                         [&] { return (halfLength + x) / cellSize; });
    int r = restingIndex(y * inverseCell + rowOrigin, lastRow,
                         [&] { return y / cellSize + rowOrigin; });
    SeaGrid::Cell cell = g.cell(r, c);
    // Most points lie in their resting cell or one cell from it.
    bool inside = x >= cell.corner->x && x <= cell.right->x && y >= cell.corner->y &&
                  y <= cell.top->y;
    int lastStepX = 0, lastStepY = 0;
    for (int n = 0; n < 24 && !inside; ++n) {
        int stepX = 0, stepY = 0;
        double overX = 0, overY = 0;
        if (x < cell.corner->x && c >= 1) {
            stepX = -1, overX = cell.corner->x - x;
        } else if (x > cell.right->x && c < lastColumn) {
            stepX = 1, overX = x - cell.right->x;
        }
        if (y < cell.corner->y && r >= 1) {
            stepY = -1, overY = cell.corner->y - y;
        } else if (y > cell.top->y && r < lastRow) {
            stepY = 1, overY = y - cell.top->y;
        }
        if (stepX == 0 && stepY == 0) break;
        if (stepX != 0 && (stepY == 0 || overX >= overY)) {
            if (stepX == -lastStepX) break;
            c += stepX;
            lastStepX = stepX;
        } else {
            if (stepY == -lastStepY) break;
            r += stepY;
            lastStepY = stepY;
        }
        cell = g.cell(r, c);
    }
    return r * g.columnCount() + c;
}

namespace {

// The displaced cells' mixes for count points at once, with the arithmetic of displacedMix: a
// loop the compiler vectorises (the divisions above all), apart from the branchy walk. The nodes
// are read as the doubles they are made of, which the vectoriser can gather.
static_assert(sizeof(Point) == 3 * sizeof(double));
ZARNIA_TARGET_CLONES
void displacedMixes(const Point* __restrict nodes, int columns, int count,
                    const int* __restrict corner, const Point* __restrict at,
                    double* __restrict level) {
    // Indices as wide as addresses, and no stores that could change what is gathered: the
    // vectoriser gathers through them.
    const double* node = &nodes->x;
    const std::ptrdiff_t rowSpan = 3 * static_cast<std::ptrdiff_t>(columns);
    for (std::ptrdiff_t k = 0; k < count; ++k) {
        const std::ptrdiff_t c = 3 * static_cast<std::ptrdiff_t>(corner[k]), t = c + rowSpan;
        const double x = at[k].x, y = at[k].y;
        double fx = (x - node[c]) / (node[c + 3] - node[c]);
        double fy = (y - node[c + 1]) / (node[t + 1] - node[c + 1]);
        level[k] = fx * ((1 - fy) * node[c + 5] + fy * node[t + 5]) +
                   (1 - fx) * ((1 - fy) * node[c + 2] + fy * node[t + 2]);
    }
}

}  // namespace

double SeaLevelFinder::operator()(double x, double y) const {
    return level(x, y);
}

double seaLevel(const Field& field, double x, double y) {
    return SeaLevelFinder(field).level(x, y);
}

void seaLevels(const Field& field, int count, const Point* at, double* level) {
    SeaLevelFinder grid(field);
    if (!grid.lagrangian) {
        for (int k = 0; k < count; ++k) level[k] = grid.level(at[k].x, at[k].y);
        return;
    }
    // The walks of a batch of points first, then their mixes together.
    constexpr int Batch = 256;
    int corner[Batch];
    for (int first = 0; first < count; first += Batch) {
        const int n = std::min(Batch, count - first);
        for (int k = 0; k < n; ++k) corner[k] = grid.displacedCell(at[first + k].x, at[first + k].y);
        displacedMixes(grid.g.nodes(), grid.g.columnCount(), n, corner, at + first, level + first);
    }
}

Point seaPoint(const Field& field, const Point& p) {
    return {p.x, p.y, seaLevel(field, p.x, p.y)};
}

Point seaDisplacement(const Field& field, const WaveInstant& at, const Point& p) {
    Point d1 = trainDisplacement(field.trains[WindWave], at, p);
    Point d2 = trainDisplacement(field.trains[Swell], at, p);
    Point d3 = trainDisplacement(field.trains[Surge], at, p);
    return d1 + d2 + d3 - 2 * p;
}

Point seaMotion(const Field& field, const WaveInstant& at, const Point& p, Point& v) {
    if (field.seaModel() == 0) {
        v = {};
        return p;
    }
    Point o1, o2, o3;
    Point p1 = p, p2 = p, p3 = p;
    Point d1 = trainMotion(field.trains[WindWave], at, p1, o1);
    Point d2 = trainMotion(field.trains[Swell], at, p2, o2);
    Point d3 = trainMotion(field.trains[Surge], at, p3, o3);
    v = o1 + o2 + o3;
    return d1 + (d2 - p) + (d3 - p);
}

void advanceSea(Field& field, const Point& ship, const Point& stepBack) {
    field.modelTime += field.subStep;
    switch (field.seaModel()) {
        case 1:
            theoreticalSea(field, ship);
            break;
        case 2:
        case 3:
            computedSea(field, ship, stepBack);
            break;
        default:  // the calm sea keeps its grid
            break;
    }
}

}  // namespace zarnia
