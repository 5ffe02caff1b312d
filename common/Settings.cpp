/*
 * Reads and writes the program's settings in one INI file, and caches the forum's host names from
 * that file for every thread. Each read or write opens the file afresh through IniFile, so a value
 * written is seen by the next read. The hosts are loaded lazily under a mutex on the first Hosts
 * call. ReloadHosts swaps in a fresh copy but keeps every earlier copy alive, so a reference that
 * Hosts handed out never dangles.
 */
#include "common/Settings.h"

#include "common/IniFile.h"
#include "common/ProgramDirectory.h"
#include "common/Utilities.h"

#include <memory>
#include <mutex>

// An absolute name (leading slash) is used as given; any other name is joined to the program
// directory, e.g. "x.ini" becomes the program directory joined with "x.ini".
QString SettingsFilePath(const QString& fileName) {
    if (fileName.startsWith(QLatin1Char('/')))
        return fileName;
    return JoinPath(ProgramDirectory(), fileName);
}

// A new IniFile is made on each call and no value is cached, so a change made to the file on disk
// is read at once.
int ReadSettingInt(const QString& section, const QString& key, int defaultValue) {
    return IniFile(SettingsFilePath()).ReadInt(section, key, defaultValue);
}

QString ReadSettingText(const QString& section, const QString& key, const QString& defaultValue) {
    return IniFile(SettingsFilePath()).ReadText(section, key, defaultValue);
}

bool WriteSettingText(const QString& section, const QString& key, const QString& value) {
    return IniFile(SettingsFilePath()).WriteText(section, key, value);
}

namespace {

// The forum's hosts as the settings file names them: read once, shared by every thread;
// replaced only by ReloadHosts (tests that write their own).
std::mutex hostsMutex;
// A function-local static is built on first use, so the order in which static objects across files
// are initialised does not matter; callers hold hostsMutex around every use.
std::shared_ptr<const ForumHosts>& hostsValue() {
    static std::shared_ptr<const ForumHosts> value;
    return value;
}

// Each host falls back to its built-in default when the Hosts section or its key is missing. The
// copy is built mutable but published as const, so it is never changed once shared.
std::shared_ptr<const ForumHosts> loadHosts() {
    const IniFile ini(SettingsFilePath());
    const QString section = QStringLiteral("Hosts");
    auto h = std::make_shared<ForumHosts>();
    h->forumWww =
        ini.ReadText(section, QStringLiteral("ForumWwwHost"), QStringLiteral("www.tianya.cn"));
    h->forumBare =
        ini.ReadText(section, QStringLiteral("ForumBareHost"), QStringLiteral("tianya.cn"));
    h->forumBbs =
        ini.ReadText(section, QStringLiteral("ForumBbsHost"), QStringLiteral("bbs.tianya.cn"));
    h->forumCity =
        ini.ReadText(section, QStringLiteral("ForumCityHost"), QStringLiteral("city.tianya.cn"));
    h->forumPassport = ini.ReadText(section, QStringLiteral("ForumPassportHost"),
                                    QStringLiteral("passport.tianya.cn"));
    h->forumFocus =
        ini.ReadText(section, QStringLiteral("ForumFocusHost"), QStringLiteral("focus.tianya.cn"));
    h->makerSite = ini.ReadText(section, QStringLiteral("MakerSiteHost"),
                                QStringLiteral("www.quillmere.example"));
    h->discountSite = ini.ReadText(section, QStringLiteral("DiscountSiteHost"),
                                   QStringLiteral("deals.quillmere.example"));
    h->supportMail = ini.ReadText(section, QStringLiteral("SupportMailAddress"),
                                  QStringLiteral("support@quillmere.example"));
    return h;
}

} // namespace

const ForumHosts& Hosts() {
    // The lock also covers the first load, so two threads racing here load the hosts only once.
    std::lock_guard lock(hostsMutex);
    auto& value = hostsValue();
    if (!value)
        value = loadHosts();
    // Reloads keep the old value alive in this static list so references stay valid.
    return *value;
}

void ReloadHosts() {
    std::lock_guard lock(hostsMutex);
    // This list is never emptied: each reload keeps one more copy alive until the program ends,
    // which is the cost of handing out plain references.
    static std::vector<std::shared_ptr<const ForumHosts>> retired;
    if (hostsValue())
        retired.push_back(hostsValue());
    hostsValue() = loadHosts();
}
