#pragma once

#include "store/Catalogue.h"
#include "store/ThreadRecords.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// What one desktop notice tells: a followed thread whose starter (or, read in "只看某些人",
// whose chosen people) posted since the last look.
struct NewPostNotice {
    int followNo = 0;
    QString title;
    QStringList authors; // who posted, in the order of their first new post
    int count = 0;
    ThreadPost first;     // the first new post, without its content
    QString firstLine;    // the first line of its content, plain text
    int otherFollows = 0; // further follows with such posts in the same pass
};
Q_DECLARE_METATYPE(NewPostNotice)

// Whether a follow's notices are on: its own switch once the user set it, else on for a
// permanent follow and off for temporary reading.
bool FollowNoticesOn(const FollowRecord& follow);

// The first line of a post that has any text, trimmed and cut to `maxChars` characters.
QString FirstLineOf(const QString& content, int maxChars = 80);

// Decides when the server's stored pages are worth a desktop notice. It hears every stored
// page and refresh end the reader receives, and at the end of a pass (a refresh's end, or the
// stream of stored pages gone quiet) looks at each follow that stored pages: the posts after
// the last one it knew, counted for the starter (or the chosen people), become one notice for
// the whole pass. What is stored before `Start`, by a new follow's first walk (until its
// stored pages reach the page count it was followed with) or while the reader fills pages it
// asked for, is taken as known without a notice. No widgets; the reader shows the notice.
class NewPostWatch : public QObject {
    Q_OBJECT
public:
    // Long enough for the pages of one refresh pass to arrive one after the other.
    static constexpr int kQuietMs = 8000;
    // A pass that never goes quiet still ends here.
    static constexpr int kLongestPassMs = 60000;
    // Pages the reader asked for are the reader's until answered, at most this long.
    static constexpr int kReaderAskMs = 120000;

    explicit NewPostWatch(QObject* parent = nullptr);

    // The settings' switch for all follows; off, passes still move on without notices.
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    void SetQuietMs(int ms) { quiet_.setInterval(ms); }

    // Takes every follow's stored posts as known. Runs before the server can store anything.
    void Start();

    // What the reader receives from the server.
    void OnPageStored(int followNo, int page);
    void OnRefreshDone(int followNo);
    // The reader asked the server for pages of a follow, and the answer came.
    void OnReaderAsked(int followNo);
    void OnReaderAnswered(int followNo);

    // Ends the pass now: looks at every follow that stored pages since the last look.
    void CheckPass();

    // True once a follow's first walk is over, so its new posts can make a notice.
    bool Settled(int followNo) const;
    // True while stored pages wait for the end of their pass.
    bool Pending() const { return !dirty_.isEmpty(); }

signals:
    // At most one per pass.
    void noticeDue(const NewPostNotice& notice);
    // Every pass, after its notice if any; `noticed` tells whether there was one.
    void passChecked(bool noticed);

private:
    struct Known {
        bool hasMark = false;
        ThreadPost mark; // the last post looked at, in stored order
        bool settled = false;
        QElapsedTimer askedAt; // valid while the reader's own request is open
    };

    // The new posts worth a notice since the mark (none while unsettled); moves the mark on.
    bool Examine(int followNo, NewPostNotice& notice);
    // The newest stored post, in stored order; false when none is stored.
    static bool LastPost(const QString& dbFile, ThreadPost& last);

    QHash<int, Known> known_;
    QList<int> dirty_;
    QTimer quiet_;
    QTimer longest_;
    bool enabled_ = true;
};
