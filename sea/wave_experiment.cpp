#include "sea/wave_experiment.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sea/trochoid_kernel.h"
#include "sea/vector_clones.h"

namespace zarnia {

namespace {

// A ship faster than any hull's limit could ask for absurd splits; this many scheme steps per
// sub-step are enough for forty times the wave's own speed.
constexpr int MaxSchemeSteps = 64;

// Forward and backward neighbour offsets of a ring node along one axis (0 at the grid's edge),
// and their sum: +1 on the first line, −1 on the last, 0 between.
struct Sides {
    int forward, backward, sign;
};
Sides sides(int index, int cells) {
    int f = index < cells ? 1 : 0;
    int b = index >= 1 ? -1 : 0;
    return {f, b, f + b};
}
// 1/(forward − backward), the span being 1 or 2 nodes: the reciprocal is exact, so a product
// with it is the quotient to the bit, without a division.
double inverseSpan(const Sides& s) {
    return s.forward - s.backward == 2 ? 0.5 : 1.0;
}

// Calls node (index, i, j, x, y) for every node (i, j) of the ring of a grid of n × m cells
// (n, m ≥ 2) with its ring index and its neighbour offsets along x and y. The ring runs from
// node (0, 1) along row 0 to column n, down column n to row m, back along row m to column 0 and up
// column 0; the last index, 2(n + m) − 1, is (0, 0). The corners come first, then the nodes
// between them side by side: along a side the offsets are the same for every node, so that a side
// is a plain loop over a row or a column (the Eulerian ring's loops are vectorised).
template <class Node>
[[gnu::always_inline]] inline void forRing(int n, int m, const Node& node) {
    const Sides top = sides(0, m), bottom = sides(m, m), left = sides(0, n), right = sides(n, n);
    const Sides between{1, -1, 0};
    node(n - 1, 0, n, right, top);
    node(n + m - 1, m, n, right, bottom);
    node(2 * n + m - 1, m, 0, left, bottom);
    node(2 * (n + m) - 1, 0, 0, left, top);
    for (int j = 1; j < n; ++j) node(j - 1, 0, j, between, top);
    for (int i = 1; i < m; ++i) node(n + i - 1, i, n, right, between);
    for (int j = 1; j < n; ++j) node(2 * n + m - 1 - j, m, j, between, bottom);
    for (int i = 1; i < m; ++i) node(2 * (n + m) - 1 - i, i, 0, left, between);
}

// Working arrays of the ring, at least size values; the thread's own (one per Use), grown only with
// the largest ring.
enum RingUse { ChangeArrays, IncrementArrays };
template <RingUse Use>
double* ringArrays(std::size_t size) {
    thread_local std::vector<double> work;
    if (work.size() < size) work.resize(size);
    return work.data();
}

// The ring's increments, index by index, x, y and z one after the other. The boundary operations
// compute every increment from the values before the walk and only then add them all, so the
// order of the nodes is free.
double* ringIncrements(int count) {
    return ringArrays<IncrementArrays>(3 * static_cast<std::size_t>(count));
}

// The change of the theoretical displacement of every ring node between two instants, in ring
// order (index 0 … 2(n + m) − 1, the closing node (0, 0) last), x, y and z one after the other.
// The trochoid of all the ring's nodes is evaluated at once by the vector kernel; the arrays are
// the thread's own and grow only with the largest ring.
struct RingChange {
    const double *x, *y, *z;
};
RingChange ringChange(const WaveTrain& train, const WaveInstant& later,
                      const WaveInstant& earlier) {
    int n = train.columns, m = train.rows, count = 2 * (n + m);
    std::size_t size = static_cast<std::size_t>(count);
    double *x = ringArrays<ChangeArrays>(8 * size), *y = x + size, *later3 = y + size, *earlier3 = later3 + 3 * size;
    std::fill(later3, later3 + 6 * size, 0.0);  // the kernel adds to them
    forRing(n, m, [&](int index, int i, int j, const Sides&, const Sides&) {
        Point rest = trainRest(train, i, j);
        x[index] = rest.x, y[index] = rest.y;
    });
    addTrochoidBatch(trochoidCoefficients(train, later), count, x, y, later3, later3 + size,
                     later3 + 2 * size);
    addTrochoidBatch(trochoidCoefficients(train, earlier), count, x, y, earlier3, earlier3 + size,
                     earlier3 + 2 * size);
    // The change overwrites the earlier displacement.
    for (std::size_t k = 0; k < 3 * size; ++k) earlier3[k] = later3[k] - earlier3[k];
    return {earlier3, earlier3 + size, earlier3 + 2 * size};
}

}  // namespace

SchemeSplit splitSubStep(const WaveTrain& train, double subStep, const Point& shipStepBack) {
    // The ship's step along the train axis shifts the wave it meets by that distance over C.
    double b = subStep - dot(shipStepBack, train.axes().x) / train.speed;
    double steps = std::floor(std::fabs(b / subStep + 0.9));
    int count = steps >= 1 ? static_cast<int>(std::min<double>(steps, MaxSchemeSteps)) : 1;
    if (count > 1) return {count, subStep / count, b / count};
    return {1, subStep, b};
}

void eulerBoundary(WaveTrain& train, const WaveInstant& at, double h, double r) {
    int n = train.columns, m = train.rows;
    TrainGrid& eta = train.nodes;
    double ex = train.axes().x.x, ey = train.axes().x.y, ds = train.step;
    RingChange change = ringChange(train, at.at(at.time + h / 8), at.at(at.time - h / 8));
    double* increment = ringIncrements(2 * (n + m));
    forRing(n, m, [&](int index, int i, int j, const Sides& x, const Sides& y) {
        // The theoretical change of elevation over h.
        double c = 4 * change.z[index];
        double gx =
            (eta.z(i)[j + x.forward] - eta.z(i)[j + x.backward]) / (ds * (x.forward - x.backward));
        double gy =
            (eta.z(i + y.forward)[j] - eta.z(i + y.backward)[j]) / (ds * (y.forward - y.backward));
        increment[index] = c + x.sign * (gx - c * ex * r / h) + y.sign * (gy - c * ey * r / h);
    });
    forRing(n, m, [&](int index, int i, int j, const Sides&, const Sides&) {
        eta.z(i)[j] += increment[index];
    });
}

void lagrangeBoundary(WaveTrain& train, const WaveInstant& at, double h, double r,
                      double timeDivisor) {
    int n = train.columns, m = train.rows;
    TrainGrid& node = train.nodes;
    double ex = train.axes().x.x, ey = train.axes().x.y, ds = train.step;
    double d = timeDivisor;
    double f = train.speed * d * h / ((d + 1) * ds);
    RingChange change = ringChange(train, at.at(at.time + h / 6), at.at(at.time - h / 6));
    const double alongX = r * ex / h, alongY = r * ey / h;
    int count = 2 * (n + m);
    double* incrementX = ringIncrements(count);
    double* incrementY = incrementX + count;
    double* incrementZ = incrementY + count;
    forRing(n, m, [&](int index, int i, int j, const Sides& x, const Sides& y) {
        // Stretch of the particle spacing against the resting step, along each axis.
        Point dx = (node.at(i, j + x.forward) - node.at(i, j + x.backward)) * inverseSpan(x);
        dx.x -= ds;
        dx = f * dx;
        Point dy = (node.at(i + y.forward, j) - node.at(i + y.backward, j)) * inverseSpan(y);
        dy.y -= ds;
        dy = f * dy;
        // The theoretical displacement over h.
        Point p = 3 * Point{change.x[index], change.y[index], change.z[index]};
        dx -= p * alongX;
        dy -= p * alongY;
        p = {p.x * ex, p.x * ey, p.z};
        Point increment = p + x.sign * dx + y.sign * dy;
        incrementX[index] = increment.x, incrementY[index] = increment.y;
        incrementZ[index] = increment.z;
    });
    forRing(n, m, [&](int index, int i, int j, const Sides&, const Sides&) {
        node.add(i, j, {incrementX[index], incrementY[index], incrementZ[index]});
    });
}

// The interior update is two passes over the grid: the elevations (positions) from the face
// velocities (flows), then the velocities (flows) from the new elevations (positions). Within a
// pass every node's new value depends only on values that pass does not change, so the nodes of
// a pass may be taken in any order. The passes run interleaved, row by row, so that the rows in
// use stay in the cache: row i of the first pass reads rows i and i + 1 of the values the second
// pass writes, and row i − 1 of the second pass, which follows it, reads the first pass's rows
// i − 2 and i − 1; each value is the same as after two whole passes.
//
// Each component of a grid row is a run of its own (TrainGrid), so a row update is a handful of
// loops over separate arrays, which the restrict-qualified parameters of the row functions below
// tell the compiler; it vectorises them along the row. Every value is computed with the same
// operations in the same order as node by node, so the results do not depend on the vector width.
// The row functions are inlined into the two interior updates, whose clones for the wider
// instruction sets are chosen at load time.
#define ZARNIA_ROW [[gnu::always_inline]] inline

namespace {

// Eulerian continuity on one row (columns 1 … n − 1): the elevation follows the divergence of
// the face velocities of the row and of the row above.
ZARNIA_ROW void eulerContinuityRow(int n, double cEta, double* __restrict eta,
                                   const double* __restrict u, const double* __restrict v,
                                   const double* __restrict vAbove) {
    for (int j = 1; j <= n - 1; ++j) eta[j] += cEta * (u[j] + v[j] - u[j + 1] - vAbove[j]);
}

// Eulerian momentum on one row: the face velocities follow the slope of the elevation; the
// velocity across the rows only where there is a row below.
ZARNIA_ROW void eulerMomentumRow(int n, double cu, double* __restrict u, double* __restrict v,
                                 const double* __restrict eta, const double* __restrict etaBelow) {
    if (etaBelow)
        for (int j = 0; j <= n; ++j) v[j] += cu * (etaBelow[j] - eta[j]);
    for (int j = 1; j <= n; ++j) u[j] += cu * (eta[j - 1] - eta[j]);
}

// Lagrangian positions of one row (columns 1 … n − 1) from the flows of the row and the row above.
ZARNIA_ROW void lagrangeNodeRow(int n, double cEta, double* __restrict x, double* __restrict y,
                                double* __restrict z, const double* __restrict fx,
                                const double* __restrict fy, const double* __restrict fz,
                                const double* __restrict fyAbove,
                                const double* __restrict fzAbove) {
    for (int j = 1; j <= n - 1; ++j) {
        z[j] += cEta * (fx[j] + fy[j] - fx[j + 1] - fyAbove[j]);
        y[j] += cEta * (fz[j] - fzAbove[j]);
        x[j] += cEta * (fz[j] - fz[j + 1]);
    }
}

// Lagrangian flows of one row from the positions of the row and the row below.
ZARNIA_ROW void lagrangeFlowRow(int n, double cu, double ds2, double* __restrict fx,
                                double* __restrict fy, double* __restrict fz,
                                const double* __restrict x, const double* __restrict y,
                                const double* __restrict z, const double* __restrict yBelow,
                                const double* __restrict zBelow) {
    fy[0] += cu * (zBelow[0] - z[0]);
    for (int j = 1; j <= n; ++j) {
        // Compression of the cell against its resting size.
        fz[j] += cu * (ds2 + x[j - 1] + yBelow[j] - x[j] - y[j]);
        fy[j] += cu * (zBelow[j] - z[j]);
        fx[j] += cu * (z[j - 1] - z[j]);
    }
}

// Row 0 of the Lagrangian flows: only the x flow, from the elevation along the row.
ZARNIA_ROW void lagrangeFirstFlowRow(int n, double cu, double* __restrict fx,
                                     const double* __restrict z) {
    for (int j = 1; j <= n; ++j) fx[j] += cu * (z[j - 1] - z[j]);
}

}  // namespace

ZARNIA_TARGET_CLONES
void eulerInterior(WaveTrain& train, double r) {
    int n = train.columns, m = train.rows;
    TrainGrid& g = train.nodes;  // (u, v, η)
    double cEta = train.speed * r / (train.frequency * train.step);
    double cu = train.frequency * train.speed * r / train.step;
    for (int k = 1; k <= m + 1; ++k) {
        if (k <= m - 1) eulerContinuityRow(n, cEta, g.z(k), g.x(k), g.y(k), g.y(k + 1));
        int i = k - 1;
        eulerMomentumRow(n, cu, g.x(i), g.y(i), g.z(i), i >= 1 ? g.z(i - 1) : nullptr);
    }
}

ZARNIA_TARGET_CLONES
void lagrangeInterior(WaveTrain& train, double r) {
    int n = train.columns, m = train.rows;
    TrainGrid& N = train.nodes;
    TrainGrid& F = train.flows;
    double cEta = train.speed * r / (train.frequency * train.step);
    double cu = train.frequency * train.speed * r / train.step;
    double ds2 = 2 * train.step;
    for (int k = 1; k <= m + 1; ++k) {
        if (k <= m - 1)
            lagrangeNodeRow(n, cEta, N.x(k), N.y(k), N.z(k), F.x(k), F.y(k), F.z(k), F.y(k + 1),
                            F.z(k + 1));
        int i = k - 1;
        if (i == 0)
            lagrangeFirstFlowRow(n, cu, F.x(0), N.z(0));
        else
            lagrangeFlowRow(n, cu, ds2, F.x(i), F.y(i), F.z(i), N.x(i), N.y(i), N.z(i), N.y(i - 1),
                            N.z(i - 1));
    }
}

void advanceTrain(WaveTrain& train, const SchemeSettings& settings, const WaveInstant& at,
                  const Point& s) {
    if (train.nodes.empty()) return;
    if (settings.lagrangian && train.flows.empty())
        train.flows.reset(train.rows + 1, train.columns + 1);
    SchemeSplit split = splitSubStep(train, settings.subStep, s);
    for (int q = 1; q <= split.count; ++q) {
        WaveInstant t = at.at(at.time + q * split.h);
        if (settings.lagrangian) {
            lagrangeBoundary(train, t, split.h, split.r, settings.timeDivisor);
            lagrangeInterior(train, split.r);
        } else {
            eulerBoundary(train, t, split.h, split.r);
            eulerInterior(train, split.r);
        }
    }
}

}  // namespace zarnia
