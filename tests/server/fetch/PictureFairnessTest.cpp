// Pictures of a host that trickles must not hold back those of the others: against two sample
// forums, one answering every request two bytes a second.
#include "server/fetch/DirectFetcher.h"
#include "server/fetch/FetchThreads.h"
#include "tests/server/fetch/FetchMachineryTest.h"
#include "tests/support/DemoForumProcess.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstdio>

namespace {

using PictureFairnessTest = FetchMachineryTest;

TEST_F(PictureFairnessTest, ATricklingHostGetsItsShareAndTheOthersPicturesArriveMeanwhile) {
    DemoForumProcess trickling({QStringLiteral("--faults"), QStringLiteral("trickle"),
                                QStringLiteral("--fault-share"), QStringLiteral("100")});
    DemoForumProcess normal;
    ASSERT_TRUE(trickling.Ready());
    ASSERT_TRUE(normal.Ready());

    // Short limits, so an attempt on the trickling host ends within the test; the order, not
    // the time, is what is checked.
    FetchLimits limits;
    limits.pictureTotalMs = 6000;
    queues_.SetLimits(limits);
    std::mutex mutex;
    QStringList arrived; // "slow" or "normal", in the order the handler heard of them
    std::atomic<int> normalStored{0};
    std::atomic<int> slowReported{0};
    queues_.SetPictureStore([&](WebpageInfo& request) {
        const bool slow = request.address.contains(trickling.Host(QStringLiteral("img.forum")));
        std::lock_guard lock(mutex);
        arrived.append(slow ? QStringLiteral("slow") : QStringLiteral("normal"));
        if (slow)
            ++slowReported;
        else if (!request.body.isEmpty())
            ++normalStored;
    });
    // The trickling host's 40 pictures are queued first, then a normal thread's 12.
    PageTask task;
    for (int i = 0; i < 40; ++i)
        queues_.QueuePicture(QStringLiteral("http://") +
                                 trickling.Host(QStringLiteral("img.forum")) +
                                 QStringLiteral("/pic/9/slow-%1.png").arg(i),
                             task);
    for (int i = 0; i < 12; ++i)
        queues_.QueuePicture(QStringLiteral("http://") + normal.Host(QStringLiteral("img.forum")) +
                                 QStringLiteral("/pic/1/post-%1.png").arg(i),
                             task);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kDirectFetchThreads; ++i)
        ASSERT_TRUE(StartDirectFetchThread(threads_, queues_));

    ASSERT_TRUE(WaitUntil([&] { return normalStored == 12 || slowReported > 0; }, 120000));
    const qint64 normalMs = clock.elapsed();
    EXPECT_EQ(normalStored.load(), 12);
    EXPECT_EQ(slowReported.load(), 0);
    std::printf("the normal thread's 12 pictures after %lld ms\n",
                static_cast<long long>(normalMs));

    // The trickling host's pictures still get their turn: each fails at the picture limit.
    ASSERT_TRUE(WaitUntil([&] { return slowReported > 0; }, 60000));
    queues_.direct.Clear();
    // Lets the trickling downloads in flight reach their limit before the threads are joined.
    EXPECT_TRUE(threads_.StopAll(3 * limits.pictureTotalMs));
    std::lock_guard lock(mutex);
    EXPECT_EQ(arrived.mid(0, 12).join(QLatin1Char(',')).toStdString(),
              QStringList(12, QStringLiteral("normal")).join(QLatin1Char(',')).toStdString());
}

} // namespace
