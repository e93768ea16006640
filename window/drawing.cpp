#include "window/drawing.h"

// glMultiDrawArrays (OpenGL 1.4) is declared with the extensions' prototypes.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <vector>

#include "geometry/units.h"
#include "window/font.h"

namespace zarnia {

namespace {

constexpr int CircleVertices = 32;
// The head's two diamonds spread by this fraction of its length.
constexpr double HeadSpread = 0.2;
// Head length of the axes' arrows, as a fraction of the x axis' length.
constexpr double AxisHeadFraction = 0.01;
// The labels are drawn half way from the axis colour to black.
constexpr double LabelShade = -0.5;

void put(const Point& p) {
    glVertex3d(p.x, p.y, p.z);
}

}  // namespace

void line(const Point& a, const Point& b) {
    glBegin(GL_LINES);
    put(a);
    put(b);
    glEnd();
}

void line(const Point& a, const Point& b, int index) {
    pickColor(index);
    line(a, b);
}

void mirroredLine(const Point& a, const Point& b, int index) {
    pickColor(index);
    glBegin(GL_LINES);
    put(a);
    put(b);
    put(Point{a.x, -a.y, a.z});
    put(Point{b.x, -b.y, b.z});
    glEnd();
}

void rectangle(const Point& a, const Point& b, bool filled) {
    glBegin(filled ? GL_QUADS : GL_LINE_LOOP);
    put(a);
    put(Point{b.x, a.y, a.z});
    put(b);
    put(Point{a.x, b.y, b.z});
    glEnd();
}

void circle(const Point& centre, double radius, bool filled) {
    glBegin(filled ? GL_POLYGON : GL_LINE_LOOP);
    for (int k = 0; k < CircleVertices; ++k) {
        double theta = k * Pi / 16;
        put(Point{centre.x + radius * std::sin(theta), centre.y + radius * std::cos(theta),
                  centre.z});
    }
    glEnd();
}

namespace {

// The arrow from a to the tip b: the base q of its head, and the head's closed outline r, q + e,
// b, q − e, r, q + f, b, q − f (r the head's middle, e and f across the shaft).
Point arrowHead(const Point& a, const Point& b, double headLength, Point (&head)[8]) {
    // d runs from the tip back along the shaft, as long as the head.
    Point back = a - b;
    double length = std::sqrt(back.x * back.x + back.y * back.y + back.z * back.z);
    Point d = length > 0 ? back * headLength / length : Point{0, 0, 0};
    Point q = b + d;        // base of the head
    Point r = b + d * 0.5;  // middle of the head
    // The components of d rotated give two directions across the shaft.
    Point e = Point{d.z, d.x, d.y} * HeadSpread;
    Point f = Point{d.y, d.z, d.x} * HeadSpread;
    head[0] = r, head[1] = q + e, head[2] = b, head[3] = q - e;
    head[4] = r, head[5] = q + f, head[6] = b, head[7] = q - f;
    return q;
}

}  // namespace

void arrowSegments(const Point& a, const Point& b, double headLength, std::vector<Point>& out) {
    Point head[8];
    Point q = arrowHead(a, b, headLength, head);
    // The shaft, then the head's outline.
    out.push_back(a);
    out.push_back(q);
    for (int k = 0; k < 8; ++k) {
        out.push_back(head[k]);
        out.push_back(head[(k + 1) % 8]);
    }
}

void arrowStrips(const Point& a, const Point& b, double headLength, LineStrips& out) {
    Point head[8];
    Point q = arrowHead(a, b, headLength, head);
    out.begin();
    out.add(a);
    out.add(q);
    out.begin();
    for (const Point& p : head) out.add(p);
    out.add(head[0]);
}

void lineStrips(const LineStrips& strips) {
    if (strips.firsts.empty()) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, sizeof(Point), &strips.points[0].x);
    glMultiDrawArrays(GL_LINE_STRIP, strips.firsts.data(), strips.counts.data(),
                      static_cast<GLsizei>(strips.firsts.size()));
    glPopClientAttrib();
}

void lines(const std::vector<Point>& pairs) {
    if (pairs.size() < 2) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, sizeof(Point), &pairs[0].x);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(pairs.size() / 2 * 2));
    glPopClientAttrib();
}

void arrow(const Point& a, const Point& b, double headLength, int index) {
    // Drawing runs on the one user-interface thread: the storage is kept from arrow to arrow.
    static std::vector<Point> segments;
    segments.clear();
    arrowSegments(a, b, headLength, segments);
    pickColor(index);
    lines(segments);
}

void axes(Place* place, double xLength, double yLength, double zLength, const char* xLabel,
          const char* yLabel, const char* zLabel, int index) {
    double h = AxisHeadFraction * xLength;
    arrow(Point{0, 0, -zLength}, Point{0, 0, zLength}, h, index);
    arrow(Point{0, -yLength, 0}, Point{0, yLength, 0}, h, NoColor);
    arrow(Point{-xLength, 0, 0}, Point{xLength, 0, 0}, h, NoColor);
    setShade(index, LabelShade, 1);
    // The label strings are the caller's formats.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    if (zLabel) labelXYZ(place, LabelAbove, 0, 0, zLength, zLabel);
    if (yLabel) labelXYZ(place, LabelAbove, 0, yLength + h, 0, yLabel);
    if (xLabel) labelXYZ(place, LabelAbove | LabelRight, xLength + h, 0, 0, xLabel);
#pragma GCC diagnostic pop
}

void point(const Point& p, double size, int index) {
    GLfloat saved = 1;
    glGetFloatv(GL_POINT_SIZE, &saved);
    glPointSize(static_cast<GLfloat>(size));
    pickColor(index);
    glBegin(GL_POINTS);
    put(p);
    glEnd();
    glPointSize(saved);
}

void points(const std::vector<Point>& at, double size) {
    if (at.empty()) return;
    GLfloat saved = 1;
    glGetFloatv(GL_POINT_SIZE, &saved);
    glPointSize(static_cast<GLfloat>(size));
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, sizeof(Point), &at[0].x);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(at.size()));
    glPopClientAttrib();
    glPointSize(saved);
}

void vertex(const Point& p, int index) {
    pickColor(index);
    put(p);
}

}  // namespace zarnia
