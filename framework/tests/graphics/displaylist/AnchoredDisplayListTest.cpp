/*
 * Writes a display list with its two corners to memory, compares the bytes with a record spelled
 * out by hand, and reads them back into a separate object with equal content. A stream with an
 * unknown version must be refused with a readable message. Layer parts are held to the opposite
 * rule: a copy shares the list it was made from.
 */
#include "DisplayListSupport.h"
#include "ExceptionText.h"

#include "graphics/displaylist/AnchoredDisplayList.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

namespace {

TEST(AnchoredDisplayList, PersistsAsVersionListAndBothCorners) {
    const auto list = ScriptedList();
    const AnchoredDisplayList anchored(list, Vector2(-10, 20), Vector2(30.5, -40));
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        anchored.Write(out);
    }
    const Bytes recorded = BytesOf(*list);
    Records expected;
    // The list's bytes follow their own count, after a version for the outer object and one for
    // the list.
    expected.Version().Tag(26).Version().U64(recorded.size()).Append(recorded);
    expected.Tag(19).Raw(-10.0).Raw(20.0).Tag(19).Raw(30.5).Raw(-40.0);
    EXPECT_EQ(buffer.fBytes, expected.bytes());

    PersistMemIStream in(buffer);
    const auto back = AnchoredDisplayList::Read(in);
    // Reading must consume exactly what was written.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back->GetFirstCorner().x, -10);
    EXPECT_EQ(back->GetFirstCorner().y, 20);
    EXPECT_EQ(back->GetSecondCorner().x, 30.5);
    EXPECT_EQ(back->GetSecondCorner().y, -40);
    EXPECT_NE(back->GetDisplayList(), list);
    EXPECT_EQ(BytesOf(*back->GetDisplayList()), recorded);

    Records other;
    // The message shows this number byte by byte: 03 00 00 01 becomes 3.0.0.1.
    other.Version(0x3000001);
    PersistMemIOBuffer wrong(other.bytes().data(), other.bytes().data() + other.bytes().size());
    PersistMemIStream wrongIn(wrong);
    EXPECT_EQ(TextOf([&] { AnchoredDisplayList::Read(wrongIn); }),
              "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.");
}

TEST(PageItemLayerParts, CopiesShareWhatTheyHold) {
    const auto anchored = std::make_shared<AnchoredDisplayList>(ScriptedList(), Vector2(0, 0), Vector2(1, 1));
    const auto vector = std::make_shared<PageItemLayerVectorPart>(anchored);
    const PageItemLayerVectorPart copy = *vector;
    EXPECT_EQ(copy.GetDisplayList(), anchored);
    EXPECT_EQ(copy.GetDisplayList()->GetDisplayList(), anchored->GetDisplayList());
    // A part may hold no image, and its copy then holds none either.
    const PageItemLayerRasterPart raster(nullptr);
    EXPECT_EQ(PageItemLayerRasterPart(raster).GetImage(), nullptr);
}

}  // namespace
