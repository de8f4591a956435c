#pragma once
// The program's two HTML reports: the fonts a typeset database may name, and a document's history
// of saves and loads. Each is written to a new file in the temporary folder, shown with
// CoreUI::ShowHTML and deleted once its window has closed (a page handed to another program is
// left for it). Failures to write the file pass through as File::Exception; a failure to delete
// it is ignored. On the user-interface thread.

#include "runtime/encoding/UTFString.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Model;

// The page listing (display name, PostScript name) pairs, sorted by display name and then
// PostScript name, byte by byte, after a leading "@" of a display name is dropped.
std::string FontListPage(std::vector<std::pair<UTF8String, UTF8String>> fonts);
// The page of a persist history ((time, entry) pairs in the order recorded, an entry's lines
// separated by carriage returns): one table per entry, the newest first, with the time and one
// row per line that has a colon, split at its first colon.
std::string PersistHistoryPage(const std::vector<std::pair<UTF8String, UTF8String>>& history);

// "Available Fonts": the fonts of the font table (built first when it is not).
void ShowFontListPage();
// "Persist History" of the document's model.
void ShowPersistHistoryPage(const std::shared_ptr<Model>& model);
