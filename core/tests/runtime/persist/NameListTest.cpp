/*
 * Checks the byte layout that WriteNameList produces and how ReadNameList accepts, replaces or
 * refuses it, on typed and untyped memory streams. Written turns a list into bytes and Read turns
 * bytes back into a list, catching the error text together with the state of the stream. The
 * failure tests take well-formed bytes, patch a tag, version, flag or count at a computed offset
 * and read the result. Those offsets rest on a list header of 19 bytes typed or 13 untyped, so a
 * change of layout has to be carried into each of them.
 */
#include "runtime/persist/NameList.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const NameList& names, bool typed, PersistTypeID tag = PersistTag::kVector) {
    PersistMemIOBuffer buffer;
    {
        // The inner block ends the stream's life before fBytes is copied, so the result is what
        // the buffer holds once the stream has finished with it.
        PersistMemOStream out(buffer);
        out.fTyped = typed;
        WriteNameList(out, names, tag);
    }
    return buffer.fBytes;
}

// Reads a list from the bytes into `names`; the error text or "no error", and whether the
// stream was typed afterwards and had consumed everything.
struct ReadResult {
    std::string error = "no error";
    bool typedAfter = false;
    bool atEnd = false;
};

ReadResult Read(const Bytes& bytes, bool typed, NameList& names, PersistTypeID tag = PersistTag::kVector) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    ReadResult result;
    try {
        // The exception is caught here so that fTyped and the stream's position can still be
        // examined after a failed read.
        ReadNameList(in, names, tag);
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    result.typedAfter = in.fTyped;
    result.atEnd = in.AtEnd();
    return result;
}

// The version word is little-endian and its text runs from the highest byte down: 00 00 00 03 with
// its first byte set to 1 is 0x03000001, printed as 3.0.0.1.
const std::string kVersionError =
    "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.";

TEST(NameList, TheTwoTextsAAndEmptyAreTheDocumentedUntypedBytes) {
    // First row: version word, 64-bit count 2 and the flag byte 1, 13 bytes in all. Each text then
    // takes a version word, a header word, a 64-bit length and its bytes: 17 for "a" and 16 for
    // the empty text.
    const Bytes expected = {
        0x00, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61,
        0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(Written({"a", ""}, false), expected);
}

TEST(NameList, TypedFormCarriesTheContainerTagsAndEachElementItsOwn) {
    const Bytes bytes = Written({"a", ""}, true);
    // Container tag 1, version tag 17 and the version, element tag 21, then the count and the
    // flag, which carry no tags of their own: 2 + 2 + 4 + 2 + 8 + 1 = 19 bytes.
    const Bytes header = {0x01, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x15, 0x00,
                          0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
    const Bytes elementStart = {0x15, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x0A, 0x00};
    // A typed text costs 22 bytes besides its characters. "a" therefore fills bytes 19 to 41 and
    // the second element starts at 42.
    ASSERT_EQ(bytes.size(), header.size() + 2 * 22 + 1);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 19), header);
    EXPECT_EQ(Bytes(bytes.begin() + 19, bytes.begin() + 29), elementStart);
    EXPECT_EQ(Bytes(bytes.begin() + 42, bytes.begin() + 52), elementStart);
}

TEST(NameList, EmptyListIsTheVersionAZeroCountAndTheFlag) {
    const Bytes expected = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Written({}, false), expected);
    // A successful read replaces the list, so the old entry must go even when nothing takes its
    // place.
    NameList names = {"old"};
    EXPECT_EQ(Read(expected, false, names).error, "no error");
    EXPECT_TRUE(names.empty());
}

TEST(NameList, RoundTripsKeepOrderEmptyAndRepeatedTextsHeadersAndBytes) {
    // The repeated "Nord" and the empty text must survive in place: the list is a sequence, not a
    // set. One text carries the non-zero header word 7.
    NameList written = {"Nord", "", "Nord", UTF8String("\xC3\xA9t\xC3\xA9", 7), "\xE2\x88\x92"};
    for (const bool typed : {true, false}) {
        NameList back = {"discarded", "too"};
        const ReadResult result = Read(Written(written, typed), typed, back);
        EXPECT_EQ(result.error, "no error");
        EXPECT_TRUE(result.atEnd);
        EXPECT_EQ(back, written) << typed;
    }
    // The length counts bytes: "été" is 5 bytes.
    const Bytes bytes = Written({"\xC3\xA9t\xC3\xA9"}, false);
    std::uint64_t length = 0;
    // The length lies behind the 13 bytes of list header and the element's version and header
    // words of 4 bytes each.
    std::memcpy(&length, bytes.data() + 13 + 8, 8);
    EXPECT_EQ(length, 5u);
}

TEST(NameList, ElementsWithoutTagsReadFromATypedStreamWhichStaysTyped) {
    // The typed header with the flag byte 0, then untagged elements.
    Bytes bytes = {0x01, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x15, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x00};
    const Bytes element = Written({"xy"}, false);
    // Skipping 13 bytes drops the untyped list header and leaves just the element, which has no
    // tags.
    bytes.insert(bytes.end(), element.begin() + 13, element.end());
    bytes.insert(bytes.end(), {0x0A, 0x00, 0x07, 0x00, 0x00, 0x00});  // a typed u32 after the list
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    NameList names;
    ReadNameList(in, names);
    EXPECT_EQ(names, (NameList{"xy"}));
    EXPECT_TRUE(in.fTyped);
    std::uint32_t after = 0;
    // Succeeds only if the stream expects tags again: read untyped, the tag 0x0A would become part
    // of the number.
    in.ReadUInt32(after);
    EXPECT_EQ(after, 7u);
}

TEST(NameList, TypedBytesReadUntypedFailWithTheVersionError) {
    NameList names;
    // The tags 1 and 17 are taken for the version word 0x00110001.
    EXPECT_EQ(Read(Written({"a"}, true), false, names).error,
              "Found unexpected object version 0.17.0.1.  You may need a newer version of Lumora to read this data.");
}

TEST(NameList, ContainerTagOfTheCallersForm) {
    const Bytes asSet = Written({"a", "b"}, true, PersistTag::kSet);
    NameList names = {"kept"};
    const ReadResult refused = Read(asSet, true, names);
    EXPECT_EQ(refused.error, "Error reading object stream.  Found type(std::set) but expected type(std::vector).");
    // The container tag is checked before the list is touched, so a refusal keeps the caller's
    // names.
    EXPECT_EQ(names, (NameList{"kept"}));
    const ReadResult read = Read(asSet, true, names, PersistTag::kSet);
    EXPECT_EQ(read.error, "no error");
    EXPECT_EQ(names, (NameList{"a", "b"}));
    // Untyped, the tag leaves no trace: the bytes are those of tag 1.
    EXPECT_EQ(Written({"a"}, false, PersistTag::kSet), Written({"a"}, false));
}

TEST(NameList, WrongElementTagIsTheTypeError) {
    Bytes bytes = Written({"a"}, true);
    // Bytes 8 and 9 of the typed header are the element tag; its low byte goes from 0x15 (21) to
    // 0x16.
    bytes[8] = 0x16;  // element tag 22
    NameList names;
    EXPECT_EQ(Read(bytes, true, names).error,
              "Error reading object stream.  Found type(UTF16String) but expected type(UTF8String).");
}

TEST(NameList, VersionOfTheListOrOfAnElementOtherThanTheFirstLayoutIsRefused) {
    for (const bool typed : {true, false}) {
        // Typed, the container tag and the version tag precede the version word, 2 bytes each. An
        // element's version likewise follows its own two tags, so it is at 19 + 4 = 23 typed and
        // at 13 untyped.
        const std::size_t versionAt = typed ? 4 : 0;
        const std::size_t headerSize = typed ? 19 : 13;
        const std::size_t elementVersionAt = headerSize + (typed ? 4 : 0);
        Bytes list = Written({"a"}, typed);
        list[versionAt] = 1;
        Bytes element = Written({"a"}, typed);
        element[elementVersionAt] = 1;
        NameList names;
        EXPECT_EQ(Read(list, typed, names).error, kVersionError);
        EXPECT_EQ(Read(element, typed, names).error, kVersionError);
    }
}

TEST(NameList, FailedElementLeavesTheTextsReadBeforeItAndRestoresTheTypedFlag) {
    // Flag 0 so the stream reads untyped while the elements are read.
    Bytes bytes = Written({"x", "y", "z"}, true);
    bytes[18] = 0;
    Bytes untagged = Written({"x", "y", "z"}, false);
    // Only the 19-byte typed header is kept; the tagged elements give way to untagged ones, as the
    // cleared flag announces.
    bytes.resize(19);
    bytes.insert(bytes.end(), untagged.begin() + 13, untagged.end());
    // Each untagged one-letter text is 16 + 1 = 17 bytes, so the third starts at 53 with its
    // version word.
    const std::size_t thirdVersion = 19 + 2 * 17;
    bytes[thirdVersion] = 1;
    NameList names = {"old"};
    const ReadResult result = Read(bytes, true, names);
    EXPECT_EQ(result.error, kVersionError);
    EXPECT_EQ(names, (NameList{"x", "y"}));
    EXPECT_TRUE(result.typedAfter);

    // A list cut short inside its second text.
    Bytes cut = Written({"x", "yy"}, false);
    // The second text still claims 2 bytes but just one is left.
    cut.pop_back();
    names = {"old"};
    EXPECT_EQ(Read(cut, false, names).error, "Read past end of memory stream");
    EXPECT_EQ(names, (NameList{"x"}));
}

TEST(NameList, HugeCountsEndInTheStreamsReadErrorBeforeAnyAllocation) {
    for (const std::uint64_t count : {std::uint64_t{1} << 63, std::uint64_t{0xFFFFFFFF}, ~std::uint64_t{0}, std::uint64_t{2}}) {
        for (const bool typed : {true, false}) {
            // One text long enough that a count of 2 passes the bound and fails at the missing text.
            const UTF8String text(std::string(20, 'a'));
            Bytes bytes = Written({text}, typed);
            // The count follows 10 bytes of tags and version in the typed form, and the version
            // word alone in the untyped one.
            std::memcpy(bytes.data() + (typed ? 10 : 4), &count, 8);
            NameList names = {"kept"};
            EXPECT_EQ(Read(bytes, typed, names).error, "Read past end of memory stream") << count;
            // An impossible count is refused before the old names are dropped. A count of 2 gets
            // as far as storing the one text present, which has then replaced "kept".
            EXPECT_EQ(names, count == 2 ? NameList{text} : NameList{"kept"}) << count;
        }
    }
}

}  // namespace
