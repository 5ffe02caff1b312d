#pragma once

#include "server/parse/engines/EngineAddress.h"

#include <QByteArray>
#include <QString>

// A thread page of `engine` with `posts` posts, made from the test fixture of its default markup
// by repeating one of its posts (with ids of their own): the bytes as the engine serves them.
// For Discourse, the topic's JSON with its first 20 posts. Empty when the fixture is missing.
QByteArray EngineBenchPage(ForumEngine engine, int posts = 30);
// The address the page is parsed as.
QString EngineBenchAddress(ForumEngine engine);
