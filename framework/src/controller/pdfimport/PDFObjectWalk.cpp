/*
 * Turns loaded PoDoFo objects into handler callbacks and decodes their streams under a size cap.
 * Two mutually recursive functions do the walking: one switches on the data type, the other
 * handles dictionaries, and both pass along a depth that the public entry points start at 0. The
 * base handler's bodies make containers entered, values ignored and streams declined, so a
 * subclass overrides just what it wants. The logging handler relies on the begin and end callbacks
 * arriving in pairs, because each pair pushes and pops one indent.
 */
#include "controller/pdfimport/PDFObjectWalk.h"

#include <stdexcept>

namespace PDFParser {

namespace {

// Collects a filtered copy and stops keeping it past its limit. It never throws: PoDoFo's filter
// chain leaks its decoders when a write fails, so the overflow is reported after the copy.
class BoundedPdfOutput final : public PoDoFo::PdfOutputStream {
public:
    explicit BoundedPdfOutput(std::size_t limit) : fLimit(limit) {}
    PoDoFo::pdf_long Write(const char* buffer, PoDoFo::pdf_long length) override {
        if (length < 0) return -1;
        const auto n = static_cast<std::size_t>(length);
        // The held size never exceeds fLimit, so this subtraction cannot wrap, whereas adding n to
        // the size could. With a limit of 10 and 8 bytes held, a write of 2 fits and a write of 3
        // overflows. The flag is tested first because the buffer is empty after an overflow, and a
        // later small write would otherwise be accepted as if it were the start of the data.
        if (fOverflow || n > fLimit - fData.size()) {
            fOverflow = true;
            // Swapping with a temporary gives the memory back at once; clear() would keep the
            // capacity.
            std::vector<char>().swap(fData);
            // Reporting the full length tells the filter chain that the write succeeded, so it
            // runs to its end and frees its decoders.
            return length;
        }
        fData.insert(fData.end(), buffer, buffer + n);
        return length;
    }
    void Close() override {}
    std::vector<char> fData;
    bool fOverflow = false;

private:
    std::size_t fLimit;
};

// Declared ahead because dictionaries and their values call each other.
void WalkPDFObjectAt(const PoDoFo::PdfObject& object, EPDFTypeHandler& handler, int depth);

// `depth` counts the containers already open around this one, so 0 to 255 pass and 256 throws.
// Arrays and dictionaries alone call this; a plain value at depth 256 is still delivered.
void EnterWalkLevel(int depth) {
    if (depth >= kPDFWalkDepthLimit) throw std::invalid_argument("PDF objects nest too deeply");
}

void WalkPDFDictionaryAt(const PoDoFo::PdfObject& object, const PoDoFo::PdfDictionary& dictionary,
                         EPDFTypeHandler& handler, int depth) {
    EnterWalkLevel(depth);
    std::vector<std::pair<std::string, PDFDataType>> keys;
    for (const auto& [key, value] : dictionary.GetKeys()) keys.emplace_back(key.GetName(), value->GetDataType());
    // A refusal skips OnDictionaryEnd as well as the entries. A handler that keeps a stack must
    // therefore push only when it returns true.
    if (!handler.OnDictionaryBegin(object, keys)) return;
    for (const auto& [key, value] : dictionary.GetKeys()) {
        handler.OnKeyBegin(key.GetName(), value->GetDataType());
        WalkPDFObjectAt(*value, handler, depth + 1);
        handler.OnKeyEnd();
    }
    handler.OnDictionaryEnd();
}

// Delivers one object: a plain value gets one callback, a container recurses with depth + 1. The
// stream is offered after the switch whatever OnDictionaryBegin answered, so a handler can decline
// a dictionary's entries and still receive its data.
void WalkPDFObjectAt(const PoDoFo::PdfObject& object, EPDFTypeHandler& handler, int depth) {
    // GetDataType finishes a delayed load first.
    switch (object.GetDataType()) {
    case PoDoFo::ePdfDataType_Array: {
        EnterWalkLevel(depth);
        const PoDoFo::PdfArray& array = object.GetArray();
        std::vector<PDFDataType> types;
        for (const PoDoFo::PdfObject& element : array) types.push_back(element.GetDataType());
        // As with dictionaries, false skips both the elements and OnArrayEnd.
        if (handler.OnArrayBegin(object, types)) {
            for (const PoDoFo::PdfObject& element : array) {
                handler.OnArrayElementBegin(element.GetDataType());
                WalkPDFObjectAt(element, handler, depth + 1);
                handler.OnArrayElementEnd();
            }
            handler.OnArrayEnd();
        }
        break;
    }
    case PoDoFo::ePdfDataType_Bool: handler.OnBool(object, object.GetBool()); break;
    case PoDoFo::ePdfDataType_Name: handler.OnName(object, object.GetName().GetName()); break;
    case PoDoFo::ePdfDataType_Null: handler.OnNull(object); break;
    case PoDoFo::ePdfDataType_Real: handler.OnReal(object, object.GetReal()); break;
    case PoDoFo::ePdfDataType_Number: handler.OnNumber(object, object.GetNumber()); break;
    case PoDoFo::ePdfDataType_String: handler.OnString(object, object.GetString().GetStringUtf8()); break;
    case PoDoFo::ePdfDataType_RawData: handler.OnRawData(object); break;
    case PoDoFo::ePdfDataType_HexString: handler.OnHexString(object); break;
    case PoDoFo::ePdfDataType_Reference: {
        // Only the numbers are handed over, which keeps the walk finite: a PDF page refers to its
        // parent, and the parent's list of kids refers back to the page.
        const PoDoFo::PdfReference& ref = object.GetReference();
        handler.OnReference(object, ref.ObjectNumber() != 0 || ref.GenerationNumber() != 0, ref.ObjectNumber(),
                            ref.GenerationNumber());
        break;
    }
    case PoDoFo::ePdfDataType_Dictionary: WalkPDFDictionaryAt(object, object.GetDictionary(), handler, depth); break;
    default: break;  // an unknown type reaches no handler
    }
    if (object.HasStream()) {
        // The cast picks the non-const accessor; the result is bound to a const reference again
        // and is only read.
        const PoDoFo::PdfStream& stream = *const_cast<PoDoFo::PdfObject&>(object).GetStream();
        // The handler decides from the stored length, before any decoding, so declining costs no
        // decode. The decoded size may be far larger than this number.
        if (handler.WantsStreamData(stream.GetLength())) {
            std::vector<char> data = DecodedStreamData(stream);
            // A stream that decodes to nothing is not reported, so a handler must not count on
            // OnStreamData after it answered true.
            if (!data.empty()) handler.OnStreamData(std::move(data));
        }
    }
}

}  // namespace

std::vector<char> DecodedStreamData(const PoDoFo::PdfStream& stream, std::size_t limit) {
    BoundedPdfOutput out(limit);
    stream.GetFilteredCopy(&out);
    // Checked once the copy has returned, since the sink itself only records the overflow.
    if (out.fOverflow) throw std::invalid_argument("PDF stream decodes to more than the limit");
    // The explicit move matters: a member of a local object is not moved implicitly on return, and
    // up to `limit` bytes would be copied.
    return std::move(out.fData);
}

bool EPDFTypeHandler::OnArrayBegin(const PoDoFo::PdfObject&, const std::vector<PDFDataType>&) { return true; }
void EPDFTypeHandler::OnArrayElementBegin(PDFDataType) {}
void EPDFTypeHandler::OnArrayElementEnd() {}
void EPDFTypeHandler::OnArrayEnd() {}
void EPDFTypeHandler::OnBool(const PoDoFo::PdfObject&, bool) {}
void EPDFTypeHandler::OnName(const PoDoFo::PdfObject&, std::string) {}
void EPDFTypeHandler::OnNull(const PoDoFo::PdfObject&) {}
void EPDFTypeHandler::OnReal(const PoDoFo::PdfObject&, double) {}
void EPDFTypeHandler::OnEmpty(const PoDoFo::PdfObject&) {}
void EPDFTypeHandler::OnNumber(const PoDoFo::PdfObject&, std::int64_t) {}
void EPDFTypeHandler::OnString(const PoDoFo::PdfObject&, const std::string&) {}
void EPDFTypeHandler::OnRawData(const PoDoFo::PdfObject&) {}
void EPDFTypeHandler::OnHexString(const PoDoFo::PdfObject&) {}
void EPDFTypeHandler::OnReference(const PoDoFo::PdfObject&, bool, std::uint32_t, std::uint32_t) {}
bool EPDFTypeHandler::OnDictionaryBegin(const PoDoFo::PdfObject&, const std::vector<std::pair<std::string, PDFDataType>>&) {
    return true;
}
void EPDFTypeHandler::OnKeyBegin(std::string, PDFDataType) {}
void EPDFTypeHandler::OnKeyEnd() {}
void EPDFTypeHandler::OnDictionaryEnd() {}
// An rvalue reference parameter moves nothing by itself; the swap takes the buffer over and frees
// it here.
void EPDFTypeHandler::OnStreamData(std::vector<char>&& data) { std::vector<char>().swap(data); }
// Declining by default means no stream is decoded for a handler that does not override this.
bool EPDFTypeHandler::WantsStreamData(std::int64_t) { return false; }

void WalkPDFObject(const PoDoFo::PdfObject& object, EPDFTypeHandler& handler) { WalkPDFObjectAt(object, handler, 0); }

// Enters below the type switch, so the stream of `object` is not offered here. `object` is only
// passed through to OnDictionaryBegin.
void WalkPDFDictionary(const PoDoFo::PdfObject& object, const PoDoFo::PdfDictionary& dictionary, EPDFTypeHandler& handler) {
    WalkPDFDictionaryAt(object, dictionary, handler, 0);
}

LoggingEPDFTypeHandler::LoggingEPDFTypeHandler(std::ostream& out, std::string firstIndent, std::string unit,
                                               ReferenceMap references, bool dumpStreams)
    : fOut(out), fUnit(std::move(unit)), fIndents{std::move(firstIndent)}, fReferences(std::move(references)),
      fDumpStreams(dumpStreams) {}

// Starts a line and returns the stream for the caller to append the value and the newline. The
// lookup goes by the object's address, so a copy of a listed object gets the plain ": ".
std::ostream& LoggingEPDFTypeHandler::Line(const char* label, const PoDoFo::PdfObject& object) {
    fOut << fIndents.back() << label;
    if (const auto found = fReferences.find(&object); found != fReferences.end()) {
        fOut << "(#" << found->second.first << ", " << found->second.second << "): ";
    } else {
        fOut << ": ";
    }
    return fOut;
}

// Each level stores its whole prefix: with an empty first indent and a unit of two spaces, the
// stack holds 0, 2, then 4 spaces.
void LoggingEPDFTypeHandler::Deeper() { fIndents.push_back(fIndents.back() + fUnit); }
void LoggingEPDFTypeHandler::Shallower() {
    // The first indent always stays, which keeps fIndents.back() valid in every other method.
    if (fIndents.size() > 1) fIndents.pop_back();
}

bool LoggingEPDFTypeHandler::OnArrayBegin(const PoDoFo::PdfObject& array, const std::vector<PDFDataType>&) {
    Line("PDFArray", array) << "\n";
    Deeper();
    return true;
}
void LoggingEPDFTypeHandler::OnArrayEnd() { Shallower(); }
void LoggingEPDFTypeHandler::OnBool(const PoDoFo::PdfObject& o, bool value) { Line("PDFBool", o) << (value ? 1 : 0) << "\n"; }
void LoggingEPDFTypeHandler::OnName(const PoDoFo::PdfObject& o, std::string name) { Line("PDFName", o) << name << "\n"; }
void LoggingEPDFTypeHandler::OnNull(const PoDoFo::PdfObject& o) { Line("PDFNull", o) << "\n"; }
void LoggingEPDFTypeHandler::OnReal(const PoDoFo::PdfObject& o, double value) { Line("PDFReal", o) << value << "\n"; }
void LoggingEPDFTypeHandler::OnEmpty(const PoDoFo::PdfObject& o) { Line("PDFEmpty", o) << "\n"; }
void LoggingEPDFTypeHandler::OnNumber(const PoDoFo::PdfObject& o, std::int64_t value) { Line("PDFNumber", o) << value << "\n"; }
void LoggingEPDFTypeHandler::OnString(const PoDoFo::PdfObject& o, const std::string& text) { Line("PDFString", o) << text << "\n"; }
void LoggingEPDFTypeHandler::OnRawData(const PoDoFo::PdfObject& o) { Line("PDFRawData", o) << "\n"; }
void LoggingEPDFTypeHandler::OnHexString(const PoDoFo::PdfObject& o) { Line("PDFHexString", o) << "\n"; }
void LoggingEPDFTypeHandler::OnReference(const PoDoFo::PdfObject& o, bool indirect, std::uint32_t objectNumber,
                                         std::uint32_t generationNumber) {
    Line("PDFReference", o) << "indirect? " << (indirect ? 1 : 0) << "; object #" << objectNumber;
    if (generationNumber != 0) fOut << "; generation #" << generationNumber;
    fOut << "\n";
}
bool LoggingEPDFTypeHandler::OnDictionaryBegin(const PoDoFo::PdfObject& dictionary,
                                               const std::vector<std::pair<std::string, PDFDataType>>&) {
    Line("PDFDictionary", dictionary) << "\n";
    Deeper();
    return true;
}
// A value sits one level below its key, and the key one below its dictionary, so each nested
// dictionary moves the dump two units to the right.
void LoggingEPDFTypeHandler::OnKeyBegin(std::string key, PDFDataType) {
    fOut << fIndents.back() << "Key: " << key << "\n";
    Deeper();
}
void LoggingEPDFTypeHandler::OnKeyEnd() { Shallower(); }
void LoggingEPDFTypeHandler::OnDictionaryEnd() { Shallower(); }
// The length line is written even when dumping is off; only the answer depends on the flag.
bool LoggingEPDFTypeHandler::WantsStreamData(std::int64_t storedLength) {
    fOut << fIndents.back() << "Has stream of length " << storedLength << "\n";
    return fDumpStreams;
}
void LoggingEPDFTypeHandler::OnStreamData(std::vector<char>&& data) {
    // Taking the buffer into a local frees it on every way out, including the early return.
    const std::vector<char> owned = std::move(data);
    if (owned.size() > 1999999) {
        fOut << "     Redacted because too big: " << owned.size() << " bytes\n";
        return;
    }
    std::size_t end = 0;
    while (end < owned.size() && owned[end] != '\0') ++end;
    fOut << "Begin stream\n";
    // Written with an explicit length because the buffer has no terminator; without a zero byte,
    // `end` is the full size.
    fOut.write(owned.data(), static_cast<std::streamsize>(end));
    fOut << "\nEnd stream\n";
}

}  // namespace PDFParser
