#pragma once
// The port through which PDF export writes a page item into a PDF page: every call becomes the
// matching content-stream operators of a PDF painter. Opacity lives only in transparency groups,
// which become form XObjects marked as transparency groups, drawn under an extended graphics
// state carrying the opacity; the alpha of set_source_rgba never reaches the page. Text is shown in the PDF fonts
// of PDFFonts.h.
//
// The export owns everything drawn into: the document, the page painter (already set on its page),
// the default font and the font map. The port never finishes the page painter nor writes the file.
// Errors of the PDF library pass through unchanged; what a failing call had written stays written.

#include "graphics/pdf/PDFFonts.h"
#include "graphics/port/CompositeGraphicsPort.h"
#include "graphics/port/GStateTracker.h"
#include "graphics/port/NullGraphicsPort.h"

#include <memory>
#include <string>
#include <vector>

namespace PoDoFo {
class PdfPainter;
class PdfXObject;
class PdfMemStream;
}  // namespace PoDoFo

// A path coordinate as the painter writes numbers: fixed notation with three digits after the
// point, character for character what std::to_chars(fixed, 3) writes (the exact value rounded
// half to even, "-0.000" for small negatives). Writes into [first, last) and returns the end, or
// null where the text does not fit.
char* FormatPathNumber(char* first, char* last, double value) noexcept;

class PDFGraphicsPortImpl : public NullGraphicsPort {
public:
    // None of the pointers is owned. Writes the starting state (miter joins of limit 1.2, butt caps)
    // into the page painter's content.
    PDFGraphicsPortImpl(const GStateTracker* tracker, PoDoFo::PdfDocument* document,
                        std::shared_ptr<PoDoFo::PdfPainter> pagePainter, PoDoFo::PdfFont* defaultFont,
                        CachedPDFFontMap* fontMap, bool flipText);
    // Closes the forms of groups still open without drawing them: nothing of them reaches the page.
    ~PDFGraphicsPortImpl() override;
    PDFGraphicsPortImpl(const PDFGraphicsPortImpl&) = delete;
    PDFGraphicsPortImpl& operator=(const PDFGraphicsPortImpl&) = delete;

    void set_source_rgba(float red, float green, float blue, float alpha) override;
    void set_line_width(float width) override;
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void stroke() override;
    void transform(const GraphicsMatrix& matrix) override;
    void save() override;
    void restore() override;
    // A form as large as the current canvas mapped back into user space, drawn with the opacity.
    void begin_transparency_group(float alpha) override;
    void end_transparency_group() override;
    // Throws Formatting::Exception "Cannot find font named '^1'" when the current face cannot be
    // used, before anything of the text is written (with flip text, after its save and flip).
    void show_text(double x, double y, const UTF8String& text) override;
    // Face, size and tracking are read from the tracker when text is shown: their calls are the
    // null port's.
    void set_dashes(const std::vector<float>& dashes_points, float offset_points) override;
    // Non-zero winding.
    void fill() override;

    // The cached font of a face name from the export's map (see GetCachedFont); a name the font
    // table lacks gets the font that stands in for it (Fonts::SubstituteFont).
    CachedPDFFont* GetCachedFont(const UTF8String& faceName);
    // One text object at (x, y) of the current user space.
    void ShowTextAt(const UTF8String& text, double x, double y);

private:
    // Path segments are formatted here and reach the painter's content in pieces (formatting
    // numbers through the painter's stream costs more than all the rest of writing a map).
    static constexpr std::size_t kPathBufferBytes = 1 << 16;

    void InitializePainter();
    // The current painter, with the path formatted so far written to its content first: every
    // painter call goes through here, so the content keeps the order of the calls.
    PoDoFo::PdfPainter& Painter();
    void AppendNumber(double value);
    void AppendPathOperator(const double* values, int count, char op);

    const GStateTracker* fTracker;
    std::vector<std::shared_ptr<PoDoFo::PdfPainter>> fPainters;
    std::vector<std::unique_ptr<PoDoFo::PdfXObject>> fForms;
    // Each open form's content stream while it is written plain, or null where the library's
    // filter compresses it.
    std::vector<PoDoFo::PdfMemStream*> fPlainForms;
    std::vector<float> fOpacities;  // of the open groups, innermost last
    std::string fPath;  // path operators not yet written to the current painter's content
    bool fFlipText;
    PoDoFo::PdfDocument* fDocument;
    PoDoFo::PdfFont* fDefaultFont;
    CachedPDFFontMap* fFontMap;
};

class PDFGraphicsPort : public CompositeGraphicsPort {
public:
    // `flipText` when the port's user space reverses the page's y axis, so that text stands upright.
    PDFGraphicsPort(PoDoFo::PdfDocument* document, std::shared_ptr<PoDoFo::PdfPainter> pagePainter,
                    PoDoFo::PdfFont* defaultFont, CachedPDFFontMap* fontMap, bool flipText);
    ~PDFGraphicsPort() override;

private:
    GStateTracker fTracker;
    std::unique_ptr<PDFGraphicsPortImpl> fWriter;
};
