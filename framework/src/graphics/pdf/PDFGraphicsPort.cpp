#include "graphics/pdf/PDFGraphicsPort.h"

#include "graphics/fonts/Fonts.h"
#include "graphics/pdf/PDFDeflate.h"
#include "runtime/formatting/Formatting.h"

#include <podofo/podofo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

using namespace PoDoFo;

namespace {

GStateTracker::State PortDefaults() {
    GStateTracker::State state;
    GStateTracker::ResetState(state);
    return state;
}

// A form's content is kept plain while it is written and compressed once whole, in pieces on the
// worker pool, rather than by the library's filter as each operator arrives on the drawing
// thread: a map's coastline or graticule is megabytes of path text. Only a stream the library
// keeps in memory can be: one written straight to the file as it grows is left to the filter.
// Level 4: a map's path text took a quarter of the default level's time (0.04 s against 0.14 s
// for the 3.6 MB of a 40 cm map's coastline and graticule) for a stream within 1 % of its size;
// the levels below it searched too little and the ones above it far longer on its repeats.
constexpr std::size_t kFormPieceBytes = std::size_t{1} << 18;
constexpr PDFDeflate::Method kFormMethod{4, false};

PdfMemStream* PlainFormContent(PdfXObject& form) {
    auto* stream = dynamic_cast<PdfMemStream*>(form.GetContentsForAppending()->GetStream());
    if (stream == nullptr || !stream->IsAppending() || stream->GetLength() != 0) return nullptr;
    stream->EndAppend();
    stream->BeginAppend(TVecFilters(), true, true);
    return stream;
}

// The plain content written into the form, replaced by its Flate stream.
void CompressFormContent(PdfXObject& form, PdfMemStream& stream) {
    const std::vector<char> deflated = PDFDeflate::Deflated(reinterpret_cast<const std::uint8_t*>(stream.Get()),
                                                            static_cast<std::size_t>(stream.GetLength()), kFormPieceBytes, kFormMethod);
    form.GetObject()->GetDictionary().AddKey(
        PdfName::KeyFilter, PdfName(PdfFilterFactory::FilterTypeToName(ePdfFilter_FlateDecode)));
    PdfMemoryInputStream input(deflated.data(), static_cast<pdf_long>(deflated.size()));
    stream.SetRawData(&input, static_cast<pdf_long>(deflated.size()));
}

// "[4.0 2.5] 0.0": one digit after the point, as the dash operator takes it.
std::string DashText(const std::vector<float>& dashes, float offset) {
    std::string text = "[";
    char number[64];
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        std::snprintf(number, sizeof number, i ? " %.1f" : "%.1f", static_cast<double>(dashes[i]));
        text += number;
    }
    std::snprintf(number, sizeof number, "] %.1f", static_cast<double>(offset));
    return text + number;
}

}  // namespace

PDFGraphicsPortImpl::PDFGraphicsPortImpl(const GStateTracker* tracker, PdfDocument* document,
                                         std::shared_ptr<PdfPainter> pagePainter, PdfFont* defaultFont,
                                         CachedPDFFontMap* fontMap, bool flipText)
    : fTracker(tracker), fFlipText(flipText), fDocument(document), fDefaultFont(defaultFont), fFontMap(fontMap) {
    fPainters.push_back(std::move(pagePainter));
    InitializePainter();
}

PDFGraphicsPortImpl::~PDFGraphicsPortImpl() {
    // The forms of groups still open are never drawn, so their content does not reach the page;
    // their streams are still closed, since the document already holds the form objects and a
    // stream left open would be written without its length. A path never painted is dropped: a
    // path must end in a painting operator.
    fPath.clear();
    while (fPainters.size() > 1) {
        try {
            fPainters.back()->FinishPage();
        } catch (const PdfError&) {
            // Nothing more can be done for a form that will not be drawn anyway.
        }
        fPainters.pop_back();
    }
    fForms.clear();
    fPlainForms.clear();
    fOpacities.clear();
    fPainters.clear();
}

void PDFGraphicsPortImpl::InitializePainter() {
    PdfPainter& painter = Painter();
    painter.SetFont(fDefaultFont);
    painter.SetLineJoinStyle(ePdfLineJoinStyle_Miter);
    // Joins sharper than about 113 degrees are bevelled, as on the raster port.
    painter.SetMiterLimit(1.2);
    painter.SetLineCapStyle(ePdfLineCapStyle_Butt);
}

void PDFGraphicsPortImpl::set_source_rgba(float red, float green, float blue, float) {
    Painter().SetStrokingColor(red, green, blue);
    Painter().SetColor(red, green, blue);
}

void PDFGraphicsPortImpl::set_line_width(float width) { Painter().SetStrokeWidth(width); }
PdfPainter& PDFGraphicsPortImpl::Painter() {
    if (!fPath.empty()) {
        fPainters.back()->GetCanvas()->Append(fPath);
        fPath.clear();
    }
    return *fPainters.back();
}

char* FormatPathNumber(char* first, char* last, double value) noexcept {
    // The product's rounding error is below 2^-53 of it, under 2^-20 below 2^33 thousandths: a
    // product farther than that from a tie rounds as the exact value does, and the integer's
    // digits are written directly (a third of to_chars' time, which a map's megabytes of path
    // text spend on one thread). Ties, large numbers, NaN and infinities go to to_chars.
    const double thousandths = std::fabs(value * 1000);
    if (thousandths < 0x1p33 && std::fabs(thousandths - std::trunc(thousandths) - 0.5) > 0x1p-16 && last - first >= 16) {
        const auto n = static_cast<std::uint64_t>(std::round(thousandths));
        if (std::signbit(value)) *first++ = '-';
        first = std::to_chars(first, last, n / 1000).ptr;
        const auto fraction = static_cast<unsigned>(n % 1000);
        first[0] = '.';
        first[1] = static_cast<char>('0' + fraction / 100);
        first[2] = static_cast<char>('0' + fraction / 10 % 10);
        first[3] = static_cast<char>('0' + fraction % 10);
        return first + 4;
    }
    const auto result = std::to_chars(first, last, value, std::chars_format::fixed, 3);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

void PDFGraphicsPortImpl::AppendNumber(double value) {
    char text[64];
    if (char* end = FormatPathNumber(text, text + sizeof text, value)) fPath.append(text, end);
    else fPath += "0.000";  // beyond any page: not reached by finite coordinates of a drawing
    fPath += ' ';
}

void PDFGraphicsPortImpl::AppendPathOperator(const double* values, int count, char op) {
    if (!fPainters.back()->GetCanvas()) {
        // No page to draw on: the painter's own error.
        fPainters.back()->MoveTo(values[0], values[1]);
        return;
    }
    for (int i = 0; i < count; ++i) AppendNumber(values[i]);
    fPath += op;
    fPath += '\n';
    if (fPath.size() >= kPathBufferBytes) Painter();
}

void PDFGraphicsPortImpl::move_to(double x, double y) {
    const double values[] = {x, y};
    AppendPathOperator(values, 2, 'm');
}
void PDFGraphicsPortImpl::line_to(double x, double y) {
    const double values[] = {x, y};
    AppendPathOperator(values, 2, 'l');
}
void PDFGraphicsPortImpl::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    const double values[] = {x1, y1, x2, y2, x3, y3};
    AppendPathOperator(values, 6, 'c');
}
void PDFGraphicsPortImpl::stroke() { Painter().Stroke(); }
void PDFGraphicsPortImpl::fill() { Painter().Fill(false); }

void PDFGraphicsPortImpl::transform(const GraphicsMatrix& m) {
    Painter().SetTransformationMatrix(m[0].x, m[0].y, m[1].x, m[1].y, m[2].x, m[2].y);
}

void PDFGraphicsPortImpl::save() { Painter().Save(); }
void PDFGraphicsPortImpl::restore() { Painter().Restore(); }

void PDFGraphicsPortImpl::begin_transparency_group(float alpha) {
    // The form's box is the page as seen from the current user space: everything that can show.
    // All four corners are mapped, so a rotated space still sees the whole page, and the page
    // rather than an enclosing form's box is used, so a group inside a group whose box does not
    // start at the origin loses nothing.
    const PdfRect page = fPainters.front()->GetPage()->GetPageSize();
    const GraphicsMatrix inverse = !fTracker->Current().matrix;
    const double left = page.GetLeft(), bottom = page.GetBottom();
    const double right = left + page.GetWidth(), top = bottom + page.GetHeight();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vector2 corner : {Vector2(left, bottom), Vector2(right, bottom), Vector2(left, top), Vector2(right, top)}) {
        const Vector2 p = GraphicsMatrix::Transform(corner, inverse);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const PdfRect box(x0, y0, x1 - x0, y1 - y0);

    Painter().Save();
    auto painter = std::make_shared<PdfPainter>();
    fPainters.push_back(painter);
    fForms.push_back(std::make_unique<PdfXObject>(box, fDocument));
    fOpacities.push_back(alpha);
    // A transparency group: what is drawn inside is composited as one layer before the opacity
    // applies, so overlapping marks inside (crossing graticule lines) do not darken each other,
    // and a group inside a group multiplies the opacities, as on the raster port.
    PdfDictionary group;
    group.AddKey(PdfName("S"), PdfName("Transparency"));
    fForms.back()->GetObject()->GetDictionary().AddKey(PdfName("Group"), group);
    painter->SetPage(fForms.back().get());
    fPlainForms.push_back(PlainFormContent(*fForms.back()));
    InitializePainter();
}

void PDFGraphicsPortImpl::end_transparency_group() {
    PdfXObject* form = fForms.back().get();
    const float alpha = fOpacities.back();
    Painter().FinishPage();
    fPainters.pop_back();
    if (PdfMemStream* plain = fPlainForms.back()) CompressFormContent(*form, *plain);
    fPlainForms.pop_back();
    // The opacity applies to the form as a whole, inside the save of the begin.
    PdfExtGState state(fDocument);
    state.SetStrokeOpacity(alpha);
    state.SetFillOpacity(alpha);
    state.SetBlendMode(ePdfBlendMode_Normal);
    Painter().SetExtGState(&state);
    Painter().DrawXObject(0, 0, form, 1.0, 1.0);
    Painter().Restore();
    fForms.pop_back();
    fOpacities.pop_back();
}

CachedPDFFont* PDFGraphicsPortImpl::GetCachedFont(const UTF8String& faceName) {
    if (const auto found = fFontMap->find(faceName.s); found != fFontMap->end()) return found->second.get();
    // A face the font table lacks (a port left at its default Helvetica where none is installed)
    // is drawn in the font that stands in for it, as the cairo port draws it.
    const UTF8String substitute = Fonts::SubstituteFont(faceName);
    return ::GetCachedFont(*fFontMap, substitute.empty() ? faceName : substitute);
}

void PDFGraphicsPortImpl::show_text(double x, double y, const UTF8String& text) {
    if (!fFlipText) {
        ShowTextAt(text, x, y);
        return;
    }
    Painter().Save();
    // Mirrored about the baseline: the glyphs read upright where user space reverses the page.
    Painter().SetTransformationMatrix(1, 0, 0, -1, 0, 0);
    ShowTextAt(text, x, -y);
    Painter().Restore();
}

void PDFGraphicsPortImpl::ShowTextAt(const UTF8String& text, double x, double y) {
    const GStateTracker::State& state = fTracker->Current();
    CachedPDFFont* cached = GetCachedFont(state.fontFace);
    if (!cached) throw Formatting::Exception("Cannot find font named '^1'", state.fontFace);
    const PdfEncoding* encoding = cached->kind == CachedPDFFont::kSFNT && cached->embeddable
                                      ? PdfEncodingFactory::GlobalIdentityEncodingInstance()
                                      : PdfEncodingFactory::GlobalMacRomanEncodingInstance();
    const UTF8String path = Fonts::LookupFont(cached->faceName);
    PdfFont* font = CreateUsableFont(fDocument, cached->face, cached->fullName, path, encoding, cached->subset,
                                     cached->embeddable, cached->bold, cached->italic);
    // Fonts are shared between texts and ports: size and spacing are set anew for each text.
    font->SetFontSize(state.fontSize);
    Painter().SetFont(font);
    // The PDF library takes character spacing as a percentage of the font size and writes size x
    // spacing / 100 as Tc; tracking is an advance in user-space units, which is what Tc means, so
    // it is handed over as that percentage and arrives unchanged.
    font->SetFontCharSpace(state.fontSize != 0 ? state.tracking * 100 / state.fontSize : 0);
    Painter().BeginText(x, y);
    Painter().AddText(PdfString(reinterpret_cast<const pdf_utf8*>(text.c_str())));
    Painter().EndText();
}

void PDFGraphicsPortImpl::set_dashes(const std::vector<float>& dashes, float offset) {
    if (dashes.empty()) {
        Painter().SetStrokeStyle(ePdfStrokeStyle_Solid, nullptr, false, 1.0, false);
        return;
    }
    const std::string custom = DashText(dashes, offset);
    Painter().SetStrokeStyle(ePdfStrokeStyle_Custom, custom.c_str(), false, 1.0, false);
}

PDFGraphicsPort::PDFGraphicsPort(PdfDocument* document, std::shared_ptr<PdfPainter> pagePainter, PdfFont* defaultFont,
                                 CachedPDFFontMap* fontMap, bool flipText)
    : fTracker(PortDefaults()),
      fWriter(std::make_unique<PDFGraphicsPortImpl>(&fTracker, document, std::move(pagePainter), defaultFont,
                                                    fontMap, flipText)) {
    Add(&fTracker);
    Add(fWriter.get());
}

PDFGraphicsPort::~PDFGraphicsPort() {
    fWriter.reset();
}
