// zarnia_pictures: pictures of the hull window and the sea window as PNG files, at a chosen model
// time, drawing mode and sea picture, without the keyboard. The hull's scenario files are read
// as the program reads them, but nothing is written into them.
//
//   zarnia_pictures [--time SECONDS] [--mode M] [--colouring C] [--water W] [--all]
//                   [--out FOLDER] [hull.vsl]
//
// Writes FOLDER/hull.png and FOLDER/sea.png (FOLDER: the working folder by default, made with its
// parents when missing); with --all also hull-mode-M.png for the drawing modes 0…7 and
// sea-colouring-C-water-W.png for the sixteen sea pictures, the ship in them drawn in mode M.
// Without a hull file the built-in sample hull is drawn. A picture that cannot be written is
// reported with its reason and ends the run with code 1.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/startup.h"
#include "console/console.h"
#include "experiment/experiment.h"
#include "experiment/step.h"
#include "experiment/scenario.h"
#include "gui/hull_view.h"
#include "gui/sea_view.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"
#include "window/platform.h"
#include "window/png_file.h"

using namespace zarnia;

namespace {

const char* const Usage =
    "usage: zarnia_pictures [--time SECONDS] [--mode M] [--colouring C] [--water W] [--all]\n"
    "                       [--out FOLDER] [hull.vsl]\n";

struct Options {
    double time = 30;
    int mode = 3, colouring = 0, water = 0;
    bool all = false;
    std::string out = ".";
    std::string hull;
};

bool readNumber(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= low && v <= high)) return false;
    value = v;
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        double v = 0;
        auto number = [&](double low, double high) {
            return i + 1 < argc && readNumber(argv[++i], low, high, v);
        };
        if (a == "--time") {
            if (!number(0, 36000)) return false;
            o.time = v;
        } else if (a == "--mode") {
            if (!number(0, 7)) return false;
            o.mode = static_cast<int>(v);
        } else if (a == "--colouring") {
            if (!number(0, 3)) return false;
            o.colouring = static_cast<int>(v);
        } else if (a == "--water") {
            if (!number(0, 3)) return false;
            o.water = static_cast<int>(v);
        } else if (a == "--all") {
            o.all = true;
        } else if (a == "--out") {
            if (++i >= argc) return false;
            o.out = argv[i];
        } else if (!a.empty() && a[0] != '-' && o.hull.empty()) {
            o.hull = a;
        } else {
            return false;
        }
    }
    return true;
}

// Writes the window's picture; a picture that cannot be written is reported with the reason.
bool save(Window& w, const std::string& path) {
    errno = 0;
    if (!saveWindowPicture(w, path)) {
        int reason = errno;
        std::fprintf(stderr, "zarnia_pictures: cannot write %s%s%s\n", path.c_str(),
                     reason ? ": " : "", reason ? std::strerror(reason) : "");
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

void setSeaPicture(Field& field, int colouring, int water) {
    field.seaMode = static_cast<std::uint8_t>((field.seaMode & 7) | colouring << 3 | water << 5);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (!platform::openDisplay()) {
        std::fprintf(stderr, "zarnia_pictures: no display (%s)\n", platform::lastError());
        return 2;
    }
    // The console's reports are not wanted here.
    openConsole(std::tmpfile(), false);

    Experiment ex;
    if (o.hull.empty()) {
        readHullText(ex.hull, sampleHullText());
    } else if (!namedHullOpens(o.hull) || !readHullOrSay(ex.hull, o.hull, 0)) {
        std::fprintf(stderr, "zarnia_pictures: the hull %s cannot be read\n", o.hull.c_str());
        return 1;
    }
    TrainSetting settings[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                DefaultTrainSettings[2]};
    if (!o.hull.empty()) readScenario(ex, settings);
    // Pictures only: the hull's own scenario file receives no protocol.
    if (ex.protocol.file) {
        std::fclose(ex.protocol.file);
        ex.protocol.file = nullptr;
    }
    if (!setupSea(ex.field, settings)) {
        std::fprintf(stderr, "zarnia_pictures: the sea of the scenario cannot be set up\n");
        return 1;
    }
    restartExperiment(ex, true);
    while (ex.field.modelTime < o.time) advance(ex, o.time);

    HullView hull(ex);
    hull.aimAtHull();
    hull.placeOnScreen();
    SeaView sea(ex);

    // The folder is made with its parents; one that cannot be made shows in the first picture's
    // reason. The first picture that cannot be written ends the run.
    std::error_code ignored;
    std::filesystem::create_directories(o.out, ignored);
    bool ok = true;
    std::string folder = o.out + "/";
    ex.display.drawMode = static_cast<std::uint8_t>(o.mode);
    hull.draw();
    ok = ok && save(hull, folder + "hull.png");
    setSeaPicture(ex.field, o.colouring, o.water);
    sea.draw();
    ok = ok && save(sea, folder + "sea.png");
    if (o.all) {
        for (int m = 0; ok && m < 8; ++m) {
            ex.display.drawMode = static_cast<std::uint8_t>(m);
            hull.draw();
            ok = save(hull, folder + "hull-mode-" + std::to_string(m) + ".png");
        }
        // The sea pictures show the ship in the drawing mode chosen, as sea.png does.
        ex.display.drawMode = static_cast<std::uint8_t>(o.mode);
        for (int c = 0; ok && c < 4; ++c)
            for (int w = 0; ok && w < 4; ++w) {
                setSeaPicture(ex.field, c, w);
                sea.draw();
                ok = save(sea, folder + "sea-colouring-" + std::to_string(c) + "-water-" +
                                   std::to_string(w) + ".png");
            }
    }
    openConsole(stdout, false);
    return ok ? 0 : 1;
}
