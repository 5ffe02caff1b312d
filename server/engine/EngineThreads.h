#pragma once

#include "server/engine/EngineContext.h"
#include "server/fetch/PageTask.h"
#include "server/parse/engines/EngineAddress.h"

#include <QString>
#include <functional>
#include <optional>

// Threads of other forum engines (Discuz! X, XenForo 2, phpBB 3, Discourse) go through the same
// follow, walk and refresh as the forum's threads; only their pages are fetched and read
// differently: downloaded as plain bytes and handed to the engine's parser, never loaded into a
// document of the forum's.

// The engine thread an address names, when the forum's own layouts do not claim it. A page of a
// followed Discourse thread is stored as its topic's address with "?page=N".
std::optional<EngineThreadAddress> EngineThreadOf(const QString& address);

// Follows the thread an engine address names; answers the reader as the forum's follow does.
void StartEngineFollow(const EngineContext& engine, const EngineThreadAddress& thread,
                       const QString& address, const QString& label);

// Queues an engine page of a followed thread for the walk; `ended` runs once when the request
// (with its Discourse second step) has been walked or lost.
void QueueEngineWalk(const EngineContext& engine, const QString& address, const PageTask& task,
                     bool atFront, std::function<void(const QString& db)> ended);

// The reader's chosen page of a followed engine thread (type 6), answered as the forum's.
void FetchEngineChosenPage(const EngineContext& engine, const QString& threadAddress,
                           const PageTask& task);

// What the user is told about an engine page that is no thread page.
QString EnginePageProblemMessage(ForumEngine engine, const QByteArray& bytes);
