// What joins the notice to the link: the server's records as the link decodes them reach the
// watch, and pages the reader asked for stay the reader's.
#include "reader/notices/UpdateNotices.h"
#include "reader/notices/DesktopNotifier.h"
#include "store/Catalogue.h"
#include "tests/reader/ReaderTestKit.h"
#include "tests/reader/model/ModelTestThread.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

class UpdateNoticesTest : public ::testing::Test, protected ReaderTestParts {
protected:
    void SetUp() override {
        link.Start({});
        thread = std::make_unique<ModelTestThread>(QStringLiteral("楼主"), 3);
        thread->StorePages(1, 3, [](int) { return QStringList{QStringLiteral("楼主")}; });
        ASSERT_TRUE(MarkFollowPermanent(thread->FollowNo()));
        watch.Start();
        QObject::connect(&watch, &NewPostWatch::noticeDue,
                         [this](const NewPostNotice& notice) { noticed.append(notice); });
    }

    // A record from the server, as the channel hands it to the link.
    void Dispatch(const SmallMessage& small) {
        LargeMessage record{};
        std::memcpy(record.bytes, &small, sizeof small);
        link.OnCopyData(record, kSmallMessageSize);
    }
    void StoreStarterPage(int page) {
        thread->StorePage(page, {QStringLiteral("甲"), QStringLiteral("楼主")});
        Dispatch(MakeSmall(CDTNewGetWebpage, thread->FollowNo(), page));
    }

    std::unique_ptr<ModelTestThread> thread;
    NewPostWatch watch;
    // A connection to no bus: the notices are decided all the same.
    DesktopNotifier notifier{QDBusConnection(QStringLiteral("none"))};
    UpdateNotices notices{link, watch, notifier, nullptr, [](int, int) {}};
    QList<NewPostNotice> noticed;
};

TEST_F(UpdateNoticesTest, PagesTheReaderAskedForAreNotNewsButARefreshsPagesAre) {
    const int followNo = thread->FollowNo();
    const struct {
        const char* name;
        std::function<void()> ask; // what the reader asks first, if anything
        SmallMessage end;          // how the server ends what it stored
        int notices;
    } cases[] = {
        {"later pages", [&] { link.NeedLaterPages(followNo, 4, 4); },
         MakeSmall(CDTReadNeedNext, followNo, 4, 4), 0},
        {"earlier pages", [&] { link.NeedEarlierPages(followNo, 1, 5); },
         MakeSmall(CDTReadNeedLast, followNo, 1, 5), 0},
        {"a chosen page", [&] { link.FetchChosenPage(followNo, 6); },
         MakeSmall(CDTUserSet, followNo, 6, 1), 0},
        // Showing a range only hurries its pictures: the refresh after it is news.
        {"a range shown", [&] { link.ReadPageRange(followNo, 1, 7); },
         MakeSmall(CDTRefresh, followNo), 1},
        {"a refresh", nullptr, MakeSmall(CDTRefresh, followNo), 1},
    };
    int page = 4;
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ask)
            c.ask();
        StoreStarterPage(page++);
        Dispatch(c.end);
        watch.CheckPass();
        expected += c.notices;
        ASSERT_EQ(noticed.size(), expected);
        if (c.notices > 0) {
            EXPECT_EQ(noticed.last().first.pageNo, page - 1);
            EXPECT_EQ(noticed.last().count, 1);
        }
    }
}

} // namespace
