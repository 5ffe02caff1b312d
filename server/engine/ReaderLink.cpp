/*
 * Turns each server event into exactly one outgoing record. Records made of a command and up to
 * four integers are built by MakeSmall and go through QueueSmall. Richer records are built by
 * MakeRecord, get their typed fields set one by one, and are then converted by ToLarge for
 * QueueLarge. PageStored is the only method that passes true to QueueSmall, which puts it ahead of
 * the small records already queued. HotRecommendations is the only method that may queue more than
 * one record.
 */
#include "server/engine/ReaderLink.h"

#include <algorithm>

void ReaderLink::ServerRunning() {
    channel_.QueueSmall(MakeSmall(CDTSvrRun));
}

void ReaderLink::PageStored(int focusPageNo, int pageNo) {
    // The reader shows a stored page as soon as it hears of it, ahead of anything queued.
    channel_.QueueSmall(MakeSmall(CDTNewGetWebpage, focusPageNo, pageNo), true);
}

void ReaderLink::ChosenPageStored(int focusPageNo, int pageNo) {
    channel_.QueueSmall(MakeSmall(CDTUserSet, focusPageNo, pageNo, 0, 1));
}

// Same command as ChosenPageStored, but the page and the last value are 0, so the reader can tell
// a failure from a stored page.
void ReaderLink::ChosenPageFailed(int focusPageNo) {
    channel_.QueueSmall(MakeSmall(CDTUserSet, focusPageNo, 0, 0, 0));
}

void ReaderLink::LaterPagesStored(int focusPageNo, int firstWanted, int lastParsed) {
    channel_.QueueSmall(MakeSmall(CDTReadNeedNext, focusPageNo, firstWanted, lastParsed, 1));
}

void ReaderLink::EarlierPagesStored(int focusPageNo, int firstWanted, int lastParsed) {
    channel_.QueueSmall(MakeSmall(CDTReadNeedLast, focusPageNo, firstWanted, lastParsed, 1));
}

void ReaderLink::NewestPagesStored(int focusPageNo) {
    channel_.QueueSmall(MakeSmall(CDTGetAllNewestWebpage, focusPageNo));
}

void ReaderLink::RefreshFinished(int focusPageNo) {
    channel_.QueueSmall(MakeSmall(CDTRefresh, focusPageNo));
}

void ReaderLink::ThreadRefused(int focusPageNo, int cause) {
    channel_.QueueSmall(MakeSmall(CDTThreadRefused, focusPageNo, cause));
}

void ReaderLink::FrontPageRefreshed() {
    channel_.QueueSmall(MakeSmall(CDTTianyaFocus));
}

void ReaderLink::FollowAnswered(bool followed, int focusPageNo, const QString& message) {
    auto answer = MakeRecord<AddFocusAnswer>(CDTAddFocusWebpage);
    answer.result.Set(followed ? 1 : 0);
    answer.focusPageNo.Set(focusPageNo);
    answer.message.Set(message);
    channel_.QueueLarge(ToLarge(answer));
}

void ReaderLink::LoginAnswered(bool loggedIn, const QString& message,
                               const VerificationPicture& picture) {
    auto answer = MakeRecord<LoginAnswer>(CDTLogin);
    answer.result.Set(loggedIn ? 1 : 0);
    answer.message.Set(message);
    // The picture is copied only when its length is positive, fits the record's buffer and does
    // not exceed the bytes actually held. Otherwise the width, height and byte count are left
    // unset and the answer goes out without a picture.
    if (picture.length > 0 && picture.length <= kMaxVerifyPictureBytes &&
        picture.length <= picture.bits.size()) {
        answer.pictureWidth.Set(picture.width);
        answer.pictureHeight.Set(picture.height);
        answer.pictureBytes.Set(picture.length);
        std::memcpy(answer.picture, picture.bits.constData(), static_cast<size_t>(picture.length));
    }
    channel_.QueueLarge(ToLarge(answer));
}

void ReaderLink::ReplyAnswered(int focusPageNo, bool succeeded) {
    auto answer = MakeRecord<ReplyAnswer>(CDTReply);
    answer.focusPageNo.Set(focusPageNo);
    answer.message.Set(succeeded ? QStringLiteral("回复成功！") : QStringLiteral("回复失败！"));
    answer.result.Set(succeeded ? 1 : 0);
    channel_.QueueLarge(ToLarge(answer));
}

void ReaderLink::UpdateFound(const VersionRow& row) {
    auto update = MakeRecord<SoftVerUpdateMessage>(CDTSoftVerUpdate);
    // The row must carry at least five cells and three links, since they are indexed directly.
    update.updateKind.Set(row.cells[2]);
    update.field4.Set(row.cells[3]);
    update.message.Set(row.cells[4]);
    update.field6.Set(row.links[0]);
    update.field7.Set(row.links[1]);
    update.field8.Set(row.links[2]);
    channel_.QueueLarge(ToLarge(update));
}

void ReaderLink::HotRecommendations(const std::vector<HotRecommendItem>& items) {
    // Each record is queued in the order SplitHotRecommend returns it, so the reader receives the
    // list in sequence.
    for (const LargeMessage& record : SplitHotRecommend(items))
        channel_.QueueLarge(record);
}

void ReaderLink::PictureStored(int focusPageNo, const QString& address,
                               const QList<PicturePost>& posts) {
    auto record = MakeRecord<GetImgMessage>(CDTGetImg);
    record.focusPageNo.Set(focusPageNo);
    record.pictureAddress.Set(address);
    // The posts beyond the record's capacity are dropped, and entryCount reports only the ones
    // sent. For example, with a cap of 735, 800 posts send the first 735.
    const int count = std::min<int>(static_cast<int>(posts.size()), kMaxPicturePostEntries);
    record.entryCount.Set(count);
    for (int i = 0; i < count; ++i) {
        record.entries[i].pageNo.Set(posts[i].pageNo);
        record.entries[i].author.Set(posts[i].author);
        record.entries[i].time.Set(posts[i].time);
    }
    channel_.QueueLarge(ToLarge(record));
}
