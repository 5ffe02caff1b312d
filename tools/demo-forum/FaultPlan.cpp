/*
 * Decides which requests misbehave and how: the listed modes become fault kinds, and each
 * address's lower-cased form is hashed with the seed, so the same addresses fail in the same way
 * in every run with that seed.
 */
#include "tools/demo-forum/FaultPlan.h"

#include "tools/demo-forum/DemoRandom.h"

#include <QStringList>

// Each call replaces the previous list. "none" adds nothing, so "none" alone, like an empty
// string, leaves the plan inactive.
bool FaultPlan::SetModes(const QString& modes) {
    kinds_.clear();
    for (const QString& raw : modes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString mode = raw.trimmed().toLower();
        if (mode == QLatin1String("slow"))
            kinds_.push_back(FaultKind::Slow);
        else if (mode == QLatin1String("500"))
            kinds_.push_back(FaultKind::ServerError);
        else if (mode == QLatin1String("drop"))
            kinds_.push_back(FaultKind::Drop);
        else if (mode == QLatin1String("truncate"))
            kinds_.push_back(FaultKind::Truncate);
        else if (mode == QLatin1String("trickle"))
            kinds_.push_back(FaultKind::Trickle);
        else if (mode != QLatin1String("none"))
            return false;
    }
    return true;
}

FaultKind FaultPlan::Decide(const QString& hostAndPath) {
    if (kinds_.empty())
        return FaultKind::None;
    const QString key = hostAndPath.toLower();
    const uint64_t h = MixSeed(seed_, HashText(key));
    // The hash's last two decimal digits choose the address. With a share of 25, a remainder of 0
    // to 24 fails and 25 to 99 passes.
    if (static_cast<int>(h % 100) >= share_)
        return FaultKind::None;
    if (firstHits_ > 0) {
        std::lock_guard lock(mutex_);
        // Only chosen addresses are counted, under the mutex because handler threads call this at
        // the same time. With firstHits 2, the third request passes.
        if (++hits_[key] > firstHits_)
            return FaultKind::None;
    }
    // The digits above those pick the kind, so an address keeps the same kind on every failing
    // hit.
    return kinds_[(h / 100) % kinds_.size()];
}
