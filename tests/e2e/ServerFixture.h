#pragma once

#include "tests/e2e/StandInReader.h"
#include "tests/e2e/TestProcesses.h"
#include "tests/support/ServerLog.h"
#include "tests/support/TempHome.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// One post as the sample forum's control pages list it.
struct ForumPost {
    int page = 0;
    QString author;
    QString time;
    QString content;
};

QList<ForumPost> ForumPostsOf(const QJsonArray& posts);

// The real fetch server and the sample forum in a temporary home, driven by a stand-in reader.
// The forum starts with the fixture; a test (or a derived fixture's SetUp) starts the server.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // A failed test shows the end of the server's log, which says what the server did.
    void TearDown() override;

    // Flags of the sample forum for the tests of a fixture.
    virtual QStringList forumFlags() const { return {}; }

    // Starts the server once the stand-in reader listens, as the reader does it. Each ini line
    // is "section/key/value"; a guard interval other than 0 replaces the guard's five minutes.
    void startServer(const QStringList& iniLines = {}, int guardIntervalMs = 0);

    // The server's log as it writes it on the reader's request; a check of what it lacks
    // asserts `complete` first.
    ServerLog serverLog();

    // The follow answer for a follow request; `from` receives where the wait began.
    const StandInReader::Received* follow(const QString& address, const QString& label = {},
                                          qsizetype* from = nullptr, int timeoutMs = 30000);
    static int answerResult(const StandInReader::Received* r);
    static QString answerText(const StandInReader::Received* r);
    static int answerFollow(const StandInReader::Received* r);

    TempHome home;
    std::unique_ptr<DemoForumProcess> forum;
    std::unique_ptr<StandInReader> reader;
    std::unique_ptr<ServerProcess> server;
};
