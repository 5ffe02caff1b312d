/*
 * Opens an address in the desktop browser, unless a test function has been installed with
 * `SetBrowserOpener`; in that case the address goes to that function instead.
 */
#include "reader/ui/OpenInBrowser.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
// The test seam; the user-interface thread's alone.
std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> value;
    return value;
}
} // namespace

void SetBrowserOpener(std::function<void(const QString&)> value) {
    opener() = std::move(value);
}

void OpenInBrowser(const QString& address) {
    if (opener())
        opener()(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}
