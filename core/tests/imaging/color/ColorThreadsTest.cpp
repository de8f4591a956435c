#include "ColorTestSupport.h"

#include "imaging/color/Color.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/color/ColorManagement.h"
#include "imaging/color/ColorSpace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace {

using colortest::Show;

// What one thread computes: spaces made from the defaults and from scratch, colours converted
// between them, and records through converter objects. The first CIE XYZ space asked for its
// converter builds the shared NullConverter, so the threads race to that too.
std::vector<std::string> Work(int seed) {
    std::vector<std::string> out;
    const auto xyzSpace = ColorSpace::MakeCIEXYZ();
    out.push_back(std::to_string(reinterpret_cast<std::uintptr_t>(xyzSpace->GetConverter().get())));
    const auto rgbSpace = ColorSpace::MakeRGB();
    const auto labSpace = ColorSpace::MakeCIELab();
    const auto cmykSpace = ColorSpace::MakeCMYK();
    const auto graySpace = ColorSpace::MakeGray();
    const auto toLab = Color::MakeConverter(rgbSpace, labSpace);
    const auto cmykToRGB = Color::MakeConverter(cmykSpace, rgbSpace);
    for (int i = 0; i < 200; ++i) {
        const auto v = static_cast<std::uint16_t>((seed * 7919 + i * 104729) & 0xFFFF);
        const auto rgb = Color::MakeRGB(v, static_cast<std::uint16_t>(65535 - v), static_cast<std::uint16_t>(v / 2), 1000);
        const auto xyz = Color::Convert(*rgb, xyzSpace);
        const auto lab = labSpace->Convert(*xyz);
        const auto gray = Color::Convert(*lab, graySpace);
        const auto cmyk = Color::Convert(*gray, cmykSpace);
        ColorCIELab labRecord;
        toLab->ConvertColorBase(rgb->GetColorBase(), labRecord);
        ColorRGB fromInk;
        cmykToRGB->ConvertColorBase(cmyk->GetColorBase(), fromInk);
        out.push_back(Show(xyz->GetColorBase()) + Show(lab->GetColorBase()) + Show(gray->GetColorBase()) +
                      Show(cmyk->GetColorBase()) + Show(labRecord) + Show(fromInk));
        EXPECT_TRUE(xyz->GetColorSpace()->Equals(*xyzSpace));
        EXPECT_TRUE(rgb->GetColorSpace()->Equals(*rgbSpace));
    }
    return out;
}

TEST(ColorThreads, EightThreadsMakeSpacesAndConvert) {
    constexpr int kThreads = 8;
    std::vector<std::vector<std::string>> results(kThreads);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            results[t] = Work(t % 2);
        });
    for (std::thread& thread : threads) thread.join();
    // Each thread got what one thread alone gets, and all shared one NullConverter.
    const std::vector<std::string> alone[2] = {Work(0), Work(1)};
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], alone[t % 2]) << "thread " << t;
}

}  // namespace
