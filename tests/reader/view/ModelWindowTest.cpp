// The reading window over a real reading model and thread database: what the model decides
// is what the post view shows.
#include "reader/model/ReadingModelRegistry.h"
#include "reader/reading/PostHtml.h"
#include "reader/view/CShowContent.h"
#include "reader/view/CShowCtl.h"
#include "reader/view/ModelReadingWindowLink.h"
#include "store/ThreadDatabase.h"
#include "tests/reader/model/ModelTestThread.h"
#include "tests/reader/reading/RecordingRequests.h"
#include "tests/reader/view/MessageRecorder.h"
#include "tests/reader/view/ViewTestSupport.h"
#include "tests/support/TempHome.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Puts a real reading model behind a reading window. The thread store holds 30 pages of five
// posts, the registry opens the model, the link feeds the window from it, and the window observes
// the model.
class ModelWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Five posts a page, the starter's first.
        thread.StorePages(1, 30, [](int) { return QStringList{"楼主", "甲", "乙", "丙", "丁"}; });
        // The model must be open before the link and the window are built over it.
        ASSERT_TRUE(models.OpenReadingModel(thread.FollowNo()));
        link = std::make_unique<ModelReadingWindowLink>(models, thread.FollowNo());
        window = std::make_unique<CShowContent>(
            ReadingWindowSetup{thread.FollowNo(), QStringLiteral("测试帖子"), thread.DbFile(),
                               thread.Starter(), 100, true, true},
            link.get());
        models.AddModelObserver(thread.FollowNo(), window.get());
        // Every render bumps `rendered`, which WaitForScreen compares against.
        QObject::connect(window.get(), &CShowContent::ScreenRendered, [this] { ++rendered; });
        window->show();
    }
    void TearDown() override {
        // The window stops being an observer before it is destroyed, so the registry keeps no
        // pointer to it. The models close last.
        models.RemoveModelObserver(thread.FollowNo(), window.get());
        window.reset();
        models.CloseAllReadingModels();
    }

    // `before` is read first so that only a render caused by the action counts. If none comes
    // within 20 seconds, the test fails.
    void WaitForScreen(const std::function<void()>& action) {
        const int before = rendered;
        action();
        ASSERT_TRUE(PumpUntil([&] { return rendered > before; }, 20000));
    }

    // RunScript answers through a callback, so the event loop is pumped until it fires. On timeout
    // the expectation fails and an empty QVariant is returned.
    QVariant Eval(const QString& script) {
        bool answered = false;
        QVariant value;
        window->PostView()->RunScript(script, [&](const QVariant& v) {
            value = v;
            answered = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return answered; }, 20000));
        return value;
    }

    // The header lines in the view, in order.
    QStringList Headers() {
        // A body child counts as a post header when its text contains the date label.
        return Eval(QStringLiteral("Array.from(document.body.children).map(function(e){return "
                                   "e.innerText;}).filter(function(t){return "
                                   "t.indexOf('发表日期')>=0;})"))
            .toStringList();
    }

    // The view's headers name the model's screen, post by post.
    void ExpectViewShowsTheModelScreen() {
        ReadingScreen screen;
        models.FindReadingModel(thread.FollowNo())->GetScreen(screen);
        const QStringList headers = Headers();
        // The view must show exactly the model's posts, in the same order, each header naming the
        // post's page, author and time.
        ASSERT_EQ(headers.size(), screen.posts.size());
        for (qsizetype i = 0; i < headers.size(); ++i) {
            const ReadingPost& post = screen.posts[i];
            EXPECT_TRUE(headers[i].contains(QStringLiteral("第%1页").arg(post.pageNo)) &&
                        headers[i].contains(post.author) && headers[i].contains(post.time))
                << headers[i].toStdString();
        }
        const int links = Eval(QStringLiteral("document.links.length")).toInt();
        // One link for each neighbour page the screen has, previous and next.
        EXPECT_EQ(links, (screen.previousPage ? 1 : 0) + (screen.nextPage ? 1 : 0));
    }

    TempHome home;
    ModelTestThread thread;
    ReadingModelRegistry models;
    std::unique_ptr<ModelReadingWindowLink> link;
    std::unique_ptr<CShowContent> window;
    int rendered = 0;
};

TEST_F(ModelWindowTest, ReadsTheThreadScreenByScreenInTwoModes) {
    // Thirty pages and no saved position: the newest of the starter's posts.
    WaitForScreen([&] { window->Open(); });
    EXPECT_EQ(window->ViewMode(), 0);
    ExpectViewShowsTheModelScreen();
    // The screen ends at page 30 and shows 12 posts.
    EXPECT_EQ(Headers().size(), 12);
    EXPECT_TRUE(Headers().last().contains(QStringLiteral("第30页")));

    WaitForScreen([&] { window->Button(6)->click(); }); // "首页"
    ExpectViewShowsTheModelScreen();
    // After the jump to the start, the button at index 4 is on and the one at index 3 is off.
    EXPECT_TRUE(Headers().first().contains(QStringLiteral("第1页")));
    EXPECT_TRUE(window->Button(4)->isEnabled());
    EXPECT_FALSE(window->Button(3)->isEnabled());

    // The "下一页" link at the bottom acts as the button.
    WaitForScreen([&] { emit window->PostView()->NewWindowRequested(kNextPageSentinelUrl + "/"); });
    ExpectViewShowsTheModelScreen();
    EXPECT_TRUE(Headers().first().contains(QStringLiteral("第13页")));

    // Highlighting the starter: every post, 30 to a screen, from the same start post.
    WaitForScreen([&] { window->Radio(1)->click(); });
    ExpectViewShowsTheModelScreen();
    // Thirty posts on five-post pages span six pages, so six starter posts carry the red
    // highlight.
    EXPECT_EQ(Headers().size(), 30);
    EXPECT_EQ(
        Eval(QStringLiteral("document.querySelectorAll('font[color=\"#FF0000\"]').length")).toInt(),
        6);
}

// A thread file that cannot be read: the window says so once, offers to download the thread
// again and does it when accepted (the damaged file kept aside); no placeholder word shows.
TEST(DamagedThreadWindowTest, TheWindowOffersToDownloadTheThreadAgain) {
    const struct {
        const char* name;
        bool headerDamaged; // the whole file unreadable, or only inner pages
        int answer;
    } cases[] = {{"InnerPagesAccepted", false, ResultYes},
                 {"InnerPagesDeclined", false, ResultNo},
                 {"HeaderAccepted", true, ResultYes}};
    // Each case builds its own home, thread and window, so one case's damage cannot reach the
    // next.
    for (const auto& c : cases) {
        TempHome home;
        ModelTestThread thread;
        thread.StorePages(1, 30, [](int) { return QStringList{"楼主", "甲", "乙", "丙", "丁"}; });
        const QString path = home.File(thread.DbFile());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Header damage overwrites the first 100 bytes. Inner damage writes 64 descending bytes at
        // every 4096-byte boundary from offset 8192, leaving the first two blocks intact.
        if (c.headerDamaged) {
            bytes.replace(0, 100, QByteArray(100, 'Z'));
        } else {
            for (qsizetype at = 2 * 4096; at < bytes.size(); at += 4096)
                for (int j = 0; j < 64; ++j)
                    bytes[at + j] = static_cast<char>(0xff - j);
        }
        // The bytes go back in place and the file is closed before IsThreadFileDamaged reads it.
        file.seek(0);
        file.write(bytes);
        file.close();
        ASSERT_TRUE(IsThreadFileDamaged(thread.DbFile())) << c.name;

        ReadingModelRegistry models;
        // The result is ignored: with a damaged header the open fails, and the window must still
        // ask its question.
        models.OpenReadingModel(thread.FollowNo()); // fails when the header is gone
        RecordingRequests requests;
        MessageRecorder recorder;
        // The single question gets this case's answer.
        recorder.answers = {c.answer};
        ModelReadingWindowLink link(models, thread.FollowNo(), &requests);
        CShowContent window(ReadingWindowSetup{thread.FollowNo(), QStringLiteral("测试帖子"),
                                               thread.DbFile(), thread.Starter(), 100, true, true},
                            &link);
        models.AddModelObserver(thread.FollowNo(), &window);
        window.show();
        window.Open();
        ASSERT_TRUE(PumpUntil([&] { return !recorder.shown.isEmpty(); }, 20000)) << c.name;
        // Waiting 300 ms more catches a second message if one were shown.
        PumpFor(300); // no second notice follows
        ASSERT_EQ(recorder.shown.size(), 1) << c.name << recorder.Texts().join('|').toStdString();
        EXPECT_EQ(recorder.shown[0].kind, MessageQuestion) << c.name;
        EXPECT_TRUE(recorder.shown[0].text.contains(QStringLiteral("文件已损坏")) &&
                    recorder.shown[0].text.contains(QStringLiteral("重新下载")))
            << c.name;
        // No label may still show a placeholder word.
        for (const QLabel* label : window.findChildren<QLabel*>())
            EXPECT_TRUE(label->text() != QLatin1String("View page") &&
                        label->text() != QLatin1String("Static"))
                << c.name << ": " << label->text().toStdString();

        const bool accepted = c.answer == ResultYes;
        // Only an accepted question makes one request, for pages 1 to 100 of this thread.
        EXPECT_EQ(requests.Count(Request::PageRange), accepted ? 1 : 0) << c.name;
        if (accepted)
            EXPECT_EQ(requests.calls.front(),
                      (Request{Request::PageRange, thread.FollowNo(), 1, 100}));
        // Accepting replaces the damaged file and keeps the old one beside it with the ".damaged"
        // suffix. Declining leaves the damaged file in place and makes no copy.
        EXPECT_EQ(IsThreadFileDamaged(thread.DbFile()), !accepted) << c.name;
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".damaged")), accepted) << c.name;
        if (accepted) {
            // The new file takes the pages the server stores, and the window shows them.
            QList<int> pages;
            EXPECT_TRUE(ListStoredPages(thread.DbFile(), pages));
            // The new file starts with no pages.
            EXPECT_TRUE(pages.isEmpty());
            int rendered = 0;
            // Either signal counts, since the new pages may be appended rather than rendered
            // again.
            QObject::connect(&window, &CShowContent::ScreenRendered, [&] { ++rendered; });
            QObject::connect(&window, &CShowContent::PostsAppended, [&] { ++rendered; });
            thread.StorePages(1, 2, [](int) { return QStringList{"楼主", "甲"}; });
            const auto model = models.FindReadingModel(thread.FollowNo());
            ASSERT_TRUE(model) << c.name;
            // The model is told that two pages are now stored, which must reach the window.
            model->OnNewPagesStored(2);
            EXPECT_TRUE(PumpUntil([&] { return rendered > 0; }, 20000)) << c.name;
        }
        models.RemoveModelObserver(thread.FollowNo(), &window);
        models.CloseAllReadingModels();
    }
}

} // namespace
