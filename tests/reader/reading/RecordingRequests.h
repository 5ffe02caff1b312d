/*
 * A test double for the server request sink that turns each call into a Request value and appends
 * it to `calls`. Tests can then compare the exact sequence with `calls`, or count one kind with
 * Count. PrintTo lets gtest print a mismatched Request by kind name and numbers.
 */
#pragma once

#include "reader/reading/ServerRequestSink.h"

#include <algorithm>
#include <ostream>
#include <vector>

// One call a reading window made of the server.
struct Request {
    // PrintTo's names table is indexed by this value, so the two must stay in the same order.
    enum Kind { PageRange, Refresh, ChosenPage, LaterPages, EarlierPages, LoginCancel };
    Kind kind = PageRange;
    int followNo = 0;
    int first = 0;
    int last = 0;
    // The defaulted comparison checks all four fields, which is what EXPECT_EQ on `calls` relies
    // on.
    bool operator==(const Request&) const = default;
};

inline void PrintTo(const Request& r, std::ostream* os) {
    static const char* const names[] = {"PageRange",  "Refresh",      "ChosenPage",
                                        "LaterPages", "EarlierPages", "LoginCancel"};
    *os << names[r.kind] << '(' << r.followNo << ", " << r.first << ", " << r.last << ')';
}

// Keeps every request, in order.
class RecordingRequests : public ServerRequestSink {
public:
    void ReadPageRange(int followNo, int firstPage, int lastPage) override {
        calls.push_back({Request::PageRange, followNo, firstPage, lastPage});
    }
    // Only the follow number is kept and first and last stay 0, so an expected refresh is written
    // as {Refresh, followNo}.
    void Refresh(int followNo) override { calls.push_back({Request::Refresh, followNo}); }
    void FetchChosenPage(int followNo, int page) override {
        // A single page is recorded as a range whose ends are both that page; page 7 becomes (7,
        // 7).
        calls.push_back({Request::ChosenPage, followNo, page, page});
    }
    void NeedLaterPages(int followNo, int firstPage, int lastPage) override {
        calls.push_back({Request::LaterPages, followNo, firstPage, lastPage});
    }
    void NeedEarlierPages(int followNo, int firstPage, int lastPage) override {
        calls.push_back({Request::EarlierPages, followNo, firstPage, lastPage});
    }
    void CancelLogin() override { calls.push_back({Request::LoginCancel}); }

    int Count(Request::Kind kind) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [kind](const Request& r) { return r.kind == kind; }));
    }

    std::vector<Request> calls;
};
