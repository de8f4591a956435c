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

// A stream made a piece at a time from a source is the stream of the same bytes held whole, byte
// for byte, whatever the piece size: pieces smaller than the 32 KiB window (so that a piece's
// window reaches back over several pieces), a size ending mid-piece, exactly one piece (the
// single zlib stream) and nothing at all. The source is asked only for bytes of the stream.
TEST(PDFDeflate, AStreamMadeFromASourceIsTheStreamOfItsBytesHeldWhole) {
    std::vector<std::uint8_t> input(300001);
    std::uint32_t state = 7;
    for (std::size_t i = 0; i < input.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        input[i] = i % 5000 < 2500 ? std::uint8_t(state >> 27) : std::uint8_t(i / 977);
    }
    struct Case {
        std::size_t size, piece;
    };
    for (const Case c : {Case{0, 4096}, Case{1, 4096}, Case{4096, 4096}, Case{4097, 4096}, Case{input.size(), 4096},
                         Case{input.size(), 65536}, Case{input.size() - 1, 100000}, Case{input.size(), input.size()}}) {
        bool outside = false;
        const std::vector<char> made = PDFDeflate::Deflated(c.size, [&](std::size_t begin, std::size_t end, std::uint8_t* out) {
            if (!(begin < end && end <= c.size)) {
                outside = true;
                return;
            }
            std::copy(input.begin() + std::ptrdiff_t(begin), input.begin() + std::ptrdiff_t(end), out);
        }, c.piece);
        EXPECT_FALSE(outside) << c.size << " " << c.piece;
        EXPECT_TRUE(made == PDFDeflate::Deflated(input.data(), c.size, c.piece)) << c.size << " " << c.piece;
    }
}

}  // namespace
