#pragma once

#include "server/fetch/forms/LivePage.h"
#include "server/fetch/web/BrowserLink.h"

#include <memory>

// The live-page handle of the navigating loader: each action is a small script run in the
// browser helper's page, awaited from the caller's thread. A handle that outlives its loader
// fails its calls.
class WebLivePage : public LivePage {
public:
    explicit WebLivePage(std::weak_ptr<BrowserLink> browser, int callTimeoutMs = 10000);

    bool SetValue(const QString& selector, const QString& value) override;
    bool SetChecked(const QString& selector, bool checked) override;
    bool Click(const QString& selector) override;
    bool FireOnClick(const QString& selector) override;
    bool ElementSize(const QString& selector, int* width, int* height) override;
    bool RenderElement(const QString& selector, int width, int height, QByteArray* bits) override;
    DocumentPtr Snapshot() override;

private:
    // Runs `body` with `el` bound to the first match of `selector`; the script's value, or
    // none when no element matches or the page did not answer.
    bool RunOnElement(const QString& selector, const QString& body, QVariant* result);

    std::weak_ptr<BrowserLink> browser_;
    int callTimeoutMs_;
};
