#pragma once

// What a reading window asks of the server. The reader's link sends each call as its record;
// tests record the calls.
class ServerRequestSink {
public:
    virtual ~ServerRequestSink() = default;
    // Pages `firstPage` to `lastPage` of a follow, fetched before anything else.
    virtual void ReadPageRange(int followNo, int firstPage, int lastPage) = 0;
    // The follow's newest pages, fetched now.
    virtual void Refresh(int followNo) = 0;
    // One page the user chose on the page state strip.
    virtual void FetchChosenPage(int followNo, int page) = 0;
    // The gap after the stored run the screen ends in, from `firstPage` up to `lastPage`.
    virtual void NeedLaterPages(int followNo, int firstPage, int lastPage) = 0;
    // The gap before the stored run the screen starts in, from `firstPage` down to `lastPage`.
    virtual void NeedEarlierPages(int followNo, int firstPage, int lastPage) = 0;
    // The login asked for before a reply did not happen.
    virtual void CancelLogin() = 0;
};
