#pragma once
// Helpers of the colour tests: records written as {code, channel…} and compared whole.

#include "imaging/color/ColorBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

namespace colortest {

// A record of the code with the given channels (the rest 0).
inline ColorBase Rec(std::int32_t code, std::initializer_list<std::uint16_t> channels) {
    ColorBase r{ColorModel(code)};
    std::size_t i = 0;
    for (std::uint16_t c : channels) r.Channels()[i++] = c;
    return r;
}

// "code: c0 c1 …" over every slot, so stray writes past a form's channels show too.
inline std::string Show(const ColorBase& r) {
    std::ostringstream s;
    s << r.GetKind().Code() << ":";
    for (std::size_t i = 0; i < ColorBase::kMaxChannels; ++i) s << ' ' << r.Channels()[i];
    return s.str();
}

}  // namespace colortest
