/*
 * Wraps the reading model registry for the follow list: it opens, finds and queries one model per
 * follow and passes stored-page reports on. It registers as an observer at construction and turns
 * the models' `UM_READ_OPENED` and `UM_READ_NEW_PAGES` events into Qt signals. `observing_`
 * records whether it is still registered, so `CloseAll` and the destructor unregister at most
 * once.
 */
#include "reader/model/FollowModels.h"

#include "reader/model/ReadingModelRegistry.h"

FollowModels::FollowModels(ReadingModelRegistry& registry, QObject* parent)
    : QObject(parent), registry_(registry) {
    // Registered under 0 with the registry as soon as it exists, so no model's events are missed.
    registry_.AddModelObserver(0, this);
    observing_ = true;
}

FollowModels::~FollowModels() {
    StopReadingEvents();
    if (observing_)
        registry_.RemoveModelObserver(0, this);
}

void FollowModels::Open(int followNo) {
    registry_.OpenReadingModel(followNo);
}

bool FollowModels::Exists(int followNo) const {
    return registry_.FindReadingModel(followNo) != nullptr;
}

QList<int> FollowModels::StoredPages(int followNo) const {
    QList<int> pages;
    if (const auto model = registry_.FindReadingModel(followNo))
        model->GetStoredPages(pages);
    return pages;
}

bool FollowModels::Record(int followNo, FollowRecord& record) const {
    QList<FollowRecord> records;
    // Follow numbers of 0 or below are refused without asking the registry; on success only the
    // first record returned is used.
    if (followNo <= 0 || !registry_.GetFollowRecords(followNo, records))
        return false;
    record = records.first();
    return true;
}

void FollowModels::NewPagesStored(int followNo, int page) {
    if (const auto model = registry_.FindReadingModel(followNo))
        model->OnNewPagesStored(page);
}

// The observer is removed before the models close; clearing `observing_` keeps the destructor from
// removing it a second time.
void FollowModels::CloseAll() {
    if (observing_) {
        registry_.RemoveModelObserver(0, this);
        observing_ = false;
    }
    registry_.CloseAllReadingModels();
}

// Only these two messages become signals; the follow number travels in `WParam` and the newest
// page in `LParam`.
void FollowModels::OnReadingEvent(const ReadingEvent& event) {
    if (event.Message() == UM_READ_OPENED)
        emit opened(event.WParam());
    else if (event.Message() == UM_READ_NEW_PAGES)
        emit newPages(event.WParam(), event.LParam());
}
