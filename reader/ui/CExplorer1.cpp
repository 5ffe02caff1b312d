/*
 * A web view whose page, when silent, drops JavaScript console messages and alerts and answers
 * confirms and prompts itself without asking the user. New-window requests are never taken up;
 * each non-empty address becomes a newWindowAddress signal for the owning page to handle.
 */
#include "reader/ui/CExplorer1.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

namespace {

class ExplorerPage : public QWebEnginePage {
public:
    ExplorerPage(bool silent, QObject* parent) : QWebEnginePage(parent), silent_(silent) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        if (!silent_)
            QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }
    void javaScriptAlert(const QUrl& origin, const QString& message) override {
        if (!silent_)
            QWebEnginePage::javaScriptAlert(origin, message);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override {
        // When silent, every confirm counts as cancelled and every prompt as declined, with no
        // dialog shown.
        return silent_ ? false : QWebEnginePage::javaScriptConfirm(origin, message);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value,
                          QString* result) override {
        return silent_ ? false : QWebEnginePage::javaScriptPrompt(origin, message, value, result);
    }

private:
    bool silent_;
};

} // namespace

CExplorer1::CExplorer1(bool silent, QWidget* parent) : QWebEngineView(parent) {
    // The page is parented to the view, so Qt deletes it with the view.
    auto* page = new ExplorerPage(silent, this);
    setPage(page);
    // Not taken up, the request opens no window.
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                const QString address = request.requestedUrl().toString();
                // A request with an empty address emits nothing.
                if (!address.isEmpty())
                    emit newWindowAddress(address);
            });
}
