// The demo program: it opens its two windows, draws them and ends by itself in snapshot mode.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads a binary PPM: width, height and the RGB bytes.
struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
};
Ppm readPpm(const std::string& path) {
    Ppm image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    image.rgb.assign(std::istreambuf_iterator<char>(in), {});
    return image;
}

TEST(DemoTest, SnapshotShowsTextAndTheScene) {
    char folder[] = "/tmp/zarnia_demo_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string prefix = std::string(folder) + "/shot";
    std::string command = std::string(WINDOW_DEMO_BINARY) + " --snapshot " + prefix;
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    Ppm text = readPpm(prefix + "-text.ppm");
    Ppm view = readPpm(prefix + "-view.ppm");
    EXPECT_EQ(text.width, 720);
    EXPECT_EQ(text.height, 420);
    EXPECT_EQ(view.width, 640);
    EXPECT_EQ(view.height, 480);
    ASSERT_EQ(text.rgb.size(), 720u * 420 * 3);
    ASSERT_EQ(view.rgb.size(), 640u * 480 * 3);
    // Dark text on the light page, and a scene on the view's light blue background.
    auto darkPixels = [](const Ppm& image) {
        int n = 0;
        for (std::size_t i = 0; i < image.rgb.size(); i += 3)
            n += static_cast<unsigned char>(image.rgb[i]) +
                     static_cast<unsigned char>(image.rgb[i + 1]) <
                 200;
        return n;
    };
    EXPECT_GT(darkPixels(text), 2000);
    EXPECT_GT(darkPixels(view), 2000);
    std::remove((prefix + "-text.ppm").c_str());
    std::remove((prefix + "-view.ppm").c_str());
    rmdir(folder);
}

}  // namespace
