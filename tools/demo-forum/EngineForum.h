#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The four other forum engines the sample forum imitates, each on a host of its own.
enum class DemoEngine { Discuz, XenForo, Phpbb, Discourse };

// One post of an engine thread as the forum keeps it.
struct EnginePost {
    int64_t id = 0;
    QString author;
    int64_t epoch = 0; // seconds since 1970, UTC
    QStringList lines;
    int quoted = -1;      // index of the quoted post in the thread, or -1
    QStringList pictures; // paths on the picture host, shown lazily
    QString signature;    // empty for none
    bool hidden = false;  // deleted or hidden: shown as the engine's placeholder, not content
};

// An answer of an engine host.
struct EngineAnswer {
    int status = 404;
    std::string contentType = "text/html; charset=utf-8";
    QByteArray body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The threads of the four engines, their pages as each engine's default theme renders them,
// and what the tests read about them. Thread-safe: handler threads render while a control
// request grows a thread.
class EngineForum {
public:
    // `pictureOrigin`: "http://img.forum.localhost:P"; `origins`: the origin of each engine's host.
    EngineForum(uint64_t seed, QString pictureOrigin, std::map<DemoEngine, QString> origins);

    // The page for a request on an engine's host; status 404 when it names no page.
    EngineAnswer Answer(DemoEngine engine, const QString& path, const QString& query);

    bool Knows(int id);
    // The next `count` requests of the thread's pages answer `status` (429 or 503) with
    // "Retry-After: seconds", or the moment as an HTTP date when `asDate`.
    void SetBusy(int id, int count, int status, int seconds, bool asDate);
    // {"thread", "left", "answered", "waitedMs"}: busy answers still to give, given, and the
    // time from the last one to the next request of the thread (-1 before there was one).
    QJsonObject Busy(int id);
    // From now on every page of the thread is answered with the engine's login wall
    // (`kind` "login"), a protection service's browser check ("check"), or again the page
    // (anything else). Returns the kind in force.
    QString SetWall(int id, const QString& kind);
    // Adds three posts at the end (the last one now); the thread's new page count, 0 for none.
    int Grow(int id);
    // {"thread", "engine", "title", "pages", "firstPage", "posts": [{page, author, time, content,
    // pictures}]}: every shown post with what the engine's reader should make of it.
    QJsonObject Describe(int id);
    // Every engine thread: id, engine, title, pages, firstPage.
    QJsonArray List();

    // The first page's address of a thread, as a user would copy it.
    QString FirstPage(int id);

private:
    struct Thread {
        int id = 0;
        DemoEngine engine = DemoEngine::Discuz;
        QString title;
        QString slug;
        bool gbk = false;
        int perPage = 10;
        std::vector<EnginePost> posts;
        uint64_t stream = 0;
        int grown = 0;
    };

    struct BusySpell {
        int left = 0;
        int status = 429;
        int seconds = 1;
        bool asDate = false;
        int answered = 0;
        int64_t lastMs = -1; // when the last busy answer went out (steady clock)
        int64_t waitedMs = -1;
    };

    Thread* Find(int id); // caller holds mutex_
    // A busy answer in place of the thread's page, when one is due; caller holds mutex_.
    bool AnswerBusy(int id, EngineAnswer* answer);
    // The wall in place of the thread's page, when one is up; caller holds mutex_.
    bool AnswerWall(const Thread& thread, EngineAnswer* answer) const;
    void AddPosts(Thread& thread, int count, int64_t lastEpoch) const;
    int PageCount(const Thread& thread) const;
    QString ThreadOrigin(const Thread& thread) const;
    QString PageAddress(const Thread& thread, int page) const;
    QString ExpectedContent(const Thread& thread, const EnginePost& post) const;

    QString RenderDiscuz(const Thread& thread, int page) const;
    QString RenderXenForo(const Thread& thread, int page) const;
    QString RenderPhpbb(const Thread& thread, int page) const;
    QByteArray DiscourseTopic(const Thread& thread) const;
    QByteArray DiscoursePosts(const Thread& thread, const QList<int64_t>& ids) const;
    QJsonObject DiscoursePost(const Thread& thread, const EnginePost& post, int number) const;

    uint64_t seed_;
    QString pictureOrigin_;
    std::map<DemoEngine, QString> origins_;
    std::mutex mutex_;
    std::map<int, Thread> threads_;
    std::map<int, BusySpell> busy_;
    std::map<int, QString> walls_; // thread id -> "login" or "check"
};
