#pragma once
// The information pages of the catalogue, written from what the registry knows of each
// projection: its names, class and family, the properties its factory declares (equal-area,
// conformal, equidistant, or a compromise), its parameters with their defaults and the values
// their filters accept, its aspects and the presets built on it. One page per page name, the name
// under which ProjectionInfoPage finds it; every other name of the projection finds the same
// page. The pages are UTF-8 HTML whose text is escaped with EscapeHTMLEntities.

#include "runtime/encoding/UTFString.h"

#include <functional>
#include <vector>

class ProjectionParameterValue;

namespace ProjectionInfoPages {

struct Page {
    UTF8String name;      // the page's projection name: the first menu name of its entry
    UTF8String fileName;  // EscapeForURL(name) + ".html", the name ProjectionInfoPage looks for
    UTF8String html;
};

// The file a page shows as its picture, beside the page (a name without folder); empty for none.
using PictureOf = std::function<UTF8String(const UTF8String& pageName)>;

// Every page of the process's registry (which it builds), in the registry's name order.
std::vector<Page> MakeAll(const PictureOf& picture = {});

// The values a parameter accepts, as its filter decides them, in words over numbers: "any",
// "at least 0", "below 179", "from -90 to 90", "from 1 to 6", ... Found by trying values on a
// copy, so the parameter itself never changes; empty for a kind that holds no single number
// (a choice, a point, a text) and for a parameter whose own value its filter refuses.
UTF8String AcceptedValues(const ProjectionParameterValue& value);

}  // namespace ProjectionInfoPages
