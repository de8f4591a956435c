#pragma once
// The attribute clipboard: copy the settings of one map and paste chosen groups of them onto
// other maps, in the same or another document. The clipboard holds its own copies of the
// copied objects, so later changes of the source map do not reach it, and it outlives the
// document it was copied from. UI thread only; one clipboard per process.
//
// A map's settings are read through IMapAttributes, one keyed value at a time; the map page
// item lives in a layer beside this one, so the caller adapts the item's settings to this
// interface and applies the bag this code gathers. Keys and their value types (the holders must
// hold exactly these; any other type fails with std::bad_any_cast):
//   1 double (the map's size value), 3 double (resolution, pixels per point),
//   5 UTF8String (projection name), 6 shared_ptr<const ProjectionParameterArray>,
//   7 shared_ptr<const Graticule::Class>, 8 ProjectionCenter, 9 shared_ptr<const Datum>,
//   10 vector<DatabaseAttr::Class>, 11 shared_ptr<const UserPathSpec>,
//   12 shared_ptr<const LineStyles>, 13 uint16 (render quality), 14 four doubles (a, b, c, d),
//   15 boundary policy, 18 shared_ptr<const IInterruption::Base>, 20 auxiliary latitude,
//   21 shared_ptr<const DistortionSpec>, 22 shared_ptr<const PostProjectionCropping> (may be
//   empty), 23 raster-or-distortion kind, 25 generalization kind, 27 uint16 (Tissot display),
//   29 double (generalization level), 30 bool (Bezier conversion), 31 undistorted location.
// Keys 8, 13-15, 20, 23, 25, 27, 29-31 are copied as they are, whatever their type.

#include "runtime/encoding/UTFString.h"

#include <any>
#include <functional>
#include <map>
#include <vector>

namespace PasteAttributes {

// An ordered map from key to a value of exactly the key's type.
using AttributeBag = std::map<int, std::any>;

// What the clipboard reads of a map.
class IMapAttributes {
public:
    virtual ~IMapAttributes() = default;
    // The value under `key`; a key the map does not deliver throws (Formatting::Exception).
    virtual std::any Get(int key) const = 0;
};

// The keys the clipboard copies, ascending.
const std::vector<int>& CopiedKeys();

// Empties both lists and fills them with the seventeen groups, identifier and name at the same
// position, in the order the Paste Attributes dialog shows them.
void ListGroups(std::vector<int>& identifiers, std::vector<UTF8String>& names);
// The keys a group carries; empty for an identifier that is no group.
std::vector<int> KeysOfGroup(int identifier);

// Copies every key from the map into the clipboard, replacing what it held: the objects of keys
// 6, 7, 9, 11, 18 and 21 cloned, 12 and 22 copied (22 empty when the map has none), the vector
// of 10 copied, the others as they are. On an error the clipboard is left as it was.
void CopyAttributes(const IMapAttributes& map);
bool HasCopiedAttributes();
// The bag of the chosen groups, in the order given (an unknown identifier adds nothing); the
// shared objects are the clipboard's own copies. Empty when nothing was copied.
AttributeBag BuildBag(const std::vector<int>& groups);
// When something was copied: hands the bag of the chosen groups, even an empty one, to `apply`,
// which sets it on every target map inside one model transaction. Otherwise does nothing.
void GatherAttributes(const std::vector<int>& groups, const std::function<void(const AttributeBag&)>& apply);

}  // namespace PasteAttributes
