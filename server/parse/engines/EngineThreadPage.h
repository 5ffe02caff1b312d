#pragma once

#include "server/parse/HtmlDocument.h"
#include "server/parse/ParsedPageInfo.h"
#include "server/parse/PictureRecord.h"
#include "server/parse/PostRecord.h"
#include "server/parse/engines/EngineAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One parsed thread page of an engine, with the same records the forum's own parsers give.
struct EngineThreadPage {
    ForumEngine engine = ForumEngine::Discuz;
    // Title, current page, page count, and the first, previous, next and last page addresses
    // (built from the canonical address, so they never carry a session); `layout` stays 0.
    ParsedPageInfo info;
    // The visible posts in order, deleted and hidden ones left out; each post's pictures in order
    // with indexes from 0 within the post.
    QList<PostRecord> posts;
    QList<PictureRecord> pictures;
    // The thread's canonical address as the page names it (how a phpBB post link learns its
    // thread); empty when the page does not name it.
    QString threadAddress;
    // phpBB: the posts a page holds, from the page box or the page links (0 when the page cannot
    // tell it, as a thread of one page cannot).
    int postsPerPage = 0;
    // Discourse: the ids of every post of the thread in order, from the topic's JSON.
    QList<qint64> stream;
};

// Parses a thread page of `engine` as its default theme renders it. `bytes` are the page as
// downloaded from `address` (for Discourse the topic's JSON, "t/N.json"). False, with `page`
// untouched, when the bytes are not such a page: no title, or no post area.
bool ParseEngineThreadPage(ForumEngine engine, const QByteArray& bytes, const QString& address,
                           EngineThreadPage* page);

// The same for an HTML engine's page already built into a document.
bool ParseEngineThreadDocument(ForumEngine engine, const DocumentPtr& document,
                               const QString& address, EngineThreadPage* page);

// A later page of a Discourse topic: `bytes` is the answer to DiscoursePageAddress for page
// `pageNo`. `page` must hold what the topic's JSON gave (title, page count, stream), whose slice
// for `pageNo` names the posts; its posts, pictures and page addresses are replaced. False, with
// `page` untouched, when a post of the slice is missing from the answer.
bool ParseDiscoursePostsPage(const QByteArray& bytes, const QString& address, int pageNo,
                             EngineThreadPage* page);

// Per engine, for the dispatch above.
bool ParseDiscuzThreadPage(const DocumentPtr& document, const QString& address,
                           EngineThreadPage* page);
bool ParseXenForoThreadPage(const DocumentPtr& document, const QString& address,
                            EngineThreadPage* page);
bool ParsePhpbbThreadPage(const DocumentPtr& document, const QString& address,
                          EngineThreadPage* page);
bool ParseDiscourseTopic(const QByteArray& bytes, const QString& address, EngineThreadPage* page);
