#pragma once

#include "server/engine/EngineContext.h"

#include <QString>

struct WebpageInfo;

// The reader's CDTLogin: the forum's login page in the navigating loader (type 10).
void StartLogin(const EngineContext& engine, const QString& userName, const QString& password,
                const QString& verifyCode);
// The reader's CDTReply: the thread's page in the navigating loader (type 12).
void StartReply(const EngineContext& engine, int focusPageNo, const QString& text);

// Called by BrowserPageDone for login and reply pages.
void LoginPageDone(const EngineContext& engine, WebpageInfo& request, bool& busy);
void ReplyPageDone(const EngineContext& engine, WebpageInfo& request, bool& busy);

// Tells the reader the login's outcome, with the verification picture when one was drawn.
void AnswerLogin(const EngineContext& engine, bool loggedIn, const QString& message);

// Version check: the maker's version page, read by VersionPageDone.
void QueueVersionCheck(const EngineContext& engine);
void VersionPageDone(const EngineContext& engine, WebpageInfo& request, bool& busy, bool timedOut);
QString VersionPageAddress();
