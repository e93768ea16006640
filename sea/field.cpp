#include "sea/field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/work_team.h"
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

// What every sea-level look-up reads of the field, taken once for many look-ups.
struct LevelGrid {
    const SeaGrid& g;
    double halfLength, cellSize, rowOrigin, inverseCell;
    int lastColumn, lastRow;
    bool lagrangian;

    explicit LevelGrid(const Field& field)
        : g(field.grid),
          halfLength(field.length / 2),
          cellSize(field.cellSize),
          rowOrigin((field.rows - 1) / 2.0),
          inverseCell(1 / field.cellSize),
          lastColumn(field.grid.columnCount() - 2),
          lastRow(field.grid.rowCount() - 2),
          lagrangian(field.lagrangian()) {}

    double level(double x, double y) const;
};

// Inlined into the loops that call it: a look-up is short, and most of its work is the call.
__attribute__((always_inline)) inline double LevelGrid::level(double x, double y) const {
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
    // The nodes have moved: walk from the resting cell towards the point, one cell at a time,
    // the axis with the larger overshoot first, never stepping back along an axis.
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
    double fx = (x - cell.corner->x) / (cell.right->x - cell.corner->x);
    double fy = (y - cell.corner->y) / (cell.top->y - cell.corner->y);
    return fx * ((1 - fy) * cell.right->z + fy * cell.far->z) +
           (1 - fx) * ((1 - fy) * cell.corner->z + fy * cell.top->z);
}

}  // namespace

double seaLevel(const Field& field, double x, double y) {
    return LevelGrid(field).level(x, y);
}

void seaLevels(const Field& field, int count, const Point* at, double* level) {
    LevelGrid grid(field);
    for (int k = 0; k < count; ++k) level[k] = grid.level(at[k].x, at[k].y);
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
