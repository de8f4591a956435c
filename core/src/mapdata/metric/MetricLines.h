#pragma once
// The metric-line reader: an XML text (the key-value tree dialect) whose root "metric_lines"
// holds styles, layers and the lines and marks to draw, reported element by element to an
// IMetricLineCallbacks in document order.
//
// Containers "style" (a coverage attribute, or stroke_color, width and optional dashes) and
// "layer" (optional alpha) hold any elements, nested at most kMaxContainerDepth deep. The leaves
// "small_circle", "great_circle", "geodesic", "rhumb", "point", "tissot_ellipse" and "isocol" try
// their attribute forms in a fixed order; elements inside a leaf are ignored. Attribute values:
// center, start, middle, end and coord are "latitude,longitude" in degrees-minutes-seconds with
// optional hemisphere letters (passed on in radians); radius, azimuth, sweep, bearing and
// max_deformation are angles within 360 degrees (passed on in degrees); the other numbers are
// plain reals. A present attribute that does not satisfy its syntax ends the read, even where a
// later form would not need it.

#include "mapdata/metric/MetricLineCallbacks.h"

#include <string>

namespace MetricLines {

// Deepest nesting of style and layer elements the reader accepts.
constexpr unsigned kMaxContainerDepth = 64;

// Parses `text` (UTF-8) and reports every element to `callbacks`. Throws Formatting::Exception
// on the first error ("Error parsing XML: ..." from the tree reader, otherwise a text beginning
// "Metric Lines XML Error: "); calls made before the error stay made, and begin calls are then
// not balanced by end calls. Keeps no state between calls.
void Read(IMetricLineCallbacks& callbacks, const std::string& text);

}  // namespace MetricLines
