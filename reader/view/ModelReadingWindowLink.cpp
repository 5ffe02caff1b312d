/*
 * Connects a reading window to the reading model of one thread, the one at focusPageNo_, through
 * the registry. Each call looks the model up again. When there is none, the getters return false
 * or 0 and the setters do nothing, as the null base does. Only RequestReadOperation tries to open
 * a missing model.
 */
#include "reader/view/ModelReadingWindowLink.h"

#include "reader/model/ReadingModelRegistry.h"
#include "reader/reading/SomeBodyRules.h"
#include "reader/view/CSetSomeBodyDlg.h"

ModelReadingWindowLink::ModelReadingWindowLink(ReadingModelRegistry& models, int focusPageNo,
                                               ServerRequestSink* requests)
    : NullReadingWindowLink(requests), models_(models), focusPageNo_(focusPageNo) {}

int ModelReadingWindowLink::RequestReadOperation(ReadingObserver* window, int operation,
                                                 int value) {
    // A model that could not load (its thread file damaged, made anew since) is opened when
    // asked for again, and the window hears of it as of one opened before.
    if (!models_.FindReadingModel(focusPageNo_) && models_.OpenReadingModel(focusPageNo_))
        models_.AddModelObserver(focusPageNo_, window);
    return models_.RequestReadOperation(focusPageNo_, window, operation, value);
}

bool ModelReadingWindowLink::GetScreen(ShownScreen& screen) {
    const auto model = models_.FindReadingModel(focusPageNo_);
    if (!model)
        return false;
    model->GetScreen(screen);
    return true;
}

bool ModelReadingWindowLink::GetPageState(QList<int>& storedPages, int& startPage, int& endPage) {
    const auto model = models_.FindReadingModel(focusPageNo_);
    if (!model)
        return false;
    model->GetPageState(storedPages, startPage, endPage);
    return true;
}

int ModelReadingWindowLink::ModelViewMode() {
    const auto model = models_.FindReadingModel(focusPageNo_);
    return model ? model->GetViewMode() : 0;
}

void ModelReadingWindowLink::SetModelViewMode(int mode) {
    if (const auto model = models_.FindReadingModel(focusPageNo_))
        model->SetViewMode(mode);
}

void ModelReadingWindowLink::ReloadList(int focusPageNo, int listNo) {
    // Uses the focusPageNo argument, not focusPageNo_, so the model of another thread can be
    // reloaded.
    const auto model = models_.FindReadingModel(focusPageNo);
    if (!model)
        return;
    // The chosen and highlight lists both reload the chosen people. Any other list number does
    // nothing.
    switch (listNo) {
    case ChosenPeopleList:
    case HighlightPeopleList:
        model->ReloadChosenPeople();
        break;
    case BlockedPeopleList:
        model->ReloadBlockedPeople();
        break;
    case ChosenWordsList:
        model->ReloadChosenWords();
        break;
    default:
        break;
    }
}

bool ModelReadingWindowLink::RunListDialog(QWidget* parent, int mode, const QString& dbFile,
                                           const QString& starter, int focusPageNo) {
    // The dialog is given this link and runs modally, and the result is true only when it is
    // accepted.
    CSetSomeBodyDlg dialog(mode, dbFile, starter, focusPageNo, this, parent);
    return dialog.exec() == QDialog::Accepted;
}
