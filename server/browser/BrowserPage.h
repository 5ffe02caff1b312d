#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QWebEngineProfile;
class QWebEnginePage;

// The hidden engine page of the browser helper, with the profile that keeps its cookies.
// Lives on the helper's GUI thread.
class BrowserPage : public QObject {
    Q_OBJECT
public:
    explicit BrowserPage(const QString& profileDirectory, QObject* parent = nullptr);
    ~BrowserPage() override;

    // Starts loading `address`; every finished load of the top frame from now on is reported
    // with `navigation`.
    void Navigate(const QString& address, quint64 navigation);
    // Runs a script in the page; `done` gets its value.
    void RunScript(const QString& script, std::function<void(const QVariant&)> done);
    // The page serialised as it is now, and its address.
    void Snapshot(std::function<void(const QString& html, const QString& url)> done);

signals:
    // A finished load of the top frame: the serialised page ("" when there is no document).
    void Loaded(quint64 navigation, const QString& html, const QString& url);

private:
    void OnLoadFinished(bool ok);

    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    quint64 navigation_ = 0;
};
