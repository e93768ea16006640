// The hull window's picture: nothing before a hull is read, the frames and outlines by the
// drawing mode, the plating's colours and opacities, the sea window's fixed plating, the drawing
// pass that hands out exactly the wetted plating and leaves the physics alone, and the picture
// from one sub-step to the next.
#include "gui/hull_drawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "experiment_windows.h"
#include "hull/hull_file.h"
#include "hydro/hydrostatics.h"

namespace windowtest {
namespace {

// What a drawing sends down the pipeline, taken with the GL feedback mode: every polygon with its
// vertices (window x, y, depth, then r, g, b, a), and the number of line pieces.
struct Recording {
    std::vector<std::vector<float>> polygons;
    int lines = 0;
    int points = 0;
};

constexpr int VertexFloats = 7;  // GL_3D_COLOR in RGBA mode

template <class Draw>
Recording record(Window& w, Draw draw) {
    ContextScope scope(&w);
    static std::vector<GLfloat> buffer(std::size_t{1} << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint used = glRenderMode(GL_RENDER);
    Recording r;
    EXPECT_GE(used, 0) << "the feedback buffer overflowed";
    for (GLint i = 0; i < used;) {
        auto token = static_cast<GLenum>(buffer[static_cast<std::size_t>(i++)]);
        switch (token) {
            case GL_PASS_THROUGH_TOKEN:
                i += 1;
                break;
            case GL_POINT_TOKEN:
                ++r.points;
                i += VertexFloats;
                break;
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                i += VertexFloats;
                break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                ++r.lines;
                i += 2 * VertexFloats;
                break;
            case GL_POLYGON_TOKEN: {
                int n = static_cast<int>(buffer[static_cast<std::size_t>(i++)]);
                auto from = buffer.begin() + i;
                r.polygons.emplace_back(from, from + n * VertexFloats);
                i += n * VertexFloats;
                break;
            }
            default:
                ADD_FAILURE() << "unknown feedback token " << token;
                return r;
        }
    }
    return r;
}

// The opacities of the polygons, to two decimals.
std::set<int> opacities(const Recording& r) {
    std::set<int> found;
    for (const auto& polygon : r.polygons)
        for (std::size_t v = 0; v < polygon.size(); v += VertexFloats)
            found.insert(static_cast<int>(std::lround(polygon[v + 6] * 100)));
    return found;
}

// The sample hull, run into the waves for a few seconds, with the hull window's camera set.
class HullDrawingScene : public ::testing::Test {
  protected:
    HullDrawingScene() { w.runTo(4); }
    void aim() {
        setUpHullCamera(w.ex, *w.hull);
        // Both faces: the counts must not depend on which way the triangles face the eye.
        glDisable(GL_CULL_FACE);
    }
    Recording scene(std::uint8_t drawMode, SceneKind kind) {
        w.ex.display.drawMode = drawMode;
        return record(*w.hull, [&] {
            aim();
            drawShipScene(w.ex, *w.hull, kind);
        });
    }
    Recording plating(std::uint8_t drawMode) {
        return record(*w.hull, [&] {
            aim();
            drawPlating(w.ex, drawMode);
        });
    }
    ExperimentWindows w;
};

TEST(HullDrawing, DrawsNothingBeforeAHullIsRead) {
    ExperimentWindows w(false);
    HullView& view = *w.hull;
    paintArea(view, 1, 0, 1);
    auto before = backPixels(view, 0, 0, view.width, view.height);
    EXPECT_FALSE(view.draw());
    EXPECT_FALSE(view.busy);
    EXPECT_EQ(backPixels(view, 0, 0, view.width, view.height), before);
}

// At the program's start the hull is read before the sea exists: the window shows the hull and
// leaves the plating, whose cut would otherwise be taken for the initial hydrostatics.
TEST(HullDrawing, HullBeforeTheSeaDrawsWithoutThePlating) {
    ExperimentWindows w(false);
    ASSERT_TRUE(readHull(w.ex.hull, "Zarnia.vsl", 0));
    HullView& view = *w.hull;
    view.aimAtHull();
    paintArea(view, 1, 0, 1);
    auto before = backPixels(view, 0, 0, view.width, view.height);
    view.draw();
    EXPECT_NE(backPixels(view, 0, 0, view.width, view.height), before);
    EXPECT_EQ(w.ex.field.stepCount, 0);
    EXPECT_EQ(w.ex.hull.initialWaterline.count(), 0);
    EXPECT_EQ(w.ex.hull.waterline.count(), 0);
}

TEST(HullDrawing, ANestedDrawReturnsAtOnce) {
    ExperimentWindows w;
    HullView& view = *w.hull;
    view.draw();
    paintArea(view, 1, 0, 1);
    auto before = backPixels(view, 0, 0, view.width, view.height);
    view.busy = true;
    EXPECT_FALSE(view.draw());
    EXPECT_EQ(backPixels(view, 0, 0, view.width, view.height), before);
    view.busy = false;
    view.draw();
    EXPECT_NE(backPixels(view, 0, 0, view.width, view.height), before);
}

// Opacity of every class by mode: waterplane 0.2 / 0.7 / 0.7 / not drawn; wetted 0.2 / 0.2 / 0.9
// / 0.9; dry 0.2 / 0.2 / 0.2 / 0.8. With bit 2 only edges, no surfaces.
TEST_F(HullDrawingScene, PlatingOpacitiesFollowTheMode) {
    const std::set<int> expected[4] = {{20}, {20, 70}, {20, 70, 90}, {80, 90}};
    std::size_t triangles[4];
    for (std::uint8_t mode = 0; mode < 4; ++mode) {
        Recording r = plating(mode);
        ASSERT_FALSE(r.polygons.empty()) << int{mode};
        EXPECT_EQ(opacities(r), expected[mode]) << "mode " << int{mode};
        triangles[mode] = r.polygons.size();
        Recording edges = plating(mode | DrawEdges);
        EXPECT_TRUE(edges.polygons.empty()) << int{mode};
        EXPECT_GE(edges.lines, 3 * static_cast<int>(triangles[mode])) << int{mode};
    }
    // Modes 0 to 2 draw the same triangles; mode 3 leaves out the waterplane fan, one triangle
    // for each waterline segment of the drawing pass.
    struct Fan : HydroVisitor {
        std::size_t segments = 0;
        void triangle(int, int, const ShellVertex&, const ShellVertex&, const ShellVertex&) override {}
        void waterline(const Hull&, const PointList& w) override { segments = w.count() / 3; }
    } fan;
    PassWork work;
    visitShell(w.ex.hull, w.ex.field, fan, work);
    EXPECT_EQ(triangles[0], triangles[1]);
    EXPECT_EQ(triangles[0], triangles[2]);
    EXPECT_EQ(triangles[3], triangles[0] - fan.segments);
}

// Mode 0 draws neither frames nor outlines, mode 3 the stern and stem outlines (each segment with
// its mirror image), modes 1 and 2 the frames too. The sea window draws the plating of mode 3
// whatever the mode, and the mode stays as it was.
TEST_F(HullDrawingScene, FramesByModeAndTheSeaWindowsFixedPlating) {
    const Hull& h = w.ex.hull;
    Recording sea[4];
    for (std::uint8_t mode = 0; mode < 4; ++mode) {
        sea[mode] = scene(mode, SeaScene);
        EXPECT_EQ(w.ex.display.drawMode, mode);
    }
    int outlines = 2 * (h.sternContour.count() - 1 + h.stemContour.count() - 1);
    EXPECT_EQ(sea[3].lines - sea[0].lines, outlines);
    EXPECT_GT(sea[1].lines - sea[3].lines, 2 * static_cast<int>(h.frames.size()));
    EXPECT_EQ(sea[1].lines, sea[2].lines);
    for (int mode = 0; mode < 3; ++mode) EXPECT_EQ(sea[mode].polygons, sea[3].polygons) << mode;

    // The edge bit is kept in the sea window: 5 (mode 1 with edges) draws the plating as edges.
    Recording edges = scene(5, SeaScene);
    EXPECT_EQ(w.ex.display.drawMode, 5);
    EXPECT_EQ(opacities(edges), std::set<int>{100});  // only the opaque stability shadow

    // The midship frame's segment from its keel point on the centre line to the flat bottom's
    // next point at the same height is left out (both sides); it is drawn once that point leaves
    // the keel's height.
    PointList& frame = w.ex.hull.frames[static_cast<std::size_t>(h.midFrame)];
    ASSERT_EQ(frame[0].y, 0);
    ASSERT_EQ(frame[1].z, frame[0].z);
    ASSERT_NE(frame[1].y, 0);
    frame[1].z += 0.01;
    EXPECT_EQ(scene(1, SeaScene).lines - scene(3, SeaScene).lines, sea[1].lines - sea[3].lines + 2);

    // In the hull window mode 0 is the translucent shadow: other polygons than the sea window's.
    Recording hull0 = scene(0, HullScene);
    EXPECT_NE(opacities(hull0), opacities(sea[0]));
    EXPECT_TRUE(opacities(hull0).count(20));
}

// A visitor that adds up the wetted triangles' areas as the integrating pass counts them (hull
// axes; pieces under 1e-5 m² are not counted there).
struct WettedArea : HydroVisitor {
    double area = 0;
    int waterlines = 0;
    void triangle(int cls, int, const ShellVertex& a, const ShellVertex& b,
                  const ShellVertex& c) override {
        if (cls >= 0) return;
        double s = norm(cross(a.local - c.local, b.local - c.local)) / 2;
        if (s >= 1e-5) area += s;
    }
    void waterline(const Hull&, const PointList&) override { ++waterlines; }
};

void expectSamePhysics(const Hull& a, const Hull& b) {
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.wettedArea, b.wettedArea);
    EXPECT_EQ(a.waterplaneArea, b.waterplaneArea);
    EXPECT_EQ(a.C, b.C);
    EXPECT_EQ(a.vF, b.vF);
    EXPECT_EQ(a.vW, b.vW);
    EXPECT_EQ(a.vD, b.vD);
    EXPECT_EQ(a.vS, b.vS);
    EXPECT_EQ(a.vR, b.vR);
    for (const auto& [m, n] : {std::pair{a.mW, b.mW}, std::pair{a.inMass, b.inMass}}) {
        EXPECT_EQ(m.x, n.x);
        EXPECT_EQ(m.y, n.y);
        EXPECT_EQ(m.z, n.z);
    }
    EXPECT_EQ(a.metacentre.transverse, b.metacentre.transverse);
    EXPECT_EQ(a.metacentre.stability, b.metacentre.stability);
    EXPECT_EQ(a.peakVolume, b.peakVolume);
    ASSERT_EQ(a.waterline.count(), b.waterline.count());
    for (int i = 0; i < a.waterline.count(); ++i) EXPECT_EQ(a.waterline[i], b.waterline[i]);
    EXPECT_EQ(a.waterlineLevel, b.waterlineLevel);
}

// The drawing pass hands out exactly the wetted plating the integrating pass counts, at rest and
// in waves, and a computing pass after it gives what it gives without it.
TEST(HullDrawing, DrawingPassHandsOutTheWettedPlatingAndLeavesThePhysicsAlone) {
    ExperimentWindows w;
    struct Case {
        double seconds;
        std::uint8_t hydroModel;
    };
    for (Case c : {Case{0, 1}, Case{6, 4}}) {
        w.runTo(c.seconds);
        Hull& hull = w.ex.hull;
        hull.hydroModel = c.hydroModel;
        Hull alone = hull;
        updateHydrostatics(alone, w.ex.field);

        WettedArea visitor;
        { PassWork work; visitShell(hull, w.ex.field, visitor, work); }
        EXPECT_EQ(visitor.waterlines, 1);
        EXPECT_NEAR(visitor.area, alone.wettedArea, 1e-9 * alone.wettedArea) << c.seconds;
        EXPECT_GT(alone.wettedArea, 0.5 * hull.initialWettedArea);

        updateHydrostatics(hull, w.ex.field);
        expectSamePhysics(hull, alone);
    }
}

// The picture at a fixed state and after one more sub-step: the ship and the sea have moved, the
// text at the top (file, ship and model names) has not.
TEST(HullDrawing, PictureMovesWithTheModelButNotItsTitle) {
    ExperimentWindows w;
    w.runTo(3);
    HullView& view = *w.hull;
    EXPECT_FALSE(view.draw());
    w.save(view, "hull_before.png");
    auto before = backPixels(view, 0, 0, view.width, view.height);
    w.oneStep();
    EXPECT_FALSE(view.draw());
    w.save(view, "hull_after.png");
    auto after = backPixels(view, 0, 0, view.width, view.height);

    // The title's band: three lines from the top, as wide as its longest line.
    const Hull& h = w.ex.hull;
    const Font* font = view.effectiveFont();
    ASSERT_NE(font, nullptr);
    int textWidth = 0;
    for (const std::string& line : {std::string("Zarnia"), " { " + *h.hullName + " }",
                                    std::string(" ") + HydroModelNames[h.hydroModel]})
        textWidth = std::max(textWidth, textExtent(&view, line.c_str(), false).width);
    const int columns = std::min(view.width, 2 * font->charWidth + textWidth + 8);
    const int top = view.height - 3 * font->lineHeight - 6;
    ASSERT_GT(columns, 0);
    ASSERT_GT(top, 0);
    int titleChanges = 0, sceneChanges = 0, titleInk = 0;
    const Rgb background = pixelAt(before, view.width, view.width - 1, view.height - 1);
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            bool changed =
                !near(pixelAt(before, view.width, x, y), pixelAt(after, view.width, x, y), 0);
            bool title = y >= top && x < columns;
            (title ? titleChanges : sceneChanges) += changed;
            if (title && !near(pixelAt(before, view.width, x, y), background, 8)) ++titleInk;
        }
    }
    EXPECT_GT(titleInk, 100);  // the title is there
    EXPECT_EQ(titleChanges, 0);
    EXPECT_GT(sceneChanges, 1000);
}

}  // namespace
}  // namespace windowtest
