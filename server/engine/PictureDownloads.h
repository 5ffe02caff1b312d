#pragma once

#include "server/engine/EngineContext.h"

#include <QByteArray>
#include <QString>

struct WebpageInfo;

// A download counts as a picture when it has more than 10 bytes and is not an HTML page.
bool IsGoodPictureDownload(const QByteArray& body);

// The handler of every picture download (on a direct fetch thread): stores the picture or
// spends an attempt, and tells the reader which posts show a stored picture.
void PictureDownloaded(const EngineContext& engine, WebpageInfo& request);

// Queues one picture of a thread (type 16, back of the direct queue).
void QueueThreadPicture(FetchQueues& queues, const QString& address, int focusPageNo,
                        const QString& dbFile);
