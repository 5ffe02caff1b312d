#pragma once

#include "server/parse/engines/EngineAddress.h"

#include <QByteArray>
#include <QString>

// What a page an engine served is, so that a page that is no thread page is reported to the
// user as what it is and nothing is stored from it.
enum class EnginePageKind {
    Thread,       // a thread page of the engine
    LoginWall,    // the engine asks the visitor to log in first
    BrowserCheck, // a protection service's check of the browser stands in for the page
    Notice,       // the engine's own message: no such thread, no permission, forum closed
    Other,        // none of these
};

struct EnginePageVerdict {
    EnginePageKind kind = EnginePageKind::Other;
    // The engine's message in its own words, when it gave one (for Notice and LoginWall).
    QString message;
};

// Tells the kind of a page `engine` served; `bytes` as downloaded (Discourse: its JSON answer).
EnginePageVerdict ClassifyEnginePage(ForumEngine engine, const QByteArray& bytes);
