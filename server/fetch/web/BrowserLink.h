#pragma once

#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class BrowserProcess;

struct BrowserLinkOptions {
    QString program;            // the helper program; empty: QuillmereBrowser beside this one
    QString profileDirectory;   // where the engine keeps its cookies
    int startTimeoutMs = 10000; // for the helper's process to start
    int endTimeoutMs = 5000;    // for it to end once its input is closed, before it is killed
};

// The server's end of the browser helper (QuillmereBrowser): starts the helper on the first
// navigation, hands it addresses and scripts over its standard input and reports what it
// answers. The helper's process is owned by a thread of this object's own, so none of the
// server's threads has to serve it. Thread-safe; the awaited calls must not be made from
// that thread (nothing outside this file runs there).
class BrowserLink {
public:
    // A finished load of the top frame for `navigation`: the serialised page ("" when there
    // is no document) and its address; `lost` when the helper ended or could not start while
    // the navigation was outstanding, so no page will come.
    using CompletionSink =
        std::function<void(quint64 navigation, const QString& html, const QString& url, bool lost)>;

    BrowserLink(BrowserLinkOptions options, CompletionSink sink);
    // Ends the helper (bounded) and the thread.
    ~BrowserLink();
    BrowserLink(const BrowserLink&) = delete;
    BrowserLink& operator=(const BrowserLink&) = delete;

    // Starts loading `address` in the helper, starting the helper when none runs.
    void Navigate(const QString& address, quint64 navigation);
    // Runs a script in the loaded page and waits up to `timeoutMs` for its value. False when
    // no helper runs, it ended meanwhile, or it did not answer in time.
    bool RunScript(const QString& script, int timeoutMs, QVariant* result);
    // The page serialised as it is now, and its address; false as for RunScript.
    bool Snapshot(int timeoutMs, QString* html, QString* url);
    // Ends the helper if one runs; the next navigation starts a new one.
    void EndHelper();
    // Whether a helper process runs now, and its process id (0 when none).
    bool HelperRunning() const { return helperPid_.load() != 0; }
    qint64 HelperPid() const { return helperPid_.load(); }

private:
    bool Await(const QString& script, bool snapshot, int timeoutMs, QVariant* result);

    std::unique_ptr<QThread> thread_;
    BrowserProcess* process_ = nullptr; // lives on thread_, deleted there
    std::atomic<qint64> helperPid_{0};
};
