// Fuzz target, the fast one: a hull file as read from disk and its geometry and plating built,
// nothing after. hull_reader_fuzz.cpp also exports the hull and floats it, at a small fraction of
// this target's pace; both read the same corpus.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "hull/hull.h"
#include "hull/hull_file.h"
#include "hull_input.h"

using namespace zarnia;

namespace {

// Points an input may declare in this target's campaign: about twice the sample hull's. What the
// reader and the building do turns on the shape of the lines, not on their length; the few inputs
// that declare more took over a third of this target's time (many frames, many lists to allocate).
// The deep target takes hulls up to fuzzsupport::MostDeclaredPoints, where a step quadratic in
// the points still shows as a time-out.
constexpr long MostFastPoints = 2000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Hull hull;
    hull.hullPath = "fuzz.vsl";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (fuzzsupport::tooManyPoints(text, MostFastPoints)) return 0;
    (void)readHullText(hull, text);
    return 0;
}
