#pragma once
// The dialog tests' window into the core (plain types: the Wine side includes it too): a document
// with maps shown through a document view whose dialogs the shell answers, the view's commands,
// and what they changed.

#include <cstdint>
#include <string>
#include <vector>

namespace DialogsTestSupport {
// A new document with two maps, a Mollweide map (0, selected) and a sinusoidal one (1), viewed
// through a document view answered by the shell's dialogs; false when it could not be made.
bool OpenMapDocument() noexcept;
void CloseMapDocument() noexcept;
// Selects exactly that map.
void SelectMap(int map) noexcept;
// Runs the view's command (it shows its dialog modally); false when the view does not run it.
bool Command(int id) noexcept;
int UndoCount() noexcept;
void Undo() noexcept;

// What the maps hold (NaN, empty or -1 when the map or attribute is missing).
double NominalScale(int map) noexcept;
double Resolution(int map) noexcept;
double GeneralizationLevel(int map) noexcept;
// The map's interruption kind (0 none, 4 globe gores, ...) and its count of gores or lobes; -1 without it.
int InterruptionKind(int map, unsigned& count) noexcept;
// The page items at the top of the document; 0 without it.
int PageItemCount() noexcept;
// The page's width in points; NaN without the document.
double PageWidth() noexcept;
std::string ProjectionName(int map) noexcept;
double ParallelSpacing(int map) noexcept;
bool DrawsMeridians(int map) noexcept;
std::vector<double> Affine(int map) noexcept;                // a, b, c, d
std::vector<double> UndistortedLocation(int map) noexcept;   // set (1 or 0), latitude, longitude
int DistortionMeasure(int map) noexcept;                     // -1 while the map draws its databases

// Selects both maps.
void SelectBothMaps() noexcept;
// The maps the document holds now (its two and any added since).
int MapCount() noexcept;
// The map's datum's name ("" for none), whether it is a sphere.
std::string DatumName(int map) noexcept;
bool DatumIsSphere(int map) noexcept;
// The full paths of the map's databases in its order, each after "-" when inactive.
std::vector<std::string> Databases(int map) noexcept;
// The width the map's line styles finally give the style path (NaN when there is none).
double LineWidth(int map, const std::string& path) noexcept;
// The absolute path of a file named relative to the checkout (the tests' working folder).
std::string CheckoutFile(const std::string& relative) noexcept;

// A stored preference: an integer (`missing` when absent), a text ("" when absent).
int PreferenceInt(const std::string& key, int missing) noexcept;
std::string PreferenceText(const std::string& key) noexcept;
// A stored list of unsigned 32-bit values (empty when absent), and storing one.
std::vector<std::uint32_t> PreferenceList(const std::string& key) noexcept;
void SetPreferenceList(const std::string& key, const std::vector<std::uint32_t>& values) noexcept;

// The parallel spacing of the graticule new maps get.
double NewMapParallelSpacing() noexcept;

// The shell's Document Layout dialog on a page of `width` x `height` points with a printer page
// of `pageWidth` x `pageHeight`: true on OK, the size then changed.
bool DocumentLayout(double& width, double& height, double pageWidth, double pageHeight) noexcept;
// The projection parameters dialogs of the catalogue's aspects whose parameters a user may edit,
// one for each distinct sequence of rows (text fields and lists), each run through the installed
// presenter: the number run, the number of aspects whose dialog is laid out as one of them, and
// in `failures` a line for each that did not end confirmed with its values unchanged.
int ParametersDialogOfEachLayout(int& aspects, std::string& failures) noexcept;

// The map's projection centre in degrees (latitude, longitude, rotation; empty without it) and
// its boundary policy (0 on the graticule, 1 moving with the centre; -1 without it).
std::vector<double> ProjectionCenterDegrees(int map) noexcept;
int BoundaryPolicy(int map) noexcept;
// Gives the map a small-circle boundary (degrees) fixed to the graticule, as one undo step; false
// when the map refuses it.
bool SetSmallCircleBoundary(int map, double latitude, double longitude, double radius) noexcept;
// Stores a true-or-false preference.
void SetPreferenceBool(const std::string& key, bool value) noexcept;
// The map's boundary XML ("" when its boundary is of another kind), whether it is cropped.
std::string BoundaryXML(int map) noexcept;
bool HasCropping(int map) noexcept;
}  // namespace DialogsTestSupport
