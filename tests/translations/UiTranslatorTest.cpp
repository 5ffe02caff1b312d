// The language choice at start and the catalogue it loads.
#include "translations/UiTranslator.h"
#include "common/Settings.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(UiLanguageChoice, TheEnvironmentThenTheSettingThenTheLocaleDecide) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale plainC = QLocale::c();
    // Each row gives the environment value, the setting, the locale and the language expected.
    // Read together, the environment outranks the setting, the setting outranks the locale, and an
    // unknown value at one level hands the choice to the next.
    const struct {
        const char* environment;
        const char* setting;
        QLocale locale;
        UiLanguage expected;
    } cases[] = {
        {"", "", chinese, UiLanguage::Chinese},
        {"", "", taiwan, UiLanguage::Chinese},
        {"", "", english, UiLanguage::English},
        {"", "", german, UiLanguage::English},
        {"", "", plainC, UiLanguage::English},
        {"", "en", chinese, UiLanguage::English},
        {"", "zh", english, UiLanguage::Chinese},
        {"", " EN ", chinese, UiLanguage::English},
        {"", "fr", chinese, UiLanguage::Chinese}, // unknown: the locale decides
        {"", "fr", english, UiLanguage::English},
        {"zh", "en", english, UiLanguage::Chinese},
        {"en", "zh", chinese, UiLanguage::English},
        {"xx", "zh", english, UiLanguage::Chinese}, // unknown: the setting decides
    };
    // The row's inputs are streamed into the failure message, since one loop checks every row.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseUiLanguage(QString::fromUtf8(c.environment), QString::fromUtf8(c.setting),
                                   c.locale),
                  c.expected)
            << c.environment << " / " << c.setting << " / " << c.locale.name().toStdString();
}

TEST(UiLanguageChoice, ReadsTheHomesSettingsFile) {
    TempHome home;
    ASSERT_TRUE(WriteSettingText(QStringLiteral("General"), QStringLiteral("Language"),
                                 QStringLiteral("en")));
    // TestMain sets this variable to "zh" when it is empty, and it would outrank the file's
    // setting, so it is saved, cleared here and put back at the end.
    const QByteArray saved = qgetenv("QUILLMERE_LANGUAGE");
    qunsetenv("QUILLMERE_LANGUAGE");
    EXPECT_EQ(ProgramUiLanguage(SettingsFilePath()), UiLanguage::English);
    ASSERT_TRUE(WriteSettingText(QStringLiteral("General"), QStringLiteral("Language"),
                                 QStringLiteral("zh")));
    EXPECT_EQ(ProgramUiLanguage(SettingsFilePath()), UiLanguage::Chinese);
    // With the variable set again, its "en" wins over the file's "zh".
    qputenv("QUILLMERE_LANGUAGE", "en");
    EXPECT_EQ(ProgramUiLanguage(SettingsFilePath()), UiLanguage::English);
    qputenv("QUILLMERE_LANGUAGE", saved);
}

TEST(UiTranslatorTest, EnglishTranslatesWhileItLivesAndChineseLeavesTheSource) {
    // The lambdas translate on each call, so each result reflects whichever translator is
    // installed at that moment.
    const auto text = [] { return QCoreApplication::translate("CShowContent", "下一页"); };
    const auto posts = [](int n) {
        // The %n form makes the English text follow the count: 1 gives "1 post exported." and 12
        // gives "12 posts exported.".
        return QCoreApplication::translate("ExportThreads", "已导出%n个帖！", nullptr, n);
    };
    {
        UiTranslator chinese(UiLanguage::Chinese);
        EXPECT_TRUE(chinese.Loaded());
        EXPECT_EQ(text(), QStringLiteral("下一页"));
        EXPECT_EQ(posts(12), QStringLiteral("已导出12个帖！"));
    }
    {
        UiTranslator english(UiLanguage::English);
        ASSERT_TRUE(english.Loaded());
        EXPECT_FALSE(english.CataloguePath().isEmpty());
        EXPECT_EQ(text(), QStringLiteral("Next"));
        EXPECT_EQ(posts(1), QStringLiteral("1 post exported."));
        EXPECT_EQ(posts(12), QStringLiteral("12 posts exported."));
    }
    // Once the English translator's block has ended, the source text comes back, so destroying the
    // translator removes its catalogue.
    EXPECT_EQ(text(), QStringLiteral("下一页"));
}

} // namespace
