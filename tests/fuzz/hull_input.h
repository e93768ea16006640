// What the hull targets share: the campaign's bound on the points an input declares.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzsupport {

#ifdef ZARNIA_FUZZ_CAMPAIGN
// Points an input may declare in a campaign. The reader's own bound is far higher, and a hull that
// large takes seconds to build and float: the campaign would spend its time on a few such inputs.
// At this size a step that is quadratic in the points still shows as a time-out, while a run stays
// short. The replay of the corpus and the tests run inputs of every size.
constexpr long MostDeclaredPoints = 20000;

// Whether the campaign skips this input: the sum of the first numbers of its data lines, at least
// the counts of points declared, beyond most.
inline bool tooManyPoints(std::string_view text, long most = MostDeclaredPoints) {
    long sum = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (line.starts_with(";") || line.starts_with("//")) continue;
        long n = std::strtol(line.c_str(), nullptr, 0);
        if (n > 0) sum += std::min(n, most + 1);
        if (sum > most) return true;
    }
    return false;
}
#else
inline bool tooManyPoints(std::string_view, long = 0) {
    return false;
}
#endif

}  // namespace fuzzsupport
