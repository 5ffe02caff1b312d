#pragma once

#include "server/parse/ParsedPageInfo.h"
#include "server/parse/engines/EngineAddress.h"

#include <QString>

// Used by the engines' parsers only.

// The first, previous, next and last page addresses of `info` from its page numbers and the
// thread's canonical address; all empty when that address is not recognised.
void FillPageAddresses(const QString& threadAddress, int postsPerPage, ParsedPageInfo* info);

// The canonical address of a thread address of `engine`; empty for any other address.
QString CanonicalOf(const QString& address, ForumEngine engine);
