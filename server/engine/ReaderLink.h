#pragma once

#include "common/RecordSink.h"
#include "common/Records.h"
#include "server/fetch/forms/VerificationPicture.h"
#include "server/fetch/forms/VersionTable.h"
#include "store/ThreadRecords.h"

#include <QList>
#include <QString>

#include <vector>

// Everything the server tells the reader, one call per record: the only place on the server
// that builds outgoing records. Callable from any thread; the records go to the channel's
// queues, which its sender thread delivers in order.
class ReaderLink {
public:
    explicit ReaderLink(RecordSink& channel) : channel_(channel) {}
    ReaderLink(const ReaderLink&) = delete;
    ReaderLink& operator=(const ReaderLink&) = delete;

    // CDTSvrRun: the server's main window is up.
    void ServerRunning();
    // CDTNewGetWebpage, ahead of every other small record: a page was parsed and stored.
    void PageStored(int focusPageNo, int pageNo);
    // CDTUserSet: the chosen page is stored; or it could not be had.
    void ChosenPageStored(int focusPageNo, int pageNo);
    void ChosenPageFailed(int focusPageNo);
    // CDTReadNeedNext / CDTReadNeedLast: the later (earlier) pages the reader asked for from
    // `firstWanted` are stored, the walk ended at `lastParsed`.
    void LaterPagesStored(int focusPageNo, int firstWanted, int lastParsed);
    void EarlierPagesStored(int focusPageNo, int firstWanted, int lastParsed);
    // CDTGetAllNewestWebpage: the newest pages of a thread that was far behind are stored.
    void NewestPagesStored(int focusPageNo);
    // CDTRefresh: the reader's refresh of this follow has finished.
    void RefreshFinished(int focusPageNo);
    // CDTThreadRefused: the site of a followed thread served a login wall, a browser check or
    // a notice of its own instead of the thread's page; `cause` is a RefusalCause.
    void ThreadRefused(int focusPageNo, int cause);
    // CDTTianyaFocus: the front-page recommendations were stored anew.
    void FrontPageRefreshed();
    // CDTAddFocusWebpage: the answer to a follow; `message` is the request's label followed
    // by the result text.
    void FollowAnswered(bool followed, int focusPageNo, const QString& message);
    // CDTLogin: the answer to a login, with the verification picture when one was drawn and
    // fits the record.
    void LoginAnswered(bool loggedIn, const QString& message, const VerificationPicture& picture);
    // CDTReply: the answer to a reply.
    void ReplyAnswered(int focusPageNo, bool succeeded);
    // CDTSoftVerUpdate: cells 2 to 4 and the three links of the version row that matched.
    void UpdateFound(const VersionRow& row);
    // CDTHotRecommend: the list in records of at most 25 entries, in order.
    void HotRecommendations(const std::vector<HotRecommendItem>& items);
    // CDTGetImg: a picture was stored; the posts that show it (at most 735 are told).
    void PictureStored(int focusPageNo, const QString& address, const QList<PicturePost>& posts);

private:
    RecordSink& channel_;
};
