// The Flate streams of PDF export, inflated again by zlib.

#include "graphics/pdf/PDFDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Input longer than one piece is compressed in pieces that join into one zlib stream: it must
// inflate to the input (zlib checks the joined Adler-32), stay within a few bytes a piece of the
// whole stream's size on repetitive input (each piece may refer back into the one before it), and
// input of one piece must be the whole stream itself. Pieces of 4096 bytes; the input mixes noise,
// a run and a period longer than a piece's reach but within the window.
TEST(PDFDeflate, APiecedStreamInflatesToItsInputAndCompressesAsTheWholeDoes) {
    constexpr std::size_t kPiece = 4096;
    std::vector<std::uint8_t> input(40 * kPiece + 123);
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < input.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const std::size_t region = i / (8 * kPiece);
        input[i] = region == 0 ? std::uint8_t(state >> 24) : region == 1 ? std::uint8_t{7} : std::uint8_t((i * 31 % 9973) * 7 >> 3);
    }
    const auto whole = [](const std::uint8_t* data, std::size_t size) {
        std::vector<char> out(compressBound(uLong(size)));
        uLongf length = uLongf(out.size());
        EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, data, uLong(size), Z_DEFAULT_COMPRESSION), Z_OK);
        out.resize(length);
        return out;
    };
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPiece, kPiece + 1, 3 * kPiece - 1, input.size()}) {
        const std::vector<char> pieced = PDFDeflate::Deflated(input.data(), size, kPiece);
        std::vector<std::uint8_t> back(size + 1);
        uLongf length = uLongf(back.size());
        ASSERT_EQ(uncompress(back.data(), &length, reinterpret_cast<const Bytef*>(pieced.data()), uLong(pieced.size())), Z_OK) << size;
        EXPECT_TRUE(length == size && std::equal(input.begin(), input.begin() + std::ptrdiff_t(size), back.begin())) << size;
        const std::vector<char> one = whole(input.data(), size);
        if (size <= kPiece) EXPECT_TRUE(pieced == one) << size;
        else EXPECT_LE(pieced.size(), one.size() + one.size() / 100 + 8 * (size / kPiece + 1)) << size;
    }
    try {
        PDFDeflate::Deflated(input.data(), 10, 0);
        ADD_FAILURE() << "a piece of 0 bytes was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Deflated: piece size out of range");
    }
}

}  // namespace
