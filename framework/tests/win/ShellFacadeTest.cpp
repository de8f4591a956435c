#include "win/portable/ShellFacade.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/FileAccess.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"
#include "uimodel/coreui/WebLinks.h"

#include "TestRoot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A PNG in memory, written by libpng itself.
std::vector<std::uint8_t> EncodeFacadePng(int width, int height, int colorType, int bitDepth,
                                          const std::vector<std::uint8_t>& rows) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* buffer = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            buffer->insert(buffer->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, palette, 2);
    }
    png_write_info(png, info);
    const std::size_t rowBytes = rows.size() / std::size_t(height);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows.data() + std::size_t(y) * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(ShellFacadePng, RGBAIsPremultipliedIntoBlueGreenRedAlpha) {
    // (255, 0, 0, 128) and (10, 20, 30, 255), one row.
    const auto png = EncodeFacadePng(2, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 128, 10, 20, 30, 255});
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(ShellFacade::DecodePNG(png.data(), png.size(), width, height, pixels));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 0, 128, 128, 30, 20, 10, 255}));
}

TEST(ShellFacadePng, RGBGetsOpaqueAlphaRowByRow) {
    const auto png = EncodeFacadePng(1, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(ShellFacade::DecodePNG(png.data(), png.size(), width, height, pixels));
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST(ShellFacadePng, OtherFormatsAndDamagedDataAreRefused) {
    const auto palette = EncodeFacadePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
    const auto sixteen = EncodeFacadePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {0, 1, 0, 2, 0, 3});
    const auto good = EncodeFacadePng(4, 4, PNG_COLOR_TYPE_RGBA, 8, std::vector<std::uint8_t>(64, 200));
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    EXPECT_FALSE(ShellFacade::DecodePNG(palette.data(), palette.size(), width, height, pixels));
    EXPECT_FALSE(ShellFacade::DecodePNG(sixteen.data(), sixteen.size(), width, height, pixels));
    EXPECT_FALSE(ShellFacade::DecodePNG(nullptr, 0, width, height, pixels));
    // Every truncation of a good picture before its closing (IEND) chunk fails without reading
    // past its end; the pixels are complete before that chunk.
    for (std::size_t size = 0; size + 12 < good.size(); ++size) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        EXPECT_FALSE(ShellFacade::DecodePNG(cut.data(), cut.size(), width, height, pixels)) << size;
        EXPECT_TRUE(pixels.empty());
        EXPECT_EQ(width, 0);
    }
    EXPECT_TRUE(ShellFacade::DecodePNG(good.data(), good.size(), width, height, pixels));
}

// The Help menu's pages reach the desktop's opener: the web links with their query, the manual
// beside the sample documents, and the font report as a file that stays for the browser.
TEST(ShellFacadeHelp, PagesManualAndFontReportGoToTheDesktopsOpener) {
    TestRoot root;
    const auto shell = std::make_shared<CoreUI::RecordingShell>();
    const auto previous = CoreUI::SetShell(shell);
    ShellFacade::OpenWebPage(ShellFacade::kWebForums);
    ShellFacade::OpenWebPage(7);  // no such page: nothing
    ShellFacade::OpenUsersManual();
    ShellFacade::ShowFontList();
    CoreUI::SetShell(previous);

    const std::vector<std::string> opened = shell->Opened();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], WebLinks::Address(WebLinks::Page::kForums).s);
    EXPECT_NE(opened[0].find("/lumora3weblinks/lumoraforums.html?build=3.3.6&config="), std::string::npos) << opened[0];
    EXPECT_EQ(opened[1], root.Path() + "/common/Quillfen/Lumora/Version 3/Lumora Manual.pdf");
    std::string page;
    File::ReadAll(UTF8String(opened[2]), page);
    EXPECT_NE(page.find("<td>DejaVu Sans  </td>"), std::string::npos) << opened[2];
    UTF8String error;
    EXPECT_FALSE(ErrorMessages::Pop(error)) << error.s;
}

}  // namespace
