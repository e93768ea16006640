// The sea window's picture: nothing before the initial hydrostatics, the palette levels and the
// sparse grid's step, every colouring with every water picture, the colours of the nodes, a
// picture one sub-step on, and the filled sea of zarnia_pictures whole over its area.
#include "gui/sea_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "experiment_windows.h"
#include "window/colors.h"

namespace windowtest {
namespace {

using Pixels = std::vector<unsigned char>;

constexpr Rgb ClearColour{230, 242, 252};  // (0.9, 0.95, 0.99)

void setPicture(Field& f, int colouring, int water) {
    f.seaMode = static_cast<std::uint8_t>((f.seaMode & 7) | (colouring << 3) | (water << 5));
}

// The share of the rectangle's pixels (fractions of the picture, rows from the bottom) that show
// the clear colour.
double clearShare(const Pixels& rgba, int width, int height, double x0, double x1, double y0,
                  double y1) {
    int count = 0, clear = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++count)
            clear += near(pixelAt(rgba, width, x, y), ClearColour);
    return count ? static_cast<double>(clear) / count : 0;
}

TEST(SeaDrawing, PaletteLevelsWaterlineColourAndSparseStep) {
    WaveTrain train;
    train.length = 64;
    const double span = 0.09024085273310466 * 64;  // the elevation of a full half palette
    const struct {
        double z;
        int level;
    } levels[] = {{-span, 0},   {-2 * span, 0},
                  {-1e300, 0},  {-span / 2, 63},
                  {0, 127},     {span / 2, 191},
                  {span, 255},  {2 * span, 255},
                  {1e300, 255}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : levels) EXPECT_EQ(colourLevel(train, c.z), c.level) << "z = " << c.z;

    // The waterline: a node at the calm level is below it.
    EXPECT_EQ(lightWaterColour(0.0), lightGreen);
    EXPECT_EQ(lightWaterColour(-0.0), lightGreen);
    EXPECT_EQ(lightWaterColour(-1), lightGreen);
    EXPECT_EQ(lightWaterColour(1e-12), lightCyan);

    // About a hundred rows in the sparse grid from 200 rows on; every row otherwise.
    const struct {
        int rows, colouring, step;
    } steps[] = {{291, 2, 2}, {200, 2, 2}, {199, 2, 1}, {1000, 2, 10},
                 {291, 0, 1}, {291, 1, 1}, {291, 3, 1}};
    for (const auto& c : steps)
        EXPECT_EQ(surfaceStep(c.rows, c.colouring), c.step) << c.rows << " " << c.colouring;
}

TEST(SeaDrawing, NothingIsPaintedBeforeTheInitialHydrostatics) {
    ExperimentWindows w(false);
    ASSERT_EQ(w.ex.field.stepCount, 0);
    paintArea(*w.sea, 1, 0, 0);
    EXPECT_FALSE(w.sea->draw());
    EXPECT_TRUE(allOf(backPixels(*w.sea, 0, 0, 200, 200), Rgb{255, 0, 0}));
    EXPECT_FALSE(w.sea->running);
}

// The sample experiment in a small sea of 160 × 250 m with a short wind wave (132 × 205 nodes:
// more than 200 rows, so that the sparse grid thins them, yet few enough for a software
// renderer), in a 640 × 360 sea window, one second on.
class SeaDrawingWindow : public ::testing::Test {
  protected:
    SeaDrawingWindow() {
        const TrainSetting trains[3] = {{16, 0.9, -165}, {100, 0.44, 160}, {160, 0.2, -130}};
        w.ex.field.length = 160;
        w.ex.field.width = 250;
        EXPECT_TRUE(setupSea(w.ex.field, trains));
        restartExperiment(w.ex, true);
        w.sea->placeWindow(40, 40, Width, Height);
        w.runTo(1);
    }
    Pixels picture() { return backPixels(*w.sea, 0, 0, Width, Height); }
    // Draws and reports whether OpenGL saw an error while it did.
    bool drawsWithoutError() {
        ContextScope scope(w.sea.get());
        while (glGetError() != GL_NO_ERROR) {
        }
        w.sea->draw();
        ContextScope again(w.sea.get());
        return glGetError() == GL_NO_ERROR;
    }

    static constexpr int Width = 640, Height = 360;
    ExperimentWindows w;
};

TEST_F(SeaDrawingWindow, ADrawingInsideADrawingPaintsNothing) {
    w.sea->running = true;
    paintArea(*w.sea, 0, 0, 1);
    EXPECT_FALSE(w.sea->draw());
    EXPECT_TRUE(allOf(picture(), Rgb{0, 0, 255}));
    w.sea->running = false;
    w.sea->draw();
    EXPECT_FALSE(allOf(picture(), Rgb{0, 0, 255}));
}

TEST_F(SeaDrawingWindow, EveryColouringWithEveryWaterPicture) {
    ASSERT_GE(w.ex.field.rows, 200);
    // From the side and a little above: the surface, and the layers below it to the right of the
    // overlay's text.
    SeaView& v = *w.sea;
    v.tilt = -8;
    v.distance = -700;
    v.lookAt = Point{-50, 0, 0};
    Pixels pictures[4][4];
    for (int c = 0; c < 4; ++c)
        for (int water = 0; water < 4; ++water) {
            setPicture(w.ex.field, c, water);
            EXPECT_TRUE(drawsWithoutError()) << c << " " << water;
            pictures[c][water] = picture();
        }
    w.save(v, "layers.png");

    // Each surface picture is its own; without a surface the water picture changes nothing.
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            EXPECT_NE(pictures[a / 4][a % 4], pictures[b / 4][b % 4])
                << a / 4 << " " << a % 4 << " against " << b / 4 << " " << b % 4;
    for (int water = 0; water < 4; ++water) {
        EXPECT_EQ(pictures[3][water], pictures[3][0]) << water;
        EXPECT_NE(pictures[3][water], pictures[0][water]) << water;
    }
    // The band of the layers, below the surface, shows them only in the water pictures 2 and 3.
    auto band = [](const Pixels& p) { return clearShare(p, Width, Height, 0.5, 0.9, 0.2, 0.4); };
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GT(band(pictures[c][0]), 0.98);
        EXPECT_GT(band(pictures[c][1]), 0.98);
        EXPECT_LT(band(pictures[c][2]), c < 3 ? 0.9 : 1.01);
        EXPECT_LT(band(pictures[c][3]), c < 3 ? 0.9 : 1.01);
        if (c == 3) {
            EXPECT_GT(band(pictures[c][2]), 0.98);
        }
    }
}

// The grid drawn as lines, seen from straight above and close: in colouring 1 every row and
// column of nodes is a line, in colouring 2 every s-th one. Points on the edges between drawn
// nodes (along rows and along columns) show a line; the middles of the cells between drawn
// lines show the clear colour where the picture without a surface (colouring 3: the ship, the
// overlay, the profiles) does.
TEST_F(SeaDrawingWindow, TheLinesOfTheGridRunThroughItsNodes) {
    SeaView& v = *w.sea;
    v.turn = 0;
    v.tilt = -90;
    v.bank = 0;
    v.lookAt = Point{0, 0, 0};
    v.distance = -120;
    const Field& f = w.ex.field;
    setPicture(w.ex.field, 3, 1);
    v.draw();
    const Pixels withoutSurface = picture();
    for (int c : {1, 2}) {
        SCOPED_TRACE(c);
        setPicture(w.ex.field, c, 1);
        v.draw();
        const Pixels p = picture();
        // The view's matrices, to find where a point of the sea shows.
        GLdouble model[16], projection[16];
        GLint viewport[4];
        {
            ContextScope scope(&v);
            v.setUpCamera(16.2, 1000);
            glGetDoublev(GL_MODELVIEW_MATRIX, model);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            glGetIntegerv(GL_VIEWPORT, viewport);
        }
        struct Spot {
            double x, y;
        };
        auto spot = [&](const Point& q) {
            Spot at{-1, -1};
            double depth = 0;
            gluProject(q.x, q.y, q.z, model, projection, viewport, &at.x, &at.y, &depth);
            return at;
        };
        auto inside = [](const Spot& at) {
            return at.x >= 2 && at.y >= 2 && at.x < Width - 2 && at.y < Height - 2;
        };
        // Whether a line shows at the spot: a pixel around it other than the clear colour.
        auto lineAt = [&](const Spot& at) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (!near(pixelAt(p, Width, static_cast<int>(at.x) + dx,
                                      static_cast<int>(at.y) + dy),
                              ClearColour))
                        return true;
            return false;
        };
        const int s = surfaceStep(f.rows, c);
        ASSERT_EQ(s, c == 1 ? 1 : 2);
        const int lastRow = (f.rows - 1) / s * s, lastColumn = (f.columns - 1) / s * s;
        int edges = 0, edgesShown = 0, middles = 0, middlesClear = 0;
        for (int i = 0; i <= lastRow; i += s)
            for (int j = 0; j <= lastColumn; j += s) {
                const Point& o = f.grid(i, j);
                // The edges to the next drawn node along the row and along the column.
                for (const Point* next : {j < lastColumn ? &f.grid(i, j + s) : nullptr,
                                          i < lastRow ? &f.grid(i + s, j) : nullptr}) {
                    if (!next) continue;
                    Spot at = spot((o + *next) / 2);
                    if (!inside(at)) continue;
                    ++edges;
                    edgesShown += lineAt(at);
                }
                if (i == lastRow || j == lastColumn) continue;
                // The cell's middle, where it is wide enough on the screen to show it.
                Point far = f.grid(i + s, j + s);
                Spot a = spot(o), b = spot(far), at = spot((o + far) / 2);
                if (!inside(at) || std::fabs(a.x - b.x) < 8 || std::fabs(a.y - b.y) < 8) continue;
                int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
                if (!near(pixelAt(withoutSurface, Width, x, y), ClearColour)) continue;
                ++middles;
                middlesClear += near(pixelAt(p, Width, x, y), ClearColour);
            }
        EXPECT_GT(edges, 500);
        EXPECT_GT(middles, 100);
        EXPECT_GE(edgesShown, 0.995 * edges) << edgesShown << " of " << edges;
        EXPECT_GE(middlesClear, 0.99 * middles) << middlesClear << " of " << middles;
    }
}

TEST_F(SeaDrawingWindow, PaletteAndTrainGridsFollowTheModel) {
    Field& f = w.ex.field;
    setPicture(f, 0, 0);
    // What the physics reads before the drawing.
    const double xs[] = {-70, 0, 35}, ys[] = {-300, 0, 200};
    double before[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) before[a][b] = seaLevel(f, xs[a], ys[b]);
    w.sea->draw();
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) EXPECT_EQ(seaLevel(f, xs[a], ys[b]), before[a][b]);

    // The window's grids of the trains hold their trochoids at the model time at every node, up
    // to the last row and column (from the sea's vector kernel: to far below a micrometre); the
    // trains' own are the experiment's and stay as they were.
    WaveInstant now = f.instant(Point{w.ex.hull.position.x, w.ex.hull.position.y, 0});
    for (int k = 0; k < 3; ++k) {
        const WaveTrain& t = f.trains[k];
        const TrainGrid& shown = w.sea->trainGrids[k];
        ASSERT_EQ(shown.rows(), t.nodes.rows()) << t.name;
        ASSERT_EQ(shown.columns(), t.nodes.columns()) << t.name;
        double farthest = 0, moved = 0;
        for (int i = 0; i <= t.rows; ++i)
            for (int j = 0; j <= t.columns; ++j) {
                Point p = trainNode(t, now, i, j);
                farthest = std::max(farthest, norm(shown.at(i, j) - p));
                moved = std::max(moved, std::fabs(p.z));
            }
        EXPECT_LT(farthest, 1e-6) << t.name;
        EXPECT_GT(moved, 0.1) << t.name;
    }
    // Every sea node takes the highest palette level of the three trains at its place.
    const std::vector<int>& colours = colourBuffer();
    ASSERT_GE(colours.size(), static_cast<std::size_t>(f.rows) * f.columns);
    int lowest = 1000, highest = 0;
    for (int i = 0; i < f.rows; ++i)
        for (int j = 0; j < f.columns; ++j) {
            int level = 0;
            for (int k = 0; k < 3; ++k)
                level = std::max(level, colourLevel(f.trains[k], trainLevel(f.trains[k],
                                                                            w.sea->trainGrids[k],
                                                                            f.grid(i, j))));
            ASSERT_EQ(colours[static_cast<std::size_t>(i) * f.columns + j], PaletteStart + level)
                << i << " " << j;
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
        }
    EXPECT_LT(lowest, 127);
    EXPECT_GT(highest, 127);
}

TEST_F(SeaDrawingWindow, OneSubStepMovesTheSeaButNotTheTitle) {
    SeaView& v = *w.sea;
    v.aimAtSea();
    v.distance = -400;  // the sea below the text lines
    v.draw();
    std::string first = w.save(v, "sea_before.png");
    Pixels before = picture();
    w.oneStep();
    v.draw();
    std::string second = w.save(v, "sea_after.png");
    Pixels after = picture();
    EXPECT_GT(std::filesystem::file_size(first), 1000u);
    EXPECT_GT(std::filesystem::file_size(second), 1000u);

    // The lower half is sea: many of its pixels change.
    std::size_t half = before.size() / 2, changed = 0;
    for (std::size_t k = 0; k < half; k += 4)
        changed +=
            before[k] != after[k] || before[k + 1] != after[k + 1] || before[k + 2] != after[k + 2];
    EXPECT_GT(changed, half / 4 / 10);
    // The first text line begins with the same title: its pixels at the top stay as they were.
    const Font* font = v.effectiveFont();
    ASSERT_NE(font, nullptr);
    int titleWidth = 22 * font->charWidth, titleTop = Height - font->lineHeight - 2;
    int differing = 0, inked = 0;
    for (int y = titleTop; y < Height; ++y)
        for (int x = 0; x < titleWidth; ++x) {
            Rgb a = pixelAt(before, Width, x, y), b = pixelAt(after, Width, x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
            inked += !near(a, ClearColour, 40);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 50);  // the title is there
}

// A PNG file as RGBA pixels with rows from the bottom, as OpenGL reads them; empty when it cannot
// be read.
struct Picture {
    int width = 0, height = 0;
    Pixels rgba;
};
Picture readPicture(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGBA;
    Pixels rgba(PNG_IMAGE_SIZE(image));
    // A negative stride stores the last row first.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), -static_cast<int>(4 * image.width),
                               nullptr))
        return p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgba = std::move(rgba);
    return p;
}

// The program's first picture, the lit colouring, with each water picture, as zarnia_pictures
// draws it with the sample hull at two model times: steep seas at 30 s, and at 94 s with the
// lee slopes of far waves seen at a grazing angle. Inside the sea area (its inner part, which
// the moving edges of the waves never uncover) the surface leaves no hole: no pixel of the
// window's clear colour amid eight others. Scattered single pixels of it stay at the smoothed
// edges of the lines drawn before the surface (the axes), where a line covers under one per cent
// of a pixel yet hides the surface behind it; they are far fewer than one in ten thousand.
TEST(SeaPictures, TheLitSeaCoversItsWholeArea) {
    // The sea area on the screen, with the camera the sea window opens with: the rectangle of
    // the calm level kept this share of the area's length and width from its edges.
    constexpr double Margin = 0.1;
    ExperimentWindows w(false);
    SeaView& v = *w.sea;
    const double L = w.ex.field.length, W = w.ex.field.width;
    double corners[4][2];
    {
        ContextScope scope(&v);
        v.setUpCamera(FieldOfView, L + W);
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const double x = (0.5 - Margin) * L, y = (0.5 - Margin) * W;
        const double area[4][2] = {{x, y}, {-x, y}, {-x, -y}, {x, -y}};
        for (int k = 0; k < 4; ++k) {
            GLdouble z = 0;
            ASSERT_TRUE(gluProject(area[k][0], area[k][1], 0, model, projection, viewport,
                                   &corners[k][0], &corners[k][1], &z));
        }
    }
    // Whether a pixel's centre lies inside the quadrilateral of the corners (either winding).
    auto inside = [&](int px, int py) {
        int sides = 0;
        for (int k = 0; k < 4; ++k) {
            const double* a = corners[k];
            const double* b = corners[(k + 1) % 4];
            double c = (b[0] - a[0]) * (py + 0.5 - a[1]) - (b[1] - a[1]) * (px + 0.5 - a[0]);
            sides += c > 0 ? 1 : c < 0 ? -1 : 0;
        }
        return sides == 4 || sides == -4;
    };

    for (int seconds : {30, 94})
        for (int water = 0; water < 4; ++water) {
            std::string out =
                w.folder / (std::to_string(seconds) + "s-water-" + std::to_string(water));
            std::filesystem::create_directories(out);
            std::string command = std::string(PICTURES_BINARY) + " --time " +
                                  std::to_string(seconds) + " --colouring 0 --water " +
                                  std::to_string(water) + " --out " + out + " >/dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            Picture p = readPicture(out + "/sea.png");
            ASSERT_EQ(p.width, v.width) << command;
            ASSERT_EQ(p.height, v.height) << command;
            auto clear = [&p](int px, int py) {
                return px >= 0 && py >= 0 && px < p.width && py < p.height &&
                       near(pixelAt(p.rgba, p.width, px, py), ClearColour);
            };
            int area = 0, clearPixels = 0, holes = 0;
            for (int py = 0; py < p.height; ++py)
                for (int px = 0; px < p.width; ++px) {
                    if (!inside(px, py)) continue;
                    ++area;
                    if (!clear(px, py)) continue;
                    ++clearPixels;
                    bool amidClear = true;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            amidClear = amidClear && clear(px + dx, py + dy);
                    holes += amidClear;
                }
            EXPECT_GT(area, p.width * p.height / 2) << command;
            EXPECT_EQ(holes, 0) << seconds << " s, water " << water << ": " << clearPixels << " of "
                                << area << " pixels of the sea area are clear";
            EXPECT_LT(clearPixels, area / 10000) << seconds << " s, water " << water;
        }
}

}  // namespace
}  // namespace windowtest
