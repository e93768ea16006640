// The sea surface as a grid of points, filled where and when it is read.
//
// In the theoretical sea a node is a pure function of the model time, its resting position and the
// ship's position; in the computational experiment it is a sample of the three train grids. A sea
// update therefore only records what it would compute (SeaFill); the nodes are computed per block
// of 8 × 8 when a block is first read after the update, so a sub-step costs in proportion to what
// the hull touches. A read returns exactly what a full fill at the update would have given, also
// when it comes later: the fill keeps the instant and the trains' coefficients of its update.
//
// The theoretical sea on its resting lattice takes the sines and cosines of the trochoids' angles
// from tables per row and per column (see trochoid_kernel.h); these are filled lazily too, per
// band of 8 rows or columns.
//
// Reading is safe from several threads at once (a block is computed by the first thread that needs
// it, the others wait for it). Updates (fill requests, lay, resize) are made by one thread while
// nobody reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/vector.h"
#include "sea/trochoid_kernel.h"
#include "sea/wave_train.h"

namespace zarnia {

// What the latest sea update puts into the grid.
struct SeaFill {
    enum Kind : std::uint8_t {
        Laid,         // the nodes hold what was written into them (nothing pending)
        Theoretical,  // the three trochoids at the recorded instant
        Sampled,      // bilinear samples of the three train grids
    };
    Kind kind = Laid;
    bool lagrangian = false;  // nodes are displaced particles, else fixed points with an elevation
    // Resting position of node (i, j): (cellSize·j − halfLength, cellSize·(i − rowOrigin), 0).
    double cellSize = 1, halfLength = 0, rowOrigin = 0;
    TrochoidCoefficients trochoids[3];  // Theoretical
    TrochoidLattice lattices[3];        // Theoretical: angles on the resting lattice
    const WaveTrain* trains[3] = {nullptr, nullptr, nullptr};  // Sampled
};

class SeaGrid {
  public:
    static constexpr int BlockSide = 8;  // nodes along each side of a lazily filled block

    SeaGrid() = default;
    ~SeaGrid();
    SeaGrid(const SeaGrid&) = delete;
    SeaGrid& operator=(const SeaGrid&) = delete;

    // Reallocates for rows × columns nodes, all zero and current.
    void resize(int rows, int columns);
    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }

    // Node (i, j), row i, column j, as the latest update gives it.
    const Point& operator()(int i, int j) const {
        ensureBlock((i / BlockSide) * blockColumns_ + j / BlockSide);
        return nodes_[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(j)];
    }
    // The four nodes of cell (i, j): (i, j), (i, j + 1), (i + 1, j) and (i + 1, j + 1), with the
    // blocks they lie in brought up to date; i + 1 and j + 1 must be nodes of the grid.
    struct Cell {
        const Point *corner, *right, *top, *far;
    };
    Cell cell(int i, int j) const {
        // Node indices are never negative: unsigned division is a shift.
        unsigned ui = static_cast<unsigned>(i), uj = static_cast<unsigned>(j);
        int block = static_cast<int>(ui / BlockSide) * blockColumns_ + static_cast<int>(uj / BlockSide);
        ensureBlock(block);
        bool lastRow = ui % BlockSide == BlockSide - 1, lastColumn = uj % BlockSide == BlockSide - 1;
        if (lastRow) ensureBlock(block + blockColumns_);
        if (lastColumn) ensureBlock(block + 1);
        if (lastRow && lastColumn) ensureBlock(block + blockColumns_ + 1);
        // The nodes lie row after row in one block: no row address to fetch first.
        const Point* row =
            nodes_ + (static_cast<std::size_t>(ui) * static_cast<std::size_t>(columns_) + uj);
        const Point* next = row + columns_;
        return {row, row + 1, next, next + 1};
    }
    // Brings every block up to the latest update (in parallel over block rows) and returns the
    // rows, table[i][j]; valid until the next update.
    const Point* const* complete() const;
    // How many blocks are current for the latest update; for tests and measurements.
    int currentBlocks() const;
    int blockCount() const { return blockRows_ * blockColumns_; }

    // Records a new update; nothing is computed until read. When the new fill reads the nodes'
    // own positions (fixed points) and the pending one moves them (particles), the pending fill
    // is completed first, so that the positions read are the ones a full fill would have left.
    void request(const SeaFill& fill);
    // Writes the resting positions of every node (z = 0) and drops the pending fill.
    void lay(double cellSize, double halfLength, double rowOrigin);
    // The pending fill.
    const SeaFill& fill() const { return fill_; }

  private:
    void ensureBlock(int block) const {
        if (stamps_[block].load(std::memory_order_acquire) != generation_) fillBlock(block);
    }
    void fillBlock(int block) const;
    void computeBlock(int block) const;
    // Runs compute once for the present generation under the given stamp (0 while computing).
    template <class Compute>
    void claim(std::atomic<std::uint32_t>& stamp, const Compute& compute) const;
    // The theoretical fill of a block from the angle tables, or point by point off the lattice.
    void theoreticalBlock(int i0, int i1, int j0, int j1) const;
    // Sines and cosines of the lattice angles for a band of rows or of columns.
    void rowBand(int band) const;
    void columnBand(int band) const;
    // Table of one train t, angle a (phase, sum, difference), sines (0) or cosines (1).
    double* rowTable(int t, int a, int kind) const {
        return rowTables_.get() + ((t * 3 + a) * 2 + kind) * static_cast<std::size_t>(rows_);
    }
    double* columnTable(int t, int a, int kind) const {
        return columnTables_.get() + ((t * 3 + a) * 2 + kind) * static_cast<std::size_t>(columns_);
    }

    Point* nodes_ = nullptr;           // rows × columns nodes, row after row
    std::unique_ptr<Point*[]> table_;  // the rows' addresses in it
    int rows_ = 0, columns_ = 0, blockRows_ = 0, blockColumns_ = 0;
    // Per block the generation of the update it was computed for; 0 while a thread computes it.
    std::unique_ptr<std::atomic<std::uint32_t>[]> stamps_;
    std::unique_ptr<std::atomic<std::uint32_t>[]> rowStamps_, columnStamps_;
    std::unique_ptr<double[]> rowTables_, columnTables_;
    std::uint32_t generation_ = 1;
    SeaFill fill_;
};

}  // namespace zarnia
