/*
 * Tests the helpers the engine parsers share. They turn date text and ISO or epoch times into
 * local strings like 2024-01-05 20:03:45, decode page bytes by byte-order mark or declared
 * charset, and pick a picture's real address over placeholders. They also find the base for
 * relative links and match whole class tokens. Finally the file checks that each engine's parser
 * refuses input that is not one of its thread pages, without touching the page it was given.
 */
#include "server/parse/engines/EngineMarkup.h"
#include "server/parse/PageDocumentBuilder.h"
#include "tests/server/parse/engines/EngineFixtures.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// The date is found among surrounding words. Single-digit fields are padded (2024-1-5 gives
// 2024-01-05) and missing time parts become 00. An impossible day or hour gives an empty string,
// and so does relative or empty text.
TEST(EngineTimes, DatesAsTheEnginesWriteThem) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"发表于 2023-11-8 21:05", "2023-11-08 21:05:00"},
        {"2024-03-02 08:18:40", "2024-03-02 08:18:40"},
        {"2024-1-5", "2024-01-05 00:00:00"},
        {"上传于 2024-1-5 9:03:07 来自手机", "2024-01-05 09:03:07"},
        {"2024-2-30 12:00", ""}, // no such day
        {"2024-1-5 25:00", ""},
        {"3 小时前", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeFromDateText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

// The tests run in Asia/Shanghai (UTC+8, no summer time).
TEST(EngineTimes, MomentsBecomeLocalTime) {
    // Offsets with or without a colon and Z are accepted, and fractional seconds are dropped.
    // 23:30 at −05:00 is 04:30 UTC, so 12:30 the next day at +8. Epoch 1704456225 is 12:03:45 UTC
    // on 5 January, 20:03:45 local. Zero and negative epochs give empty strings.
    const struct {
        const char* iso;
        const char* expected;
    } cases[] = {
        {"2024-01-05T12:03:45+0000", "2024-01-05 20:03:45"},
        {"2024-01-05T12:03:45+00:00", "2024-01-05 20:03:45"},
        {"2024-01-05T12:03:45.123Z", "2024-01-05 20:03:45"},
        {"2024-01-05T12:03:45Z", "2024-01-05 20:03:45"},
        {"2024-01-05T23:30:00-0500", "2024-01-06 12:30:00"},
        {"Fri Jan 05, 2024 12:03 pm", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalTimeFromIso(QString::fromUtf8(c.iso)), QString::fromUtf8(c.expected))
            << c.iso;
    EXPECT_EQ(LocalTimeFromEpoch(1704456225), "2024-01-05 20:03:45");
    EXPECT_EQ(LocalTimeFromEpoch(0), "");
    EXPECT_EQ(LocalTimeFromEpoch(-5), "");
}

// The cases show that a declared charset is honoured in any letter case and with either quote.
// GB2312 declared over GB18030-encoded bytes still yields the words. A page without a declaration
// is read as UTF-8, and a leading byte-order mark outranks a gbk declaration.
TEST(EngineText, DecodesTheCharsetTheHeadDeclares) {
    const QString text = QStringLiteral("山城旧事 «ok»");
    auto page = [](const QByteArray& meta, const QByteArray& body) {
        return "<html><head>" + meta + "<title>t</title></head><body><p>" + body +
               "</p></body></html>";
    };
    QStringEncoder gbk("GB18030");
    const QByteArray gbkText = gbk.isValid() ? QByteArray(gbk.encode(QStringLiteral("山城旧事")))
                                             : QByteArray("\xC9\xBD\xB3\xC7\xBE\xC9\xCA\xC2");
    const struct {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />", gbkText),
         QStringLiteral("山城旧事")},
        {page("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GB2312\">", gbkText),
         QStringLiteral("山城旧事")},
        {page("<meta charset=\"utf-8\" />", text.toUtf8()), text},
        {page("<meta charset='UTF-8'>", text.toUtf8()), text},
        {page("", text.toUtf8()), text}, // the engines' default
        {"\xEF\xBB\xBF" + page("<meta charset=\"gbk\">", text.toUtf8()), text}, // the mark wins
        {page("<meta charset=\"big5\">", "\xA4\x73\xAB\xB0"), QStringLiteral("山城")},
    };
    for (const auto& c : cases) {
        DocumentPtr document = BuildEngineDocument(c.bytes, "http://example.test/t");
        ASSERT_TRUE(document);
        EXPECT_EQ(LineText(document->Body()), c.expected) << c.bytes.toStdString();
    }
}

// The cases show the order of preference: zoomfile over file over src, and data-src or data-url
// over src. The picture's own lazy attribute beats a lightbox wrapper's href or data-src, and the
// wrapper beats plain src. An empty data-url counts as absent, and relative values resolve against
// the page, so data/a/1.jpg lands under /f/.
TEST(EnginePictures, LazyAndFullSizeAttributesWinOverThePlaceholder) {
    const struct {
        const char* image;
        const char* expected;
    } cases[] = {
        {R"(<img src="static/image/common/none.gif" file="data/a/1.jpg" zoomfile="data/a/1z.jpg">)",
         "http://bbs.test/f/data/a/1z.jpg"},
        {R"(<img src="static/image/common/none.gif" file="data/a/1.jpg">)",
         "http://bbs.test/f/data/a/1.jpg"},
        {R"(<img src="data:image/gif;base64,R0lGOD" data-src="/att/2.jpg">)",
         "http://bbs.test/att/2.jpg"},
        {R"(<img src="/proxy.php?image=x&amp;hash=1" data-url="https://img.test/3.jpg">)",
         "https://img.test/3.jpg"},
        {R"(<a class="lightbox" href="/full/4.jpg"><img src="/small/4.jpg"></a>)",
         "http://bbs.test/full/4.jpg"},
        {R"(<a class="lightbox" href="/full/5.jpg"><img src="/small/5.jpg" data-src="/lazy/5.jpg"></a>)",
         "http://bbs.test/lazy/5.jpg"},
        {R"(<a href="/page"><img src="/small/6.jpg"></a>)", "http://bbs.test/small/6.jpg"},
        {R"(<div class="lightbox" data-src="/full/8.jpg"><img src="/small/8.jpg" data-url=""></div>)",
         "http://bbs.test/full/8.jpg"},
        {R"(<div class="lightbox" data-src="/full/9.jpg"><img src="/small/9.jpg" data-url="https://o.test/9.jpg"></div>)",
         "https://o.test/9.jpg"},
        {R"(<img src="  //cdn.test/7.jpg  ">)", "http://cdn.test/7.jpg"},
        {R"(<img src="data:image/png;base64,iVBOR">)", ""},
        {R"(<img src="file:///home/user/.ssh/id_rsa">)", ""},
        {R"x(<img src="/x.gif" data-src="javascript:alert(1)">)x", ""},
        {R"(<img src="ftp://files.test/1.jpg">)", ""},
        {R"(<img alt="no address">)", ""},
    };
    // Only the third member is set. It decides which enclosing element counts as a full-size
    // wrapper, here any element with class lightbox, which is why the plain <a href="/page"> case
    // falls back to src.
    const PictureRule rule{
        {}, {}, [](const HtmlNode& link) { return HasClass(link, QLatin1StringView("lightbox")); }};
    for (const auto& c : cases) {
        DocumentPtr document = ParseSnapshotDocument(
            QStringLiteral("<html><body>") + QString::fromUtf8(c.image) + "</body></html>",
            "http://bbs.test/f/page.html");
        ASSERT_TRUE(document);
        const HtmlNode* image =
            FindFirst(document->Body(), [](const HtmlNode& node) { return node.HasTag("img"); });
        ASSERT_TRUE(image) << c.image;
        // Surrounding spaces are trimmed and //cdn.test takes the page's http. Only http and https
        // results come back, so data:, file:, javascript: and ftp addresses, and an img with no
        // address, all give an empty string.
        EXPECT_EQ(PictureAddress(*image, "http://bbs.test/f/page.html", rule),
                  QString::fromUtf8(c.expected))
            << c.image;
    }
}

// A <base href> in the head replaces the page address for relative links; without one the page
// address itself is the base.
TEST(EnginePictures, BaseHrefDecidesWhereRelativeAddressesLead) {
    DocumentPtr document = ParseSnapshotDocument(
        "<html><head><base href=\"http://bbs.test/bbs/\"></head><body></body></html>",
        "http://bbs.test/other/thread-1-1-1.html");
    ASSERT_TRUE(document);
    EXPECT_EQ(DocumentBase(*document, "http://bbs.test/other/thread-1-1-1.html"),
              "http://bbs.test/bbs/");
    DocumentPtr plain = ParseSnapshotDocument("<html><body></body></html>", "http://bbs.test/x/y");
    EXPECT_EQ(DocumentBase(*plain, "http://bbs.test/x/y"), "http://bbs.test/x/y");
}

// Tokens are split on whitespace, runs of spaces included, and compared whole: "post" and
// "message--" occur inside tokens but are not tokens.
TEST(EngineText, ClassTokensAreWholeWords) {
    DocumentPtr document = ParseSnapshotDocument(
        "<html><body><div class=\"message message--post  js-post\"></div></body></html>",
        "http://x.test/");
    const HtmlNode* div =
        FindFirst(document->Body(), [](const HtmlNode& node) { return node.HasTag("div"); });
    ASSERT_TRUE(div);
    EXPECT_TRUE(HasClass(*div, QLatin1StringView("message")));
    EXPECT_TRUE(HasClass(*div, QLatin1StringView("message--post")));
    EXPECT_TRUE(HasClass(*div, QLatin1StringView("js-post")));
    EXPECT_FALSE(HasClass(*div, QLatin1StringView("post")));
    EXPECT_FALSE(HasClass(*div, QLatin1StringView("message--")));
}

// Whatever arrives, the parsers answer, and a page that is not a thread page of the engine is
// refused rather than read as an empty one.
TEST(EngineThreadPages, RefuseWhatIsNotTheirThreadPage) {
    // 5,000 unclosed divs that carry post markup with no page around them.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<div class=\"message--post\" data-content=\"post-1\">";
    // Fixed bytes, so any failure reproduces.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 131) & 0xFF);
    const QByteArray xenforo = EngineFixture("xenforo/thread-page2.html");
    const QByteArray phpbb = EngineFixture("phpbb/viewtopic-page1.html");
    const QByteArray inputs[] = {
        QByteArray(),
        binary,
        "<html><body><h1>Just a page</h1></body></html>",
        deep,
        xenforo.left(xenforo.size() / 3), // cut before the first post
        "{\"title\": \"x\"",              // truncated JSON
        "[1, 2, 3]",
        "{\"title\": \"no posts\", \"post_stream\": {\"stream\": [1, 2]}}",
    };
    // The preset title checks that a refused parse leaves the page as it was, so a parser must not
    // fill fields before it has accepted the input.
    auto refuses = [](ForumEngine engine, const QByteArray& input) {
        EngineThreadPage page;
        page.info.title = "untouched";
        EXPECT_FALSE(ParseEngineThreadPage(engine, input, "http://x.test/t/1", &page))
            << EngineName(engine).toStdString() << ": " << input.left(60).toStdString();
        EXPECT_EQ(page.info.title, "untouched");
    };
    for (ForumEngine engine :
         {ForumEngine::Discuz, ForumEngine::XenForo, ForumEngine::Phpbb, ForumEngine::Discourse}) {
        for (const QByteArray& input : inputs)
            refuses(engine, input);
        // viewtopic-page1.html is that engine's own thread page, so it is fed only to the other
        // three as a page they must refuse.
        if (engine != ForumEngine::Phpbb) // another engine's thread page
            refuses(engine, phpbb);
    }
}

TEST(EngineThreadPages, DiscourseTopicMissingAPostOfItsFirstPageIsRefused) {
    // The stream names a post the answer lacks: storing the page would lose it for good.
    const QByteArray topic =
        R"({"title": "T", "post_stream": {"stream": [1, 2],
            "posts": [{"id": 1, "username": "a", "created_at": "2024-01-05T12:00:00Z",
                       "cooked": "<p>x</p>", "post_type": 1}]}})";
    // The stream has ids 1 and 2 but posts holds only id 1, so the parse must fail rather than
    // give a first page one post short.
    EngineThreadPage page;
    EXPECT_FALSE(
        ParseEngineThreadPage(ForumEngine::Discourse, topic, "https://d.test/t/9.json", &page));
}

} // namespace
