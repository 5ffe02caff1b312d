#include "tests/e2e/ServerFixture.h"

#include "common/IniFile.h"
#include "common/Settings.h"

#include <QJsonObject>

#include <algorithm>
#include <iostream>

// Keys missing from a post read as 0 or an empty string, by QJsonValue's defaults.
QList<ForumPost> ForumPostsOf(const QJsonArray& posts) {
    QList<ForumPost> list;
    for (const QJsonValue& value : posts) {
        const QJsonObject p = value.toObject();
        list.append({p.value(QStringLiteral("page")).toInt(),
                     p.value(QStringLiteral("author")).toString(),
                     p.value(QStringLiteral("time")).toString(),
                     p.value(QStringLiteral("content")).toString()});
    }
    return list;
}

void ServerFixture::SetUp() {
    forum = std::make_unique<DemoForumProcess>(home.File(QStringLiteral("Quillmere.ini")),
                                               forumFlags());
    ASSERT_TRUE(forum->Ready());
    ReloadHosts();
}

void ServerFixture::TearDown() {
    // The log can only be asked for through the reader from a server that exists, so a passing
    // test or one that never started the server prints nothing.
    if (!HasFailure() || !reader || !server)
        return;
    if (!server->Running()) {
        std::cerr << "--- the server is not running\n";
        return;
    }
    const QStringList lines = serverLog().text.split(QLatin1Char('\n'));
    std::cerr << "--- end of the server's log\n";
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 60); i < lines.size(); ++i)
        std::cerr << lines[i].toStdString() << '\n';
}

void ServerFixture::startServer(const QStringList& iniLines, int guardIntervalMs) {
    for (const QString& line : iniLines) {
        // Exactly three parts are required, so a value may not contain '/'.
        const QStringList parts = line.split(QLatin1Char('/'));
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        IniFile(home.File(QStringLiteral("Quillmere.ini"))).WriteText(parts[0], parts[1], parts[2]);
    }
    reader = std::make_unique<StandInReader>();
    ASSERT_TRUE(reader->Listening());
    // The variable is set only around Start so the server inherits it and later processes do not.
    if (guardIntervalMs > 0)
        qputenv("QUILLMERE_GUARD_INTERVAL_MS", QByteArray::number(guardIntervalMs));
    server = std::make_unique<ServerProcess>(home.Path());
    const bool started = server->Start();
    qunsetenv("QUILLMERE_GUARD_INTERVAL_MS");
    ASSERT_TRUE(started);
    // Up to 20 seconds for the server's running notice.
    ASSERT_NE(reader->WaitFor(CDTSvrRun, 20000), nullptr);
}

ServerLog ServerFixture::serverLog() {
    return RequestServerLog(home.Path(), [&] { reader->Send(MakeSmall(CDTWriteLog)); });
}

const StandInReader::Received* ServerFixture::follow(const QString& address, const QString& label,
                                                     qsizetype* from, int timeoutMs) {
    // Taking the count before sending keeps an answer to an earlier follow from matching.
    const qsizetype start = reader->All().size();
    if (from)
        *from = start;
    reader->Follow(address, label);
    return reader->WaitFor(CDTAddFocusWebpage, timeoutMs, {}, start);
}

int ServerFixture::answerResult(const StandInReader::Received* r) {
    return FromLarge<AddFocusAnswer>(r->record).result.Get();
}

QString ServerFixture::answerText(const StandInReader::Received* r) {
    return FromLarge<AddFocusAnswer>(r->record).message.Get();
}

int ServerFixture::answerFollow(const StandInReader::Received* r) {
    return FromLarge<AddFocusAnswer>(r->record).focusPageNo.Get();
}
