/*
 * Provides the test doubles and catalogue helpers the reader's tests stand on. FakeServer listens
 * under the server's channel title, stores a copy of each record and its size in order, and reads
 * them back by code, pumping the event loop while it waits. FakeReadingWindows logs each call it
 * receives as a line of text in `calls` and keeps the open windows in a map keyed by follow
 * number; each Window logs its own events the same way. AddFollow and AddBareFollow write
 * followed-thread rows into the current home's catalogue and return the follow number, or 0 when a
 * step fails.
 */
#include "tests/reader/ReaderTestKit.h"

#include "common/Utilities.h"
#include "store/Catalogue.h"
#include "store/CatalogueFile.h"
#include "store/ThreadDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

FakeServer::FakeServer() {
    receiver_.Listen(QString::fromLatin1(ServerLink::kServerTitle),
                     [this](const LargeMessage& record, int size) {
                         // Each record is copied into its own shared_ptr, so a pointer handed out
                         // by WaitFor stays valid while later records are appended.
                         records.append(std::make_shared<LargeMessage>(record));
                         sizes.append(size);
                     });
}

QList<int> FakeServer::Codes() const {
    QList<int> codes;
    for (const auto& r : records)
        codes.append(r->Code());
    return codes;
}

int FakeServer::CountOf(int code) const {
    return static_cast<int>(Codes().count(code));
}

const LargeMessage* FakeServer::WaitFor(int code, int timeoutMs, int from) {
    const LargeMessage* found = nullptr;
    PumpUntil(
        [&] {
            // The whole tail from `from` is scanned again on each pump, so a caller can pass an
            // earlier records.size() to skip records already seen; if the time runs out, `found`
            // stays null.
            for (qsizetype i = from; i < records.size(); ++i)
                if (records[i]->Code() == code) {
                    found = records[i].get();
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

void FakeServer::Settle(int ms) {
    PumpFor(ms);
}

void FakeReadingWindows::Window::OnReplyAnswer(int result, const QString& message) {
    calls << QStringLiteral("reply %1 %2").arg(result).arg(message);
}
void FakeReadingWindows::Window::OnRefreshDone() {
    calls << QStringLiteral("refresh");
}
void FakeReadingWindows::Window::OnChosenPageFetched(int page, bool stored) {
    calls << QStringLiteral("chosen %1 %2").arg(page).arg(stored);
}
void FakeReadingWindows::Window::OnLaterPagesStored(int firstWanted, int lastParsed) {
    calls << QStringLiteral("later %1 %2").arg(firstWanted).arg(lastParsed);
}
void FakeReadingWindows::Window::OnEarlierPagesStored(int firstWanted, int lastParsed) {
    calls << QStringLiteral("earlier %1 %2").arg(firstWanted).arg(lastParsed);
}
void FakeReadingWindows::Window::OnNewestPagesStored() {
    calls << QStringLiteral("newest");
}
void FakeReadingWindows::Window::OnPictureStored(const QString& address,
                                                 const QList<PicturePost>& posts) {
    calls << QStringLiteral("picture %1 %2").arg(address).arg(posts.size());
}

ReadingWindowEvents* FakeReadingWindows::Find(int followNo) {
    // QMap::value gives an empty shared_ptr for a follow number that is not open, so Find returns
    // nullptr there.
    return open.value(followNo).get();
}

bool FakeReadingWindows::ShowOpen(int followNo) {
    if (!open.contains(followNo))
        return false;
    calls << QStringLiteral("show %1").arg(followNo);
    return true;
}

bool FakeReadingWindows::GotoPage(int followNo, int page) {
    if (!open.contains(followNo))
        return false;
    calls << QStringLiteral("goto %1 %2").arg(followNo).arg(page);
    return true;
}

bool FakeReadingWindows::Open(int followNo, const QString& title, int pageCount,
                              const QString& userName) {
    calls
        << QStringLiteral("open %1 %2 %3 %4").arg(followNo).arg(title).arg(pageCount).arg(userName);
    // Open never fails; opening a follow number again replaces its Window and drops that window's
    // recorded calls.
    open.insert(followNo, std::make_shared<Window>());
    return true;
}

bool FakeReadingWindows::Close(int followNo) {
    if (!open.contains(followNo))
        return false;
    calls << QStringLiteral("close %1").arg(followNo);
    open.remove(followNo);
    return true;
}

void FakeReadingWindows::DestroyClosed() {
    // Only the call is recorded, because Close has already taken the window out of `open`.
    calls << QStringLiteral("destroy");
}

void FakeReadingWindows::CloseAll() {
    calls << QStringLiteral("close all");
    open.clear();
}

int AddFollow(const QString& title, const QList<int>& pages, int deleteFocus,
              const QString& lastPostTime) {
    EnsureCatalogueFile();
    QString file;
    if (!CreateThreadDatabase(file))
        return 0;
    const QString address = QStringLiteral("http://www.forum.localhost/t/%1-1.shtml").arg(file);
    // Each listed page gets one post, numbered after the page. When `lastPostTime` is empty, every
    // post is stamped with the current time instead.
    for (int page : pages) {
        const QString time =
            lastPostTime.isEmpty() ? TimeText(QDateTime::currentSecsSinceEpoch()) : lastPostTime;
        SavePage(file, {{page, QStringLiteral("作者"), time, QStringLiteral("内容")}}, page,
                 address);
    }
    // The stored page count is pages.size(), not the highest page number; for example, pages {1,
    // 3} gives 2.
    if (!AddFollowedThread(address, title, QStringLiteral("楼主"), file, pages.size()))
        return 0;
    const int followNo = FindFollowNumber(address);
    // Only deleteFocus 0 marks the follow permanent; the default of 1 leaves it unmarked.
    if (deleteFocus == 0)
        MarkFollowPermanent(followNo);
    return followNo;
}

int AddBareFollow(const QString& title) {
    EnsureCatalogueFile();
    // The static counter gives each bare follow a distinct address for the whole process, so a
    // repeated title still adds a new row.
    static int counter = 0;
    const QString address =
        QStringLiteral("http://www.forum.localhost/bare/%1-1.shtml").arg(++counter);
    if (!AddFollowedThread(address, title, QStringLiteral("楼主"), QStringLiteral("none.db"), 0))
        return 0;
    return FindFollowNumber(address);
}
