#include "sea/wave_experiment.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "console/memory.h"

namespace zarnia {

namespace {

// A ship faster than any hull's limit could ask for absurd splits; this many scheme steps per
// sub-step are enough for forty times the wave's own speed.
constexpr int MaxSchemeSteps = 64;

// Runs body (begin, end) on contiguous blocks of first … last (inclusive), ⌈N/n⌉ indices for each
// of the n threads of a parallel region (one thread when the region is nested).
template <class Body>
void forBlocks(int first, int last, const Body& body) {
    int count = last - first + 1;
    if (count <= 0) return;
#pragma omp parallel
    {
        int threads = omp_get_num_threads(), thread = omp_get_thread_num();
        int size = (count + threads - 1) / threads;
        int begin = first + thread * size;
        int end = std::min(begin + size, last + 1);
        if (begin < end) body(begin, end);
    }
}

// Node (i, j) of the ring: 0 is (0, 1), then along row 0 to column n, down column n to row m,
// back along row m to column 0 and up column 0; the last, 2(n + m) − 1, is (0, 0).
void ringNode(int index, int n, int m, int& i, int& j) {
    if (index < n) {
        i = 0, j = index + 1;
    } else if (index < n + m) {
        i = index - n + 1, j = n;
    } else if (index < 2 * n + m) {
        i = m, j = n - (index - n - m + 1);
    } else {
        i = m - (index - 2 * n - m + 1), j = 0;
    }
}

// Walks the ring: increment (i, j) gives a node's increment from the present values, apply (i, j,
// increment) adds it. Each increment is applied only after the next node's has been computed, and
// the closing node's, computed first, at the very end, so every increment sees the values from
// before the walk. No storage beyond two increments.
template <class T, class Increment, class Apply>
void walkRing(int n, int m, const Increment& increment, const Apply& apply) {
    T closing = increment(0, 0);
    int last = 2 * (n + m) - 1;
    int pi = 0, pj = 0;
    T pending{};
    for (int index = 0; index < last; ++index) {
        int i, j;
        ringNode(index, n, m, i, j);
        T value = increment(i, j);
        if (index > 0) apply(pi, pj, pending);
        pending = value, pi = i, pj = j;
    }
    if (last > 0) apply(pi, pj, pending);
    apply(0, 0, closing);
}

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
    Point** eta = train.nodes;
    double ex = train.axes().x.x, ey = train.axes().x.y, ds = train.step;
    WaveInstant later = at.at(at.time + h / 8), earlier = at.at(at.time - h / 8);
    auto increment = [&](int i, int j) {
        Sides x = sides(j, n), y = sides(i, m);
        // The theoretical change of elevation over h.
        double c = 4 * (trainNode(train, later, i, j).z - trainNode(train, earlier, i, j).z);
        double gx =
            (eta[i][j + x.forward].z - eta[i][j + x.backward].z) / (ds * (x.forward - x.backward));
        double gy =
            (eta[i + y.forward][j].z - eta[i + y.backward][j].z) / (ds * (y.forward - y.backward));
        return c + x.sign * (gx - c * ex * r / h) + y.sign * (gy - c * ey * r / h);
    };
    auto apply = [&](int i, int j, double d) { eta[i][j].z += d; };
    walkRing<double>(n, m, increment, apply);
}

void lagrangeBoundary(WaveTrain& train, const WaveInstant& at, double h, double r,
                      double timeDivisor) {
    int n = train.columns, m = train.rows;
    Point** node = train.nodes;
    double ex = train.axes().x.x, ey = train.axes().x.y, ds = train.step;
    double d = timeDivisor;
    double f = train.speed * d * h / ((d + 1) * ds);
    WaveInstant later = at.at(at.time + h / 6), earlier = at.at(at.time - h / 6);
    auto increment = [&](int i, int j) {
        Sides x = sides(j, n), y = sides(i, m);
        // Stretch of the particle spacing against the resting step, along each axis.
        Point dx = (node[i][j + x.forward] - node[i][j + x.backward]) / (x.forward - x.backward);
        dx.x -= ds;
        dx = f * dx;
        Point dy = (node[i + y.forward][j] - node[i + y.backward][j]) / (y.forward - y.backward);
        dy.y -= ds;
        dy = f * dy;
        // The theoretical displacement over h.
        Point p = 3 * (trainNode(train, later, i, j) - trainNode(train, earlier, i, j));
        dx -= p * (r * ex / h);
        dy -= p * (r * ey / h);
        p = {p.x * ex, p.x * ey, p.z};
        return p + x.sign * dx + y.sign * dy;
    };
    auto apply = [&](int i, int j, const Point& inc) { node[i][j] += inc; };
    walkRing<Point>(n, m, increment, apply);
}

void eulerInterior(WaveTrain& train, double r) {
    int n = train.columns, m = train.rows;
    Point** g = train.nodes;  // (u, v, η)
    double cEta = train.speed * r / (train.frequency * train.step);
    // Continuity: the elevation follows the divergence of the face velocities.
    forBlocks(1, n - 1, [&](int begin, int end) {
        for (int i = 1; i <= m - 1; ++i)
            for (int j = begin; j < end; ++j)
                g[i][j].z += cEta * (g[i][j].x + g[i][j].y - g[i][j + 1].x - g[i + 1][j].y);
    });
    double cu = train.frequency * train.speed * r / train.step;
    // Momentum: the face velocities follow the slope of the elevation.
    forBlocks(0, n, [&](int begin, int end) {
        for (int i = 0; i <= m; ++i)
            for (int j = begin; j < end; ++j) {
                if (i >= 1) g[i][j].y += cu * (g[i - 1][j].z - g[i][j].z);
                if (j >= 1) g[i][j].x += cu * (g[i][j - 1].z - g[i][j].z);
            }
    });
}

void lagrangeInterior(WaveTrain& train, double r) {
    int n = train.columns, m = train.rows;
    Point** N = train.nodes;
    Point** F = train.flows;
    double cEta = train.speed * r / (train.frequency * train.step);
    forBlocks(1, m - 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            for (int j = 1; j <= n - 1; ++j) {
                N[i][j].z += cEta * (F[i][j].x + F[i][j].y - F[i][j + 1].x - F[i + 1][j].y);
                N[i][j].y += cEta * (F[i][j].z - F[i + 1][j].z);
                N[i][j].x += cEta * (F[i][j].z - F[i][j + 1].z);
            }
    });
    double cu = train.frequency * train.speed * r / train.step;
    double ds2 = 2 * train.step;
    forBlocks(0, m, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            for (int j = 0; j <= n; ++j) {
                // Compression of the cell against its resting size.
                if (i >= 1 && j >= 1)
                    F[i][j].z += cu * (ds2 + N[i][j - 1].x + N[i - 1][j].y - N[i][j].x - N[i][j].y);
                if (i >= 1) F[i][j].y += cu * (N[i - 1][j].z - N[i][j].z);
                if (j >= 1) F[i][j].x += cu * (N[i][j - 1].z - N[i][j].z);
            }
    });
}

void advanceTrain(WaveTrain& train, const SchemeSettings& settings, const WaveInstant& at,
                  const Point& s) {
    if (!train.nodes) return;
    if (settings.lagrangian && !train.flows) {
        std::size_t rowBytes = static_cast<std::size_t>(train.columns + 1) * sizeof(Point);
        train.flows =
            allocateRows<Point>(static_cast<std::size_t>(train.rows + 1), rowBytes, nullptr);
    }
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
