#include "sea/wave_train.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/memory.h"
#include "sea/trochoid_kernel.h"
#include "sea/vector_clones.h"

namespace zarnia {

namespace {


// Half the number of grid cells over a span, plus one: the train grid reaches a little beyond the
// sea area on both sides of the ship. Largest half count accepted.
constexpr double MaxHalfCells = 4096;

}  // namespace

void TrainGrid::reset(int rows, int columns) {
    std::size_t run = (static_cast<std::size_t>(columns) + 7) / 8 * 8;
    std::size_t doubles = 3 * run * static_cast<std::size_t>(rows);
    if (block_ && rows == rows_ && columns == columns_) {
        std::fill(base_, base_ + doubles, 0.0);
        return;
    }
    clear();
    if (rows <= 0 || columns <= 0) return;
    // The scheme's row loops start at column 1, so column 1 of every run is put on a 64-byte
    // boundary: the allocator's blocks are 16-byte aligned, and two lines more leave room to move
    // the start there. A new block comes zeroed.
    constexpr std::uintptr_t Line = 64;
    block_ = allocate(doubles * sizeof(double) + 2 * Line, nullptr);
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block_) + sizeof(double);
    base_ = reinterpret_cast<double*>(((address + Line - 1) & ~(Line - 1)) - sizeof(double));
    run_ = run;
    rows_ = rows;
    columns_ = columns;
}

void TrainGrid::clear() {
    block_ = allocate(0, block_);
    base_ = nullptr;
    run_ = 0;
    rows_ = columns_ = 0;
}

bool trainHalfCells(double wavelength, double timeStep, double seaLength, double seaWidth,
                    double& halfColumns, double& halfRows) {
    // A crest runs one cell in δt.
    double step = std::sqrt(wavelength * GravityPerTwoPi) * timeStep;
    halfColumns = (seaLength / step) * 0.5 + 1;
    halfRows = (seaWidth / step) * 0.5 + 1;
    // A wavelength, time step or area that is not positive gives no grid at all.
    return wavelength > 0 && timeStep > 0 && seaLength > 0 && seaWidth > 0;
}

bool setupTrain(WaveTrain& train, double wavelength, double steepness, double direction,
                double timeStep, double seaLength, double seaWidth) {
    double halfColumns, halfRows;
    // A grid far beyond any sea area (a wavelength of millimetres) is not built either.
    if (!trainHalfCells(wavelength, timeStep, seaLength, seaWidth, halfColumns, halfRows) ||
        !(halfColumns <= MaxHalfCells) || !(halfRows <= MaxHalfCells) ||
        !std::isfinite(steepness) || !std::isfinite(direction))
        return false;
    int a = static_cast<int>(halfColumns);
    int b = static_cast<int>(halfRows);
    if (!((2 * a + 1.0) * (2 * b + 1.0) <= MaxSeaNodes)) return false;
    // Deep-water dispersion: C = √(λ·g/2π), ω = 2π·C/λ.
    double speed = std::sqrt(wavelength * GravityPerTwoPi);
    double frequency = TwoPi * speed / wavelength;
    double step = speed * timeStep;

    train.speed = speed;
    train.frequency = frequency;
    train.step = step;
    train.nodes.reset(2 * b + 1, 2 * a + 1);
    train.columns = 2 * a;
    train.rows = 2 * b;
    // A flow grid present keeps the shape of the node grid.
    if (!train.flows.empty()) train.flows.reset(2 * b + 1, 2 * a + 1);

    train.length = wavelength;
    train.crestScale = TwoPi * wavelength / steepness;
    train.height = HeightPerSteepness * wavelength * steepness;
    // The train's x axis is (cos(π − A), sin(π − A), 0): the waves travel along (cos A, −sin A).
    setRotationZ(train, Pi - direction * Pi / 180);
    return true;
}

void resetTrain(WaveTrain& train, double modelTime, std::uint8_t seaMode) {
    bool computational = isComputational(seaMode);
    bool lagrangian = isLagrangian(seaMode);
    train.start = train.length * train.lead + train.speed * modelTime;
    // The computed trains start their front half a grid diagonal further out, so that the ring
    // forcing brings the wave in from outside.
    if (computational)
        train.start += 0.5 * train.step *
                       std::sqrt(static_cast<double>(train.columns) * train.columns +
                                 static_cast<double>(train.rows) * train.rows);
    if (computational && lagrangian)
        train.flows.reset(train.rows + 1, train.columns + 1);
    else
        train.flows.clear();
    if (train.nodes.empty()) return;
    for (int i = 0; i <= train.rows; ++i)
        for (int j = 0; j <= train.columns; ++j)
            train.nodes.set(i, j, lagrangian ? trainRest(train, i, j) : Point{});
}

void trochoidDisplace(const WaveTrain& train, double groupFactor, double s, Point& p, Point& v) {
    // Behind the front the water is still.
    if (p.x + s < 0) {
        v = {};
        return;
    }
    double k = TwoPi / train.length;
    double r = 0.5 * train.height;
    double phase = k * (s + p.x);
    // A regular train: the Gerstner orbit of radius r·e^{kz₀} about the mean level z₀, the
    // surface (z₀ = 0) between +r and −r.
    if (train.regular) {
        double amplitude = r * std::exp(k * p.z);
        if (phase < TwoPi) amplitude = amplitude * (0.5 - 0.5 * std::cos(phase / 2));
        double cosPhase = std::cos(phase);
        double sinPhase = std::sin(phase);
        p.z = p.z + cosPhase * amplitude;
        p.x = p.x - sinPhase * amplitude;
        v = {-cosPhase * amplitude * train.frequency, 0, -sinPhase * amplitude * train.frequency};
        return;
    }
    // The group pattern moves with half the front's speed; across the train its cells are
    // crestScale/2 wide.
    double u = k * (0.5 * s + p.x) / groupFactor;
    double w = Pi * p.y / train.crestScale;
    double cA = std::cos(u + w);
    double sB = std::sin(u - w);
    double cosPhase = std::cos(phase);
    double sinPhase = std::sin(phase);
    // Quarter-period phase shifts from group cell to group cell: (E, F) are the shifted cosine
    // and sine of the phase.
    double e, f;
    if (cA >= 0 && sB >= 0) {
        e = cosPhase, f = sinPhase;
    } else if (cA < 0 && sB < 0) {
        e = -cosPhase, f = -sinPhase;
    } else if (cA > 0 && sB < 0) {
        e = -sinPhase, f = cosPhase;
    } else {
        e = sinPhase, f = -cosPhase;
    }
    // Orbit radius decaying with the depth of the particle's mean level.
    double radius = r * std::exp(k * (p.z + (e - 1) * r));
    // The wind wave's crests are sharper than its troughs.
    if (train.asymmetry != 0)
        radius = radius * std::exp(train.asymmetry * k * radius * (1 - sinPhase));
    double amplitude = std::fabs(sB * cA) *
                       std::exp(-k * cosPhase * SteepnessPerHeight * r * radius / train.length) *
                       radius;
    // The front ramps up over its first wavelength.
    if (phase < TwoPi) amplitude = amplitude * (0.5 - 0.5 * std::cos(phase / 2));
    p.z = p.z + e * amplitude;
    p.x = p.x - f * amplitude;
    v = {-e * amplitude * train.frequency, 0, -f * amplitude * train.frequency};
}

namespace {

// The common part of trainDisplacement and trainMotion; v receives the velocity in train axes.
Point displace(const WaveTrain& train, const WaveInstant& at, const Point& p, Point& v) {
    // The horizontal part of g is the absolute position; its z is twice the depth (the depth
    // itself for a regular train).
    Point q{at.ship.x, at.ship.y, train.regular ? 0.0 : p.z};
    Point g = p + q;
    Point l = g / train.axes();
    double s = at.time * train.speed - train.start;
    trochoidDisplace(train, at.groupFactor, s, l, v);
    return train.axes() * l - q;
}

}  // namespace

Point trainDisplacement(const WaveTrain& train, const WaveInstant& at, const Point& p) {
    Point v;
    return displace(train, at, p, v);
}

Point trainMotion(const WaveTrain& train, const WaveInstant& at, Point& p, Point& v) {
    Point local;
    p = displace(train, at, p, local);
    v = train.axes() * local;
    return p;
}

namespace {

// The grid cell holding the ship-relative point p and the fractions within it (n, m the cells).
struct TrainCell {
    int row, column;
    double fx, fy;
};

// Index of the cell holding grid coordinate g, limited to 0 … cells − 1 (also for a NaN).
int clampedCell(double g, int cells) {
    double c = std::floor(g);
    if (!(c >= 0)) return 0;
    return c > cells - 1 ? cells - 1 : static_cast<int>(c);
}

TrainCell trainCell(const WaveTrain& train, const Point& p) {
    double gx = p.x / train.step + train.columns / 2;
    double gy = p.y / train.step + train.rows / 2;
    int c = clampedCell(gx, train.columns);
    int r = clampedCell(gy, train.rows);
    return {r, c, gx - c, gy - r};
}

}  // namespace

double trainLevel(const WaveTrain& train, const Point& p) {
    return trainLevel(train, train.nodes, p);
}

double trainLevel(const WaveTrain& train, const TrainGrid& nodes, const Point& p) {
    TrainCell a = trainCell(train, p);
    const double* low = nodes.z(a.row);
    const double* high = nodes.z(a.row + 1);
    int c = a.column;
    return a.fx * ((1 - a.fy) * low[c + 1] + a.fy * high[c + 1]) +
           (1 - a.fx) * ((1 - a.fy) * low[c] + a.fy * high[c]);
}

Point trainPoint(const WaveTrain& train, const Point& p) {
    TrainCell a = trainCell(train, p);
    const TrainGrid& g = train.nodes;
    int r = a.row, c = a.column;
    return a.fx * ((1 - a.fy) * g.at(r, c + 1) + a.fy * g.at(r + 1, c + 1)) +
           (1 - a.fx) * ((1 - a.fy) * g.at(r, c) + a.fy * g.at(r + 1, c));
}

ZARNIA_TARGET_CLONES
void trainPoints(const WaveTrain& train, int rows, int columns, const double* xs, const double* ys,
                 bool set, double* __restrict px, double* __restrict py, double* __restrict pz) {
    // The column cells of a piece of the lattice at a time, so that they live on the stack.
    constexpr int Piece = 16;
    int column[Piece];
    double fx[Piece];
    const TrainGrid& g = train.nodes;
    for (int j0 = 0; j0 < columns; j0 += Piece) {
        int n = std::min(Piece, columns - j0);
        for (int j = 0; j < n; ++j) {
            TrainCell a = trainCell(train, {xs[j0 + j], 0, 0});
            column[j] = a.column, fx[j] = a.fx;
        }
        for (int i = 0; i < rows; ++i) {
            TrainCell a = trainCell(train, {0, ys[i], 0});
            int r = a.row;
            const double *lowX = g.x(r), *lowY = g.y(r), *lowZ = g.z(r);
            const double *highX = g.x(r + 1), *highY = g.y(r + 1), *highZ = g.z(r + 1);
            // As trainPoint: fx·((1 − fy)·low[c + 1] + fy·high[c + 1]) + (1 − fx)·((1 − fy)·low[c]
            // + fy·high[c]), component by component.
            auto sample = [fy = a.fy](double f, int c, const double* low, const double* high) {
                return f * ((1 - fy) * low[c + 1] + fy * high[c + 1]) +
                       (1 - f) * ((1 - fy) * low[c] + fy * high[c]);
            };
            int k = i * columns + j0;
            if (set) {
                for (int j = 0; j < n; ++j) {
                    px[k + j] = sample(fx[j], column[j], lowX, highX);
                    py[k + j] = sample(fx[j], column[j], lowY, highY);
                    pz[k + j] = sample(fx[j], column[j], lowZ, highZ);
                }
            } else {
                for (int j = 0; j < n; ++j) {
                    px[k + j] += sample(fx[j], column[j], lowX, highX);
                    py[k + j] += sample(fx[j], column[j], lowY, highY);
                    pz[k + j] += sample(fx[j], column[j], lowZ, highZ);
                }
            }
        }
    }
}

TrochoidCoefficients trochoidCoefficients(const WaveTrain& train, const WaveInstant& at) {
    TrochoidCoefficients c;
    c.shipX = at.ship.x;
    c.shipY = at.ship.y;
    c.rxx = train.rx.x;
    c.rxy = train.rx.y;
    c.ryx = train.ry.x;
    c.ryy = train.ry.y;
    c.axisX = train.axes().x.x;
    c.axisY = train.axes().x.y;
    c.travel = at.time * train.speed - train.start;
    c.halfTravel = 0.5 * c.travel;
    c.waveNumber = TwoPi / train.length;
    c.radius = 0.5 * train.height;
    c.groupFactor = at.groupFactor;
    c.crestTerm = Pi / train.crestScale;
    c.asymmetry = train.asymmetry;
    c.bulge = -c.waveNumber * SteepnessPerHeight * c.radius / train.length;
    c.regular = train.regular;
    return c;
}

TrochoidLattice trochoidLattice(const TrochoidCoefficients& c, double cellSize, double halfLength,
                                double rowOrigin) {
    // Point (i, j) is (cellSize·j − halfLength, cellSize·i − cellSize·rowOrigin) from the ship;
    // its train coordinates are affine in i and j.
    double gx0 = c.shipX - halfLength, gy0 = c.shipY - cellSize * rowOrigin;
    double lx0 = gx0 * c.rxx + gy0 * c.rxy, lxRow = cellSize * c.rxy, lxColumn = cellSize * c.rxx;
    double ly0 = gx0 * c.ryx + gy0 * c.ryy, lyRow = cellSize * c.ryy, lyColumn = cellSize * c.ryx;
    double k = c.waveNumber, d = c.groupFactor, w = c.crestTerm;
    TrochoidLattice l;
    l.phase = {k * (c.travel + lx0), k * lxRow, k * lxColumn};
    LatticeAngle u{k * (c.halfTravel + lx0) / d, k * lxRow / d, k * lxColumn / d};
    LatticeAngle v{ly0 * w, lyRow * w, lyColumn * w};
    l.sum = {u.base + v.base, u.perRow + v.perRow, u.perColumn + v.perColumn};
    l.difference = {u.base - v.base, u.perRow - v.perRow, u.perColumn - v.perColumn};
    return l;
}

}  // namespace zarnia
