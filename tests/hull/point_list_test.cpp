// The growable point list: appending to a long list (a motion history of a ten-hour run) moves
// its storage only a few dozen times, and keeps little of it unused; a list that keeps only its
// last points indexes, walks and edits them as a list of those points alone.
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

TEST(PointList, KeepingTheLastPointsForgetsTheOldestAndReusesTheirStorage) {
    PointList list;
    list.keepLast(100);
    int growths = 0;
    for (int i = 0; i < 100000; ++i) {
        int capacity = list.capacity();
        list.append(Point{double(i), 0, 0});
        growths += list.capacity() != capacity;
        ASSERT_LE(list.count(), 100);
    }
    // Index 0 is the oldest point kept; negative indices count from the last, and clamp there.
    EXPECT_EQ(list.count(), 100);
    EXPECT_EQ(list[0].x, 99900);
    EXPECT_EQ(list.front().x, 99900);
    EXPECT_EQ(list[-1].x, 99999);
    EXPECT_EQ(list[-100].x, 99900);
    EXPECT_EQ(list[-500].x, 99900);
    EXPECT_EQ(list[500].x, 99999);
    double expected = 99900;
    for (const Point& p : list) EXPECT_EQ(p.x, expected++);
    EXPECT_EQ(expected, 100000);
    // The storage stays within three times the points kept: the forgotten points' room is
    // reused, so it grew only while it filled for the first time.
    EXPECT_LE(list.capacity(), 300);
    EXPECT_LE(growths, 3);

    // Edits count from the oldest point kept.
    list.remove(0);
    EXPECT_EQ(list[0].x, 99901);
    list.insert(1, Point{-1, 0, 0});
    EXPECT_EQ(list[1].x, -1);
    EXPECT_EQ(list.count(), 100);
    list.prepend(Point{-2, 0, 0});  // a hundred and one: the oldest, just prepended, goes
    EXPECT_EQ(list[0].x, 99901);
    // A shorter bound forgets at once; a longer one keeps what comes from now on.
    list.keepLast(10);
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(list[0].x, 99990);
    list.keepLast(20);
    list.append(Point{1e5, 0, 0});
    EXPECT_EQ(list.count(), 11);
    EXPECT_EQ(list[0].x, 99990);
    // Emptied, it starts again under its bound.
    list.clear();
    EXPECT_TRUE(list.empty());
    for (int i = 0; i < 30; ++i) list.append(Point{double(i), 0, 0});
    EXPECT_EQ(list.count(), 20);
    EXPECT_EQ(list[0].x, 10);
    EXPECT_EQ(list.kept(), 20);
}

}  // namespace
