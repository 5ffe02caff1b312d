/*
 * Keeps one loaded reading model per follow number in a map guarded by `mutex_`, plus a list of
 * observers registered for all models. Most methods copy the models they need under the lock and
 * call them only after releasing it, so slow model work does not block other lookups.
 * `OpenReadingModel` loads outside the lock and checks again before storing, so of two concurrent
 * opens only the first stored model is kept. `RequestReadOperation` polls readiness before handing
 * the operation to a model worker thread.
 */
#include "reader/model/ReadingModelRegistry.h"

#include <chrono>
#include <thread>

namespace {

// How `RequestReadOperation` waits for a model that is not ready: 50 looks, 200 ms apart.
constexpr int kReadyLooks = 50;
constexpr auto kReadyPause = std::chrono::milliseconds(200);

} // namespace

ReadingModelRegistry::ReadingModelRegistry(ThreadRegistry* threads) : threads_(threads) {}

ReadingModelRegistry::~ReadingModelRegistry() {
    CloseAllReadingModels();
}

bool ReadingModelRegistry::OpenReadingModel(int followNo) {
    if (FindReadingModel(followNo))
        return true;
    // Loading happens before the lock is taken, so a slow database read does not stall lookups;
    // the check below handles a concurrent open.
    auto model = std::make_shared<ReadingModel>(followNo, threads_);
    if (!model->Load())
        return false;
    {
        std::lock_guard guard(mutex_);
        if (models_.count(followNo) != 0)
            return true; // opened meanwhile by another caller; this copy is dropped
        // The new model's lock is not shared yet, so taking it here cannot wait.
        for (ReadingObserver* observer : allModelObservers_)
            model->AddObserver(observer);
        models_.emplace(followNo, model);
    }
    // Called after the lock is released, because `NotifyOpened` reaches the observers at once on
    // this thread.
    model->NotifyOpened();
    return true;
}

std::shared_ptr<ReadingModel> ReadingModelRegistry::FindReadingModel(int followNo) const {
    std::lock_guard guard(mutex_);
    const auto it = models_.find(followNo);
    return it == models_.end() ? nullptr : it->second;
}

bool ReadingModelRegistry::GetFollowRecords(int followNo, QList<FollowRecord>& records) const {
    // Cleared first, so a false return always leaves an empty list.
    records.clear();
    QList<std::shared_ptr<ReadingModel>> models;
    {
        std::lock_guard guard(mutex_);
        // `std::map` iterates in ascending follow number, which gives the number order.
        for (const auto& [number, model] : models_)
            if (followNo == 0 || number == followNo)
                models.append(model);
    }
    for (const auto& model : models)
        records.append(model->GetFollowRecord());
    return !records.isEmpty();
}

void ReadingModelRegistry::AddModelObserver(int followNo, ReadingObserver* observer) {
    if (!observer)
        return;
    QList<std::shared_ptr<ReadingModel>> models;
    {
        std::lock_guard guard(mutex_);
        if (followNo == 0) {
            // Keeps an observer from appearing twice in the all-model list.
            if (!allModelObservers_.contains(observer))
                allModelObservers_.append(observer);
            for (const auto& entry : models_)
                models.append(entry.second);
        } else if (const auto it = models_.find(followNo); it != models_.end()) {
            models.append(it->second);
        }
    }
    for (const auto& model : models)
        model->AddObserver(observer);
}

void ReadingModelRegistry::RemoveModelObserver(int followNo, ReadingObserver* observer) {
    QList<std::shared_ptr<ReadingModel>> models;
    {
        std::lock_guard guard(mutex_);
        if (followNo == 0) {
            allModelObservers_.removeAll(observer);
            for (const auto& entry : models_)
                models.append(entry.second);
        } else if (const auto it = models_.find(followNo); it != models_.end()) {
            models.append(it->second);
        }
    }
    for (const auto& model : models)
        model->RemoveObserver(observer, followNo == 0);
}

int ReadingModelRegistry::RequestReadOperation(int followNo, ReadingObserver* window, int operation,
                                               int value) {
    std::shared_ptr<ReadingModel> model = FindReadingModel(followNo);
    if (!model)
        return 0;
    // `look` starts at 1, so the model is checked at most 50 times. At look 50 the call returns 0,
    // after 49 pauses of 200 ms, or 9.8 s.
    for (int look = 1; !model->IsReady(); ++look) {
        if (look >= kReadyLooks)
            return 0;
        std::this_thread::sleep_for(kReadyPause);
    }
    return model->StartReadOperation(window, operation, value) ? 1 : 0;
}

void ReadingModelRegistry::CloseAllReadingModels() {
    std::map<int, std::shared_ptr<ReadingModel>> models;
    {
        std::lock_guard guard(mutex_);
        // Swapping under the lock means later finds return null. The models are released by
        // `clear` outside the lock; a model still held elsewhere lives on until that holder drops
        // it.
        models.swap(models_);
    }
    // Each model waits for its worker threads as it goes, outside the registry's lock.
    models.clear();
}

QList<int> ReadingModelRegistry::FollowNumbers() const {
    std::lock_guard guard(mutex_);
    QList<int> numbers;
    for (const auto& entry : models_)
        numbers.append(entry.first);
    return numbers;
}
