#include "server/engine/PictureDownloads.h"

#include "common/Log.h"
#include "server/fetch/WebpageInfo.h"
#include "store/ThreadDatabase.h"

bool IsGoodPictureDownload(const QByteArray& body) {
    return body.size() > 10 && !body.startsWith("<!DOCTYPE");
}

void PictureDownloaded(const EngineContext& engine, WebpageInfo& request) {
    const QString& db = request.task.databaseFile;
    if (!IsGoodPictureDownload(request.body)) {
        RecordImageDownload(db, request.address, false, {});
        return;
    }
    bool stored = false;
    const bool recorded = RecordImageDownload(db, request.address, true, request.body, &stored);
    request.body.clear();
    // The reader reads the picture from the file as soon as it hears of it: a picture that
    // could not be written stays not downloaded and is not announced. One that an earlier
    // download stored (it was queued again meanwhile) was announced then.
    if (!recorded || !stored) {
        if (!recorded)
            Log(QStringLiteral("Store picture failed: ") + request.address, LogError);
        return;
    }
    QList<PicturePost> posts;
    FindImagePosts(db, request.address, posts);
    engine.reader.PictureStored(request.task.followNumber, request.address, posts);
}

void QueueThreadPicture(FetchQueues& queues, const QString& address, int focusPageNo,
                        const QString& dbFile) {
    PageTask task;
    task.followNumber = focusPageNo;
    task.type = TaskPicture;
    task.databaseFile = dbFile;
    queues.QueuePicture(address, task);
}
