#pragma once
// The links to the maker's web pages: each address is the product site (AppInfo::WebSite), a
// page's path and the query "?build=<version>&config=<platform>&platform=<running system>", whose
// values go in as they are; each is opened with the desktop's opener (CoreUI::OpenWithShell), which
// reports nothing back.

#include "runtime/encoding/UTFString.h"

namespace WebLinks {

enum class Page { kReleaseNotes, kUpdates, kForums, kReportBug };

// `base` followed by the query.
UTF8String WithQuery(const UTF8String& base);
// The whole address of a page: release notes and updates are pages of this version
// ("/lumora3weblinks/relnotes/3.3.6.html").
UTF8String Address(Page page);

void Open(const UTF8String& base);  // opens WithQuery(base)
void Open(Page page);
void OpenReleaseNotes();
void OpenUpdates();
void OpenForums();
void OpenReportBug();

}  // namespace WebLinks
