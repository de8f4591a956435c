#pragma once
// One metric-line database file: whether it is one, its text, and the style paths its elements
// use. A file is a metric-line database when its name ends in ".metric.txt" (any case), its
// text holds "<metric_lines", and the whole text reads without error. Built for one use by one
// thread; a changed file is seen by the next record built for it.

#include "mapdata/styles/Path.h"
#include "runtime/encoding/UTFString.h"

#include <set>
#include <string>

class MetricLineDatabase {
public:
    // Recognises and reads the file. A name without the extension is not opened; a text
    // without the marker is kept but not read. The text is normalised by its byte-order mark
    // (UTF-8 mark dropped, UTF-16 converted) before anything looks at it, as for the other text
    // databases. Throws what File::ReadAll, the byte-order-mark conversion and MetricLines::Read
    // throw; no record exists then.
    explicit MetricLineDatabase(const UTF8String& fileName);

    const UTF8String& GetFileName() const noexcept { return fFileName; }
    // True only after the text was recognised and read without error.
    bool IsMetricLineDatabase() const noexcept { return fIsMetricLineDatabase; }
    // The file's text in UTF-8, for MetricLines::Read; empty when the file was not opened.
    const std::string& GetText() const noexcept { return fText; }
    // Inserts every style path the elements use into `set` (Path's case-insensitive order).
    void GetUsedCoverages(std::set<Path>& set) const { set.insert(fUsedCoverages.begin(), fUsedCoverages.end()); }

private:
    UTF8String fFileName;
    bool fIsMetricLineDatabase = false;
    std::string fText;
    std::set<Path> fUsedCoverages;
};
