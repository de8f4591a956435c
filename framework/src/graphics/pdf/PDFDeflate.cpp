#include "graphics/pdf/PDFDeflate.h"

#include "runtime/threads/IndexedTasks.h"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace {

// Bytes that a vector leaves unwritten when it grows. A deflater's room is made for the worst
// case, about the size of its input, of which it writes a small part: cleared, the room cost as
// much memory traffic as the input itself, and its pages were touched for nothing.
struct UnclearedAllocator : std::allocator<char> {
    template <class U>
    struct rebind {
        using other = std::conditional_t<std::is_same_v<U, char>, UnclearedAllocator, std::allocator<U>>;
    };
    UnclearedAllocator() noexcept = default;
    void construct(char* p) const noexcept { ::new (static_cast<void*>(p)) char; }
    void construct(char* p, char value) const noexcept { *p = value; }
};
using DeflatedBytes = std::vector<char, UnclearedAllocator>;

// Runs `size` bytes through the deflater, ending with `flush`, appending to `out` from its
// `used` bytes on. zlib counts in 32 bits: the input goes in pieces, the output grows when full.
void DeflateInto(z_stream& z, const std::uint8_t* data, std::size_t size, int flush, DeflatedBytes& out,
                 std::size_t used) {
    std::size_t done = 0;
    for (;;) {
        const std::size_t piece = std::min<std::size_t>(size - done, std::size_t{1} << 30);
        z.next_in = const_cast<Bytef*>(data + done);
        z.avail_in = static_cast<uInt>(piece);
        const bool last = done + piece == size;
        // Finishing ends at the stream's end; a sync flush once no input is left and the flush
        // marker fitted (zlib leaves output room unused then).
        int result = Z_OK;
        do {
            if (used == out.size()) out.resize(out.size() * 2);
            const std::size_t room = std::min<std::size_t>(out.size() - used, std::size_t{1} << 30);
            z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            z.avail_out = static_cast<uInt>(room);
            result = deflate(&z, last ? flush : Z_NO_FLUSH);
            used += room - z.avail_out;
        } while (last ? (flush == Z_FINISH ? result != Z_STREAM_END : z.avail_out == 0) : z.avail_in != 0);
        done += piece;
        if (last) break;
    }
    out.resize(used);
}

// A deflater by `method` at the default memory; `windowBits` as deflateInit2 takes them.
struct Deflater {
    z_stream z{};
    Deflater(int windowBits, PDFDeflate::Method method) {
        if (deflateInit2(&z, method.level, Z_DEFLATED, windowBits, 8, method.runsOnly ? Z_RLE : Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

// One zlib stream of `size` bytes by `method` at the default window, finished at the end: with
// kLibraryMethod, what the PDF library's Flate filter makes.
std::vector<char> DeflatedWhole(const std::uint8_t* data, std::size_t size, PDFDeflate::Method method) {
    Deflater deflater(MAX_WBITS, method);
    DeflatedBytes out(std::max<std::size_t>(deflateBound(&deflater.z, static_cast<uLong>(size)), 64));
    DeflateInto(deflater.z, data, size, Z_FINISH, out, 0);
    return std::vector<char>(out.begin(), out.end());
}

// What compressing a piece takes besides its result, kept from piece to piece of one stream: a
// raw deflater, reset for each piece (which zlib makes the same as a new one), room for the worst
// case of its output, and room for the piece's input and window. Made afresh for every piece,
// they were two megabytes of allocation a piece, much of it fresh pages for the kernel to clear.
struct PieceWork {
    explicit PieceWork(PDFDeflate::Method method) : deflater(-MAX_WBITS, method) {}
    Deflater deflater;
    DeflatedBytes room;
    std::unique_ptr<std::uint8_t[]> input;
    std::size_t inputBytes = 0;

    std::uint8_t* Input(std::size_t bytes) {
        if (inputBytes < bytes) {
            input.reset();
            input = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
            inputBytes = bytes;
        }
        return input.get();
    }
};

// The pieces' work of one stream, each taken by one task at a time: no more are made than run at
// once, and all are freed with the stream.
class PieceWorkShelf {
public:
    explicit PieceWorkShelf(PDFDeflate::Method method) : fMethod(method) {}

    // The shelf's work, or new work when every one is taken; back on the shelf as `Lease` ends.
    class Lease {
    public:
        explicit Lease(PieceWorkShelf& shelf) : fShelf(shelf), fWork(shelf.Take()) {}
        ~Lease() { fShelf.Give(std::move(fWork)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PieceWork& operator*() const { return *fWork; }

    private:
        PieceWorkShelf& fShelf;
        std::unique_ptr<PieceWork> fWork;
    };

private:
    std::unique_ptr<PieceWork> Take() {
        {
            std::lock_guard lock(fLock);
            if (!fFree.empty()) {
                std::unique_ptr<PieceWork> work = std::move(fFree.back());
                fFree.pop_back();
                return work;
            }
        }
        return std::make_unique<PieceWork>(fMethod);
    }
    void Give(std::unique_ptr<PieceWork> work) noexcept {
        try {
            std::lock_guard lock(fLock);
            fFree.push_back(std::move(work));
        } catch (...) {
            // No room on the shelf: the work is freed instead.
        }
    }

    const PDFDeflate::Method fMethod;
    std::mutex fLock;
    std::vector<std::unique_ptr<PieceWork>> fFree;
};

// One piece of a pieced stream as raw deflate: `window` bytes before `piece` (its preset
// dictionary, so that it may refer back as the whole stream would) and `length` bytes, ending
// with a sync flush (a byte boundary) or, for the last piece, the final block; made in `work`'s
// room, then copied into `out` at its size.
void DeflatePiece(PieceWork& work, const std::uint8_t* piece, std::size_t length, std::size_t window, bool last,
                  DeflatedBytes& out) {
    z_stream& z = work.deflater.z;
    if (deflateReset(&z) != Z_OK) throw std::bad_alloc();
    if (window != 0 && deflateSetDictionary(&z, piece - window, static_cast<uInt>(window)) != Z_OK)
        throw std::bad_alloc();
    work.room.resize(deflateBound(&z, static_cast<uLong>(length)) + 16);
    DeflateInto(z, piece, length, last ? Z_FINISH : Z_SYNC_FLUSH, work.room, 0);
    out.assign(work.room.begin(), work.room.end());
}

// The zlib wrapper around the pieces: the header one deflater by `method` writes (a 32 KiB window
// and the level's class: 0 for level 0 or 1 and for runs only, 1 below the default, 2 at it, 3
// above), then the pieces, then the Adler-32 of the whole input (combined from the pieces' sums),
// most significant byte first.
std::vector<char> Joined(const std::vector<DeflatedBytes>& parts, const std::vector<uLong>& sums, std::size_t size,
                         std::size_t pieceBytes, PDFDeflate::Method method) {
    std::size_t total = 2 + 4;
    for (const DeflatedBytes& part : parts) total += part.size();
    std::vector<char> out;
    out.reserve(total);
    const unsigned levelClass = method.runsOnly || method.level < 2 ? 0 : method.level < 6 ? 1 : method.level == 6 ? 2 : 3;
    unsigned header = (Z_DEFLATED + ((MAX_WBITS - 8) << 4)) << 8 | levelClass << 6;
    header += 31 - header % 31;
    out.push_back(char(header >> 8));
    out.push_back(char(header & 0xFF));
    uLong sum = sums[0];
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out.insert(out.end(), parts[i].begin(), parts[i].end());
        if (i != 0) sum = adler32_combine(sum, sums[i], static_cast<z_off_t>(std::min(size - i * pieceBytes, pieceBytes)));
    }
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((sum >> shift) & 0xFF));
    return out;
}

void CheckArguments(std::size_t pieceBytes, PDFDeflate::Method method) {
    if (pieceBytes == 0 || pieceBytes > (std::size_t{1} << 30)) throw std::invalid_argument("Deflated: piece size out of range");
    if (method.level < 0 || method.level > 9) throw std::invalid_argument("Deflated: level out of range");
}

constexpr std::size_t kWindowBytes = std::size_t{1} << MAX_WBITS;

#if defined(__x86_64__) && defined(__GNUC__)
// zlib's Adler-32 of `size` bytes with 32 bytes a step: in each block of up to 4,096 steps (few
// enough that the weighted sums' 32-bit lanes, at most 32,130 a step, cannot overflow), the
// bytes' sum and their sum weighted 32 .. 1 by place, and the running first sum before each step,
// each of which the second sum takes 32 times; both reduced modulo 65521 after each block. A raw deflate piece's sum is a pass of its own over the piece: zlib's
// loop of a byte at a time made it about a tenth of a picture's compression at level 3.
// The sum of a vector's four 64-bit lanes.
__attribute__((target("avx2"))) std::uint64_t LaneTotal(__m256i lanes) {
    alignas(32) std::uint64_t each[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(each), lanes);
    return each[0] + each[1] + each[2] + each[3];
}

__attribute__((target("avx2"))) uLong Adler32Avx2(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kModulus = 65521;
    constexpr std::size_t kStepsPerBlock = 4096;
    std::uint64_t first = 1, second = 0;
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                             13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
    while (size >= 32) {
        const std::size_t steps = std::min(size / 32, kStepsPerBlock);
        __m256i sums = zero, before = zero, weighted = zero;
        for (std::size_t i = 0; i < steps; ++i, data += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
            before = _mm256_add_epi64(before, sums);
            sums = _mm256_add_epi64(sums, _mm256_sad_epu8(bytes, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
        }
        // The weighted sums' 32-bit lanes, widened before they are added.
        const __m256i weighted64 = _mm256_add_epi64(_mm256_and_si256(weighted, _mm256_set1_epi64x(0xFFFFFFFF)),
                                                    _mm256_srli_epi64(weighted, 32));
        second = (second + steps * 32 * first + 32 * LaneTotal(before) + LaneTotal(weighted64)) % kModulus;
        first = (first + LaneTotal(sums)) % kModulus;
        size -= steps * 32;
    }
    for (; size > 0; --size) {
        first += *data++;
        second += first;
    }
    return static_cast<uLong>((second % kModulus) << 16 | (first % kModulus));
}
#endif

// The Adler-32 of `size` (at most 2^30) bytes, as zlib's adler32 from 1 makes it.
uLong Adler32(const std::uint8_t* data, std::size_t size) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return Adler32Avx2(data, size);
#endif
    return adler32(1, data, static_cast<uInt>(size));
}

}  // namespace

std::vector<char> PDFDeflate::Deflated(const std::uint8_t* data, std::size_t size, std::size_t pieceBytes, Method method) {
    CheckArguments(pieceBytes, method);
    const std::size_t pieces = (size + pieceBytes - 1) / pieceBytes;
    if (pieces <= 1) return DeflatedWhole(data, size, method);
    // Raw deflate pieces, each primed with the window of input before it; every piece but the
    // last ends on a byte boundary and the last carries the final block, so that they join into
    // one deflate stream.
    std::vector<DeflatedBytes> parts(pieces);
    std::vector<uLong> sums(pieces);
    PieceWorkShelf shelf(method);
    RunIndexedTasks(pieces, [&](std::size_t i) {
        const std::size_t begin = i * pieceBytes, length = std::min(size - begin, pieceBytes);
        const PieceWorkShelf::Lease work(shelf);
        DeflatePiece(*work, data + begin, length, std::min(begin, kWindowBytes), i + 1 == pieces, parts[i]);
        sums[i] = Adler32(data + begin, length);
    });
    return Joined(parts, sums, size, pieceBytes, method);
}

std::vector<char> PDFDeflate::Deflated(std::size_t size, const Source& source, std::size_t pieceBytes, Method method) {
    CheckArguments(pieceBytes, method);
    const std::size_t pieces = (size + pieceBytes - 1) / pieceBytes;
    if (pieces <= 1) {
        const auto whole = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(size, 1));
        if (size != 0) source(0, size, whole.get());
        return DeflatedWhole(whole.get(), size, method);
    }
    // As above, each piece made with its window into its work's input just before it is
    // compressed.
    std::vector<DeflatedBytes> parts(pieces);
    std::vector<uLong> sums(pieces);
    PieceWorkShelf shelf(method);
    RunIndexedTasks(pieces, [&](std::size_t i) {
        const std::size_t begin = i * pieceBytes, length = std::min(size - begin, pieceBytes);
        const std::size_t window = std::min(begin, kWindowBytes);
        const PieceWorkShelf::Lease work(shelf);
        std::uint8_t* const bytes = (*work).Input(window + length);
        source(begin - window, begin + length, bytes);
        DeflatePiece(*work, bytes + window, length, window, i + 1 == pieces, parts[i]);
        sums[i] = Adler32(bytes + window, length);
    });
    return Joined(parts, sums, size, pieceBytes, method);
}
