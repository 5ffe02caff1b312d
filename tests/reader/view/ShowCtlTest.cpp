/*
 * Tests a CShowCtl web view through its asynchronous calls: each helper sends a request with a
 * callback, then pumps the event loop until the callback answers or 20 seconds pass. SetUp sizes,
 * shows and loads the view, so every test starts from a body that holds only the top marker.
 * Expected bodies are built from string templates in the form the engine serialises markup, and
 * each is compared exactly with document.body.innerHTML. TempHome gives each test its own home,
 * which receives Show.html and supplies the picture paths.
 */
#include "common/ProgramDirectory.h"
#include "reader/reading/PostHtml.h"
#include "reader/view/CShowCtl.h"
#include "tests/reader/view/ViewTestSupport.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A fixed time is used for every post, so the headers can be predicted character for character.
const QString kTime = QStringLiteral("2021-03-04 05:06:07");

// The headers as the engine serialises the two templates ("&nbsp" becomes "&nbsp;", the
// colour attributes get quotes).
QString RedHeader(int page, const QString& author, const QString& time) {
    // arg(page) fills %1 first; the two-argument arg then fills %2 and %3 in one pass, so a "%"
    // inside an author's name is not substituted again.
    return QStringLiteral(
               "<p></p><center><font color=\"#00A000\">第%1页&nbsp;&nbsp;&nbsp;&nbsp;\t\t\t作者："
               "<font color=\"#FF0000\">%2</font>&nbsp;&nbsp;&nbsp;&nbsp;\t\t\t发表日期：%3"
               "</font></center><p></p>")
        .arg(page)
        .arg(author, time);
}

// Unlike RedHeader, this has no inner font element around the author and uses different tab and
// space padding; it is used for every colour other than "#FF0000".
QString PlainHeader(int page, const QString& author, const QString& time) {
    return QStringLiteral(
               "<p></p><center><font color=\"#00A000\">第%1页&nbsp;&nbsp;&nbsp;&nbsp;\t\t\t\t\t   "
               "作者：%2&nbsp;&nbsp;&nbsp;&nbsp;\t\t\t\t\t   发表日期：%3</font></center><p></p>")
        .arg(page)
        .arg(author, time);
}

// Every block the view adds, whether a header, content or a link, is wrapped in an href element.
QString Element(const QString& inner) {
    return QStringLiteral("<href>") + inner + QStringLiteral("</href>");
}

// A picture element as the engine keeps it: the stray "</p>" of the template opens and closes
// an empty paragraph.
// A space or "#" in the file's name is percent-encoded in the address.
QString PictureElement(QString path) {
    // For example, "Img/d e#1.png" becomes "Img/d%20e%231.png"; other characters are left as they
    // are.
    path.replace(QLatin1Char(' '), QStringLiteral("%20"))
        .replace(QLatin1Char('#'), QStringLiteral("%23"));
    return Element(QStringLiteral("<img src=\"%1\"><p></p>").arg(path));
}

// The sentinel address is the link's href; ExpectedBody puts the previous link before kTop and the
// next link at the end.
QString LinkElement(const QString& sentinel, const QString& text) {
    return Element(QStringLiteral("<p></p><center><a target=\"_blank\" href=\"%1\">%2</a></center>")
                       .arg(sentinel, text));
}

// The whole body of a freshly loaded document; a previous link goes before it and posts go after
// it.
const QString kTop = QStringLiteral("<div id=\"top\"></div>");

class ShowCtlTest : public ::testing::Test {
protected:
    // A real shown size gives the page a layout, which the scroll and click tests depend on.
    void SetUp() override {
        view.resize(800, 600);
        view.show();
        Load();
    }

    void Load() {
        // The signal is connected before NavigateToShow so it cannot be missed, and disconnected
        // afterwards so later loads don't write to this local after it is gone. A failed ASSERT
        // here only leaves Load, not the calling test.
        bool loaded = false;
        auto connection =
            QObject::connect(&view, &CShowCtl::DocumentLoaded, [&](bool) { loaded = true; });
        view.NavigateToShow();
        ASSERT_TRUE(PumpUntil([&] { return loaded; }, 20000));
        QObject::disconnect(connection);
        ASSERT_TRUE(Ready());
    }

    bool Ready() {
        bool answered = false, ready = false;
        // Keeping "answered" apart from the answer lets a timeout fail the wait instead of reading
        // as a plain "not ready".
        view.IsDocumentReady([&](bool r) {
            ready = r;
            answered = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return answered; }, 20000));
        return ready;
    }

    // The value of a script run after every edit issued before it.
    QVariant Eval(const QString& script) {
        bool answered = false;
        QVariant value;
        // On a timeout the invalid QVariant is returned, and it converts to an empty string, 0 or
        // false.
        view.RunScript(script, [&](const QVariant& v) {
            value = v;
            answered = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return answered; }, 20000));
        return value;
    }

    QString Body() { return Eval(QStringLiteral("document.body.innerHTML")).toString(); }

    bool Show(const ScreenDocument& screen) {
        bool answered = false, shown = false;
        view.ShowScreen(screen, [&](bool s) {
            shown = s;
            answered = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return answered; }, 20000));
        return shown;
    }

    // The post is an index into the posts on the screen, not a page number.
    bool Insert(int post, const QString& path) {
        bool answered = false, found = false;
        view.InsertPicture({post, path}, [&](bool f) {
            found = f;
            answered = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return answered; }, 20000));
        return found;
    }

    // Members are built in declaration order, so the home exists before the view and outlives it.
    TempHome home;
    CShowCtl view;
};

TEST_F(ShowCtlTest, DeliveredDocumentIsCopiedIntoTheHomeAndIsReady) {
    EXPECT_TRUE(QFile::exists(home.File("Show.html")));
    EXPECT_EQ(Body(), kTop);
    EXPECT_EQ(Eval(QStringLiteral("location.protocol")).toString(), QStringLiteral("file:"));
    // While a load is under way the document is never ready.
    view.RefreshView();
    EXPECT_FALSE(Ready());
}

TEST_F(ShowCtlTest, ScreenOfPostsIsBuiltExactly) {
    const QString a = QStringLiteral("甲乙"), b = QStringLiteral("丙");
    // The list covers a red header, a grey one, no colour, the same page twice with a lower-case
    // red that still gets a plain header, and markup in content and in a name.
    const ShownPosts posts = {
        {10, a, kTime, QStringLiteral("第一行\n第二行"), QStringLiteral("#FF0000")},
        {11, b, kTime, QStringLiteral("普通"), QStringLiteral("#808080")},
        {1, a, kTime, QStringLiteral("加<b>粗</b>&amp; <script>x()</script>"), QString()},
        {1, a, kTime, QStringLiteral("同一个帖子又出现一次"), QStringLiteral("#ff0000")},
        {2, QStringLiteral("<i>名</i>"), kTime, QStringLiteral("名字里的标记也只是文字"),
         QString()},
    };
    // The pictures need not exist, because only the markup is compared.
    const QString picture1 = home.File("Img/1.png"), picture10 = home.File("Img/10.png");
    // Content is escaped as text: "&amp;" becomes "&amp;amp;" and "\n" becomes "<br>". The
    // previous link is expected before kTop even though it is added last.
    const QString expected =
        LinkElement(kPrevPageSentinelUrl, QStringLiteral("上一页")) + kTop +
        Element(RedHeader(10, a, kTime) + PictureElement(picture10)) +
        Element(QStringLiteral("第一行<br>第二行")) + Element(PlainHeader(11, b, kTime)) +
        Element(QStringLiteral("普通")) +
        Element(PlainHeader(1, a, kTime) + PictureElement(picture1)) +
        Element(
            QStringLiteral("加&lt;b&gt;粗&lt;/b&gt;&amp;amp; &lt;script&gt;x()&lt;/script&gt;")) +
        Element(PlainHeader(1, a, kTime)) + Element(QStringLiteral("同一个帖子又出现一次")) +
        Element(PlainHeader(2, QStringLiteral("&lt;i&gt;名&lt;/i&gt;"), kTime)) +
        Element(QStringLiteral("名字里的标记也只是文字")) +
        LinkElement(kNextPageSentinelUrl, QStringLiteral("下一页"));
    auto check = [&] {
        EXPECT_EQ(Body(), expected);
        // Only the two links are links.
        EXPECT_EQ(Eval(QStringLiteral("document.links.length")).toInt(), 2);
        EXPECT_EQ(Eval(QStringLiteral("document.getElementsByTagName('b').length")).toInt(), 0);
    };

    {
        SCOPED_TRACE("post by post on a fresh document");
        view.AppendPosts(posts);
        // Pictures go under their post by its index on the screen.
        EXPECT_TRUE(Insert(2, picture1));
        EXPECT_TRUE(Insert(0, picture10));
        EXPECT_TRUE(Insert(2, picture1));                   // announced twice, shown once
        // With five posts the valid indices are 0 to 4.
        EXPECT_FALSE(Insert(5, home.File("Img/none.png"))); // no such post
        EXPECT_FALSE(Insert(-1, home.File("Img/none.png")));
        // ResetView clears only the link flags, not the body, so the two links below are each
        // added once.
        view.ResetView();
        view.AddNextLink();
        view.AddPrevLink();
        check();
    }
    {
        SCOPED_TRACE("the whole screen at once over another one");
        // A stale post and a next link are put in first, to check that Show replaces everything in
        // the body.
        Load();
        view.AppendPosts({{3, b, kTime, QStringLiteral("上一屏"), QString()}});
        view.AddNextLink();
        // The fields are posts, the first new post (-1 for none), pictures, previous link and next
        // link.
        ASSERT_TRUE(Show({posts, -1, {{2, picture1}, {0, picture10}, {2, picture1}}, true, true}));
        check();
        EXPECT_TRUE(view.NextLinkAdded());
        EXPECT_TRUE(view.PrevLinkAdded());
        // Show has already set the next-link flag, so this call adds nothing and the body stays
        // the same.
        view.AddNextLink(); // already there
        check();
    }
}

// The screens as the engine serialises them, composed from the templates; for the tests of
// screens shown one after another in the same document.
QString TextHtml(const QString& text) {
    // toHtmlEscaped also turns quotes into &quot;, but the engine writes quotes in text nodes as
    // they are, so they are put back. For example, <img src=x>"引号" becomes &lt;img src=x&gt;"引号".
    QString html = text.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The rule element goes just before the first new post.
const QString kRule = Element(QStringLiteral(
    "<p></p><hr size=\"1\" color=\"#C0C0C0\"><center><font color=\"#808080\">以下是新回复"
    "</font></center>"));

// The same layout the view should produce: for each post an optional rule, a header element with
// the post's pictures, and a content element. A newFrom of -1, or one past the end, never equals
// an index, so no rule is added.
QString ExpectedBody(const ScreenDocument& screen) {
    QString body;
    if (screen.previousLink)
        body += LinkElement(kPrevPageSentinelUrl, QStringLiteral("上一页"));
    body += kTop;
    for (qsizetype i = 0; i < screen.posts.size(); ++i) {
        const ShownPost& post = screen.posts[i];
        if (i == screen.newFrom)
            body += kRule;
        // The comparison is case-sensitive, so "#ff0000" or an empty colour gets the plain header.
        QString head = post.colour == QStringLiteral("#FF0000")
                           ? RedHeader(post.pageNo, TextHtml(post.author), TextHtml(post.time))
                           : PlainHeader(post.pageNo, TextHtml(post.author), TextHtml(post.time));
        // Duplicates are only dropped within one post: a path is shown once under it, in the order
        // the pictures arrive.
        QStringList placed;
        for (const ScreenPicture& picture : screen.pictures)
            if (picture.post == i && !placed.contains(picture.path)) {
                head += PictureElement(picture.path);
                placed.append(picture.path);
            }
        body += Element(head) + Element(TextHtml(post.content));
    }
    if (screen.nextLink)
        body += LinkElement(kNextPageSentinelUrl, QStringLiteral("下一页"));
    return body;
}

// The document is loaded once; each screen replaces the one before it, whatever it was, and
// pictures that arrive later land under the post of their index.
TEST_F(ShowCtlTest, ScreensFollowEachOtherInTheSameDocument) {
    // Counts reloads; showing screens must never reload the document, so the count is checked to
    // stay 0.
    int loads = 0;
    QObject::connect(&view, &CShowCtl::DocumentLoaded, [&](bool) { ++loads; });
    const QString starter = QStringLiteral("楼主"), other = QStringLiteral("网友");
    auto post = [](int page, const QString& author, int minute, const QString& text,
                   const QString& colour) {
        return ShownPost{page, author, QStringLiteral("2021-03-04 05:%1:00").arg(minute), text,
                         colour};
    };
    const QString red = QStringLiteral("#FF0000"), grey = QStringLiteral("#808080");
    // Eighty lines make the page tall enough to scroll to 400, so the check that a new screen
    // returns to the top means something.
    const QString longText = QStringLiteral("很长的一段。\n").repeated(80);
    const ScreenDocument first{{post(1, starter, 1, longText, red),
                                post(1, other, 2, QStringLiteral("沙发"), grey),
                                post(2, starter, 3, QStringLiteral("第二页"), red)},
                               -1,
                               {{0, home.File("Img/a.png")}, {2, home.File("Img/b.png")}},
                               false,
                               true};
    const ScreenDocument second{{post(3, other, 4, QStringLiteral("三楼"), grey),
                                 post(3, starter, 5, longText, red),
                                 post(4, other, 6, QStringLiteral("四楼"), grey)},
                                1,
                                {{1, home.File("Img/c.png")}},
                                true,
                                true};
    // "只看楼主": the same pages, the starter's posts only, no colours.
    const ScreenDocument onlyStarter{
        {post(1, starter, 1, longText, {}), post(2, starter, 3, QStringLiteral("第二页"), {}),
         post(3, starter, 5, longText, {})},
        0,
        {{0, home.File("Img/a.png")}, {1, home.File("Img/b.png")}, {2, home.File("Img/c.png")}},
        false,
        true};
    // Another thread in the same view: names that look like markup or are too long for a
    // header of 60 characters, a post whose text is markup, at the end of the thread.
    const QString longName = QString(70, QChar(u'长'));
    // The picture name holds a space and a "#" to check the percent-encoding; the 70-character
    // name is expected in full in its header.
    const ScreenDocument otherThread{
        {post(7, QStringLiteral("<b>a&b</b>"), 7, QStringLiteral("<img src=x>\"引号\""), red),
         post(7, longName, 8, longText, grey)},
        -1,
        {{1, home.File("Img/d e#1.png")}},
        true,
        false};
    struct Step {
        const char* what;
        ScreenDocument screen;
        ScreenPicture late; // arrives after the screen is shown
    };
    const Step steps[] = {
        {"forward", first, {1, home.File("Img/late1.png")}},
        {"forward again", second, {2, home.File("Img/late2.png")}},
        {"back", first, {0, home.File("Img/a.png")}}, // already there: shown once
        {"a filter", onlyStarter, {1, home.File("Img/late3.png")}},
        {"another thread", otherThread, {0, home.File("Img/late4.png")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The view is scrolled down before each Show, so that the scrollY check after it tests a
        // reset to the top.
        Eval(QStringLiteral("window.scrollTo(0, 400)"));
        ASSERT_TRUE(Show(step.screen));
        EXPECT_EQ(Body(), ExpectedBody(step.screen));
        EXPECT_EQ(Eval(QStringLiteral("window.scrollY")).toInt(), 0);
        EXPECT_TRUE(Insert(step.late.post, step.late.path));
        // One past the last post is rejected.
        EXPECT_FALSE(Insert(int(step.screen.posts.size()), home.File("Img/none.png")));
        ScreenDocument withLate = step.screen;
        withLate.pictures.append(step.late);
        EXPECT_EQ(Body(), ExpectedBody(withLate));
    }
    // Posts appended to the last screen count on from its posts, their pictures with them.
    const ShownPost appended = post(8, other, 9, QStringLiteral("新的"), grey);
    const ShownPost withPicture = post(8, starter, 10, QStringLiteral("新图"), red);
    // The screen already has two posts, so the appended ones become indices 2 and 3; newFrom 1 is
    // relative to the appended posts, giving a rule before index 3, and the picture at 3 lands
    // under withPicture.
    view.AppendPosts({appended, withPicture}, 1, {{3, home.File("Img/f.png")}});
    EXPECT_TRUE(Insert(2, home.File("Img/e.png")));
    ScreenDocument grown = otherThread;
    grown.posts += {appended, withPicture};
    grown.pictures = {{0, home.File("Img/late4.png")},
                      {1, home.File("Img/d e#1.png")},
                      {2, home.File("Img/e.png")},
                      {3, home.File("Img/f.png")}};
    grown.newFrom = 3;
    EXPECT_EQ(Body(), ExpectedBody(grown));
    // No step, not even AppendPosts, reloaded the document.
    EXPECT_EQ(loads, 0);

    // A document loaded afresh knows no posts until a screen is shown in it.
    Load();
    // After a reload the earlier screen's posts are forgotten, so index 0 finds nothing.
    EXPECT_FALSE(Insert(0, home.File("Img/a.png")));
    ASSERT_TRUE(Show(second));
    EXPECT_EQ(Body(), ExpectedBody(second));
}

TEST_F(ShowCtlTest, AScreenNeedsTheReadingDocument) {
    // A view that has no document yet shows nothing and keeps no link flags.
    CShowCtl blank;
    EXPECT_FALSE(blank.ShowsDocument());
    EXPECT_TRUE(view.ShowsDocument());
    bool loaded = false;
    QObject::connect(&view, &CShowCtl::DocumentLoaded, [&](bool) { loaded = true; });
    // Loading a different page makes the view stop reporting the reading document.
    view.load(QUrl(QStringLiteral("about:blank")));
    ASSERT_TRUE(PumpUntil([&] { return loaded; }, 20000));
    EXPECT_FALSE(view.ShowsDocument());
}

TEST_F(ShowCtlTest, TheNewPostsRuleStandsBeforeTheFirstNewPostOnly) {
    const QString a = QStringLiteral("甲");
    const ShownPosts posts = {
        {1, a, kTime, QStringLiteral("旧"), QString()},
        {2, a, kTime, QStringLiteral("新一"), QString()},
        {3, a, kTime, QStringLiteral("新二"), QString()},
    };
    const QString rule = Element(QStringLiteral(
        "<p></p><hr size=\"1\" color=\"#C0C0C0\"><center><font color=\"#808080\">以下是新回复"
        "</font></center>"));
    auto posted = [&](int i) {
        return Element(PlainHeader(posts[i].pageNo, a, kTime)) + Element(posts[i].content);
    };
    struct Case {
        int newFrom;
        QString body;
    };
    // A newFrom of 3 equals the number of posts, so no post gets the rule.
    const Case cases[] = {
        {1, kTop + posted(0) + rule + posted(1) + posted(2)},
        {0, kTop + rule + posted(0) + posted(1) + posted(2)},
        {-1, kTop + posted(0) + posted(1) + posted(2)},
        {3, kTop + posted(0) + posted(1) + posted(2)}, // beyond the screen: no rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newFrom);
        // The document is reloaded for each case so the bodies don't pile up.
        Load();
        view.AppendPosts(posts, c.newFrom);
        EXPECT_EQ(Body(), c.body);
    }
    // A picture still finds its post under the rule.
    Load();
    view.AppendPosts(posts, 1);
    // Picture indices count posts only, so the rule element does not shift index 1.
    EXPECT_TRUE(Insert(1, home.File("Img/2.png")));
    EXPECT_EQ(Body(),
              kTop + posted(0) + rule +
                  Element(PlainHeader(2, a, kTime) + PictureElement(home.File("Img/2.png"))) +
                  Element(posts[1].content) + posted(2));
}

TEST_F(ShowCtlTest, LinksAppearOncePerReset) {
    // The repeated calls add nothing; the previous link goes before kTop and the next link after
    // the body.
    view.AddNextLink();
    view.AddNextLink();
    view.AddPrevLink();
    view.AddPrevLink();
    const QString next = LinkElement(kNextPageSentinelUrl, QStringLiteral("下一页"));
    const QString prev = LinkElement(kPrevPageSentinelUrl, QStringLiteral("上一页"));
    EXPECT_EQ(Body(), prev + kTop + next);
    view.ResetView();
    EXPECT_FALSE(view.NextLinkAdded());
    view.AddNextLink();
    // With the flags cleared, a second next link is appended after the first.
    EXPECT_EQ(Body(), prev + kTop + next + next);
}

TEST_F(ShowCtlTest, PreviousLinkOnAnEmptyBodyIsAppended) {
    // With the body empty there is no kTop to put the link before, so it becomes the only child.
    Eval(QStringLiteral("document.body.textContent = ''"));
    view.AddPrevLink();
    EXPECT_EQ(Body(), LinkElement(kPrevPageSentinelUrl, QStringLiteral("上一页")));
    EXPECT_TRUE(Ready()); // an element first; a text node first is not ready
    Eval(QStringLiteral(
        "document.body.insertBefore(document.createTextNode('x'), document.body.firstChild)"));
    EXPECT_FALSE(Ready());
}

TEST_F(ShowCtlTest, ANewScreenStartsFromABlankDocument) {
    view.AppendPost({1, QStringLiteral("甲"), kTime, QStringLiteral("旧"), {}});
    view.AddNextLink();
    // Waiting on a script makes sure the earlier edits have been applied before the reset and the
    // reload.
    Eval(QStringLiteral("1"));
    view.ResetView();
    Load();
    EXPECT_EQ(Body(), kTop);
}

TEST_F(ShowCtlTest, PicturesFromTheHomeAreShown) {
    QDir().mkpath(home.File("Img"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The space and "#" in the name must survive the encoding in src for the file to load.
    ASSERT_TRUE(image.save(home.File("Img/7 #1.png")));
    view.AppendPost({3, QStringLiteral("甲"), kTime, QStringLiteral("有图"), {}});
    ASSERT_TRUE(Insert(0, home.File("Img/7 #1.png")));
    EXPECT_TRUE(PumpUntil(
        [&] {
            // naturalWidth 40 shows that the saved file itself was decoded, not just that an image
            // element exists.
            return Eval(QStringLiteral("(function(){var i=document.images[0];"
                                       "return !!(i && i.complete && i.naturalWidth==40);})()"))
                .toBool();
        },
        20000));
}

TEST_F(ShowCtlTest, ClickingALinkOpensNoWindowButNamesTheSentinel) {
    QString requested;
    QObject::connect(&view, &CShowCtl::NewWindowRequested,
                     [&](const QString& href) { requested = href; });
    view.AddNextLink();
    // Where the link is on the screen, then a real click on it.
    const QVariantList box =
        Eval(QStringLiteral("(function(){var r=document.links[0].getBoundingClientRect();"
                            "return [r.left+r.width/2, r.top+r.height/2];})()"))
            .toList();
    ASSERT_EQ(box.size(), 2);
    const QPoint point(box[0].toInt(), box[1].toInt());
    // The mouse events go to the focus proxy when there is one, and to the view itself otherwise.
    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press carries the left button as held, and the release carries no buttons.
        QMouseEvent event(type, point, view.mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    ASSERT_TRUE(PumpUntil([&] { return !requested.isEmpty(); }, 10000));
    EXPECT_TRUE(IsNextLinkAddress(requested)) << requested.toStdString();
    // The protocol is still "file:", which shows that the click did not navigate away from the
    // document.
    EXPECT_EQ(Eval(QStringLiteral("location.protocol")).toString(), QStringLiteral("file:"));
}

} // namespace
