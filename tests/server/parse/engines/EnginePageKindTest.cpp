/*
 * Checks ClassifyEnginePage against a table of pages for Discuz!, XenForo, phpBB and Discourse: a
 * stored thread fixture for each engine, login walls, notices, a browser challenge, an empty page
 * and an unrelated site. Each row names an engine, the page bytes, the expected kind and the exact
 * message the verdict must carry. Html builds the small HTML pages inline, while the Discourse
 * rows are raw JSON answers. The loop checks every row under a trace named after it, so a failure
 * points at its row.
 */
#include "server/parse/engines/EnginePageKind.h"
#include "tests/server/parse/engines/EngineFixtures.h"

#include <gtest/gtest.h>

namespace {

// One table row; message is the exact text expected in verdict.message, and it is empty for
// threads, browser checks, other pages and a Discourse error whose errors list is empty.
struct KindCase {
    const char* name;
    ForumEngine engine;
    // Raw bytes handed to the classifier as they are: HTML for three engines, JSON for Discourse,
    // nothing at all in the "empty" row.
    QByteArray page;
    EnginePageKind kind;
    QString message;
};

// head is pasted inside the opening html tag, so XenForo rows can set id="XF" and data-template
// there; an empty head leaves "<html >". The page always declares utf-8, which the Chinese Discuz!
// messages are written in.
QByteArray Html(const QByteArray& head, const QByteArray& body) {
    return "<!DOCTYPE html><html " + head + "><head><meta charset=\"utf-8\"></head><body>" + body +
           "</body></html>";
}

TEST(ClassifyEnginePage, TellsThreadsLoginWallsChecksAndNotices) {
    // One challenge page is expected as BrowserCheck under both Discuz and Discourse, so it must
    // be recognised before any engine-specific reading, including the Discourse path that
    // otherwise gets JSON.
    const QByteArray cloudflare =
        "<!DOCTYPE html><html lang=\"en-US\"><head><title>Just a moment...</title></head><body>"
        "<div class=\"main-wrapper\" role=\"main\"><div class=\"main-content\"><noscript>Enable "
        "JavaScript and cookies to continue</noscript></div></div><script>(function(){window."
        "_cf_chl_opt={cvId: '3',cZone: 'forums.example.com',cType: 'managed'};var a = "
        "document.createElement('script');a.src = '/cdn-cgi/challenge-platform/h/g/orchestrate/"
        "chl_page/v1?ray=8a1b';document.getElementsByTagName('head')[0].appendChild(a);}());"
        "</script></body></html>";
    // In the Discourse rows the kind follows error_type: not_logged_in is a LoginWall, while
    // invalid_access and not_found are Notices, the last even with no words to show.
    const KindCase cases[] = {
        {"discuz thread", ForumEngine::Discuz, EngineFixture("discuz/thread-page1.html"),
         EnginePageKind::Thread, ""},
        {"discuz login", ForumEngine::Discuz,
         Html("", R"x(<div id="ct" class="wp cl w"><div class="nfl" id="main_message">
            <div class="f_c altw"><div id="messagetext" class="alert_info">
            <p>抱歉，您尚未登录，没有权限访问该版块</p></div><div id="messagelogin"></div>
            <script type="text/javascript">ajaxget('member.php?mod=logging&action=login&infloat=yes&frommessage', 'messagelogin');</script>
            </div></div></div>)x"),
         EnginePageKind::LoginWall, "抱歉，您尚未登录，没有权限访问该版块"},
        {"discuz missing", ForumEngine::Discuz,
         Html("", R"x(<div id="ct" class="wp cl w"><div class="nfl"><div class="f_c altw">
            <div id="messagetext" class="alert_error"><p>抱歉，指定的主题不存在或已被删除或正在被审核</p>
            <script type="text/javascript">if(history.length > (BROWSER.ie ? 0 : 1)) {}</script>
            <p class="alert_btnleft"><a href="javascript:history.back()">[ 点击这里返回上一页 ]</a></p>
            </div></div></div></div>)x"),
         EnginePageKind::Notice, "抱歉，指定的主题不存在或已被删除或正在被审核"},
        {"xenforo thread", ForumEngine::XenForo, EngineFixture("xenforo/thread-page2.html"),
         EnginePageKind::Thread, ""},
        {"xenforo article", ForumEngine::XenForo,
         Html(R"x(id="XF" data-template="thread_view_type_article")x", "<h1>Guide</h1>"),
         EnginePageKind::Thread, ""},
        {"xenforo login", ForumEngine::XenForo,
         Html(R"x(id="XF" data-template="login" class="has-no-js template-login")x",
              R"x(<div class="p-body-pageContent"><div class="blockMessage blockMessage--error
              blockMessage--iconic">You must be logged-in to do that.</div></div>)x"),
         EnginePageKind::LoginWall, "You must be logged-in to do that."},
        {"xenforo missing", ForumEngine::XenForo,
         Html(R"x(id="XF" data-template="error" class="has-no-js template-error")x",
              R"x(<div class="blockMessage">The requested thread could not be found.</div>)x"),
         EnginePageKind::Notice, "The requested thread could not be found."},
        {"phpbb thread", ForumEngine::Phpbb, EngineFixture("phpbb/viewtopic-page1.html"),
         EnginePageKind::Thread, ""},
        {"phpbb login", ForumEngine::Phpbb,
         Html("", R"x(<div id="page-body"><form action="./ucp.php?mode=login&amp;sid=ab12"
            method="post" id="login" data-focus="username"><div class="panel"><div class="inner">
            <div class="content"><h2 class="login-title">The board requires you to be registered
            and logged in to view this forum.</h2><fieldset class="fields1"><dl><dt><label
            for="username">Username:</label></dt><dd><input type="text" tabindex="1"
            name="username" id="username" size="25" value="" class="inputbox autowidth" /></dd>
            </dl></fieldset></div></div></div></form></div>)x"),
         EnginePageKind::LoginWall,
         "The board requires you to be registered and logged in to view this forum."},
        {"phpbb missing", ForumEngine::Phpbb,
         Html("", R"x(<div id="page-body"><div class="panel" id="message"><div class="inner">
            <h2 class="message-title">Information</h2><p>The requested topic does not exist.</p>
            </div></div></div>)x"),
         EnginePageKind::Notice, "The requested topic does not exist."},
        {"discourse topic", ForumEngine::Discourse, EngineFixture("discourse/t-24680.json"),
         EnginePageKind::Thread, ""},
        {"discourse login", ForumEngine::Discourse,
         R"x({"errors":["You need to be logged in to do that."],"error_type":"not_logged_in"})x",
         EnginePageKind::LoginWall, "You need to be logged in to do that."},
        {"discourse private", ForumEngine::Discourse,
         R"x({"errors":["You are not permitted to view the requested resource."],"error_type":"invalid_access"})x",
         EnginePageKind::Notice, "You are not permitted to view the requested resource."},
        {"discourse missing, no words", ForumEngine::Discourse,
         R"x({"errors":[],"error_type":"not_found"})x", EnginePageKind::Notice, ""},
        {"cloudflare before discuz", ForumEngine::Discuz, cloudflare, EnginePageKind::BrowserCheck,
         ""},
        {"cloudflare before discourse", ForumEngine::Discourse, cloudflare,
         EnginePageKind::BrowserCheck, ""},
        {"empty", ForumEngine::Phpbb, QByteArray(), EnginePageKind::Other, ""},
        {"another site", ForumEngine::XenForo, Html("", "<h1>Welcome</h1>"), EnginePageKind::Other,
         ""},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the "empty" row may have no bytes; any other empty page means a fixture file came
        // back empty. Because ASSERT returns from the test, that stops the remaining rows instead
        // of reporting a misleading kind.
        ASSERT_FALSE(c.page.isEmpty() && c.kind != EnginePageKind::Other) << "fixture missing";
        const EnginePageVerdict verdict = ClassifyEnginePage(c.engine, c.page);
        // The kinds are compared as ints, so a mismatch prints two plain numbers.
        EXPECT_EQ(int(verdict.kind), int(c.kind));
        // Compared as std::string so a mismatch prints both messages as text.
        EXPECT_EQ(verdict.message.toStdString(), c.message.toStdString());
    }
}

} // namespace
