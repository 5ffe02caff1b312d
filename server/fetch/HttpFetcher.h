#pragma once

#include <QByteArray>
#include <QString>

// A body must stay below this many bytes.
inline constexpr int kFetchBufferSize = 2097152;
inline constexpr int kMaxBodyLength = kFetchBufferSize - 1;

// How long one attempt may block. Tests shorten them; the server keeps the defaults.
struct FetchLimits {
    int connectTimeoutMs = 10000;
    int receiveStallMs = 10000; // no byte for this long ends the attempt
    // Ends an attempt however it trickles: a page, and a picture in the direct fetch threads.
    int totalMs = 60000;
    int pictureTotalMs = 30000;
};

// The host and path of an address as the fetcher requests them: the whole address
// lower-cased, without a leading "http://", split at the first "/".
struct FetchTarget {
    QString host;
    QString path;
};
// False (and no request) when the host or the path would be empty.
bool SplitFetchAddress(const QString& address, FetchTarget* target);

// One HTTP GET of `address` (over TLS when it begins with "https://"), ended after
// `limits.totalMs` at the latest. On success `body` holds exactly the body bytes (QByteArray
// keeps the terminating zero byte after them); on failure `body` is left empty, never partial.
// Any answer, an error's too, longer than kMaxBodyLength ends the transfer. The body grows as it
// arrives (sized up front when the answer names its length), so an idle fetch thread holds no
// buffer. `withReferer` adds "Referer: <address as given>", which the forum wants for pictures.
bool FetchResource(const QString& address, bool withReferer, QByteArray* body,
                   const FetchLimits& limits = FetchLimits());

// Whatever a server answered, for callers that decide themselves what an error answer means
// (a site that asks to wait, a check or a login page served with 403 or 503).
struct FetchAnswer {
    bool answered = false; // a complete answer with a status arrived
    int status = 0;
    QByteArray body; // the body of any status, bounded like a page
    // The wait Retry-After asked for, in seconds from now (a date is turned into seconds);
    // -1 when there was none or it could not be read.
    int retryAfterSeconds = -1;
};

// The same GET as FetchResource, but an error status is an answer too, with its body and
// Retry-After. False (`answer->answered` false) when no complete answer arrived.
bool FetchWithStatus(const QString& address, bool withReferer, FetchAnswer* answer,
                     const FetchLimits& limits = FetchLimits());

// Seconds from `nowEpoch` that a Retry-After value asks for: delay seconds, or an HTTP date
// (never less than 0); -1 when it is neither.
int RetryAfterSeconds(const QByteArray& value, qint64 nowEpoch);
