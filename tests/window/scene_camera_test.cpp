// The camera of the program's two pictures: whatever distance the keys and the wheel give the eye,
// the near and far planes enclose the whole scene, and nearer surfaces hide farther ones.
// Also the pictures of a window as PNG files.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "support/scratch.h"
#include "window/png_file.h"
#include "window/view.h"
#include "window_support.h"

namespace windowtest {
namespace {

// Clip coordinates of a model point under the current projection and model-view matrices.
std::array<double, 4> clip(const Point& p) {
    GLdouble m[16], pr[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    double in[4] = {p.x, p.y, p.z, 1}, eye[4], out[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
    for (int r = 0; r < 4; ++r)
        out[r] = pr[r] * eye[0] + pr[4 + r] * eye[1] + pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
    return {out[0], out[1], out[2], out[3]};
}

TEST(SceneCamera, PlanesEncloseTheSceneAtEveryDistance) {
    View v(nullptr, 40, 40, 640, 480, 0);
    const double radius = 540;  // the default sea area's half-diagonal
    // From the eye almost at the look-at point to far beyond the scene (Ctrl+Up, the wheel).
    for (double distance : {-0.5, -20.0, -392.0, -640.0, -4000.0, -1e6}) {
        for (double turn : {0.0, 150.0}) {
            v.distance = distance;
            v.turn = turn;
            v.tilt = -16.4;
            v.lookAt = Point{0, -10, 0};
            v.setUpCamera(16.2, radius);
            // The points of the scene nearest to and farthest from the eye along each axis: none
            // is cut by the near or the far plane.
            for (Point p : {Point{radius, 0, 0}, Point{-radius, 0, 0}, Point{0, radius, 0},
                            Point{0, -radius, 0}, Point{0, 0, radius}, Point{0, 0, -radius}}) {
                auto c = clip(p * 0.999);
                // Out of the field of view (or behind the eye): not a matter of the planes.
                if (c[3] <= 0 || std::abs(c[0]) > c[3] || std::abs(c[1]) > c[3]) continue;
                EXPECT_LE(std::abs(c[2]), c[3] * (1 + 1e-9))
                    << "distance " << distance << " turn " << turn << " point " << p.x << "," << p.y
                    << "," << p.z;
            }
            GLdouble range[2];
            glGetDoublev(GL_DEPTH_RANGE, range);
            EXPECT_EQ(range[0], 0);
            EXPECT_EQ(range[1], 1);
        }
    }
}

TEST(SceneCamera, NearerSurfaceHidesFartherOne) {
    View v(nullptr, 40, 40, 200, 200, 0);
    v.distance = -400;
    v.turn = 0;
    v.tilt = 90;  // looking along the scene's z axis
    v.lookAt = Point{};
    v.setUpCamera(16.2, 100);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Two squares across the line of sight, the red one nearer the eye, drawn first.
    auto square = [](double z, float r, float g, float b) {
        glColor3f(r, g, b);
        glBegin(GL_QUADS);
        glVertex3d(-20, -20, z);
        glVertex3d(20, -20, z);
        glVertex3d(20, 20, z);
        glVertex3d(-20, 20, z);
        glEnd();
    };
    auto eyeDepth = [](double z) { return clip(Point{0, 0, z})[3]; };
    double nearZ = eyeDepth(10) < eyeDepth(-10) ? 10 : -10;
    square(nearZ, 1, 0, 0);
    square(-nearZ, 0, 0, 1);
    glFinish();
    auto px = backPixels(v, 100, 100, 1, 1);
    EXPECT_TRUE(near(pixelAt(px, 1, 0, 0), Rgb{255, 0, 0}))
        << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
}

TEST(WindowPicture, SavedAsACompletePngOfTheWindowsSize) {
    ScratchFolder folder;
    Window w(nullptr, 40, 40, 123, 45);
    paintArea(w, 0, 1, 0);
    std::string path = folder / "w.png";
    ASSERT_TRUE(saveWindowPicture(w, path));
    std::string png = readFile(path);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](std::size_t at) {
        return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 |
               (unsigned char)png[at + 2] << 8 | (unsigned char)png[at + 3];
    };
    EXPECT_EQ(be32(16), 123u);             // IHDR width
    EXPECT_EQ(be32(20), 45u);              // and height
    EXPECT_EQ(folder.files().size(), 1u);  // no temporary left beside it
    // A folder that does not exist: refused, nothing written.
    EXPECT_FALSE(saveWindowPicture(w, folder / "missing/w.png"));
}

}  // namespace
}  // namespace windowtest
