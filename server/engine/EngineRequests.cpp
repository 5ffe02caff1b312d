/*
 * Each request is served by handing the stored EngineContext to the free workflow function of the
 * same purpose. Exit runs the action set later, if there is one. CancelLogin only raises the
 * shared flag.
 */
#include "server/engine/EngineRequests.h"

#include "common/Log.h"
#include "server/engine/FollowWorkflow.h"
#include "server/engine/LoginReply.h"
#include "server/engine/OnDemandPages.h"
#include "server/engine/PageWalk.h"

void EngineRequests::Exit() {
    // Until SetExitAction has been called, an exit command does nothing.
    if (exit_)
        exit_();
}

void EngineRequests::Follow(const QString& address, const QString& label) {
    StartFollow(engine_, address, label);
}

void EngineRequests::Login(const QString& userName, const QString& password,
                           const QString& verifyCode) {
    StartLogin(engine_, userName, password, verifyCode);
}

void EngineRequests::CancelLogin() {
    // No workflow is called here; the cancel is only the shared atomic flag.
    engine_.state.loginCancel = 1;
}

void EngineRequests::Reply(int focusPageNo, const QString& text) {
    StartReply(engine_, focusPageNo, text);
}

void EngineRequests::Refresh(int focusPageNo) {
    RefreshOne(engine_, focusPageNo);
}

// The :: prefix is needed because the free function has the member's name, and an unqualified call
// would pick the member.
void EngineRequests::FetchChosenPage(int focusPageNo, int wantedPage, int wantedAgain) {
    ::FetchChosenPage(engine_, focusPageNo, wantedPage, wantedAgain);
}

void EngineRequests::NeedLaterPages(int focusPageNo, int firstPage, int lastPage) {
    // Later and earlier pages share one function; only the task type tells the direction.
    FetchNeededPages(engine_, TaskLaterPages, focusPageNo, firstPage, lastPage);
}

void EngineRequests::NeedEarlierPages(int focusPageNo, int firstPage, int lastPage) {
    FetchNeededPages(engine_, TaskEarlierPages, focusPageNo, firstPage, lastPage);
}

void EngineRequests::FetchThreadPictures(int focusPageNo) {
    ::FetchThreadPictures(engine_, focusPageNo);
}

void EngineRequests::PrioritisePictures(int focusPageNo, int firstPage, int lastPage) {
    ::PrioritisePictures(engine_, focusPageNo, firstPage, lastPage);
}

void EngineRequests::WriteLog() {
    // The same file the dialog's log button writes.
    WriteLogFile(QStringLiteral("SvrLog.txt"));
}
