/*
 * Wraps one hidden engine page in a persistent profile whose storage and cache lie in the given
 * directory. Navigate records the id reported when a load finishes; RunScript and Snapshot pass
 * the engine's asynchronous results to the caller's function; each finished load is serialised and
 * emitted as Loaded.
 */
#include "server/browser/BrowserPage.h"

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {

// Scripts and pictures run as in a browser, but nothing may stop the page with a dialog or
// open a window nobody sees.
class SilentPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Alerts are swallowed, confirmations answered yes, prompts cancelled and console output
    // dropped.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return true; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
    // Returning nullptr declines every new window the page asks for.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

BrowserPage::BrowserPage(const QString& profileDirectory, QObject* parent) : QObject(parent) {
    // A named profile keeps its cookies on disk, so a login survives a restart of the server
    // and of this helper.
    profile_ = new QWebEngineProfile(QStringLiteral("Quillmere"), this);
    profile_->setPersistentStoragePath(profileDirectory);
    // The cache sits inside the profile directory, so one directory holds everything the profile
    // writes.
    profile_->setCachePath(profileDirectory + QStringLiteral("/cache"));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    // The profile is created first because the page is built on it.
    page_ = new SilentPage(profile_, this);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(page_, &QWebEnginePage::loadFinished, this, &BrowserPage::OnLoadFinished);
}

BrowserPage::~BrowserPage() {
    // The page must go before its profile.
    delete page_;
    // Children are deleted in the order they were added, which would remove the profile first;
    // deleting the page here reverses that.
    page_ = nullptr;
}

void BrowserPage::Navigate(const QString& address, quint64 navigation) {
    // Stored before loading, since OnLoadFinished reads it only when a load finishes.
    navigation_ = navigation;
    page_->load(QUrl::fromUserInput(address));
}

void BrowserPage::RunScript(const QString& script, std::function<void(const QVariant&)> done) {
    // ApplicationWorld runs the script apart from the page's own scripts: it sees the document but
    // not their globals.
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [done = std::move(done)](const QVariant& value) { done(value); });
}

void BrowserPage::Snapshot(std::function<void(const QString& html, const QString& url)> done) {
    // Taken now, because toHtml answers later and the page may have moved on.
    const QString address = page_->url().toString();
    page_->toHtml([done = std::move(done), address](const QString& html) { done(html, address); });
}

void BrowserPage::OnLoadFinished(bool) {
    // Copied at finish, so a Navigate before the html arrives does not change this load's id or
    // address.
    const quint64 navigation = navigation_;
    const QString url = page_->url().toString();
    // The html arrives later; the signal is emitted only if this object still exists.
    QPointer<BrowserPage> self(this);
    page_->toHtml([self, navigation, url](const QString& html) {
        if (self)
            emit self->Loaded(navigation, html, url);
    });
}
