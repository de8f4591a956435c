#pragma once
// A visitor over PDF objects as PoDoFo loaded them: WalkPDFObject dispatches an object by its data
// type to one operation of an EPDFTypeHandler, descends into arrays and dictionaries when the
// handler asks to, never follows references, and offers a stream's decoded data last. The walk
// only reads. LoggingEPDFTypeHandler writes an indented dump of what it is shown, for debugging.

#include <podofo/podofo.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace PDFParser {

using PDFDataType = PoDoFo::EPdfDataType;

// Arrays and dictionaries the walk descends into may nest this deep; one more raises
// std::invalid_argument "PDF objects nest too deeply".
inline constexpr int kPDFWalkDepthLimit = 256;
// Decoding a stream stops with std::invalid_argument "PDF stream decodes to more than the limit"
// beyond this many bytes (a small compressed stream can claim gigabytes).
inline constexpr std::size_t kPDFStreamDecodeLimit = std::size_t(256) << 20;

// The stream's data with every filter applied, at most `limit` bytes; PoDoFo's errors pass on.
std::vector<char> DecodedStreamData(const PoDoFo::PdfStream& stream, std::size_t limit = kPDFStreamDecodeLimit);

class EPDFTypeHandler {
public:
    virtual ~EPDFTypeHandler() = default;
    // True: visit the elements.
    virtual bool OnArrayBegin(const PoDoFo::PdfObject& array, const std::vector<PDFDataType>& types);
    virtual void OnArrayElementBegin(PDFDataType type);
    virtual void OnArrayElementEnd();
    virtual void OnArrayEnd();
    virtual void OnBool(const PoDoFo::PdfObject& object, bool value);
    virtual void OnName(const PoDoFo::PdfObject& object, std::string name);
    virtual void OnNull(const PoDoFo::PdfObject& object);
    virtual void OnReal(const PoDoFo::PdfObject& object, double value);
    virtual void OnEmpty(const PoDoFo::PdfObject& object);  // the walk never calls it
    virtual void OnNumber(const PoDoFo::PdfObject& object, std::int64_t value);
    virtual void OnString(const PoDoFo::PdfObject& object, const std::string& text);
    virtual void OnRawData(const PoDoFo::PdfObject& object);
    virtual void OnHexString(const PoDoFo::PdfObject& object);
    // Indirect: the object or generation number is not 0.
    virtual void OnReference(const PoDoFo::PdfObject& object, bool indirect, std::uint32_t objectNumber,
                             std::uint32_t generationNumber);
    // Keys in PoDoFo's order (sorted by their bytes). True: visit the entries.
    virtual bool OnDictionaryBegin(const PoDoFo::PdfObject& dictionary,
                                   const std::vector<std::pair<std::string, PDFDataType>>& keys);
    virtual void OnKeyBegin(std::string key, PDFDataType type);
    virtual void OnKeyEnd();
    virtual void OnDictionaryEnd();
    // The decoded stream, now the handler's.
    virtual void OnStreamData(std::vector<char>&& data);
    // True: decode the stream (of `storedLength` bytes as stored) and hand it to OnStreamData.
    virtual bool WantsStreamData(std::int64_t storedLength);
};

void WalkPDFObject(const PoDoFo::PdfObject& object, EPDFTypeHandler& handler);
// The dictionary step of the walk, for a handler that starts below the object.
void WalkPDFDictionary(const PoDoFo::PdfObject& object, const PoDoFo::PdfDictionary& dictionary, EPDFTypeHandler& handler);

// Writes "Label: value" lines, each new level indented by `unit` more; objects found in
// `references` get "(#object, generation): " instead of ": ". Streams are dumped (up to their
// first zero byte, or a "Redacted because too big" line from 2,000,000 bytes) when `dumpStreams`.
class LoggingEPDFTypeHandler final : public EPDFTypeHandler {
public:
    using ReferenceMap = std::map<const PoDoFo::PdfObject*, std::pair<std::uint32_t, std::uint32_t>>;
    LoggingEPDFTypeHandler(std::ostream& out, std::string firstIndent, std::string unit, ReferenceMap references,
                           bool dumpStreams);

    bool OnArrayBegin(const PoDoFo::PdfObject& array, const std::vector<PDFDataType>& types) override;
    void OnArrayEnd() override;
    void OnBool(const PoDoFo::PdfObject& object, bool value) override;
    void OnName(const PoDoFo::PdfObject& object, std::string name) override;
    void OnNull(const PoDoFo::PdfObject& object) override;
    void OnReal(const PoDoFo::PdfObject& object, double value) override;
    void OnEmpty(const PoDoFo::PdfObject& object) override;
    void OnNumber(const PoDoFo::PdfObject& object, std::int64_t value) override;
    void OnString(const PoDoFo::PdfObject& object, const std::string& text) override;
    void OnRawData(const PoDoFo::PdfObject& object) override;
    void OnHexString(const PoDoFo::PdfObject& object) override;
    void OnReference(const PoDoFo::PdfObject& object, bool indirect, std::uint32_t objectNumber,
                     std::uint32_t generationNumber) override;
    bool OnDictionaryBegin(const PoDoFo::PdfObject& dictionary,
                           const std::vector<std::pair<std::string, PDFDataType>>& keys) override;
    void OnKeyBegin(std::string key, PDFDataType type) override;
    void OnKeyEnd() override;
    void OnDictionaryEnd() override;
    void OnStreamData(std::vector<char>&& data) override;
    bool WantsStreamData(std::int64_t storedLength) override;

private:
    std::ostream& Line(const char* label, const PoDoFo::PdfObject& object);
    void Deeper();
    void Shallower();

    std::ostream& fOut;
    std::string fUnit;
    std::vector<std::string> fIndents;
    ReferenceMap fReferences;
    bool fDumpStreams;
};

}  // namespace PDFParser
