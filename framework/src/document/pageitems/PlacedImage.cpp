/*
 * Turns image files into layers of one page item. Probing a file yields its pixel size and its
 * resolution in pixels per point, and the first layer's probe sets the size of the box. The layer
 * list lives in the churn, so adding a layer or redrawing builds a new churn and hands it to
 * SetChurn, which drops the old one. Reading or setting the resolution, by contrast, works on the
 * box and a single loaded layer and leaves the churn alone.
 */
#include "document/pageitems/PlacedImage.h"

#include "document/model/ModelObjectFactory.h"
#include "document/imagefiles/PlacedImageFiles.h"

#include "tiles/loading/LumRasterFormatLoader.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/settings/SpecialSettings.h"

namespace {

const ModelObjectRegistration<PlacedImage> kPlacedImageRegistration(PlacedImage::kTypeName);

// Resolution units of raster files.
constexpr std::int32_t kPerCentimetre = 2;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kPointsPerInch = 72;

}  // namespace

PlacedImage::FileDescription PlacedImage::DescribeImageFile(const UTF8String& path) {
    FileDescription description;
    if (PlacedImageFiles::IsPdfPath(path)) {
        // Without a describe function in the current source, a PDF path falls through to the
        // raster branch below.
        if (const PlacedImageFiles::PdfSource pdf = PlacedImageFiles::CurrentPdfSource(); pdf.describe) {
            const PlacedImageFiles::PdfImage image = pdf.describe(path);
            if (!image.hasImage) {
                description.isRaster = false;
                return description;
            }
            description.width = image.width;
            description.height = image.height;
            description.isColor = PlacedImageFiles::IsPdfColor(image.colorSpace) ? 1 : 0;
            description.bitsPerComponent = image.bitsPerComponent;
            // Pixels divided by the extent on the page: 1200 pixels across 288 points give about
            // 4.17 per point. A zero extent gives 1 instead of a division by zero.
            description.resolutionX = image.widthOnPage != 0 ? image.width / image.widthOnPage : 1;
            description.resolutionY = image.heightOnPage != 0 ? image.height / image.heightOnPage : 1;
            description.resolutionUnit = 1;
            return description;
        }
    }
    const PlacedImageFiles::OpenImage file = PlacedImageFiles::OpenRaster(path);
    {
        // The loader is built just for its verdict on the format; the scope ends it before the
        // reader is asked for size and resolution.
        const LumRasterFormatLoader loader(file.reader.get());
        if (!loader.IsOk()) throw Formatting::Exception(loader.Status());
    }
    description.width = file.reader->Width();
    description.height = file.reader->Height();
    double x = 0;
    double y = 0;
    std::int32_t unit = 0;
    // With no recorded resolution, 72 per inch comes out as exactly 1 pixel per point.
    if (!file.reader->Resolution(x, y, unit)) {
        unit = 1;
        x = y = kPointsPerInch;
    }
    // Converts to per inch so that the division by 72 below fits both units: 118.11 per centimetre
    // becomes 300 per inch, then about 4.17 per point. The reported unit stays 2 even though x and
    // y were converted.
    if (unit == kPerCentimetre) {
        x *= kCentimetresPerInch;
        y *= kCentimetresPerInch;
    }
    description.resolutionX = x / kPointsPerInch;
    description.resolutionY = y / kPointsPerInch;
    description.resolutionUnit = static_cast<std::uint32_t>(unit);
    return description;
}

std::shared_ptr<PlacedImageChurn> PlacedImage::GetPlacedImageChurn() const {
    return std::dynamic_pointer_cast<PlacedImageChurn>(GetChurn());
}

// The duplicate check and the probe both come before MarkChanged, so a refused file leaves neither
// a recorded change nor a resized box.
void PlacedImage::AddLayer(const UTF8String& path) {
    const std::shared_ptr<PlacedImageChurn> current = GetPlacedImageChurn();
    if (current) {
        for (const ChurnEntry& entry : current->Entries())
            if (entry.name.s == path.s) throw Formatting::Exception("The file is already a layer in the image");
    }
    const FileDescription file = DescribeImageFile(path);
    if (!file.isRaster) throw Formatting::Exception("Non-raster image file not supported");
    MarkChanged();
    // 3000 pixels at 300 per inch (4.17 per point) make the box 720 points wide.
    if (!current) SetBox(Origin(), file.width / file.resolutionX, file.height / file.resolutionY);
    // Works on a copy of the list: content snapshots share the current churn, and undo relies on
    // it still having its old layers.
    std::vector<UTF8String> layers = current ? current->Layers() : std::vector<UTF8String>();
    layers.push_back(path);
    // The previous churn goes along with the new list, whereas Redraw passes none.
    SetChurn(std::make_shared<PlacedImageChurn>(&Progress(), std::move(layers), current));
}

std::shared_ptr<ITiledMipMappedImage> PlacedImage::SingleLayerImage() const {
    const std::shared_ptr<PlacedImageChurn> churn = GetPlacedImageChurn();
    if (!churn || churn->Entries().size() != 1) return nullptr;
    const ChurnEntry& entry = churn->Entries().front();
    return entry.raster ? entry.raster->GetImage() : nullptr;
}

void PlacedImage::GetResolution(double& x, double& y) {
    const std::shared_ptr<ITiledMipMappedImage> image = SingleLayerImage();
    if (!image) throw Formatting::Exception("Can only get resolution for a single-layer placed image");
    x = image->GetLevelPixelsWide(0) / Width();
    y = image->GetLevelPixelsHigh(0) / Height();
}

void PlacedImage::SetResolution(double x, double y) {
    // Written as a negated test so that NaN is refused too.
    if (!(x > 0) || !(y > 0)) throw Formatting::Exception("Illegal resolution");
    const std::shared_ptr<ITiledMipMappedImage> image = SingleLayerImage();
    if (!image) throw Formatting::Exception("Can only set resolution for a single-layer placed image");
    const double width = image->GetLevelPixelsWide(0) / x;
    const double height = image->GetLevelPixelsHigh(0) / y;
    // 3000 pixels at 4 per point give 750 points, which passes; an infinite resolution gives 0 and
    // is refused here.
    if (width < 1 || height < 1) throw Formatting::Exception("This operation would make the image uselessly small");
    if (width > SpecialSettings::DocumentMaxLinearPoints() || height > SpecialSettings::DocumentMaxLinearPoints())
        throw Formatting::Exception("This operation would make the image too large to fit in the largest possible Lumora document");
    MarkChanged();
    SetBox(Origin(), width, height);
}

void PlacedImage::Redraw() {
    const std::shared_ptr<PlacedImageChurn> churn = GetPlacedImageChurn();
    if (!churn) return;
    MarkChanged();
    // The null predecessor is what makes this a full reload: the new churn has no earlier one to
    // take layers from.
    SetChurn(std::make_shared<PlacedImageChurn>(&Progress(), churn->Layers(), nullptr));
}

std::shared_ptr<ITiledImage> PlacedImage::GetSingleLayerImage() {
    const std::shared_ptr<Churn> churn = GetChurn();
    // Update is true while a job still runs, so a partly loaded image is not handed out.
    if (!churn || churn->Update() || churn->Entries().size() != 1) return nullptr;
    const ChurnEntry& entry = churn->Entries().front();
    if (!entry.HasImage()) return nullptr;
    return entry.raster->GetImage()->GetBaseImage();
}

void PlacedImage::ReloadFromPixelArchive(PixelArchive& archive) {
    const std::shared_ptr<PlacedImageChurn> churn = GetPlacedImageChurn();
    if (!churn) throw Formatting::Exception("Cannot reload general reprojection database");
    churn->ReloadFromPixelArchive(archive);
}

bool PlacedImage::IsOwnChurn(const Churn& churn) const { return dynamic_cast<const PlacedImageChurn*>(&churn) != nullptr; }

// The churn gets this item's own progress fraction, as in AddLayer and Redraw, so a loaded item
// reports its drawing the same way.
std::shared_ptr<Churn> PlacedImage::ReadChurn(PersistIStream& stream) {
    return std::make_shared<PlacedImageChurn>(&Progress(), stream);
}
