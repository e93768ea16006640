// A growable sequence of points: every polyline of the hull (frames, outlines, waterline, tracks).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

#include "geometry/vector.h"

namespace zarnia {

class PointList {
  public:
    // Full storage grows by half its count, and by at least this many points: appending stays
    // cheap however long a list (a motion history of a long run) gets, and at most a third of
    // the storage lies unused.
    static constexpr int Growth = 121;

    int count() const { return static_cast<int>(points_.size() - first_); }
    // Points the storage holds before it must grow (forgotten ones included, see keepLast).
    int capacity() const { return static_cast<int>(points_.capacity()); }
    bool empty() const { return count() == 0; }
    void clear() {
        points_.clear();
        first_ = 0;
    }
    // Frees the storage too.
    void release() {
        std::vector<Point>().swap(points_);
        first_ = 0;
    }

    // Keeps only the last n points from now on (n at least 1): a motion history keeps what its
    // readers look back over. Whenever the list grows beyond n its oldest points are forgotten,
    // so index 0 is the oldest point kept and −1 still the last. Their storage is reused once
    // as many are forgotten as kept: the kept points move to its start, one move per append on
    // average, and the storage stays within about three times n.
    void keepLast(int n) {
        limit_ = std::max(n, 1);
        forgetOldest();
    }
    // The bound of keepLast, or the largest int while every point is kept.
    int kept() const { return limit_; }

    // Element i; a negative index counts from the end (−1 the last), and the index is then
    // clamped into 0 … count − 1. The list must not be empty.
    Point& operator[](int i) { return points_[first_ + static_cast<std::size_t>(clampIndex(i))]; }
    const Point& operator[](int i) const {
        return points_[first_ + static_cast<std::size_t>(clampIndex(i))];
    }
    Point& front() { return points_[first_]; }
    Point& back() { return points_.back(); }
    const Point& front() const { return points_[first_]; }
    const Point& back() const { return points_.back(); }

    // Inserts a copy of p before position i (clamped into 0 … count).
    void insert(int i, const Point& p) {
        if (points_.size() == points_.capacity())
            points_.reserve(points_.size() + std::max<std::size_t>(Growth, points_.size() / 2));
        i = std::clamp(i, 0, count());
        points_.insert(begin() + i, p);
        if (count() > limit_) forgetOldest();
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
        points_.insert(begin() + i, first, last);
        if (count() > limit_) forgetOldest();
    }
    void prepend(const Point& p) { insert(0, p); }
    void append(const Point& p) { insert(count(), p); }
    // Removes the point at i; ignored when i is out of range.
    void remove(int i) {
        if (i >= 0 && i < count()) points_.erase(begin() + i);
    }

    std::vector<Point>::iterator begin() { return points_.begin() + difference(first_); }
    std::vector<Point>::iterator end() { return points_.end(); }
    std::vector<Point>::const_iterator begin() const {
        return points_.begin() + difference(first_);
    }
    std::vector<Point>::const_iterator end() const { return points_.end(); }

  private:
    static std::ptrdiff_t difference(std::size_t n) { return static_cast<std::ptrdiff_t>(n); }
    int clampIndex(int i) const {
        int n = count();
        if (i < 0) i += n;
        return std::clamp(i, 0, n - 1);
    }
    // Forgets the points beyond the last limit_, and moves the kept ones to the storage's start
    // once the forgotten ones are as many (and at least Growth, so that a short list does not
    // move on every append).
    void forgetOldest() {
        int excess = count() - limit_;
        if (excess <= 0) return;
        first_ += static_cast<std::size_t>(excess);
        if (first_ < static_cast<std::size_t>(std::max(count(), Growth))) return;
        points_.erase(points_.begin(), begin());
        first_ = 0;
    }

    std::vector<Point> points_;
    std::size_t first_ = 0;  // forgotten points at the start of the storage
    int limit_ = std::numeric_limits<int>::max();
};

}  // namespace zarnia
