/*
 * Builds the addresses of the product's web pages and passes them to the desktop's opener. The
 * page openers at the end go through Open(Page), which takes its complete address from Address.
 */
#include "uimodel/coreui/WebLinks.h"

#include "uimodel/coreui/CoreUI.h"

#include "runtime/appinfo/AppInfo.h"
#include "runtime/formatting/Formatting.h"

namespace WebLinks {

UTF8String WithQuery(const UTF8String& base) {
    // `base` must not carry a query yet, as a second "?" would be appended.
    return base + Formatting::Substitute(UTF8String("?build=^1&config=^2&platform=^3"), AppInfo::Version(),
                                         AppInfo::Platform(), AppInfo::OSDescription());
}

UTF8String Address(Page page) {
    const UTF8String version = AppInfo::Version();
    UTF8String path;
    switch (page) {
    case Page::kReleaseNotes: path = Formatting::Substitute(UTF8String("/lumora3weblinks/relnotes/^1.html"), version); break;
    case Page::kUpdates: path = Formatting::Substitute(UTF8String("/lumora3weblinks/updates/^1.html"), version); break;
    case Page::kForums: path = UTF8String("/lumora3weblinks/lumoraforums.html"); break;
    case Page::kReportBug: path = UTF8String("/lumora3weblinks/reportabug.html"); break;
    }
    return WithQuery(AppInfo::WebSite() + path);
}

void Open(const UTF8String& base) { CoreUI::OpenWithShell(WithQuery(base)); }

// Address has already added the query, so this goes straight to the shell; the other Open would
// append it twice.
void Open(Page page) { CoreUI::OpenWithShell(Address(page)); }

void OpenReleaseNotes() { Open(Page::kReleaseNotes); }
void OpenUpdates() { Open(Page::kUpdates); }
void OpenForums() { Open(Page::kForums); }
void OpenReportBug() { Open(Page::kReportBug); }

}  // namespace WebLinks
