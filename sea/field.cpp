#include "sea/field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
        // The grid of setupTrain, counted in reals: it may be far too large for an int.
        double step = std::sqrt(s.wavelength * GravityPerTwoPi) * field.timeStep;
        if (!(step > 0) || !(field.length > 0) || !(field.width > 0)) return HUGE_VAL;
        double columns = 2 * std::floor(field.length / step * 0.5 + 1);
        double rows = 2 * std::floor(field.width / step * 0.5 + 1);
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
    // Each section touches only its own train; the sea grid is sampled after the join.
#pragma omp parallel sections
    {
#pragma omp section
        advanceTrain(field.trains[Surge], settings, at, step);
#pragma omp section
        advanceTrain(field.trains[Swell], settings, at, step);
#pragma omp section
        advanceTrain(field.trains[WindWave], settings, at, step);
    }
    sampledSea(field);
}

namespace {

// Index of the cell holding grid coordinate g, limited to 0 … last (also for a NaN).
int clampedIndex(double g, int last) {
    double c = std::floor(g);
    if (!(c >= 0)) return 0;
    return c > last ? last : static_cast<int>(c);
}

}  // namespace

double seaLevel(const Field& field, double x, double y) {
    SeaCell start;
    return seaLevel(field, x, y, start);
}

double seaLevel(const Field& field, double x, double y, SeaCell& hint) {
    const SeaGrid& g = field.grid;
    int lastColumn = g.columnCount() - 2, lastRow = g.rowCount() - 2;
    double gx = (field.length / 2 + x) / field.cellSize;
    double gy = y / field.cellSize + rowOrigin(field);
    int c, r;
    double fx, fy;
    if (!field.lagrangian()) {
        c = clampedIndex(gx, lastColumn);
        r = clampedIndex(gy, lastRow);
        fx = gx - c;
        fy = gy - r;
    } else {
        // The nodes have moved: walk from the resting cell (or the cell of a point found just
        // before, when the caller keeps one) towards the point, one cell at a time, the axis with
        // the larger overshoot first, never stepping back along an axis.
        bool hinted = hint.row >= 0 && hint.row <= lastRow && hint.column >= 0 && hint.column <= lastColumn;
        c = hinted ? hint.column : clampedIndex(gx, lastColumn);
        r = hinted ? hint.row : clampedIndex(gy, lastRow);
        int lastStepX = 0, lastStepY = 0;
        const Point* corner = &g(r, c);
        const Point* right = &g(r, c + 1);
        const Point* top = &g(r + 1, c);
        for (int n = 0; n < 24; ++n) {
            int stepX = 0, stepY = 0;
            double overX = 0, overY = 0;
            if (x < corner->x && c >= 1) {
                stepX = -1, overX = corner->x - x;
            } else if (x > right->x && c < lastColumn) {
                stepX = 1, overX = x - right->x;
            }
            if (y < corner->y && r >= 1) {
                stepY = -1, overY = corner->y - y;
            } else if (y > top->y && r < lastRow) {
                stepY = 1, overY = y - top->y;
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
            corner = &g(r, c);
            right = &g(r, c + 1);
            top = &g(r + 1, c);
        }
        fx = (x - corner->x) / (right->x - corner->x);
        fy = (y - corner->y) / (top->y - corner->y);
        hint = {r, c};
        const Point& far = g(r + 1, c + 1);
        return fx * ((1 - fy) * right->z + fy * far.z) + (1 - fx) * ((1 - fy) * corner->z + fy * top->z);
    }
    hint = {r, c};
    return fx * ((1 - fy) * g(r, c + 1).z + fy * g(r + 1, c + 1).z) +
           (1 - fx) * ((1 - fy) * g(r, c).z + fy * g(r + 1, c).z);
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

namespace {

bool processMessages(Field& field) {
    return field.hooks.processMessages ? field.hooks.processMessages() : true;
}

Point shipPosition(const Field& field) {
    return field.hooks.shipPosition ? field.hooks.shipPosition() : Point{};
}

}  // namespace

int seaStep(Field& field) {
    double limit = field.elapsedHours * 3600;
    field.groupFactor = field.seaModel() >= 2 ? ComputedGroupFactor : TheoreticalGroupFactor;
    if (field.modelTime >= limit) {
        processMessages(field);
        return 0;
    }
    field.subStep = field.timeStep / field.timeDivisor;
    double start = field.modelTime;
    int steps = 0;
    // At most a little over one second of model time per call: a model that lags the clock
    // catches up over several ticks and the window stays responsive.
    while (field.modelTime <= limit && field.modelTime - start <= 1) {
        field.modelTime += field.subStep;
        switch (field.seaModel()) {
            case 1:
                theoreticalSea(field, shipPosition(field));
                break;
            case 2:
            case 3: {
                Point back = field.hooks.shipStepBack ? field.hooks.shipStepBack() : Point{};
                computedSea(field, shipPosition(field), back);
                break;
            }
            default:  // the calm sea keeps its grid
                break;
        }
        if (field.hooks.hydrostatics) field.hooks.hydrostatics();
        if (field.hooks.motion) field.hooks.motion();
        if (field.hooks.protocol) field.hooks.protocol();
        ++field.stepCount;
        ++steps;
        if (!processMessages(field)) break;
    }
    return steps;
}

int seaStep(Field& field, double clockSeconds) {
    field.elapsedHours = clockSeconds / 3600;
    return seaStep(field);
}

std::string SeaStatus::text() const {
    std::string all;
    for (const Piece& piece : pieces) all += piece.text;
    return all;
}

namespace {

// Colours of the status strip (colour table indices).
constexpr int ClockColour = 11, PauseColour = 23, LagColour = 18, JamColour = 7;

template <class... Args>
std::string format(const char* pattern, Args... args) {
    int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

}  // namespace

SeaStatus seaStatus(const Field& field, const DayTime& clock) {
    SeaStatus status;
    CalendarDate date = calendarDate(clock.day);
    // angleText keeps its text in one buffer: each use is copied before the next.
    std::string time = angleText(clock.hours, 3, HourUnit);
    status.pieces.push_back(
        {ClockColour, format("%04d %s %02d, %s%s <= %d", date.year, monthName(date.month), date.day,
                             weekdayName(clock.day), time.c_str(), field.stepCount)});
    if (field.pauseFlag || field.stopFlag)
        status.pieces.push_back({PauseColour, field.stopFlag ? " <стоп>" : " <pause>"});
    // The model lags the clock by more than a second.
    if (field.elapsedHours * 3600 - field.modelTime > 1) {
        std::string elapsed = format(" {%s", angleText(field.elapsedHours, 3, HourUnit));
        std::string lag =
            format("%s}", angleText(field.modelTime / 3600 - field.elapsedHours, 3, DegreeUnit));
        status.pieces.push_back({LagColour, elapsed + lag});
    }
    if (field.reentryCount > 0)
        status.pieces.push_back({JamColour, format(" %d=затор", field.reentryCount)});
    return status;
}

void seaTimer(Field& field, const DayTime& clock, int modifiers) {
    field.pauseFlag = modifiers & CtrlModifiers;
    if (field.pauseFlag) {
        // Held: the start moves with the clock so that the elapsed time stays.
        field.stopFlag = modifiers & ShiftModifiers;
        field.startClock = {clock.day, clock.hours - field.elapsedHours};
    } else if (field.stopFlag) {
        // Stopped: the elapsed time is kept equal to the model time.
        field.startClock = {clock.day, clock.hours - field.modelTime / 3600};
    } else {
        if (field.reentryCount != 0) {
            ++field.reentryCount;
            return;
        }
        field.reentryCount = 1;
        field.elapsedHours =
            (clock.hours - field.startClock.hours) + 24.0 * (clock.day - field.startClock.day);
        seaStep(field);
        field.reentryCount = 0;
        return;
    }
    normalizeHours(field.startClock);
}

}  // namespace zarnia
