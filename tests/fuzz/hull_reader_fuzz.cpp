// Fuzz target: a hull file as read from disk, its geometry and plating built, the four exports
// written to memory, and a hydrostatic pass in calm water.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hull/export.h"
#include "hull/hull.h"
#include "hull/hull_file.h"
#include "hydro/hydrostatics.h"
#include "sea/field.h"

using namespace zarnia;

namespace {

Field& calmSea() {
    static std::unique_ptr<Field> field = [] {
        auto f = std::make_unique<Field>(800, 720, 0.5);
        f->seaMode = 0;
        setupSea(*f, DefaultTrainSettings);
        layGrid(*f);
        return f;
    }();
    return *field;
}

#ifdef ZARNIA_FUZZ_CAMPAIGN
// Points an input may declare in a campaign. The reader's own bound is far higher, and a hull that
// large takes seconds to build and float: the campaign would spend its time on a few such inputs.
// At this size a step that is quadratic in the points still shows as a time-out, while a run stays
// short. The replay of the corpus and the tests run inputs of every size.
constexpr long MostDeclaredPoints = 20000;

// The sum of the first numbers of the data lines: at least the counts of points declared.
long declaredPoints(std::string_view text) {
    long sum = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (line.starts_with(";") || line.starts_with("//")) continue;
        long n = std::strtol(line.c_str(), nullptr, 0);
        if (n > 0) sum += std::min(n, MostDeclaredPoints + 1);
        if (sum > MostDeclaredPoints) break;
    }
    return sum;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietProcess();
    calmSea();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Hull hull;
    hull.hullPath = "fuzz.vsl";
    std::string_view text(reinterpret_cast<const char*>(data), size);
#ifdef ZARNIA_FUZZ_CAMPAIGN
    if (declaredPoints(text) > MostDeclaredPoints) return 0;
#endif
    if (!readHullText(hull, text)) return 0;
    // One export an input, the choice by the input's length: printing every point in all four
    // formats would take most of each run.
    (void)exportText(hull, ExportObj + static_cast<int>(size % 4), "fuzz");
    try {
        Field& field = calmSea();
        field.stepCount = 0;
        updateHydrostatics(hull, field);
    } catch (const fuzzsupport::FatalAlert&) {
        // A hull that does not float (no waterline at the start) is refused by an alert.
    }
    return 0;
}
