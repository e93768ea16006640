// The growable point list: appending to a long list (a motion history of a ten-hour run) moves
// its storage only a few dozen times, and keeps little of it unused.
#include "hull/point_list.h"

#include <gtest/gtest.h>

namespace {

using zarnia::Point;
using zarnia::PointList;

TEST(PointList, AppendingGrowsTheStorageGeometrically) {
    PointList list;
    int moves = 0;
    const Point* storage = nullptr;
    // A ten-hour run: 36 000 s of sub-steps of 0.11785 s.
    constexpr int Entries = 305500;
    for (int i = 0; i < Entries; ++i) {
        list.append(Point{double(i), 0, 0});
        if (&list.front() != storage) {
            storage = &list.front();
            ++moves;
        }
    }
    EXPECT_EQ(list.count(), Entries);
    EXPECT_EQ(list[-1].x, Entries - 1);
    EXPECT_LE(moves, 30);  // a fixed step of 121 would move it 2 500 times
    EXPECT_LE(list.capacity(), Entries + Entries / 2 + PointList::Growth);
}

}  // namespace
