/*
 * Checks how WalkPDFObject turns a PoDoFo object into handler calls. A recording handler flattens
 * each call to a short string, so a whole walk, order included, compares as one joined text. The
 * logging handler is checked through the text it writes to a string stream. The last case hands
 * the walk more nested arrays than its depth limit allows and expects an exception.
 */
#include "controller/pdfimport/PDFObjectWalk.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace PDFParser;

// Records the calls it gets, and refuses to descend into what `refuse` names.
class RecordingHandler final : public EPDFTypeHandler {
public:
    bool refuseArrays = false;
    bool wantStreams = false;
    std::vector<std::string> calls;

    // The call is recorded before the answer is given, so a refused array still shows up as
    // "array(n)". After a false the walk delivers neither the elements nor OnArrayEnd.
    bool OnArrayBegin(const PoDoFo::PdfObject&, const std::vector<PDFDataType>& types) override {
        calls.push_back("array(" + std::to_string(types.size()) + ")");
        return !refuseArrays;
    }
    void OnArrayEnd() override { calls.push_back("end array"); }
    void OnNumber(const PoDoFo::PdfObject&, std::int64_t value) override { calls.push_back(std::to_string(value)); }
    void OnName(const PoDoFo::PdfObject&, std::string name) override { calls.push_back("/" + name); }
    void OnReference(const PoDoFo::PdfObject&, bool indirect, std::uint32_t object, std::uint32_t) override {
        calls.push_back("ref " + std::to_string(object) + (indirect ? " indirect" : ""));
    }
    bool OnDictionaryBegin(const PoDoFo::PdfObject&, const std::vector<std::pair<std::string, PDFDataType>>& keys) override {
        std::string text = "dict";
        for (const auto& key : keys) text += " " + key.first;
        calls.push_back(text);
        return true;
    }
    void OnKeyBegin(std::string key, PDFDataType) override { calls.push_back("key " + key); }
    void OnDictionaryEnd() override { calls.push_back("end dict"); }
    // While this answers false, OnStreamData is not called and the stream leaves no trace in the
    // calls.
    bool WantsStreamData(std::int64_t) override { return wantStreams; }
    void OnStreamData(std::vector<char>&& data) override { calls.push_back("stream " + std::string(data.begin(), data.end())); }
};

std::string Join(const std::vector<std::string>& calls) {
    std::string text;
    for (const auto& c : calls) text += (text.empty() ? "" : "; ") + c;
    return text;
}

TEST(PDFObjectWalk, KeysComeSortedReferencesAreNotFollowedAndRefusalsEndTheLevel) {
    PoDoFo::PdfVecObjects objects;
    PoDoFo::PdfObject* target = objects.CreateObject(PoDoFo::PdfVariant(PoDoFo::pdf_int64(5)));
    PoDoFo::PdfObject* object = objects.CreateObject();
    PoDoFo::PdfArray array;
    array.push_back(PoDoFo::PdfVariant(PoDoFo::pdf_int64(1)));
    array.push_back(PoDoFo::PdfName("N"));
    // The keys go in as XObject, Width, BitsPerComponent, the reverse of the expected order, so
    // the sorted result cannot come from insertion order.
    object->GetDictionary().AddKey(PoDoFo::PdfName("XObject"), target->Reference());
    object->GetDictionary().AddKey(PoDoFo::PdfName("Width"), PoDoFo::pdf_int64(24));
    object->GetDictionary().AddKey(PoDoFo::PdfName("BitsPerComponent"), array);
    // The empty filter list stores the three bytes as they are. Setting the stream also adds the
    // Length key, which is why the walk reports a key that is not added here.
    object->GetStream()->Set("abc", 3, PoDoFo::TVecFilters());

    RecordingHandler handler;
    WalkPDFObject(*object, handler);
    // The object number is taken from the target rather than written out. The target's own value,
    // 5, must not appear among the calls.
    const std::string reference = "ref " + std::to_string(target->Reference().ObjectNumber()) + " indirect";
    EXPECT_EQ(Join(handler.calls), "dict BitsPerComponent Length Width XObject; key BitsPerComponent; array(2); 1; /N; "
                                   "end array; key Length; 3; key Width; 24; key XObject; " + reference + "; end dict");
    RecordingHandler refusing;
    refusing.refuseArrays = true;
    refusing.wantStreams = true;
    // The same object again: after "array(2)" the walk goes straight on to the next key, and the
    // stream arrives only after the dictionary has ended.
    WalkPDFObject(*object, refusing);
    EXPECT_EQ(Join(refusing.calls), "dict BitsPerComponent Length Width XObject; key BitsPerComponent; array(2); key Length; "
                                    "3; key Width; 24; key XObject; " + reference + "; end dict; stream abc");
}

TEST(PDFObjectWalk, TheLogWritesIndentedLinesAndRedactsLargeStreams) {
    PoDoFo::PdfVecObjects objects;
    PoDoFo::PdfObject* object = objects.CreateObject();
    object->GetDictionary().AddKey(PoDoFo::PdfName("A"), PoDoFo::PdfName("B"));
    std::ostringstream out;
    // The map supplies the numbers printed for the object: {7, 0} becomes "#7, 0" in the header
    // line.
    LoggingEPDFTypeHandler log(out, "", "  ", {{object, {7, 0}}}, true);
    // The length is passed explicitly because the data holds a zero byte. The log reports all 3
    // bytes but prints the text only up to the zero, hence the lone "x".
    object->GetStream()->Set("x\0y", 3, PoDoFo::TVecFilters());
    WalkPDFObject(*object, log);
    EXPECT_EQ(out.str(), "PDFDictionary(#7, 0): \n  Key: A\n    PDFName: B\n  Key: Length\n    PDFNumber: 3\n"
                         "Has stream of length 3\nBegin stream\nx\nEnd stream\n");
    // Both sides of the limit: 2000000 bytes are replaced by the notice, one byte less is not.
    for (const std::size_t size : {std::size_t(1999999), std::size_t(2000000)}) {
        std::ostringstream big;
        LoggingEPDFTypeHandler sized(big, "", " ", {}, true);
        sized.OnStreamData(std::vector<char>(size, 'z'));
        EXPECT_EQ(big.str().find("Redacted because too big: 2000000 bytes") != std::string::npos, size == 2000000);
    }
}

TEST(PDFObjectWalk, NestingBeyondTheLimitIsRefused) {
    PoDoFo::PdfArray inner;
    // Each pass wraps the previous array in a new one. Starting from an empty array, limit + 1
    // passes give limit + 2 nested levels.
    for (int i = 0; i < kPDFWalkDepthLimit + 1; ++i) {
        PoDoFo::PdfArray outer;
        outer.push_back(inner);
        inner = outer;
    }
    const PoDoFo::PdfObject deep(inner);
    RecordingHandler handler;
    EXPECT_THROW(WalkPDFObject(deep, handler), std::invalid_argument);
}

}  // namespace
