#include "mapdata/metric/MetricLineDatabase.h"

#include "mapdata/metric/MetricLines.h"
#include "runtime/encoding/Encodings.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"

MetricLineDatabase::MetricLineDatabase(const UTF8String& fileName) : fFileName(fileName) {
    // The name decides first: any other file, whatever it holds, is never opened.
    if (!File::HasExtension(fileName, "metric.txt")) return;
    File::ReadAll(fileName, fText);
    // Normalised like the other text databases, so that a file saved by an editor as UTF-16 or
    // with a UTF-8 mark reads as its plain UTF-8 equivalent.
    MakeUTF8BasedOnBOM(fText);
    if (fText.find("<metric_lines") == std::string::npos) return;
    MetricLineUsedCoverageObserver observer(fUsedCoverages);
    MetricLines::Read(observer, fText);
    fIsMetricLineDatabase = true;
}
