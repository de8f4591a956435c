// The job around the parts: the part grid, the pole parts' priorities, and how a job ends when
// its caller is cancelled or a part fails (the range tests restored, the error reported once).

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/job/ReprojectionJob.h"

#include "imaging/color/ColorConverter.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"

#include "ExceptionText.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

using namespace ReprojectionTests;

TEST(ReprojectionJob, PartGridsHoldAtMost256PartsPerCore) {
    struct Case {
        std::uint32_t width, height, tile;
        unsigned cores;
        std::uint32_t across, down, partWidth, partHeight;
    };
    const Case cases[] = {
        {100, 50, 32, 1, 4, 2, 32, 32},
        {320000, 32, 32, 4, 625, 1, 512, 32},  // 10000 tiles across: halved 4 times
        {32 * 40, 32 * 40, 32, 4, 20, 20, 64, 64},
        {64 * 64, 64 * 64, 64, 8, 32, 32, 128, 128},
        {1, 1, 32, 8, 1, 1, 32, 32},
    };
    for (const Case& c : cases) {
        const Reprojection::PartGrid grid = Reprojection::MakePartGrid(c.width, c.height, c.tile, c.cores);
        EXPECT_EQ(grid.across, c.across) << c.width;
        EXPECT_EQ(grid.down, c.down) << c.width;
        EXPECT_EQ(grid.partWidth, c.partWidth) << c.width;
        EXPECT_EQ(grid.partHeight, c.partHeight) << c.width;
        EXPECT_LE(std::uint64_t{grid.across} * grid.down, 256u * c.cores);
        // The parts cover the image, the last of a row or column taking the remainder.
        EXPECT_GE(std::uint64_t{grid.across} * grid.partWidth, c.width);
        EXPECT_LT(std::uint64_t{grid.across - 1} * grid.partWidth, c.width);
    }
}

TEST(ReprojectionJob, AntialiasedPartGridsHoldAtMost64PartsPerCore) {
    // A 16,384-pixel square on 8 cores: 32 x 32 parts of 512 by default, 16 x 16 of 1,024 for
    // antialiased parts; the cut stops at the first count within the budget.
    const Reprojection::PartGrid fine = Reprojection::MakePartGrid(16384, 16384, 32, 8);
    const Reprojection::PartGrid coarse = Reprojection::MakePartGrid(16384, 16384, 32, 8, Reprojection::kAntialiasedPartsPerCore);
    EXPECT_EQ(fine.across * fine.down, 1024u);
    EXPECT_EQ(fine.partWidth, 512u);
    EXPECT_EQ(coarse.across, 16u);
    EXPECT_EQ(coarse.down, 16u);
    EXPECT_EQ(coarse.partWidth, 1024u);
    EXPECT_EQ(coarse.partHeight, 1024u);
    // A budget below the tiles of an image one tile high halves only across.
    const Reprojection::PartGrid strip = Reprojection::MakePartGrid(32 * 1000, 32, 32, 2, Reprojection::kAntialiasedPartsPerCore);
    EXPECT_EQ(strip.across, 125u);
    EXPECT_EQ(strip.down, 1u);
    EXPECT_EQ(strip.partWidth, 256u);
}

TEST(ReprojectionJob, PartsShowingAPoleComeFirstNearestThePoleFirst) {
    // A plate carrée 512 x 256 in parts of 32: each pole is a whole row of parts.
    const auto map = WorldPlateCarreeMap(512);
    const auto projection = Full("plate carrée");
    const Reprojection::PartGrid grid = Reprojection::MakePartGrid(512, 256, 32, 1);
    const auto priorities = Reprojection::PolePriorities(grid, *projection, map->GetMatrix(1, false));
    // Rows from the bottom: 0 holds the south pole, 7 the north pole; nothing else.
    ASSERT_EQ(priorities.size(), 32u);
    for (const auto& [part, priority] : priorities) {
        const std::uint32_t row = part / grid.across;
        EXPECT_TRUE(row == 0 || row == 7) << part;
        EXPECT_NEAR(priority, 1e-11, 1e-12) << part;
    }

    // With parts of one pixel of a 360 x 180 world the 88-degree parallel lies two rows from
    // the pole: its parts get two degrees, those between them and the pole less, the further
    // from the pole the more.
    const Reprojection::PartGrid pixels{360, 180, 1, 1};
    const auto world = WorldPlateCarreeMap(360);
    const auto fine = Reprojection::PolePriorities(pixels, *projection, world->GetMatrix(1, false));
    const double twoDegrees = 2 * lum::kPi / 180;
    int atTwoDegrees = 0;
    for (const auto& [part, priority] : fine) {
        const std::uint32_t row = part / 360, fromPole = row >= 90 ? 179 - row : row;
        ASSERT_LE(fromPole, 2u) << part;
        EXPECT_LE(priority, twoDegrees + 1e-15);
        if (fromPole == 0) {
            EXPECT_NEAR(priority, 1e-11, 1e-12);
        } else {
            EXPECT_GT(priority, 1e-10);
        }
        atTwoDegrees += std::abs(priority - twoDegrees) < 1e-15;
    }
    EXPECT_GE(atTwoDegrees, 2 * 24);
}

class FailingConverter final : public IColorConverter {
public:
    explicit FailingConverter(IColorConverter::Ptr inner) : fInner(std::move(inner)) {}
    IColorSpace::Ptr GetSourceColorSpace() const override { return fInner->GetSourceColorSpace(); }
    IColorSpace::Ptr GetTargetColorSpace() const override { return fInner->GetTargetColorSpace(); }
    IColor::Ptr Convert(const IColor& color) const override { return fInner->Convert(color); }
    void ConvertColorBase(const ColorBase&, ColorBase&) const override {
        ++calls;
        throw std::runtime_error("the converter failed");
    }
    mutable std::atomic<int> calls{0};

private:
    IColorConverter::Ptr fInner;
};

struct JobFixture {
    TestRoot root;
    std::string path = root.Temp() + "/world.tif";
    std::unique_ptr<RasterDatabaseReader> reader;
    std::shared_ptr<IImageModel> image = RGBAImage(256, 128);
    std::shared_ptr<IFullProjection> projection = Full("plate carrée");

    JobFixture() {
        WriteRGBATiff(path, 256, 128, [](std::uint32_t x, std::uint32_t y) { return 0xff000000u | x | y << 8; });
        reader = std::make_unique<RasterDatabaseReader>(UTF8String(path));
    }
    std::shared_ptr<Reprojection::Context> Context() {
        return Reprojection::PartsFactory({.reader = *reader,
                                           .destination = {.image = image, .rangeMap = WorldPlateCarreeMap(256),
                                                           .base = projection, .bounded = projection}});
    }
    std::uint32_t PaintedPixels() const {
        std::uint32_t painted = 0;
        for (std::uint32_t y = 0; y < 128; ++y)
            for (std::uint32_t x = 0; x < 256; ++x) painted += PixelOf(image, x, y) != 0;
        return painted;
    }
};

TEST(ReprojectionJob, ACancelledCallerGetsCancelExceptionAndTheRangeTestsAsTheyWere) {
    JobFixture f;
    const auto context = f.Context();
    f.projection->SetRangeTest(false);
    bool cancelled = false;
    std::thread caller([&] {
        CancelFlag flag{1};
        const ScopedCancelFlag scope(&flag);
        try {
            context->Run();
        } catch (const cancel_exception&) {
            cancelled = true;
        }
    });
    caller.join();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(f.projection->GetRangeTest());
    EXPECT_EQ(f.PaintedPixels(), 0u) << "cancelled before any part ran";
    // The same context runs to the end afterwards.
    context->Run();
    EXPECT_EQ(f.PaintedPixels(), 256u * 128);
    EXPECT_FALSE(f.projection->GetRangeTest());
}

TEST(ReprojectionJob, AFailingPartEndsTheJobWithItsErrorOnce) {
    JobFixture f;
    const auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(f.Context());
    ASSERT_TRUE(context);
    const auto failing = std::make_shared<FailingConverter>(context->converter);
    context->converter = failing;
    f.projection->SetRangeTest(true);
    EXPECT_EQ(TextOf([&] { context->Run(); }), "the converter failed");
    EXPECT_TRUE(f.projection->GetRangeTest());
    // The other parts were cancelled: far fewer conversions than pixels were tried.
    EXPECT_LT(failing->calls.load(), 256 * 128 / 4);
}

}  // namespace
