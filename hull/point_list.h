// A growable sequence of points: every polyline of the hull (frames, outlines, waterline, tracks).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "geometry/vector.h"

namespace zarnia {

class PointList {
  public:
    // Full storage grows by half its count, and by at least this many points: appending stays
    // cheap however long a list (a motion history of a long run) gets, and at most a third of
    // the storage lies unused.
    static constexpr int Growth = 121;

    int count() const { return static_cast<int>(points_.size()); }
    // Points the storage holds before it must grow.
    int capacity() const { return static_cast<int>(points_.capacity()); }
    bool empty() const { return points_.empty(); }
    void clear() { points_.clear(); }
    // Frees the storage too.
    void release() { std::vector<Point>().swap(points_); }

    // Element i; a negative index counts from the end (−1 the last), and the index is then
    // clamped into 0 … count − 1. The list must not be empty.
    Point& operator[](int i) { return points_[static_cast<std::size_t>(clampIndex(i))]; }
    const Point& operator[](int i) const {
        return points_[static_cast<std::size_t>(clampIndex(i))];
    }
    Point& front() { return points_.front(); }
    Point& back() { return points_.back(); }
    const Point& front() const { return points_.front(); }
    const Point& back() const { return points_.back(); }

    // Inserts a copy of p before position i (clamped into 0 … count).
    void insert(int i, const Point& p) {
        if (points_.size() == points_.capacity())
            points_.reserve(points_.size() + std::max<std::size_t>(Growth, points_.size() / 2));
        i = std::clamp(i, 0, count());
        points_.insert(points_.begin() + i, p);
    }
    // Inserts the points first … last (exclusive) before position i (clamped into 0 … count), in
    // one move of the later points.
    template <class It>
    void insert(int i, It first, It last) {
        i = std::clamp(i, 0, count());
        std::size_t added = static_cast<std::size_t>(std::distance(first, last));
        if (points_.size() + added > points_.capacity())
            points_.reserve(points_.size() +
                            std::max({added, static_cast<std::size_t>(Growth), points_.size() / 2}));
        points_.insert(points_.begin() + i, first, last);
    }
    void prepend(const Point& p) { insert(0, p); }
    void append(const Point& p) { insert(count(), p); }
    // Removes the point at i; ignored when i is out of range.
    void remove(int i) {
        if (i >= 0 && i < count()) points_.erase(points_.begin() + i);
    }

    std::vector<Point>::iterator begin() { return points_.begin(); }
    std::vector<Point>::iterator end() { return points_.end(); }
    std::vector<Point>::const_iterator begin() const { return points_.begin(); }
    std::vector<Point>::const_iterator end() const { return points_.end(); }

  private:
    int clampIndex(int i) const {
        int n = count();
        if (i < 0) i += n;
        return std::clamp(i, 0, n - 1);
    }
    std::vector<Point> points_;
};

}  // namespace zarnia
