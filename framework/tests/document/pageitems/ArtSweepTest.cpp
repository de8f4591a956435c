// The art sweep's rendering side (framework/tests/document/art/data/run-art-sweep.py): every art
// file NNN.ai of the folder named by LUM_ART_SWEEP_DIR is placed as a vector-art item, rendered by
// its renderer thread, and its picture written beside it as NNN.rgba (8-bit premultiplied RGBA,
// rows top down), for the script to compare with Ghostscript's rendering of the same art.

#include "RenderedItemSupport.h"

#include "document/pageitems/VectorTestItem.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace DocumentTest;

class ArtSweep : public RenderedItemFixture {};

TEST_F(ArtSweep, DISABLED_RenderFolder) {
    const char* folder = std::getenv("LUM_ART_SWEEP_DIR");
    ASSERT_NE(folder, nullptr) << "LUM_ART_SWEEP_DIR names the folder of art files";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".ai") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        auto item = NewItem<VectorTestItem>();
        Commit([&] { item->LoadArtFile(UTF8String(path.string())); });
        WaitUntilDrawn(*item);
        const auto image = LayerImage(*item);
        ASSERT_TRUE(image) << path;
        const std::uint32_t w = image->GetLevelPixelsWide(0), h = image->GetLevelPixelsHigh(0);
        std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
        image->GetRectRGBA8(0, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * 4));
        std::filesystem::path out = path;
        out.replace_extension(".rgba");
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        Commit([&] { item->SetOwner(nullptr); });
    }
    std::printf("rendered %zu art files\n", files.size());
}

}  // namespace
