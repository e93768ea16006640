/*
 * Allocates the nodes of the sea surface and computes them block by block on first read. request
 * stores a fill and raises the generation, which leaves the blocks' stamps behind; a reader that
 * meets such a stamp goes through fillBlock and claim to computeBlock, which runs the stored fill
 * for that block alone. The sine and cosine bands follow the same stamps and generation. The fill,
 * the generation and the arrays must not change while another thread reads.
 */
#include "sea/sea_grid.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "console/memory.h"

namespace zarnia {

SeaGrid::~SeaGrid() {
    nodes_ = allocate<Point>(0, nodes_);
}

void SeaGrid::resize(int rows, int columns) {
    if (rows < 0) rows = 0;
    if (columns < 0) columns = 0;
    nodes_ = allocate<Point>(0, nodes_);
    table_.reset();
    if (rows > 0 && columns > 0) {
        std::size_t width = static_cast<std::size_t>(columns);
        nodes_ = allocate<Point>(static_cast<std::size_t>(rows) * width * sizeof(Point), nullptr);
        table_ = std::make_unique<Point*[]>(static_cast<std::size_t>(rows));
        for (std::size_t i = 0; i < static_cast<std::size_t>(rows); ++i)
            table_[i] = nodes_ + i * width;
    }
    rows_ = rows;
    columns_ = columns;
    // Rounded up so that a partial block counts: 20 rows give (20 + 7) / 8 = 3 block rows, the
    // last holding rows 16 to 19.
    blockRows_ = (rows + BlockSide - 1) / BlockSide;
    blockColumns_ = (columns + BlockSide - 1) / BlockSide;
    int blocks = blockRows_ * blockColumns_;
    stamps_ = std::make_unique<std::atomic<std::uint32_t>[]>(static_cast<std::size_t>(blocks));
    // The new zero nodes count as computed: current stamps and the Laid fill set below keep a read
    // from running a fill requested before the resize.
    for (int b = 0; b < blocks; ++b) stamps_[b].store(generation_, std::memory_order_relaxed);
    rowStamps_ =
        std::make_unique<std::atomic<std::uint32_t>[]>(static_cast<std::size_t>(blockRows_));
    columnStamps_ =
        std::make_unique<std::atomic<std::uint32_t>[]>(static_cast<std::size_t>(blockColumns_));
    for (int b = 0; b < blockRows_; ++b)
        rowStamps_[b].store(generation_, std::memory_order_relaxed);
    for (int b = 0; b < blockColumns_; ++b)
        columnStamps_[b].store(generation_, std::memory_order_relaxed);
    // Sines and cosines of three angles for three trains.
    rowTables_ = std::make_unique<double[]>(18 * static_cast<std::size_t>(rows));
    columnTables_ = std::make_unique<double[]>(18 * static_cast<std::size_t>(columns));
    fill_ = SeaFill{};
}

const Point* const* SeaGrid::complete() const {
    // Bands of 8 rows are handed out one at a time, so a thread the system holds back delays the
    // fill by one band at most; a block already read is not computed again.
#pragma omp parallel for schedule(dynamic, 1)
    for (int band = 0; band < blockRows_; ++band)
        for (int b = band * blockColumns_; b < (band + 1) * blockColumns_; ++b) ensureBlock(b);
    return table_.get();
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
    // Must come before fill_ and generation_ change, since computeBlock works from the stored fill
    // and claim stamps with the present generation.
    if (readsPositions && movesPositions) complete();
    fill_ = fill;
    // 0 is reserved for a stamp under computation, so a counter that wraps goes on at 1.
    if (++generation_ == 0) generation_ = 1;
}

void SeaGrid::lay(double cellSize, double halfLength, double rowOrigin) {
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j)
            table_[i][j] = {j * cellSize - halfLength, (i - rowOrigin) * cellSize, 0};
    fill_ = SeaFill{};
    // The generation stays the same; stamping the blocks with it is enough to cancel a fill they
    // were still waiting for.
    for (int b = 0; b < blockRows_ * blockColumns_; ++b)
        stamps_[b].store(generation_, std::memory_order_release);
}

template <class Compute>
void SeaGrid::claim(std::atomic<std::uint32_t>& stamp, const Compute& compute) const {
    std::uint32_t seen = stamp.load(std::memory_order_acquire);
    while (seen != generation_) {
        if (seen == 0) {
            // Another thread computes it: wait for it.
            std::this_thread::yield();
            seen = stamp.load(std::memory_order_acquire);
            continue;
        }
        // Swapping the old stamp for 0 lets one thread win. A failed exchange, even a spurious
        // one, reloads seen, and the loop tests the stamp again.
        if (stamp.compare_exchange_weak(seen, 0, std::memory_order_acquire,
                                        std::memory_order_acquire)) {
            compute();
            // Release pairs with the acquire loads here and in ensureBlock: a thread that sees the
            // new stamp also sees the values compute wrote.
            stamp.store(generation_, std::memory_order_release);
            return;
        }
    }
}

void SeaGrid::fillBlock(int block) const {
    claim(stamps_[block], [&] { computeBlock(block); });
}

void SeaGrid::rowBand(int band) const {
    int first = band * BlockSide, n = std::min(BlockSide, rows_ - first);
    for (int t = 0; t < 3; ++t) {
        const TrochoidLattice& l = fill_.lattices[t];
        const LatticeAngle* angles[3] = {&l.phase, &l.sum, &l.difference};
        for (int a = 0; a < 3; ++a)
            latticeSinCos(angles[a]->base, angles[a]->perRow, first, n, rowTable(t, a, 0) + first,
                          rowTable(t, a, 1) + first);
    }
}

void SeaGrid::columnBand(int band) const {
    int first = band * BlockSide, n = std::min(BlockSide, columns_ - first);
    for (int t = 0; t < 3; ++t) {
        const TrochoidLattice& l = fill_.lattices[t];
        const LatticeAngle* angles[3] = {&l.phase, &l.sum, &l.difference};
        // The base goes into the row half alone and the columns start from 0, so it is counted
        // once when the two halves of a node's angle are combined.
        for (int a = 0; a < 3; ++a)
            latticeSinCos(0, angles[a]->perColumn, first, n, columnTable(t, a, 0) + first,
                          columnTable(t, a, 1) + first);
    }
}

void SeaGrid::theoreticalBlock(int i0, int i1, int j0, int j1) const {
    const SeaFill& f = fill_;
    constexpr int N = BlockSide * BlockSide;
    alignas(64) double x[N], y[N], dx[N], dy[N], dz[N];
    int rows = i1 - i0, columns = j1 - j0;
    // Zeroed by the library's memset (the size is not a constant, so the compiler calls it): an
    // inline string store is slow for blocks this small.
    std::size_t bytes = static_cast<std::size_t>(rows * columns) * sizeof(double);
    std::memset(dx, 0, bytes);
    std::memset(dy, 0, bytes);
    std::memset(dz, 0, bytes);
    // Particles start from the resting lattice; fixed points are where they are, normally on it.
    alignas(64) double latticeX[BlockSide];
    for (int j = 0; j < columns; ++j) latticeX[j] = f.cellSize * (j0 + j) - f.halfLength;
    for (int i = 0, n = 0; i < rows; ++i) {
        double latticeY = f.cellSize * (i0 + i - f.rowOrigin);
        for (int j = 0; j < columns; ++j, ++n) x[n] = latticeX[j], y[n] = latticeY;
    }
    // The comparison is exact because lay forms positions by the same arithmetic. One node off the
    // lattice, as after a particle fill, sends the whole block to the point-by-point path, since
    // the tables hold lattice angles only.
    bool onLattice = true;
    if (!f.lagrangian)
        for (int i = 0, n = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j, ++n) {
                const Point& p = table_[i0 + i][j0 + j];
                onLattice = onLattice && p.x == x[n] && p.y == y[n];
                x[n] = p.x, y[n] = p.y;
            }
    if (onLattice) {
        // Blocks side by side share a row band, and blocks above one another a column band, so the
        // first to arrive computes it. The band functions claim nothing themselves, so a thread
        // that holds a block can wait here without a circular wait.
        claim(rowStamps_[i0 / BlockSide], [&] { rowBand(i0 / BlockSide); });
        claim(columnStamps_[j0 / BlockSide], [&] { columnBand(j0 / BlockSide); });
        for (int t = 0; t < 3; ++t) {
            AngleSlice angle[3];
            for (int a = 0; a < 3; ++a)
                angle[a] = {rowTable(t, a, 0) + i0, rowTable(t, a, 1) + i0,
                            columnTable(t, a, 0) + j0, columnTable(t, a, 1) + j0};
            addTrochoidLattice(f.trochoids[t], rows, columns, x, y, angle[0], angle[1], angle[2],
                               dx, dy, dz);
        }
    } else {
        for (const TrochoidCoefficients& c : f.trochoids)
            addTrochoidBatch(c, rows * columns, x, y, dx, dy, dz);
    }
    for (int i = 0, n = 0; i < rows; ++i) {
        Point* row = table_[i0 + i] + j0;
        // Particles are replaced whole; fixed points take only the elevation, and the horizontal
        // displacements are dropped.
        if (f.lagrangian)
            for (int j = 0; j < columns; ++j, ++n) row[j] = {x[n] + dx[n], y[n] + dy[n], dz[n]};
        else
            for (int j = 0; j < columns; ++j, ++n) row[j].z = dz[n];
    }
}

void SeaGrid::computeBlock(int block) const {
    // With 3 block columns, block 7 is block row 2, block column 1, so it starts at node (16, 8).
    // A Laid fill matches no branch below and leaves the nodes alone.
    int i0 = block / blockColumns_ * BlockSide, j0 = block % blockColumns_ * BlockSide;
    int i1 = std::min(i0 + BlockSide, rows_), j1 = std::min(j0 + BlockSide, columns_);
    const SeaFill& f = fill_;
    if (f.kind == SeaFill::Theoretical) {
        theoreticalBlock(i0, i1, j0, j1);
    } else if (f.kind == SeaFill::Sampled && f.lagrangian) {
        // Particles: the three trains' samples at the node's resting lattice point s, summed as
        // a + b + c − 2s. The lattice lets each train find its cells once per row and column.
        constexpr int N = BlockSide * BlockSide;
        alignas(64) double xs[BlockSide], ys[BlockSide], px[N], py[N], pz[N];
        int rows = i1 - i0, columns = j1 - j0;
        for (int j = 0; j < columns; ++j) xs[j] = f.cellSize * (j0 + j) - f.halfLength;
        for (int i = 0; i < rows; ++i) ys[i] = f.cellSize * (i0 + i - f.rowOrigin);
        // The sums start uninitialised, so the flag t == 0 has to mark the first train.
        for (int t = 0; t < 3; ++t) trainPoints(*f.trains[t], rows, columns, xs, ys, t == 0, px, py, pz);
        for (int i = 0, n = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j, ++n) {
                // Each sample already contains s, so two of the three copies come off: at x = 10
                // with shifts 0.5, −0.2 and 0.1, 10.5 + 9.8 + 10.1 − 20 = 10.4.
                Point s{xs[j], ys[i], 0};
                table_[i0 + i][j0 + j] = Point{px[n], py[n], pz[n]} - 2 * s;
            }
    } else if (f.kind == SeaFill::Sampled) {
        // Fixed points: the elevation under each node where it stands.
        const WaveTrain &a = *f.trains[0], &b = *f.trains[1], &c = *f.trains[2];
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j) {
                // Only z is written, so the position the levels are sampled at survives for the
                // next fill.
                Point& node = table_[i][j];
                node.z = trainLevel(a, node) + trainLevel(b, node) + trainLevel(c, node);
            }
    }
}

}  // namespace zarnia
