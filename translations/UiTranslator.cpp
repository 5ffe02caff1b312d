/*
 * Picks the interface language and loads its Qt catalogue. ProgramUiLanguage reads the settings
 * file and passes it, with the environment and system locale, to ChooseUiLanguage. UiTranslator
 * then loads and installs the matching catalogue for as long as it lives.
 */
#include "translations/UiTranslator.h"

#include "common/IniFile.h"
#include "common/ProgramDirectory.h"

#include <QCoreApplication>

namespace {

bool KnownCode(const QString& code) {
    return code == QLatin1String("en") || code == QLatin1String("zh");
}

UiLanguage FromCode(const QString& code) {
    // Called only after KnownCode has passed, so any code other than "en" here is "zh".
    return code == QLatin1String("en") ? UiLanguage::English : UiLanguage::Chinese;
}

} // namespace

UiLanguage ChooseUiLanguage(const QString& environment, const QString& setting,
                            const QLocale& locale) {
    // Trimming and lowering make " EN " count as "en".
    const QString fromEnvironment = environment.trimmed().toLower();
    if (KnownCode(fromEnvironment))
        return FromCode(fromEnvironment);
    const QString fromSetting = setting.trimmed().toLower();
    if (KnownCode(fromSetting))
        return FromCode(fromSetting);
    // Any non-Chinese locale, French for example, falls back to English.
    return locale.language() == QLocale::Chinese ? UiLanguage::Chinese : UiLanguage::English;
}

UiLanguage ProgramUiLanguage(const QString& settingsFile) {
    // An empty path skips reading, so the choice rests on the environment and locale alone.
    const QString setting =
        settingsFile.isEmpty()
            ? QString()
            : IniFile(settingsFile).ReadText(QStringLiteral("General"), QStringLiteral("Language"));
    return ChooseUiLanguage(qEnvironmentVariable("QUILLMERE_LANGUAGE"), setting, QLocale::system());
}

QString UiLanguageCode(UiLanguage language) {
    return language == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("zh");
}

UiTranslator::UiTranslator(UiLanguage language) {
    // Chinese keeps loaded_ at its default true and leaves path_ empty.
    if (language == UiLanguage::Chinese)
        return;
    const QString name = QStringLiteral("quillmere_%1.qm").arg(UiLanguageCode(language));
    const QString builtIn = QStringLiteral(":/i18n/") + name;
    path_ = DeliveredFilePath(QStringLiteral("translations/") + name, builtIn);
    loaded_ = translator_.load(path_);
    // An installed copy that cannot be read leaves the one built in.
    if (!loaded_ && path_ != builtIn) {
        path_ = builtIn;
        loaded_ = translator_.load(path_);
    }
    // On failure path_ is cleared and installed_ stays false, so the destructor removes nothing.
    if (loaded_)
        installed_ = QCoreApplication::installTranslator(&translator_);
    else
        path_.clear();
}

UiTranslator::~UiTranslator() {
    if (installed_)
        QCoreApplication::removeTranslator(&translator_);
}
