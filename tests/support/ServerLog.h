#pragma once

#include <QString>

#include <functional>

// The fetch server's log as it writes it on request (CDTWriteLog) into its home.
struct ServerLog {
    // Written whole and after the request: the file holds the line the server logged on
    // hearing it. Only a complete log can show that something did not happen.
    bool complete = false;
    QString text;
};

// Removes an old log, calls `ask` (which sends the request) and reads the new log once it is
// there, serving events while it waits. The server renames the log into place when it is
// written, so a file that exists is never half written.
ServerLog RequestServerLog(const QString& home, const std::function<void()>& ask,
                           int timeoutMs = 15000);
