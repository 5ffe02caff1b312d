/*
 * Starts login and reply requests on the navigating loader, handles their documents when
 * BrowserPageDone passes them on, and runs the version check. A login needs two documents: on the
 * first the form is filled and submitted, and AwaitNext and busy are set so the next document
 * returns. On that next document ReadLoginAnswer reads the outcome. The verification picture lives
 * in engine state and is sent with each login answer. The version check carries the server's own
 * version in its task, and VersionPageDone compares the maker's table against it.
 */
#include "server/engine/LoginReply.h"

#include "common/Log.h"
#include "common/Settings.h"
#include "server/engine/OnDemandPages.h"
#include "server/engine/VersionCheck.h"
#include "server/fetch/WebpageInfo.h"
#include "server/fetch/forms/LoginForm.h"
#include "server/fetch/forms/ReplyForm.h"
#include "server/fetch/forms/VersionTable.h"
#include "store/Catalogue.h"

namespace {
// The version request's task type: anything but a picture.
constexpr int kVersionTaskType = 11;
} // namespace

void StartLogin(const EngineContext& engine, const QString& userName, const QString& password,
                const QString& verifyCode) {
    PageTask task;
    task.type = TaskLogin;
    task.SetLogin(userName, password, verifyCode);
    engine.queues.QueueBrowse(QStringLiteral("http://") + Hosts().forumPassport +
                                  QStringLiteral("/login"),
                              task, BindHandler(engine, BrowserPageDone), true);
}

void AnswerLogin(const EngineContext& engine, bool loggedIn, const QString& message) {
    // The picture sent is whatever the holder has now. LoginPageDone clears it before each fresh
    // form submission, and ReadLoginAnswer is given the holder.
    engine.reader.LoginAnswered(loggedIn, message, engine.state.verificationPicture.Get());
}

void LoginPageDone(const EngineContext& engine, WebpageInfo& request, bool& busy) {
    // A page that already shows a logged-in session is answered as a success, whether or not a
    // form was sent.
    if (IsLoggedIn(request.Document)) {
        Log(QStringLiteral("登录成功"));
        AnswerLogin(engine, true, QStringLiteral("登录成功！"));
        return;
    }
    QString message;
    if (!request.AwaitNext) {
        // A fresh login on this page: fill the form and wait for the page that answers it.
        engine.state.verificationPicture.Clear();
        LoginFormElements form;
        if (!FindLoginForm(request.Document, &form) || !SubmitLogin(request, form)) {
            message = kLoginParseFailedMessage;
        } else {
            request.AwaitNext = true;
            busy = true;
        }
    } else {
        ReadLoginAnswer(request, request.Document, engine.state.verificationPicture, &message,
                        &busy);
    }
    // An empty message means no outcome is known yet, because the form was just submitted or
    // ReadLoginAnswer set no message. In that case the reader is not answered.
    if (message.isEmpty())
        return;
    Log(message);
    AnswerLogin(engine, false, message);
}

void StartReply(const EngineContext& engine, int focusPageNo, const QString& text) {
    FollowRecord row;
    // The follow is read from the catalogue, not from the in-memory list. An unknown follow number
    // queues nothing, and the reader gets no answer.
    if (!ReadFollowedThread(focusPageNo, row))
        return;
    PageTask task;
    task.type = TaskReply;
    task.followNumber = row.focusPageNo;
    task.databaseFile = row.dbFileName;
    task.SetReplyText(text);
    engine.queues.QueueBrowse(row.webpageUrl, task, BindHandler(engine, BrowserPageDone), true);
}

void ReplyPageDone(const EngineContext& engine, WebpageInfo& request, bool&) {
    engine.reader.ReplyAnswered(request.task.followNumber, PostReply(request, request.Document));
}

QString VersionPageAddress() {
    return QStringLiteral("http://") + Hosts().makerSite +
           QStringLiteral("/Quillmere/SoftVer.html");
}

void QueueVersionCheck(const EngineContext& engine) {
    PageTask task;
    task.type = kVersionTaskType;
    task.SetVersionText(kServerVersion);
    engine.queues.QueueDownload(VersionPageAddress(), task, BindHandler(engine, VersionPageDone),
                                true);
}

void VersionPageDone(const EngineContext& engine, WebpageInfo& request, bool&, bool) {
    QList<VersionRow> rows;
    if (!ReadVersionTable(request.Document, &rows))
        return;
    VersionRow row;
    if (FindUpdate(rows, request.task.VersionText(), &row)) {
        if (row.cells[2] == QStringLiteral("必须"))
            engine.state.versionState = VersionMandatory;
        engine.reader.UpdateFound(row);
    }
    // Only Pending becomes Done, so a VersionMandatory set just above stays. Example: when a
    // mandatory row is found the state is VersionMandatory, and the exchange fails and leaves it.
    // When no update is found, Pending becomes Done. A table that cannot be read returns earlier
    // and leaves the state unchanged.
    int pending = VersionPending;
    engine.state.versionState.compare_exchange_strong(pending, VersionDone);
}
