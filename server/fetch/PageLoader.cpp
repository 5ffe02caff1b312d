/*
 * Turns downloaded pages into documents on one loader thread. The constructor reads the home's
 * Show.html shell once, or falls back to a minimal page, and keeps the shell's file URL. Run then
 * alternates between LoadQueuedPages, which drains the loaded queue, and a wait of up to tickMs on
 * that queue, checking the stop flag before and after each drain. HandHtml decodes and cuts each
 * body, builds a document inside the shell, hands it to OnDocument and drops it. A handler that
 * throws cancels the loader, and RunPageLoaderThread then starts a replacement before it
 * unregisters its own thread.
 */
#include "server/fetch/PageLoader.h"

#include "common/Log.h"
#include "common/ProgramDirectory.h"
#include "common/ThreadRegistry.h"
#include "server/parse/PageDocumentBuilder.h"

#include <QFile>
#include <QUrl>
#include <exception>

namespace {

const QString kThreadName = QStringLiteral("BeginGetWebpageBase");
const QString kShellName = QStringLiteral("Show.html");
// Used only when the home has lost its delivered shell: any page with a body serves.
const QString kFallbackShell =
    QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                   "<title>Quillmere</title>\n</head>\n<body>\n</body>\n</html>\n");

} // namespace

PageLoader::PageLoader(FetchQueues& queues, const ThreadRegistry& threads, int tickMs)
    : queues_(queues), threads_(threads), tickMs_(tickMs) {
    EnsureDeliveredFiles();
    const QString shellPath = ProgramDirectory() + kShellName;
    QFile shell(shellPath);
    if (shell.open(QIODevice::ReadOnly))
        shellHtml_ = QString::fromUtf8(shell.readAll());
    // A shell without "<body" counts as lost, whether the file is missing, unreadable or empty;
    // the fallback keeps every later document buildable.
    if (!shellHtml_.contains(QStringLiteral("<body"))) {
        Log(QStringLiteral("Show.html missing, blank page used"), LogWarn);
        shellHtml_ = kFallbackShell;
    }
    // Taken from the shell path even when the fallback text is used, so documents always get the
    // same base URL.
    documentUrl_ = QUrl::fromLocalFile(shellPath).toString();
}

bool PageLoader::HandHtml(WebpageInfo& request) {
    const QString text = DecodePageText(request.body);
    QString body;
    if (!CutPageBody(text, &body))
        return false;
    request.Document = BuildPageDocument(shellHtml_, body, request.address, documentUrl_);
    if (!request.Document)
        return false;
    // The handler's busy answer is not read here, and timedOut is always false, because a
    // downloaded page has no navigating loader to hold.
    bool busy = false;
    if (request.OnDocument)
        request.OnDocument(request, busy, false);
    // Dropped once the handler returns, so the request no longer holds the document for the rest
    // of the drain.
    request.Document.reset();
    return true;
}

bool PageLoader::LoadQueuedPages() {
    WebpageInfo request;
    while (queues_.PopLoaded(&request)) {
        // Requests with no OnDownloaded, or with an empty body, are skipped without calling
        // OnLost.
        if (request.OnDownloaded && request.bodyLength > 0) {
            try {
                if (!HandHtml(request)) {
                    Log(QStringLiteral("HandHtml error!\n"));
                    if (request.OnLost)
                        request.OnLost(request);
                }
            } catch (const std::exception& error) {
                // A handler that throws must not take the loader down with it unnoticed.
                Log(QStringLiteral("HandHtml exception: ") + QString::fromUtf8(error.what()),
                    LogError);
                // Returning ends this loader with the pages still queued; the replacement started
                // by RunPageLoaderThread picks them up.
                return false;
            } catch (...) {
                Log(QStringLiteral("HandHtml exception"), LogError);
                return false;
            }
        }
        // Also clears the handlers, so nothing from this page is kept while waiting for the next
        // pop.
        request = WebpageInfo(); // frees the downloaded bytes
    }
    return true;
}

int PageLoader::Run() {
    while (true) {
        if (threads_.StopRequested())
            return kLoaderEndedByStop;
        if (!LoadQueuedPages())
            return kLoaderCancelled;
        // A second check, so that a stop requested during a long drain is not followed by a full
        // tick of waiting.
        if (threads_.StopRequested())
            return kLoaderEndedByStop;
        // The result is not needed: the loop checks the stop flag and drains again either way, and
        // a push ends the wait early.
        queues_.loaded.WaitForWork(tickMs_);
    }
}

void RunPageLoaderThread(ThreadRegistry& threads, FetchQueues& queues, int tickMs) {
    threads.Begin(kThreadName);
    int result = kLoaderEndedByStop;
    {
        // Scoped so that the loader and its shell are destroyed before any replacement is started.
        PageLoader loader(queues, threads, tickMs);
        result = loader.Run();
    }
    // Started before this one ends, so the registry never sees the loaders drop to zero.
    if (result == kLoaderCancelled && !threads.StopRequested())
        StartPageLoaderThread(threads, queues, tickMs);
    threads.End(kThreadName);
}

bool StartPageLoaderThread(ThreadRegistry& threads, FetchQueues& queues, int tickMs) {
    return threads.Start(
        [&threads, &queues, tickMs] { RunPageLoaderThread(threads, queues, tickMs); });
}
