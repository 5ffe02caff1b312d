/*
 * Reads the reader's startup settings and keeps small shared state. It holds module switches that
 * default to on, a mutex-guarded list of hot recommendations handed out as copies, and the help
 * tip counters read from and written back to the HelpTip settings group.
 */
#include "reader/session/ReaderState.h"

#include "common/Settings.h"

#include <QDateTime>

void ReaderState::ReadSettings() {
    helpTips.Read();
    modules.Read();
}

void ModuleFlags::Read() {
    reply = ReadSettingInt(QStringLiteral("ModuleValid"), QStringLiteral("Reply"), 1);
    getImg = ReadSettingInt(QStringLiteral("ModuleValid"), QStringLiteral("GetImg"), 1);
}

void HotRecommendList::Append(const QList<HotRecommendItem>& items) {
    std::lock_guard lock(mutex_);
    items_.append(items);
}

QList<HotRecommendItem> HotRecommendList::Copy() const {
    std::lock_guard lock(mutex_);
    return items_;
}

int HotRecommendList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

void HotRecommendList::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
}

QString HelpTips::KeyOf(int counter) {
    static const char* const keys[kCount] = {"ClickToDown",     "ClickToRead", "TurnReadContent",
                                             "ChangeViewModel", "DelMyFocus",  "HelpDetail"};
    // counter must lie in 0 to kCount - 1, since it indexes the key table directly.
    return QString::fromLatin1(keys[counter]);
}

void HelpTips::Read() {
    for (int i = 0; i < kCount; ++i)
        values_[i] = ReadSettingInt(QStringLiteral("HelpTip"), KeyOf(i), 0);
    readAt_ = QDateTime::currentSecsSinceEpoch();
}

void HelpTips::Lower(Counter counter) {
    int& value = values_[counter];
    // A value of two or more drops to 1; anything lower drops to 0.
    value = value >= 2 ? 1 : 0;
}

void HelpTips::WriteZeros() const {
    // Only the counters at zero are written, as the text "0".
    for (int i = 0; i < kCount; ++i)
        if (values_[i] == 0)
            WriteSettingText(QStringLiteral("HelpTip"), KeyOf(i), QStringLiteral("0"));
}
