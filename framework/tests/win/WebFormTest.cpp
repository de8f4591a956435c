// The web form's own behaviour against a fake browser and file system: the Ready/Set/Go protocol
// with its temporary files, one Loaded per completed document whenever it completes, the page's
// navigations intercepted with their form values, and the page's text for a window without HTML.

#include "win/portable/WebForm.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

using WebForm::Text;

// Runs a web form session on an in-memory platform and tests the free parsing functions beside it.
// Ready creates a temporary file, Set appends text to it, and Go shows that file or, when given
// one, an address. The fake's Navigate calls back into the session, first to ask and then, unless
// held back, to complete, so completion can arrive while Go is still running. Shown files stay
// pending until a later Go or the session's end can delete them. Narrow and Widen map one unit to
// one unit, which suits the ASCII text passed to them.
std::string Narrow(const Text& text) { return std::string(text.begin(), text.end()); }
Text Widen(std::string_view text) { return Text(text.begin(), text.end()); }

// Files in memory, a browser that completes its document during Navigate or when told, and
// the parent's notifications and the debug texts as they arrive.
class FakePlatform final : public WebForm::IPlatform {
public:
    // Not owned, and used by Navigate without a null check, so a test must set it before the first
    // Go.
    WebForm::Session* session = nullptr;
    // The name's number is the tick count divided by 100, modulo 100000, so adding 100 ticks moves
    // on to the next name.
    std::uint32_t ticks = 1234567;  // names start at 12345
    bool completeDuringNavigate = true;
    bool folderWritable = true;
    std::set<std::string> takenNames;  // exist before the test
    std::set<std::string> inUse;       // cannot be deleted
    std::map<std::string, std::string> files;
    // Holds a handle from creation until it is closed, so an empty map means no file was left
    // open.
    std::map<std::uintptr_t, std::string> open;
    std::vector<std::string> navigated, debug;
    std::vector<int> notified;
    std::uintptr_t nextHandle = 100;

    Text TemporaryFolder() override { return u"C:\\tmp\\"; }
    std::uint32_t TickCount() override { return ticks; }
    // The two refusals differ for the caller: a taken name lets it try the next number, while a
    // failure ends the search.
    Created CreateNewFile(const Text& path, std::uintptr_t& handle) override {
        if (!folderWritable) return Created::kFailed;
        const std::string name = Narrow(path);
        if (takenNames.count(name) || files.count(name)) return Created::kNameTaken;
        // The lookup itself inserts an empty file, so the file exists, and its name is taken,
        // before anything is written.
        files[name];
        handle = nextHandle++;
        open[handle] = name;
        return Created::kCreated;
    }
    std::size_t WriteFile(std::uintptr_t handle, const void* bytes, std::size_t count) override {
        // A handle that is closed or was never given out makes at() throw, so a write after
        // closing cannot pass unnoticed.
        files[open.at(handle)].append(static_cast<const char*>(bytes), count);
        return count;
    }
    void CloseFile(std::uintptr_t handle) override { EXPECT_EQ(open.erase(handle), 1u); }
    bool DeleteFile(const Text& path) override {
        // A file in use is refused and stays in the map, which leaves the session to try again
        // later.
        if (inUse.count(Narrow(path))) return false;
        files.erase(Narrow(path));
        return true;
    }
    void Navigate(const Text& url) override {
        navigated.push_back(Narrow(url));
        // The browser asks first, then (here or later) completes.
        EXPECT_FALSE(session->BeforeNavigate(url));
        // Re-enters the session from inside its own Go, so its loading state must be in place
        // before it calls Navigate.
        if (completeDuringNavigate) session->DocumentComplete();
    }
    void Notify(WebForm::Notification code) override { notified.push_back(code); }
    void DebugText(const char* text) override { debug.emplace_back(text); }
};

class WebFormSession : public testing::Test {
protected:
    void SetUp() override { fPlatform.session = &fSession; }
    // Declared before the session, so it is destroyed after it and the session's destructor can
    // still close and delete files through it.
    FakePlatform fPlatform;
    WebForm::Session fSession{fPlatform};
};

TEST_F(WebFormSession, GoToAnAddressAnnouncesOneLoadedWhenItCompletesDuringTheCall) {
    const Text address = u"about:blank";
    fSession.Go(&address);
    EXPECT_EQ(fPlatform.navigated, std::vector<std::string>{"about:blank"});
    EXPECT_EQ(fPlatform.notified, std::vector<int>{WebForm::kLoaded});
    EXPECT_EQ(fSession.Flags(), 0u);
}

TEST_F(WebFormSession, GoToAnAddressAnnouncesOneLoadedWhenItCompletesLater) {
    fPlatform.completeDuringNavigate = false;
    const Text first = u"C:\\pages\\a.html", second = u"C:\\pages\\b.html";
    fSession.Go(&first);
    EXPECT_TRUE(fPlatform.notified.empty());
    EXPECT_EQ(fSession.Flags(), unsigned(WebForm::kLoading));
    fSession.DocumentComplete();
    fSession.Go(&second);
    fSession.DocumentComplete();
    EXPECT_EQ(fPlatform.notified, (std::vector<int>{WebForm::kLoaded, WebForm::kLoaded}));
    EXPECT_EQ(Narrow(fSession.ShownURL()), "C:\\pages\\b.html");
}

TEST_F(WebFormSession, ReadySetGoShowsTheWrittenPageAsLittleEndianUTF16) {
    const std::uintptr_t handle = fSession.Ready();
    ASSERT_NE(handle, 0u);
    // Set returns bytes, not characters: the nine UTF-16 units here make 18.
    EXPECT_EQ(fSession.Set(u"<p>\u00B0\u2202</p>"), 18u);
    EXPECT_EQ(fSession.Set(u"!"), 2u);
    fSession.Go(nullptr);
    ASSERT_EQ(fPlatform.navigated, std::vector<std::string>{"C:\\tmp\\wbf12345.html"});
    const std::string& bytes = fPlatform.files.at("C:\\tmp\\wbf12345.html");
    // The length is given because the text contains zero bytes. There is no byte order mark in
    // front, and U+2202 is stored low byte first, as 02 22.
    EXPECT_EQ(bytes, std::string("<\0p\0>\0\xB0\0\x02\x22<\0/\0p\0>\0!\0", 20));
    EXPECT_TRUE(fPlatform.open.empty());
    EXPECT_EQ(fSession.ShownHTML(), u"<p>\u00B0\u2202</p>!");
    EXPECT_EQ(fPlatform.notified, std::vector<int>{WebForm::kLoaded});
    EXPECT_TRUE(fPlatform.debug.empty());
}

TEST_F(WebFormSession, ReadySkipsTakenNamesAndWrapsThemAtOneHundredThousand) {
    fPlatform.ticks = 9999999 * 100;  // 9999999 % 100000 = 99999
    fPlatform.takenNames = {"C:\\tmp\\wbf99999.html", "C:\\tmp\\wbf0.html"};
    ASSERT_NE(fSession.Ready(), 0u);
    fSession.Go(nullptr);
    // 99999 and 0 are both taken, so the search wraps and stops at 1, written without leading
    // zeros. No Set is needed before Go.
    EXPECT_EQ(fPlatform.navigated, std::vector<std::string>{"C:\\tmp\\wbf1.html"});
}

TEST_F(WebFormSession, ReadyGivesUpOnAFolderThatCannotBeWrittenOrIsFull) {
    fPlatform.folderWritable = false;
    EXPECT_EQ(fSession.Ready(), 0u);
    fPlatform.folderWritable = true;
    // Takes all 100000 possible names, so the search has to stop after one round instead of
    // wrapping for ever.
    for (int n = 0; n < 100000; ++n) fPlatform.takenNames.insert("C:\\tmp\\wbf" + std::to_string(n) + ".html");
    EXPECT_EQ(fSession.Ready(), 0u);
    EXPECT_EQ(fSession.Set(u"x"), 0u);
}

TEST_F(WebFormSession, MisusesWriteTheirDebugTextAndChangeNothing) {
    fSession.Go(nullptr);
    EXPECT_EQ(fSession.Set(u"lost"), 0u);
    const std::uintptr_t first = fSession.Ready();
    // The second call hands back the open handle and starts no new file, so text already set would
    // be kept.
    EXPECT_EQ(fSession.Ready(), first);
    EXPECT_EQ(fPlatform.debug, (std::vector<std::string>{"Webform error: tried to Go, but haven't yet Ready/Set",
                                                         "Webform error: tried to Set, but haven't Ready()ed",
                                                         "Webform error: asked for Ready(), but something already is."}));
    EXPECT_TRUE(fPlatform.navigated.empty());
    EXPECT_TRUE(fPlatform.notified.empty());
}

TEST_F(WebFormSession, ShownFilesAreDeletedAtTheNextGoOrLaterWhileInUse) {
    fSession.Ready();
    fSession.Set(u"one");
    fSession.Go(nullptr);
    const std::string first = fPlatform.navigated.back();
    fPlatform.ticks += 100;
    fSession.Ready();
    fSession.Set(u"two");
    fPlatform.inUse.insert(first);  // the browser still holds the first page
    fSession.Go(nullptr);
    EXPECT_EQ(fPlatform.files.count(first), 1u);
    // The first page is pending because its deletion was refused, the second because it has just
    // been shown.
    EXPECT_EQ(fSession.PendingFiles().size(), 2u);
    fPlatform.inUse.clear();
    const Text blank = u"about:blank";
    fSession.Go(&blank);
    EXPECT_TRUE(fPlatform.files.empty());
    EXPECT_TRUE(fSession.PendingFiles().empty());
}

TEST(WebFormSessionEnd, DeletesItsFilesAndAnUnshownOne) {
    FakePlatform platform;
    {
        WebForm::Session session(platform);
        platform.session = &session;
        session.Ready();
        session.Go(nullptr);
        platform.ticks += 100;
        // Ready does not clean up; the first page waits for the next Go, so both files exist at
        // the count below.
        session.Ready();
        // This file is still open when the session ends, so the destructor has to close it as well
        // as delete it.
        session.Set(u"never shown");
        EXPECT_EQ(platform.files.size(), 2u);
    }
    EXPECT_TRUE(platform.files.empty());
    EXPECT_TRUE(platform.open.empty());
}

TEST_F(WebFormSession, ThePagesOwnNavigationsAreInterceptedWithTheirFormValues) {
    const Text page = u"C:\\pages\\a.html";
    fSession.Go(&page);
    // The session's own navigation is let through and does not count as a click, so there is no
    // clicked address yet.
    EXPECT_EQ(fSession.ClickedURL(), nullptr);
    EXPECT_EQ(fSession.FormValue(u"a"), nullptr);

    const Text link = u"page.html?a=1&b=x+y%21";
    // True tells the browser to drop the navigation; the parent gets the address and its values
    // instead.
    EXPECT_TRUE(fSession.BeforeNavigate(link));
    EXPECT_EQ(fPlatform.notified.back(), WebForm::kClicked);
    ASSERT_NE(fSession.ClickedURL(), nullptr);
    EXPECT_EQ(*fSession.ClickedURL(), link);
    ASSERT_NE(fSession.FormValue(u"a"), nullptr);
    EXPECT_EQ(*fSession.FormValue(u"a"), u"1");
    EXPECT_EQ(*fSession.FormValue(u"b"), u"x y!");
    EXPECT_EQ(fSession.FormValue(u"c"), nullptr);
    EXPECT_EQ(fSession.FormValue(u"A"), nullptr);

    // A second click replaces the first's values.
    EXPECT_TRUE(fSession.BeforeNavigate(u"next.html"));
    EXPECT_EQ(*fSession.ClickedURL(), u"next.html");
    EXPECT_EQ(fSession.FormValue(u"a"), nullptr);
    // Still the single navigation from Go: neither click was passed on to the browser.
    EXPECT_EQ(fPlatform.navigated.size(), 1u);
}

TEST(WebFormValues, ParseAsTheControlReportsThem) {
    // A name runs to the next equals sign and is not decoded, so "a&b=2" has the one name "a&b". A
    // last part without an equals sign becomes a name with an empty value. An empty name ends the
    // parsing, which is why "=1&a=2" yields nothing. Repeated names are kept in order.
    const struct {
        const char16_t* url;
        // In values a plus becomes a space, and an escape becomes one character of the same code,
        // so %e9 is U+00E9. If the two characters after the percent sign give zero or are not hex,
        // they are dropped and the sign stays: "%zz1" becomes "%1". With fewer than two characters
        // left, the text is kept as it is.
        std::vector<std::pair<std::string, Text>> values;
    } cases[] = {
        {u"page.html", {}},
        {u"page.html?", {}},
        {u"page.html?flag", {{"flag", u""}}},
        {u"p?a=1&b=x+y%21", {{"a", u"1"}, {"b", u"x y!"}}},
        {u"p?a=100%00", {{"a", u"100%"}}},
        {u"p?a=50%4", {{"a", u"50%4"}}},
        {u"p?a=50%", {{"a", u"50%"}}},
        {u"p?a=%zz1", {{"a", u"%1"}}},
        {u"p?a=%e9t%C3", {{"a", u"\u00E9t\u00C3"}}},
        {u"p?a&b=2", {{"a&b", u"2"}}},
        {u"p?n+m%20=v", {{"n+m%20", u"v"}}},
        {u"p?a=1&b", {{"a", u"1"}, {"b", u""}}},
        {u"p?a=1&", {{"a", u"1"}}},
        {u"p?=1&a=2", {}},
        {u"p?a=x=y&b=?", {{"a", u"x=y"}, {"b", u"?"}}},
        {u"p?a=1&a=2", {{"a", u"1"}, {"a", u"2"}}},
    };
    for (const auto& c : cases) {
        WebForm::FormValues expected;
        for (const auto& [name, value] : c.values) expected.push_back({Widen(name), value});
        EXPECT_EQ(WebForm::ParseFormValues(c.url), expected) << Narrow(c.url);
    }
}

TEST(WebFormText, PagesReadAsText) {
    const struct {
        // Runs of white space become one space outside pre, blocks are parted by a blank line, and
        // a br gives a single line break. Title, style, script and comments yield no text, and a
        // page with no text yields an empty string without the final line break.
        const char* html;
        // Table columns are padded to the widest cell plus two spaces: "DejaVu Sans Mono" has 16
        // characters, so the second column starts at 18. Cells outside a table are joined by tabs,
        // and an unknown entity stays as written.
        const char* text;
    } cases[] = {
        {"<html><head><title>T</title><style>p{}</style></head><body><h1>Credits</h1><p>Made  by\n  many "
         "hands.</p></body></html>",
         "Credits\n\nMade by many hands.\n"},
        {"<p>a<br>b<br/>c</p><p>d</p>", "a\nb\nc\n\nd\n"},
        {"<ul><li>one</li><li>two <b>bold</b></li></ul>after",
         "\xE2\x80\xA2 one\n\xE2\x80\xA2 two bold\n\nafter\n"},
        {"<table><tr><th>Name</th><th>Font</th></tr><tr><td>A</td><td>B</td></tr></table>",
         "Name  Font\nA     B\n"},
        // The font list's table: columns as wide as their widest cell (a character counts once,
        // however many bytes it takes), mismatched closing tags as the report writes them.
        {"<p>Fonts:</p><table border=\"1\">\n  <tr><th><b><i>Display Name</i></b></th><th>PostScript Name</th></tr>\n"
         "  <tr><td>DejaVu Sans  Mono</td><td>DejaVuSansMono</th></tr>\n  <tr><td>\xC3\xA9</td><td>e</th></tr>\n</table>after",
         "Fonts:\n\nDisplay Name      PostScript Name\nDejaVu Sans Mono  DejaVuSansMono\n\xC3\xA9                 e\n\nafter\n"},
        {"a<td>b</td><td>c", "a\tb\tc\n"},
        {"x &amp; y &lt;&gt; &#176;&#x2202; &nbsp;&bogus; & z", "x & y <> \xC2\xB0\xE2\x88\x82 \xC2\xA0&bogus; & z\n"},
        {"<pre>a  b\n  c</pre>d", "a  b\n  c\n\nd\n"},
        {"<!-- <p>hidden</p> --><script>var a = '<p>';</script>shown", "shown\n"},
        {"", ""},
        {"<p></p>  <p> </p>", ""},
        {"unclosed <b", "unclosed\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebForm::HTMLText(c.html), c.text) << c.html;
}

TEST(WebFormText, FilesReadByTheirMarkElseAsUTF8ElseLatin1) {
    // The literal is split because a hex escape would otherwise take in the following "a" as a
    // digit. The length 6 covers the mark and two units, zero bytes included.
    EXPECT_EQ(WebForm::PageFileText(std::string("\xFF\xFE" "a\0\xB0\0", 6)), "a\xC2\xB0");
    EXPECT_EQ(WebForm::PageFileText("\xEF\xBB\xBF" "caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(WebForm::PageFileText("caf\xC3\xA9"), "caf\xC3\xA9");
    // E9 with no continuation byte is not valid UTF-8, so the text is read as Latin-1 and the byte
    // comes out as C3 A9.
    EXPECT_EQ(WebForm::PageFileText("caf\xE9"), "caf\xC3\xA9");
}

TEST(WebFormText, LocalPathsOfAddresses) {
    const struct {
        // The file scheme matches in either case and its escapes are decoded. The slash before a
        // drive letter goes, while the one that starts "/home" stays. Addresses of other schemes
        // have no local path and give an empty one.
        const char16_t* url;
        const char16_t* path;
    } cases[] = {
        {u"C:\\Program Files\\Lumora\\credits.html", u"C:\\Program Files\\Lumora\\credits.html"},
        {u"file:///C:/Program%20Files/credits.html", u"C:/Program Files/credits.html"},
        {u"FILE:///home/a.html", u"/home/a.html"},
        {u"/tmp/a.html", u"/tmp/a.html"},
        {u"about:blank", u""},
        {u"https://example.org/", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(WebForm::LocalPathOf(c.url), c.path) << Narrow(c.url);
}

}  // namespace
