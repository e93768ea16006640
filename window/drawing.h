// Immediate-mode drawing of lines, mirrored lines, rectangles, circles, arrows, points and
// labelled coordinate axes, all in model coordinates with the current matrices.
//
// Colours are indices into the colour table (window/colors.h); NoColor (−1) keeps the current
// colour.
#pragma once

#include <vector>

#include "geometry/vector.h"
#include "window/colors.h"

namespace zarnia {

class Place;

// One segment from a to b, in the current colour or first in colour index.
void line(const Point& a, const Point& b);
void line(const Point& a, const Point& b, int index);
// The segment a–b and its mirror image in the plane y = 0 (the ship's other side).
void mirroredLine(const Point& a, const Point& b, int index = NoColor);
// The quadrilateral a, (b.x, a.y, a.z), b, (a.x, b.y, b.z), filled or as a closed outline.
void rectangle(const Point& a, const Point& b, bool filled);
// 32 vertices at θ = k·π/16 around the centre in its xy-plane, (x + r sin θ, y + r cos θ):
// starting at the +y side and running clockwise seen from +z; filled or as a closed outline.
void circle(const Point& centre, double radius, bool filled);
// An arrow from a to the tip b with a head of headLength: the shaft to the head's base and two
// crossed diamonds from the head's middle to the tip.
void arrow(const Point& a, const Point& b, double headLength, int index = NoColor);
// The arrow's segments appended to out as pairs of points, for drawing many arrows in one call.
void arrowSegments(const Point& a, const Point& b, double headLength, std::vector<Point>& out);
// Separate segments between the pairs of points (0–1, 2–3, …) in the current colour, in one call.
void lines(const std::vector<Point>& pairs);

// Connected lines gathered for one call: their points one after another, and where each begins
// and how many points it has.
struct LineStrips {
    std::vector<Point> points;
    std::vector<int> firsts, counts;

    // Starts a new strip; the points added after it belong to it.
    void begin() {
        firsts.push_back(static_cast<int>(points.size()));
        counts.push_back(0);
    }
    void add(const Point& p) {
        points.push_back(p);
        ++counts.back();
    }
    void clear() {
        points.clear();
        firsts.clear();
        counts.clear();
    }
};
// The arrow of arrowSegments as two strips appended to out: the shaft, and the head's closed
// outline run once round; the same segments, each vertex sent once.
void arrowStrips(const Point& a, const Point& b, double headLength, LineStrips& out);
// Draws the strips in the current colour, in one call.
void lineStrips(const LineStrips& strips);
// Three axes through the origin, from −length to +length each, in colour index, labelled at
// their positive ends in the half-dark shade of that colour (the labels are printf formats).
void axes(Place* place, double xLength, double yLength, double zLength, const char* xLabel,
          const char* yLabel, const char* zLabel, int index);
// One point of size pixels (the point size is restored afterwards).
void point(const Point& p, double size, int index = NoColor);
// Points of size pixels at each of the given points, in the current colour, in one call.
void points(const std::vector<Point>& at, double size);
// A vertex at p, for a primitive the caller has begun.
void vertex(const Point& p, int index = NoColor);

}  // namespace zarnia
