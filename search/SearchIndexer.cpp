/*
 * Runs one worker thread that drains a queue of stored pages under one mutex: PageStored appends
 * and wakes it, the worker takes a batch of the front page's follow and file and indexes it with
 * the lock released, and Flush waits on idle_ until the queue is empty and no batch is running.
 * The destructor sets stopping_ with a deadline, then joins the thread.
 */
#include "search/SearchIndexer.h"

#include "common/Log.h"
#include "search/SearchIndex.h"

#include <QList>

SearchIndexer::SearchIndexer() {
    // Started in the body, so every member the worker reads is already constructed.
    thread_ = std::thread([this] { Run(); });
}

SearchIndexer::~SearchIndexer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Checked only between batches, so a batch begun just before the deadline still finishes;
        // whatever is queued after it is dropped.
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinishWaitMs);
    }
    wake_.notify_all();
    thread_.join();
}

void SearchIndexer::PageStored(int focusPageNo, const QString& dbFile, int pageNo) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Page{focusPageNo, dbFile, pageNo});
    }
    wake_.notify_one();
}

void SearchIndexer::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SearchIndexer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Reached with an empty queue, or when stopping past the deadline; idle_ is notified so a
        // waiting Flush returns.
        if (queue_.empty() || (stopping_ && std::chrono::steady_clock::now() >= deadline_)) {
            if (!queue_.empty())
                Log(QStringLiteral("search index: %1 stored pages left for the reader to index")
                        .arg(queue_.size()),
                    LogWarn);
            queue_.clear();
            idle_.notify_all();
            if (stopping_)
                return;
            continue;
        }
        // Pages queued for the follow at the front, a batch in one transaction.
        const Page first = queue_.front();
        QList<int> pages;
        for (auto it = queue_.begin(); it != queue_.end() && pages.size() < kPagesPerBatch;) {
            // Only the front entry's follow and file join the batch, others keep their places;
            // duplicates are erased but indexed once. Example: queue
            // (5,a,1),(7,b,1),(5,a,1),(5,a,2) gives pages [1,2] and leaves (7,b,1).
            if (it->focusPageNo == first.focusPageNo && it->dbFile == first.dbFile) {
                if (!pages.contains(it->pageNo))
                    pages.append(it->pageNo);
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        // Keeps Flush waiting while the batch runs, since the queue may already be empty.
        busy_ = true;
        // Unlocked so PageStored only waits for the queue, not for the index transaction.
        lock.unlock();
        if (!IndexStoredPages(first.focusPageNo, first.dbFile, pages))
            Log(QStringLiteral("search index: pages of follow %1 not indexed")
                    .arg(first.focusPageNo),
                LogWarn);
        lock.lock();
        busy_ = false;
        if (queue_.empty())
            idle_.notify_all();
    }
}
