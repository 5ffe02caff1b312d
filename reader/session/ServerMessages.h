#pragma once

#include <QString>

// A message the server sent for the user (a follow's, a login's or a reply's answer), in the
// interface's language. The server speaks Chinese only; its fixed texts are translated here
// (after the thread's label that a follow's answer starts with), a notice quoted from a forum
// keeps the forum's words after a translated lead, and anything else (the forum's own answers)
// is shown as it came.
QString ShownServerMessage(const QString& message);
