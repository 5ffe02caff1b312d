#pragma once

#include "server/engine/EngineContext.h"

#include <QString>

#include <functional>
#include <optional>

struct WebpageInfo;

// The reader's CDTAddFocusWebpage: loads the page, works from the thread's first page,
// creates the thread's database and catalogue row, answers, and starts the page walk.
// `label` starts the answer's text.
void StartFollow(const EngineContext& engine, const QString& address, const QString& label);

// The follow request's document handler (on a loader thread).
void FollowPageDone(const EngineContext& engine, WebpageInfo& request, bool& busy, bool timedOut);

// The end of every follow, on the thread's first page (`request.address` is the address to
// store): under the follow lock, refuses a thread already followed, asks `starter` for the
// thread's starter (nothing when the page cannot be parsed), creates the thread's database and
// catalogue row, then answers the reader and starts the page walk.
void CompleteFollow(const EngineContext& engine, WebpageInfo& request, const QString& title,
                    int pageCount, const std::function<std::optional<QString>()>& starter);

// Tells the reader the follow's outcome: the request's label followed by the message.
void AnswerFollow(const EngineContext& engine, const WebpageInfo& request, const QString& message,
                  int result);

// The answer texts.
inline const QString kFollowTimedOut = QStringLiteral("添加关注网页超时！");
inline const QString kFollowParseFailed = QStringLiteral("解析网页失败!");
inline const QString kFollowAlreadyFollowed = QStringLiteral("指定页已经设为关注!");
inline const QString kFollowCreateDbFailed = QStringLiteral("创建数据库文件失败!");
inline const QString kFollowSaveFailed = QStringLiteral("保存基本信息到数据库失败!");
inline const QString kFollowSucceeded = QStringLiteral("添加关注成功!");
