/*
 * Routes a downloaded thread page to its engine's parser. Discourse pages are parsed from their
 * JSON bytes; the other engines' pages are first built into an HTML document. The file also holds
 * helpers the engine parsers share: one fills the first, previous, next and last page addresses
 * from a thread's canonical address, one returns a canonical address only when it belongs to the
 * expected engine, and one shifts a post's time so that no two posts on a page by one author share
 * it.
 */
#include "server/parse/engines/EngineThreadPage.h"

#include "server/parse/engines/EngineMarkup.h"
#include "server/parse/engines/EnginePageParts.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>

bool ParseEngineThreadDocument(ForumEngine engine, const DocumentPtr& document,
                               const QString& address, EngineThreadPage* page) {
    if (!document || !page)
        return false;
    switch (engine) {
    case ForumEngine::Discuz:
        return ParseDiscuzThreadPage(document, address, page);
    case ForumEngine::XenForo:
        return ParseXenForoThreadPage(document, address, page);
    case ForumEngine::Phpbb:
        return ParsePhpbbThreadPage(document, address, page);
    case ForumEngine::Discourse:
        return false; // its pages are JSON
    }
    // Reached only when `engine` holds a value that none of the listed cases name.
    return false;
}

bool ParseEngineThreadPage(ForumEngine engine, const QByteArray& bytes, const QString& address,
                           EngineThreadPage* page) {
    if (!page)
        return false;
    // Discourse is checked first because its bytes are JSON and cannot be built into a document.
    if (engine == ForumEngine::Discourse)
        return ParseDiscourseTopic(bytes, address, page);
    return ParseEngineThreadDocument(engine, BuildEngineDocument(bytes, address), address, page);
}

void FillPageAddresses(const QString& threadAddress, int postsPerPage, ParsedPageInfo* info) {
    // All four addresses are cleared first, so an unrecognised thread address leaves them empty
    // rather than stale.
    info->firstPageAddress.clear();
    info->prevPageAddress.clear();
    info->nextPageAddress.clear();
    info->lastPageAddress.clear();
    const auto thread = RecogniseThreadAddress(threadAddress);
    if (!thread)
        return;
    auto pageAddress = [&](int page) { return ThreadPageAddress(*thread, page, postsPerPage); };
    info->firstPageAddress = pageAddress(1);
    // Needs `pageCount` and `currentPage` to be read beforehand; with page 1 of 3, previous stays
    // empty, next is page 2 and last is page 3.
    info->lastPageAddress = pageAddress(info->pageCount);
    if (info->currentPage > 1)
        info->prevPageAddress = pageAddress(info->currentPage - 1);
    if (info->currentPage < info->pageCount)
        info->nextPageAddress = pageAddress(info->currentPage + 1);
}

QString CanonicalOf(const QString& address, ForumEngine engine) {
    const auto thread = RecogniseThreadAddress(address);
    // Empty when the address is not a thread address, or when it is one of another engine.
    return thread && thread->engine == engine ? thread->canonical : QString();
}

void KeepPostDistinct(const QList<PostRecord>& earlier, PostRecord* record) {
    const auto taken = [&](const QString& time) {
        return std::any_of(earlier.begin(), earlier.end(), [&](const PostRecord& post) {
            return post.pageNo == record->pageNo && post.author == record->author &&
                   post.time == time;
        });
    };
    // Only a clash with an earlier post on the same page, by the same author, at the same time is
    // shifted; empty times are left alone.
    if (record->time.isEmpty() || !taken(record->time))
        return;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Counted in UTC so that a clock change cannot make the next second repeat an hour.
    QDateTime time = QDateTime::fromString(record->time, format);
    time.setTimeZone(QTimeZone::utc());
    // A time that does not parse in this format is kept as it is, even when it repeats.
    if (!time.isValid())
        return;
    QString next;
    // If 12:00:00 and 12:00:01 are both taken, the loop settles on 12:00:02.
    do {
        time = time.addSecs(1);
        next = time.toString(format);
    } while (taken(next));
    record->time = next;
}
