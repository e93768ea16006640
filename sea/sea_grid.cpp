#include "sea/sea_grid.h"

#include <algorithm>
#include <thread>

#include "console/memory.h"

namespace zarnia {

SeaGrid::~SeaGrid() { table_ = allocateRows<Point>(0, 0, table_); }

void SeaGrid::resize(int rows, int columns) {
    if (rows < 0) rows = 0;
    if (columns < 0) columns = 0;
    table_ = allocateRows<Point>(0, 0, table_);
    if (rows > 0 && columns > 0)
        table_ = allocateRows<Point>(static_cast<std::size_t>(rows),
                                     static_cast<std::size_t>(columns) * sizeof(Point), nullptr);
    rows_ = rows;
    columns_ = columns;
    blockRows_ = (rows + BlockSide - 1) / BlockSide;
    blockColumns_ = (columns + BlockSide - 1) / BlockSide;
    int blocks = blockRows_ * blockColumns_;
    stamps_ = std::make_unique<std::atomic<std::uint32_t>[]>(static_cast<std::size_t>(blocks));
    for (int b = 0; b < blocks; ++b) stamps_[b].store(generation_, std::memory_order_relaxed);
    fill_ = SeaFill{};
}

const Point* const* SeaGrid::complete() const {
    int blocks = blockRows_ * blockColumns_;
    // Blocks are numbered row by row: the static schedule gives each thread a band of rows.
#pragma omp parallel for schedule(static)
    for (int b = 0; b < blocks; ++b) ensureBlock(b);
    return table_;
}

int SeaGrid::currentBlocks() const {
    int count = 0;
    for (int b = 0; b < blockRows_ * blockColumns_; ++b)
        count += stamps_[b].load(std::memory_order_acquire) == generation_;
    return count;
}

void SeaGrid::request(const SeaFill& fill) {
    bool readsPositions = fill.kind != SeaFill::Laid && !fill.lagrangian;
    bool movesPositions = fill_.kind != SeaFill::Laid && fill_.lagrangian;
    if (readsPositions && movesPositions) complete();
    fill_ = fill;
    if (++generation_ == 0) generation_ = 1;
}

void SeaGrid::lay(double cellSize, double halfLength, double rowOrigin) {
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j)
            table_[i][j] = {j * cellSize - halfLength, (i - rowOrigin) * cellSize, 0};
    fill_ = SeaFill{};
    for (int b = 0; b < blockRows_ * blockColumns_; ++b)
        stamps_[b].store(generation_, std::memory_order_release);
}

void SeaGrid::fillBlock(int block) const {
    std::atomic<std::uint32_t>& stamp = stamps_[block];
    std::uint32_t seen = stamp.load(std::memory_order_acquire);
    while (seen != generation_) {
        if (seen == 0) {
            // Another thread computes this block: wait for it.
            std::this_thread::yield();
            seen = stamp.load(std::memory_order_acquire);
            continue;
        }
        if (stamp.compare_exchange_weak(seen, 0, std::memory_order_acquire,
                                        std::memory_order_acquire)) {
            computeBlock(block);
            stamp.store(generation_, std::memory_order_release);
            return;
        }
    }
}

void SeaGrid::computeBlock(int block) const {
    int i0 = block / blockColumns_ * BlockSide, j0 = block % blockColumns_ * BlockSide;
    int i1 = std::min(i0 + BlockSide, rows_), j1 = std::min(j0 + BlockSide, columns_);
    const SeaFill& f = fill_;
    if (f.kind == SeaFill::Theoretical) {
        constexpr int N = BlockSide * BlockSide;
        alignas(64) double x[N], y[N], dx[N] = {}, dy[N] = {}, dz[N] = {};
        int n = 0;
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j, ++n) {
                if (f.lagrangian) {
                    x[n] = f.cellSize * j - f.halfLength;
                    y[n] = f.cellSize * (i - f.rowOrigin);
                } else {
                    x[n] = table_[i][j].x;
                    y[n] = table_[i][j].y;
                }
            }
        for (const TrochoidCoefficients& c : f.trochoids) addTrochoidBatch(c, n, x, y, dx, dy, dz);
        n = 0;
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j, ++n) {
                if (f.lagrangian)
                    table_[i][j] = {x[n] + dx[n], y[n] + dy[n], dz[n]};
                else
                    table_[i][j].z = dz[n];
            }
    } else if (f.kind == SeaFill::Sampled) {
        const WaveTrain &a = *f.trains[0], &b = *f.trains[1], &c = *f.trains[2];
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j) {
                Point& node = table_[i][j];
                if (f.lagrangian) {
                    Point s{f.cellSize * j - f.halfLength, f.cellSize * (i - f.rowOrigin), 0};
                    node = trainPoint(a, s) + trainPoint(b, s) + trainPoint(c, s) - 2 * s;
                } else {
                    node.z = trainLevel(a, node) + trainLevel(b, node) + trainLevel(c, node);
                }
            }
    }
}

}  // namespace zarnia
