// The built-in sample hull "Zarnia": the text of data/Zarnia.vsl, embedded at build time.
#pragma once

#include <cstddef>
#include <string_view>

namespace zarnia {

extern const unsigned char SampleHullBytes[];  // terminated by a zero byte
extern const std::size_t SampleHullSize;       // without the terminator

inline std::string_view sampleHullText() {
    return {reinterpret_cast<const char*>(SampleHullBytes), SampleHullSize};
}

}  // namespace zarnia
