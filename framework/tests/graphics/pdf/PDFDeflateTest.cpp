// The Flate streams of PDF export, inflated again by zlib.

#include "graphics/pdf/PDFDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// One zlib deflater's whole stream of `size` bytes by `method`.
std::vector<char> OneStream(const std::uint8_t* data, std::size_t size, PDFDeflate::Method method) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, method.level, Z_DEFLATED, MAX_WBITS, 8, method.runsOnly ? Z_RLE : Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<char> out(deflateBound(&z, uLong(size)));
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// Methods of each class of zlib's header, with the second byte of the header each makes: the
// default level, the fast levels, runs only, the slow levels, no compression.
struct MethodCase {
    PDFDeflate::Method method;
    std::uint8_t headerByte;
};
constexpr MethodCase kMethods[] = {{{6, false}, 0x9C}, {{3, false}, 0x5E}, {{6, true}, 0x01}, {{9, false}, 0xDA}, {{0, false}, 0x01}};

// Input longer than one piece is compressed in pieces that join into one zlib stream: it must
// inflate to the input (zlib checks the joined Adler-32), stay within a few bytes a piece of the
// whole stream's size on repetitive input (each piece may refer back into the one before it), and
// input of one piece must be the whole stream itself (by default the PDF library's: zlib's default
// level), by every method. Pieces of 4096 bytes; the input mixes noise, a run and a period longer
// than a piece's reach but within the window. Then a megabyte mostly of 0xFF in pieces of 300,007
// bytes, whose Adler-32 sums are the largest a piece's blocks and tail can make.
TEST(PDFDeflate, APiecedStreamInflatesToItsInputAndCompressesAsTheWholeDoes) {
    constexpr std::size_t kPiece = 4096;
    std::vector<std::uint8_t> input(40 * kPiece + 123);
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < input.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const std::size_t region = i / (8 * kPiece);
        input[i] = region == 0 ? std::uint8_t(state >> 24) : region == 1 ? std::uint8_t{7} : std::uint8_t((i * 31 % 9973) * 7 >> 3);
    }
    const auto libraryFilter = [](const std::uint8_t* data, std::size_t size) {
        std::vector<char> out(compressBound(uLong(size)));
        uLongf length = uLongf(out.size());
        EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, data, uLong(size), Z_DEFAULT_COMPRESSION), Z_OK);
        out.resize(length);
        return out;
    };
    EXPECT_TRUE(PDFDeflate::Deflated(input.data(), kPiece, kPiece) == libraryFilter(input.data(), kPiece));
    for (const MethodCase& c : kMethods) {
        SCOPED_TRACE(testing::Message() << "level " << c.method.level << (c.method.runsOnly ? ", runs only" : ""));
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPiece, kPiece + 1, 3 * kPiece - 1, input.size()}) {
            const std::vector<char> pieced = PDFDeflate::Deflated(input.data(), size, kPiece, c.method);
            std::vector<std::uint8_t> back(size + 1);
            uLongf length = uLongf(back.size());
            ASSERT_EQ(uncompress(back.data(), &length, reinterpret_cast<const Bytef*>(pieced.data()), uLong(pieced.size())), Z_OK) << size;
            EXPECT_TRUE(length == size && std::equal(input.begin(), input.begin() + std::ptrdiff_t(size), back.begin())) << size;
            const std::vector<char> one = OneStream(input.data(), size, c.method);
            if (size <= kPiece) EXPECT_TRUE(pieced == one) << size;
            else EXPECT_LE(pieced.size(), one.size() + one.size() / 100 + 8 * (size / kPiece + 1)) << size;
        }
    }
    // Pieces far longer than the checksum's blocks, of bytes that make its sums largest: zlib's
    // own inflation checks the joined Adler-32.
    std::vector<std::uint8_t> bright(1000003, 0xFF);
    for (std::size_t i = 0; i < bright.size(); i += 7) bright[i] = std::uint8_t(i);
    const std::vector<char> brightPieces = PDFDeflate::Deflated(bright.data(), bright.size(), 300007);
    std::vector<std::uint8_t> back(bright.size() + 1);
    uLongf length = uLongf(back.size());
    ASSERT_EQ(uncompress(back.data(), &length, reinterpret_cast<const Bytef*>(brightPieces.data()), uLong(brightPieces.size())), Z_OK);
    EXPECT_TRUE(length == bright.size() && std::equal(bright.begin(), bright.end(), back.begin()));

    const auto refused = [&](std::size_t piece, PDFDeflate::Method method, const char* message) {
        try {
            PDFDeflate::Deflated(input.data(), 10, piece, method);
            ADD_FAILURE() << message << " was not refused";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), message);
        }
    };
    refused(0, PDFDeflate::kLibraryMethod, "Deflated: piece size out of range");
    refused(kPiece, {10, false}, "Deflated: level out of range");
    refused(kPiece, {-1, false}, "Deflated: level out of range");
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

// Each piece is the raw deflate a new deflater makes of it, primed with the 32 KiB before it,
// whichever piece the same task compressed before: made here with a new zlib deflater a piece,
// the stream must be the same bytes. Many more pieces than workers, so that tasks take several
// each, and pieces whose content and window differ from their neighbours' (noise, a run, a
// period), so that anything one piece left behind would show in the next; both forms of input; by
// every method, each behind its own class's header.
TEST(PDFDeflate, EveryPieceIsTheOneANewDeflaterMakes) {
    constexpr std::size_t kPiece = 20000, kWindow = 32768;
    std::vector<std::uint8_t> input(97 * kPiece + 4321);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < input.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        switch (i / 7919 % 3) {
            case 0: input[i] = std::uint8_t(state >> 24); break;
            case 1: input[i] = std::uint8_t(i / 7919); break;
            default: input[i] = std::uint8_t(i % 251); break;
        }
    }
    for (const MethodCase& c : kMethods) {
        SCOPED_TRACE(testing::Message() << "level " << c.method.level << (c.method.runsOnly ? ", runs only" : ""));
        std::vector<char> expected = {char(0x78), char(c.headerByte)};
        for (std::size_t begin = 0; begin < input.size(); begin += kPiece) {
            const std::size_t length = std::min(kPiece, input.size() - begin), window = std::min(begin, kWindow);
            z_stream z{};
            ASSERT_EQ(deflateInit2(&z, c.method.level, Z_DEFLATED, -MAX_WBITS, 8, c.method.runsOnly ? Z_RLE : Z_DEFAULT_STRATEGY), Z_OK);
            if (window != 0) {
                ASSERT_EQ(deflateSetDictionary(&z, input.data() + begin - window, uInt(window)), Z_OK);
            }
            std::vector<char> out(deflateBound(&z, uLong(length)) + 16);
            z.next_in = input.data() + begin;
            z.avail_in = uInt(length);
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            const bool last = begin + length == input.size();
            const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            EXPECT_EQ(result, last ? Z_STREAM_END : Z_OK);
            expected.insert(expected.end(), out.data(), out.data() + (out.size() - z.avail_out));
            deflateEnd(&z);
        }
        const uLong sum = adler32(1, input.data(), uInt(input.size()));
        for (int shift = 24; shift >= 0; shift -= 8) expected.push_back(char((sum >> shift) & 0xFF));

        EXPECT_TRUE(PDFDeflate::Deflated(input.data(), input.size(), kPiece, c.method) == expected);
        const std::vector<char> fromSource = PDFDeflate::Deflated(
            input.size(),
            [&](std::size_t begin, std::size_t end, std::uint8_t* out) {
                std::copy(input.begin() + std::ptrdiff_t(begin), input.begin() + std::ptrdiff_t(end), out);
            },
            kPiece, c.method);
        EXPECT_TRUE(fromSource == expected);
    }
}

}  // namespace
