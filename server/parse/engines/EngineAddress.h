#pragma once

#include <QList>
#include <QString>
#include <optional>

// The forum engines whose threads can be followed beside the forum's own layouts.
enum class ForumEngine { Discuz, XenForo, Phpbb, Discourse };

// "Discuz! X", "XenForo 2", "phpBB 3" or "Discourse".
QString EngineName(ForumEngine engine);

// What a thread address of an engine says, read from its path and query alone, so a forum on
// any host and port (loopback included), over http or https, is recognised.
struct EngineThreadAddress {
    ForumEngine engine = ForumEngine::Discuz;
    // Scheme, host, a port that is not the scheme's default, and the folder the forum is
    // installed in, ending in "/" ("https://example.org/community/"). XenForo without friendly
    // addresses ends in "index.php?".
    QString site;
    // The thread's number; empty only for a link to a post alone (phpBB "viewtopic.php?p=M",
    // XenForo "posts/M/"), whose thread is known once the page it leads to is loaded
    // (EngineThreadPage::threadAddress).
    QString threadId;
    // The page the address named, from 1 (1 when it named none). phpBB names an offset instead
    // (`startOffset`); its page is counted with phpBB's default of 10 posts a page.
    int page = 1;
    int startOffset = -1; // phpBB "start=", -1 without one
    // The post the address pointed at: the post's id (Discuz!, XenForo, phpBB) or, for
    // Discourse, its number in the thread; empty when it pointed at none.
    QString post;
    // The one address of the thread: page 1, no post, no session or tracking parameters.
    // Empty when `threadId` is.
    QString canonical;
};

// The engine, thread, page and post of a thread address; none for any other address.
//  - Discuz! X: forum.php?mod=viewthread&tid=N[&page=P...], thread-N-P-1.html,
//    forum.php?mod=redirect&goto=findpost&ptid=N&pid=M
//  - XenForo 2: threads/slug.N/, threads/N/, threads/slug.N/page-P, threads/slug.N/post-M
//    (also after "index.php?"), posts/M/
//  - phpBB 3: viewtopic.php?t=N [&f=F&start=S], viewtopic.php?p=M#pM
//  - Discourse: t/slug/N, t/N, t/slug/N/POST, t/N/POST (and the same with ".json")
std::optional<EngineThreadAddress> RecogniseThreadAddress(const QString& address);

// The address of page `page` (from 1) of a thread of an HTML engine; page 1 is the canonical
// address. phpBB counts pages by offset, so it needs the thread's posts per page (10 when 0 or
// less is given). For Discourse this is the address of the topic's JSON for page 1, and empty for
// later pages, which DiscoursePostsAddress gives. Empty without a thread number or a page below 1.
QString ThreadPageAddress(const EngineThreadAddress& thread, int page, int postsPerPage = 0);

// Discourse reads a thread as the stream of its post ids, 20 to a page.
inline constexpr int kDiscoursePostsPerPage = 20;
// The ids of page `page` (from 1) of a Discourse stream; empty beyond its end.
QList<qint64> DiscoursePageIds(const QList<qint64>& stream, int page);
// Discourse's page count for a stream: at least 1.
int DiscoursePageCount(qsizetype streamSize);
// The JSON address of page `page` of a Discourse topic: "t/N.json" for page 1, else
// "t/N/posts.json?post_ids[]=a&post_ids[]=b..." with the page's ids of `stream`. Empty when the
// page lies beyond the stream (or the address is not a Discourse thread's).
QString DiscoursePageAddress(const EngineThreadAddress& thread, const QList<qint64>& stream,
                             int page);

// True for a thread address of an engine that none of the forum's own layouts claims: such a
// thread is read from the engine's pages and is not replied to through the forum.
bool IsOtherEngineThread(const QString& address);

// The message for an address that no engine recognises: it names the forms that are understood.
QString UnrecognisedThreadAddressMessage();
