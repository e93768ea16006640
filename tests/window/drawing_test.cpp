// The colour table, the sea palette, shades, and the drawing primitives as OpenGL receives them
// (captured in feedback mode: every vertex in window coordinates with its colour).
#include "window/drawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "window/colors.h"
#include "window/view.h"
#include "window_support.h"

namespace windowtest {
namespace {

constexpr double Pi = 3.14159265358979323846;

struct Vertex {
    double x, y, z;
    double r, g, b, a;
};
struct Primitive {
    GLenum token;  // GL_LINE_TOKEN (also for a reset line), GL_POLYGON_TOKEN, GL_POINT_TOKEN...
    std::vector<Vertex> vertices;
};

// A 400 × 400 window whose model units are 10 pixels: (x, y) lands at ((x + 20)·10, (y + 20)·10).
class DrawingTest : public ::testing::Test {
  protected:
    DrawingTest() : w(nullptr, 60, 60, 400, 400) {}

    // Model coordinates of a captured vertex.
    static Point model(const Vertex& v) { return {v.x / 10 - 20, v.y / 10 - 20, 0}; }

    std::vector<Primitive> capture(const std::function<void()>& draw) {
        ContextScope scope(&w);
        glViewport(0, 0, 400, 400);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-20, 20, -20, 20, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        std::vector<GLfloat> buffer(1 << 16);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        GLint n = glRenderMode(GL_RENDER);
        EXPECT_GE(n, 0) << "feedback buffer overflow";

        std::vector<Primitive> out;
        GLint i = 0;
        auto vertex = [&]() {
            Vertex v{buffer[i],     buffer[i + 1], buffer[i + 2], buffer[i + 3],
                     buffer[i + 4], buffer[i + 5], buffer[i + 6]};
            i += 7;
            return v;
        };
        while (i < n) {
            auto token = static_cast<GLenum>(buffer[i++]);
            Primitive p{token, {}};
            int count = 0;
            switch (token) {
                case GL_POINT_TOKEN:
                case GL_BITMAP_TOKEN:
                case GL_DRAW_PIXEL_TOKEN:
                case GL_COPY_PIXEL_TOKEN:
                    count = 1;
                    break;
                case GL_LINE_TOKEN:
                case GL_LINE_RESET_TOKEN:
                    p.token = GL_LINE_TOKEN;
                    count = 2;
                    break;
                case GL_POLYGON_TOKEN:
                    count = static_cast<int>(buffer[i++]);
                    break;
                case GL_PASS_THROUGH_TOKEN:
                    ++i;
                    continue;
                default:
                    ADD_FAILURE() << "unknown feedback token " << token;
                    return out;
            }
            for (int k = 0; k < count; ++k) p.vertices.push_back(vertex());
            out.push_back(p);
        }
        return out;
    }

    static void expectAt(const Vertex& v, Point p, const char* what) {
        EXPECT_NEAR(model(v).x, p.x, 1e-4) << what;
        EXPECT_NEAR(model(v).y, p.y, 1e-4) << what;
    }

    Window w;
};

TEST(ColorTest, NamedColoursAndThePaletteAfterTheFirstView) {
    View v(nullptr, 60, 60, 200, 150, 0);
    // The named colours read red, green, blue from the stored 0x00BBGGRR numbers.
    const Rgba named[] = {
        {255, 255, 255, 255}, {192, 192, 192, 255}, {160, 160, 160, 255}, {128, 128, 128, 255},
        {96, 96, 96, 255},    {64, 64, 64, 255},    {255, 255, 0, 255},   {0, 128, 0, 255},
        {0, 255, 0, 255},     {160, 255, 64, 255},  {64, 255, 96, 255},   {0, 0, 128, 255},
        {0, 0, 255, 255},     {64, 96, 255, 255},   {0, 160, 160, 255},   {0, 255, 255, 255},
        {96, 212, 212, 255},  {128, 0, 0, 255},     {255, 0, 0, 255},     {255, 96, 96, 255},
        {255, 128, 0, 255},   {255, 192, 204, 255}, {128, 0, 128, 255},   {192, 0, 192, 255},
        {255, 0, 255, 255},   {255, 96, 255, 255},  {0, 0, 0, 255},
    };
    for (int i = 0; i < NamedColorCount; ++i) EXPECT_EQ(colorEntry(i), named[i]) << "colour " << i;
    EXPECT_EQ(colorEntry(blue), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(colorEntry(pink), (Rgba{255, 192, 204, 255}));
    // The sea palette: deep water, its middle, light foam.
    EXPECT_EQ(colorEntry(PaletteStart), (Rgba{0, 48, 96, 255}));
    EXPECT_EQ(colorEntry(PaletteStart + 128), (Rgba{11, 88, 107, 255}));
    EXPECT_EQ(colorEntry(PaletteStart + 255), (Rgba{180, 210, 190, 255}));
    // Outside the table: nothing.
    EXPECT_EQ(colorEntry(ColorCount), Rgba{});
    EXPECT_EQ(colorEntry(NoColor), Rgba{});
    // A second computation changes nothing.
    computePalette();
    EXPECT_EQ(colorEntry(PaletteStart + 128), (Rgba{11, 88, 107, 255}));
}

TEST_F(DrawingTest, PickColorAndShades) {
    ContextScope scope(&w);
    GLfloat c[4];
    auto current = [&]() {
        glGetFloatv(GL_CURRENT_COLOR, c);
        return std::vector<double>{c[0], c[1], c[2], c[3]};
    };
    glColor4f(0.25f, 0.25f, 0.25f, 0.25f);
    pickColor(NoColor);  // no change
    EXPECT_EQ(current(), (std::vector<double>{0.25, 0.25, 0.25, 0.25}));
    pickColor(ColorCount);  // outside the table: no change either
    EXPECT_EQ(current(), (std::vector<double>{0.25, 0.25, 0.25, 0.25}));
    pickColor(orange);
    auto o = current();
    EXPECT_NEAR(o[0], 1, 1e-6);
    EXPECT_NEAR(o[1], 128 / 255.0, 1e-6);
    EXPECT_NEAR(o[2], 0, 1e-6);

    struct ShadeCase {
        int index;
        double shade, alpha;
        double r, g, b;
    };
    const ShadeCase cases[] = {
        {blue, 0.5, 1, 0.5, 0.5, 1},  // half way to white
        {blue, -0.5, 1, 0, 0, 0.5},   // half way to black
        {orange, 1, 0.5, 1, 1, 1},    // white
        {orange, -1, 0.5, 0, 0, 0},   // black
        {gray, 0, 1, 128 / 255.0, 128 / 255.0, 128 / 255.0},
    };
    for (const ShadeCase& s : cases) {
        setShade(s.index, s.shade, s.alpha);
        auto v = current();
        SCOPED_TRACE(testing::Message() << "setShade " << s.index << ", " << s.shade);
        EXPECT_NEAR(v[0], s.r, 1e-6);
        EXPECT_NEAR(v[1], s.g, 1e-6);
        EXPECT_NEAR(v[2], s.b, 1e-6);
        EXPECT_NEAR(v[3], s.alpha, 1e-6);
    }
}

TEST_F(DrawingTest, CircleStartsAtPlusYAndRunsClockwise) {
    auto outline = capture([] { circle(Point{0, 0, 0}, 10, false); });
    ASSERT_EQ(outline.size(), 32u);  // a closed loop of 32 segments
    expectAt(outline[0].vertices[0], {0, 10, 0}, "first vertex");
    expectAt(outline[0].vertices[1], {10 * std::sin(Pi / 16), 10 * std::cos(Pi / 16), 0},
             "second vertex");
    expectAt(outline[8].vertices[0], {10, 0, 0}, "a quarter round, clockwise");
    expectAt(outline[31].vertices[1], {0, 10, 0}, "closed");

    // Filled: one polygon, which the driver hands on as 30 triangles over the same 32 vertices.
    auto filled = capture([] { circle(Point{2, -3, 0}, 5, true); });
    ASSERT_EQ(filled.size(), 30u);
    std::vector<int> used(32, 0);
    for (const Primitive& p : filled) {
        EXPECT_EQ(p.token, static_cast<GLenum>(GL_POLYGON_TOKEN));
        for (const Vertex& v : p.vertices) {
            Point m = model(v);
            double theta = std::atan2(m.x - 2, m.y + 3);  // from +y, clockwise
            int k =
                static_cast<int>(std::lround((theta < -1e-9 ? theta + 2 * Pi : theta) * 16 / Pi));
            ASSERT_GE(k, 0);
            ASSERT_LT(k, 32);
            EXPECT_NEAR(std::hypot(m.x - 2, m.y + 3), 5, 1e-3);
            used[k] = 1;
        }
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), 1), 32);
}

TEST_F(DrawingTest, ArrowShaftEndsAtTheHeadsBase) {
    auto arrowLines = capture([] { arrow(Point{10, 0, 0}, Point{0, 0, 0}, 1, red); });
    // The shaft, then the head's loop of eight segments.
    ASSERT_EQ(arrowLines.size(), 9u);
    expectAt(arrowLines[0].vertices[0], {10, 0, 0}, "shaft start");
    expectAt(arrowLines[0].vertices[1], {1, 0, 0}, "shaft end: the head's base");
    EXPECT_NEAR(arrowLines[0].vertices[0].r, 1, 1e-6);  // in red
    EXPECT_NEAR(arrowLines[0].vertices[0].g, 0, 1e-6);
    // The head: from its middle (0.5, 0) to the tip and out to ±0.2 across, between x 0 and 1.
    expectAt(arrowLines[1].vertices[0], {0.5, 0, 0}, "head starts at its middle");
    expectAt(arrowLines[1].vertices[1], {1, 0.2, 0}, "spread");
    expectAt(arrowLines[2].vertices[1], {0, 0, 0}, "tip");
    for (std::size_t k = 1; k < arrowLines.size(); ++k) {
        for (const Vertex& v : arrowLines[k].vertices) {
            EXPECT_GE(model(v).x, -1e-9);
            EXPECT_LE(model(v).x, 1 + 1e-9);
        }
    }
}

TEST_F(DrawingTest, LinesMirroredLinesRectanglesPointsAndVertices) {
    // A segment in y = 0 is drawn twice; elsewhere its mirror image lies at −y.
    auto inPlane = capture([] { mirroredLine(Point{-5, 0, 0}, Point{5, 0, 0}, green); });
    ASSERT_EQ(inPlane.size(), 2u);
    for (const Primitive& p : inPlane) {
        expectAt(p.vertices[0], {-5, 0, 0}, "start");
        expectAt(p.vertices[1], {5, 0, 0}, "end");
        EXPECT_NEAR(p.vertices[0].g, 128 / 255.0, 1e-6);
    }
    auto off = capture([] { mirroredLine(Point{1, 2, 0}, Point{3, 4, 0}); });
    ASSERT_EQ(off.size(), 2u);
    expectAt(off[1].vertices[0], {1, -2, 0}, "mirrored start");
    expectAt(off[1].vertices[1], {3, -4, 0}, "mirrored end");

    auto plain = capture([] {
        glColor3f(0, 0, 1);
        line(Point{0, 0, 0}, Point{1, 1, 0});
        line(Point{0, 0, 0}, Point{-1, 1, 0}, NoColor);
        line(Point{0, 0, 0}, Point{1, -1, 0}, yellow);
    });
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_NEAR(plain[1].vertices[0].b, 1, 1e-6);  // NoColor kept blue
    EXPECT_NEAR(plain[2].vertices[0].b, 0, 1e-6);  // yellow
    EXPECT_NEAR(plain[2].vertices[0].g, 1, 1e-6);

    auto box = capture([] { rectangle(Point{-2, -1, 0}, Point{4, 3, 0}, false); });
    ASSERT_EQ(box.size(), 4u);
    const Point corners[] = {{-2, -1, 0}, {4, -1, 0}, {4, 3, 0}, {-2, 3, 0}};
    for (int k = 0; k < 4; ++k) expectAt(box[k].vertices[0], corners[k], "corner");
    auto quad = capture([] { rectangle(Point{-2, -1, 0}, Point{4, 3, 0}, true); });
    ASSERT_EQ(quad.size(), 2u);  // two triangles
    EXPECT_EQ(quad[0].token, static_cast<GLenum>(GL_POLYGON_TOKEN));
    expectAt(quad[0].vertices[0], corners[0], "filled: first corner");
    expectAt(quad[1].vertices[2], corners[3], "filled: last corner");

    GLfloat sizeAfter = 0;
    auto dot = capture([&] {
        glPointSize(3);
        point(Point{5, 5, 0}, 7, lime);
        glGetFloatv(GL_POINT_SIZE, &sizeAfter);
    });
    ASSERT_EQ(dot.size(), 1u);
    EXPECT_EQ(dot[0].token, static_cast<GLenum>(GL_POINT_TOKEN));
    expectAt(dot[0].vertices[0], {5, 5, 0}, "point");
    EXPECT_NEAR(dot[0].vertices[0].g, 1, 1e-6);
    EXPECT_EQ(sizeAfter, 3);  // the caller's point size is back

    auto strip = capture([] {
        glBegin(GL_LINES);
        vertex(Point{0, 0, 0}, red);
        vertex(Point{6, 0, 0}, blue);
        glEnd();
    });
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_NEAR(strip[0].vertices[0].r, 1, 1e-6);
    EXPECT_NEAR(strip[0].vertices[1].b, 1, 1e-6);
    expectAt(strip[0].vertices[1], {6, 0, 0}, "second vertex");
}

TEST_F(DrawingTest, AxesAreThreeArrowsWithShadedLabels) {
    auto drawn = capture([this] { axes(&w, 15, 10, 5, "x", "y", "z", blue); });
    std::vector<Primitive> lines, labels;
    for (const Primitive& p : drawn) (p.token == GL_LINE_TOKEN ? lines : labels).push_back(p);
    ASSERT_EQ(lines.size(), 27u);  // three arrows of nine segments
    // Shafts: z from −5 (seen end-on here), y from −10 towards 10, x from −15 towards 15, each
    // ending at its head's base, 0.15 before the tip.
    expectAt(lines[9].vertices[0], {0, -10, 0}, "y shaft start");
    expectAt(lines[9].vertices[1], {0, 9.85, 0}, "y shaft end");
    expectAt(lines[18].vertices[0], {-15, 0, 0}, "x shaft start");
    expectAt(lines[18].vertices[1], {14.85, 0, 0}, "x shaft end");
    for (const Primitive& p : lines) EXPECT_NEAR(p.vertices[0].b, 1, 1e-6);
    // Three labels (each an offset bitmap and one glyph) in the half-dark shade of blue.
    ASSERT_EQ(labels.size(), 6u);
    for (const Primitive& p : labels) {
        EXPECT_EQ(p.token, static_cast<GLenum>(GL_BITMAP_TOKEN));
        EXPECT_NEAR(p.vertices[0].b, 0.5, 1e-6);
        EXPECT_NEAR(p.vertices[0].r, 0, 1e-6);
    }
}

}  // namespace
}  // namespace windowtest
