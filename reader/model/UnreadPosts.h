#pragma once

#include "store/ThreadDatabase.h"
#include "store/ThreadRecords.h"

#include <QString>

// What is new in one followed thread since the user last read it: the posts after the last
// one the saved screen covered, counted in the saved reading mode. Worked out from the thread
// file alone, so the follow list and the terminal tool need no reading model for it.
struct UnreadPosts {
    int count = 0;
    ThreadPost first; // the first unread post; page 0 when there is none
    int viewMode = 0; // the mode counted in (meaningless while never read)
    bool everRead = false;
};

// False when the thread file fails after its position was read. A thread never read (or whose
// position cannot be read) counts nothing: its first walk is not news. Where the file keeps no read
// end (saved before there was one), the screen that begins at the saved post is taken as read.
bool CountUnreadPosts(const QString& dbFile, const QString& starter, UnreadPosts& unread);
// The same from an overview of the file just read (`ReadThreadOverview`, given
// `UnreadCountChoice` of the same starter): further access to the file only in the word
// filter's mode (the posts' text), for a file without a read end, and for the first unread post
// when it is on a page after the read end's (that page's keys).
bool CountUnreadPosts(const QString& dbFile, const QString& starter, const ThreadOverview& overview,
                      UnreadPosts& unread);

// Whose posts the unread count of a thread with this starter takes, for `ReadThreadOverview`:
// the reading mode's filter where it looks at authors only.
CountChoice UnreadCountChoice(const QString& starter);

// True when post `a` comes after post `b` in stored order (page, then time, then author).
bool StoredAfter(int pageA, const QString& timeA, const QString& authorA, int pageB,
                 const QString& timeB, const QString& authorB);
