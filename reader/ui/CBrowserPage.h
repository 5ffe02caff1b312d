#pragma once

#include "skin/CSkinChildDialog.h"

class CExplorer1;

// A tab page that shows one web address in its browser. The browser is made and loaded the
// first time the page is shown: each one brings up a web engine renderer, which the reader's
// start does not wait for.
class CBrowserPage : public CSkinChildDialog {
    Q_OBJECT
public:
    CBrowserPage(bool silent, QWidget* parent = nullptr);

    // Makes the browser and loads the page's address unless that was done before.
    void ShowPage();
    bool Loaded() const { return loaded_; }
    int LoadCount() const { return loadCount_; }
    // Null until the page is first shown.
    CExplorer1* Browser() const { return browser_; }
    virtual QString Address() const = 0;

signals:
    // A link in the browser asked for a new window.
    void newWindowAddress(const QString& address);

protected:
    // The browser's place in the page.
    virtual QRect BrowserRect() const;
    void resizeEvent(QResizeEvent* event) override;
    void OnSkinPaint(QPainter& painter) override;

private:
    const bool silent_;
    CExplorer1* browser_ = nullptr;
    bool loaded_ = false;
    int loadCount_ = 0;
};
