#pragma once
// For the benchmark list only: runs the bare angle grammar (no trimming, letters or validation)
// over `text` `repetitions` times under the grammar lock and returns the elapsed seconds.

namespace Parsing {

double TimeBareDMSGrammar(const char* text, int repetitions);

}  // namespace Parsing
