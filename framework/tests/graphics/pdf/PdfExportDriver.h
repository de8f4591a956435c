#pragma once
// Writes one PDF page the way the document's PDF export does, for the tests and benchmarks of
// the PDF port: a streamed document (PDF 1.4, clean write mode) straight to a file, one page of
// the given size, one painter on it, one font map, and the default font; ports are made over
// them, and Finish closes the page and the document. The usable fonts of the document are
// forgotten before it goes, however the export ends.

#include "graphics/fonts/Fonts.h"
#include "graphics/pdf/PDFFonts.h"
#include "graphics/pdf/PDFGraphicsPort.h"

#include <podofo/podofo.h>

#include <memory>
#include <string>

class PdfExportDriver {
public:
    PdfExportDriver(const std::string& path, double width, double height)
        : fDocument(std::make_unique<PoDoFo::PdfStreamedDocument>(path.c_str(), PoDoFo::ePdfVersion_1_4, nullptr,
                                                                   PoDoFo::ePdfWriteMode_Clean)),
          fRelease(fDocument.get()) {
        PoDoFo::PdfPage* page = fDocument->CreatePage(PoDoFo::PdfRect(0, 0, width, height));
        fPainter = std::make_shared<PoDoFo::PdfPainter>();
        fPainter->SetPage(page);
        const UTF8String defaultName = Fonts::GetDefaultFontName();
        const UTF8String fontPath = Fonts::LookupFont(Fonts::GetPostScriptName(defaultName));
        fDefaultFont = CreateUsableFont(fDocument.get(), nullptr, defaultName, fontPath,
                                        PoDoFo::PdfEncodingFactory::GlobalMacRomanEncodingInstance(), false, false,
                                        false, false);
    }
    ~PdfExportDriver() {
        // The document goes before the font map: the faces the map holds outlive every use the
        // PDF library makes of them.
        fPainter.reset();
        fDocument.reset();
    }

    // A port for one page item; `flipText` when its user space reverses the page's y axis.
    std::unique_ptr<PDFGraphicsPort> NewPort(bool flipText) {
        return std::make_unique<PDFGraphicsPort>(fDocument.get(), fPainter, fDefaultFont, &fFontMap, flipText);
    }

    // Ends the page and writes the rest of the file (subset fonts included).
    void Finish() {
        fPainter->FinishPage();
        fDocument->Close();
    }

    PoDoFo::PdfStreamedDocument* Document() { return fDocument.get(); }
    PoDoFo::PdfPainter& Painter() { return *fPainter; }
    CachedPDFFontMap& FontMap() { return fFontMap; }

private:
    CachedPDFFontMap fFontMap;
    std::unique_ptr<PoDoFo::PdfStreamedDocument> fDocument;
    UsableFontsOfDocument fRelease;
    std::shared_ptr<PoDoFo::PdfPainter> fPainter;
    PoDoFo::PdfFont* fDefaultFont = nullptr;
};
