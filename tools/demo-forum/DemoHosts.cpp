#include "tools/demo-forum/DemoHosts.h"

#include "common/IniFile.h"

namespace {

// One table row, pairing a host with its name without port.
struct HostRow {
    DemoHost host;
    const char* name;
};

const HostRow kHosts[] = {
    {DemoHost::Bare, "forum.localhost"},
    {DemoHost::Www, "www.forum.localhost"},
    {DemoHost::Bbs, "bbs.forum.localhost"},
    {DemoHost::City, "city.forum.localhost"},
    {DemoHost::Passport, "passport.forum.localhost"},
    {DemoHost::Focus, "focus.forum.localhost"},
    {DemoHost::Picture, "img.forum.localhost"},
    {DemoHost::Maker, "www.quillmere.localhost"},
    {DemoHost::Discount, "zhe.quillmere.localhost"},
    {DemoHost::Discuz, "discuz.localhost"},
    {DemoHost::XenForo, "xenforo.localhost"},
    {DemoHost::Phpbb, "phpbb.localhost"},
    {DemoHost::Discourse, "discourse.localhost"},
};

} // namespace

// Linear scan of kHosts. A value with no row, such as DemoHost::Unknown, yields an empty string.
QString DemoHostName(DemoHost host) {
    for (const HostRow& row : kHosts)
        if (row.host == host)
            return QString::fromLatin1(row.name);
    return {};
}

DemoHosts::DemoHosts(int port) : port_(port) {}

QString DemoHosts::HostWithPort(DemoHost host) const {
    return DemoHostName(host) + QLatin1Char(':') + QString::number(port_);
}

QString DemoHosts::Origin(DemoHost host) const {
    return QStringLiteral("http://") + HostWithPort(host);
}

DemoHost DemoHosts::FromHeader(const QString& hostHeader) {
    QString name = hostHeader.trimmed().toLower();
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    // A bracketed literal such as "[::1]:80" holds colons that are not a port separator, so
    // nothing is cut when ']' appears; such a header then matches no row and gives Unknown.
    if (colon >= 0 && !name.contains(QLatin1Char(']')))
        name.truncate(colon);
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    for (const HostRow& row : kHosts)
        if (name == QLatin1String(row.name))
            return row.host;
    return DemoHost::Unknown;
}

// The bare forum name, without port. The Www, Bbs, City, Passport, Focus and Picture names all end
// with it.
QString DemoHosts::CookieDomain() {
    return DemoHostName(DemoHost::Bare);
}

// Picture and the engine hosts get no key. The support address is a constant and does not depend
// on the port.
std::vector<std::pair<QString, QString>> DemoHosts::SettingsKeys() const {
    return {
        {QStringLiteral("ForumWwwHost"), HostWithPort(DemoHost::Www)},
        {QStringLiteral("ForumBareHost"), HostWithPort(DemoHost::Bare)},
        {QStringLiteral("ForumBbsHost"), HostWithPort(DemoHost::Bbs)},
        {QStringLiteral("ForumCityHost"), HostWithPort(DemoHost::City)},
        {QStringLiteral("ForumPassportHost"), HostWithPort(DemoHost::Passport)},
        {QStringLiteral("ForumFocusHost"), HostWithPort(DemoHost::Focus)},
        {QStringLiteral("MakerSiteHost"), HostWithPort(DemoHost::Maker)},
        {QStringLiteral("DiscountSiteHost"), HostWithPort(DemoHost::Discount)},
        {QStringLiteral("SupportMailAddress"), QStringLiteral("support@quillmere.localhost")},
    };
}

// Builds the text directly, without IniFile, in SettingsKeys order.
QString DemoHosts::SettingsSection() const {
    QString text = QStringLiteral("[Hosts]\n");
    for (const auto& [key, value] : SettingsKeys())
        text += key + QLatin1Char('=') + value + QLatin1Char('\n');
    return text;
}

// Stops at the first failed write and returns false. Keys written before that point stay in the
// file.
bool DemoHosts::WriteSettings(const QString& iniPath) const {
    const IniFile ini(iniPath);
    for (const auto& [key, value] : SettingsKeys())
        if (!ini.WriteText(QStringLiteral("Hosts"), key, value))
            return false;
    return true;
}
