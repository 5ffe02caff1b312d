#pragma once

#include "server/parse/ParsedPageInfo.h"
#include "server/parse/PostRecord.h"
#include "server/parse/engines/EngineAddress.h"

#include <QList>
#include <QString>

// Used by the engines' parsers only.

// The first, previous, next and last page addresses of `info` from its page numbers and the
// thread's canonical address; all empty when that address is not recognised.
void FillPageAddresses(const QString& threadAddress, int postsPerPage, ParsedPageInfo* info);

// The canonical address of a thread address of `engine`; empty for any other address.
QString CanonicalOf(const QString& address, ForumEngine engine);

// Gives `record` a time no earlier post of its author on this page has, a second later at a
// time. The store keeps one post per page, time and author, and merges posts that share them;
// engines that show minutes only (Discuz!) would make two posts of one minute one post.
void KeepPostDistinct(const QList<PostRecord>& earlier, PostRecord* record);
