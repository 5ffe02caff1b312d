#pragma once

#include <QString>

// What the reader may ask of the server, one call per command, with the values its record
// carried. The dispatcher decodes the records and calls these on the main window's thread.
class ReaderRequests {
public:
    virtual ~ReaderRequests() = default;

    // CDTAppExit: the reader is closing.
    virtual void Exit() = 0;
    // CDTAddFocusWebpage: follow the thread at `address`; `label` starts the answer's text.
    virtual void Follow(const QString& address, const QString& label) = 0;
    // CDTLogin: log in; `verifyCode` is empty when none was typed.
    virtual void Login(const QString& userName, const QString& password,
                       const QString& verifyCode) = 0;
    // CDTLoginCancel: the login dialog closed without a login.
    virtual void CancelLogin() = 0;
    // CDTReply: post `text` in the followed thread.
    virtual void Reply(int focusPageNo, const QString& text) = 0;
    // CDTRefresh: refresh one followed thread now.
    virtual void Refresh(int focusPageNo) = 0;
    // CDTUserSet: fetch the chosen page now.
    virtual void FetchChosenPage(int focusPageNo, int wantedPage, int wantedAgain) = 0;
    // CDTReadNeedNext / CDTReadNeedLast: pages after (before) the reader's screen.
    virtual void NeedLaterPages(int focusPageNo, int firstPage, int lastPage) = 0;
    virtual void NeedEarlierPages(int focusPageNo, int firstPage, int lastPage) = 0;
    // CDTReadWebpage: the reader opened the thread; fetch its pictures.
    virtual void FetchThreadPictures(int focusPageNo) = 0;
    // CDTReadPageNoRang: the pictures of the pages on screen go first.
    virtual void PrioritisePictures(int focusPageNo, int firstPage, int lastPage) = 0;
    // CDTWriteLog: write the log file.
    virtual void WriteLog() = 0;
};
