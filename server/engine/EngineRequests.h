/*
 * Implements the reader's request interface on top of the engine workflows. It keeps its own copy
 * of EngineContext, whose members are references to the runtime's parts, and an exit action that
 * starts out empty. The program must call SetExitAction once its main window exists, or CDTAppExit
 * is ignored.
 */
#pragma once

#include "server/engine/EngineContext.h"
#include "server/engine/ReaderRequests.h"

#include <functional>

// The reader's requests served by the engine's workflows.
class EngineRequests : public ReaderRequests {
public:
    // Only the references are copied, so the parts they refer to must outlive this object.
    explicit EngineRequests(const EngineContext& engine) : engine_(engine) {}

    // What CDTAppExit does: set by the program once its main window exists.
    void SetExitAction(std::function<void()> exit) { exit_ = std::move(exit); }

    void Exit() override;
    void Follow(const QString& address, const QString& label) override;
    void Login(const QString& userName, const QString& password,
               const QString& verifyCode) override;
    void CancelLogin() override;
    void Reply(int focusPageNo, const QString& text) override;
    void Refresh(int focusPageNo) override;
    void FetchChosenPage(int focusPageNo, int wantedPage, int wantedAgain) override;
    void NeedLaterPages(int focusPageNo, int firstPage, int lastPage) override;
    void NeedEarlierPages(int focusPageNo, int firstPage, int lastPage) override;
    void FetchThreadPictures(int focusPageNo) override;
    void PrioritisePictures(int focusPageNo, int firstPage, int lastPage) override;
    void WriteLog() override;

private:
    EngineContext engine_;
    // Stays empty until SetExitAction is called; Exit checks it before calling.
    std::function<void()> exit_;
};
