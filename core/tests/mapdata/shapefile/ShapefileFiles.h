#pragma once
// A shapefile's three files in memory, read from the fixtures and patched field by field.

#include "mapdata/shapefile/ShapefileReader.h"

#include "SegmentsOf.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutBigEndian32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}
inline std::uint32_t GetBigEndian32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}
inline void PutLittleEndian32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
inline void PutDouble(std::string& s, std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(bits >> (8 * i));
}

// A shapefile's three files in memory.
struct Files {
    std::string main, index, prj;
    bool hasPrj = true;

    static Files Fixture(const char* name) {
        const std::string base = std::string(LUM_TEST_DATA_DIR) + "/" + name;
        return {ReadBytes(base + ".shp"), ReadBytes(base + ".shx"), ReadBytes(base + ".prj"), true};
    }

    std::shared_ptr<File::IFileAccess> View(const std::string& bytes, const char* name) const {
        return std::make_shared<File::ReadOnlyMemFile>(bytes.data(), bytes.data() + bytes.size(), name);
    }
    std::unique_ptr<Shapefile::Reader> Open() const {
        return std::make_unique<Shapefile::Reader>(View(main, "x.shp"), View(index, "x.shx"),
                                                   hasPrj ? View(prj, "x.prj") : nullptr);
    }
    // Every result of the source until the end of the data.
    std::vector<Yield> Segments() const {
        auto reader = Open();
        return SegmentsOf(*reader->GetSegmentSource("Coverage/Test"));
    }
    // The code of the Shapefile::Error that opening, then reading every segment, raises; -1 when
    // none is raised.
    int Error() const {
        try {
            auto reader = Open();
            SegmentsOf(*reader->GetSegmentSource("Coverage/Test"));
        } catch (const Shapefile::Error& e) {
            return e.code;
        }
        return -1;
    }
};

