#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

// The language the windows speak. Chinese is the source language of every text; English comes
// from the catalogue quillmere_en.qm.
enum class UiLanguage { Chinese, English };

// The choice, first match wins: `environment` ($QUILLMERE_LANGUAGE, which the tests and the
// reader's helpers are given), then `setting` (Quillmere.ini [General] Language), each "en" or
// "zh"; else English unless `locale` is Chinese. Anything else in the first two is ignored.
UiLanguage ChooseUiLanguage(const QString& environment, const QString& setting,
                            const QLocale& locale);

// The choice for this process from $QUILLMERE_LANGUAGE, the settings file at `settingsFile`
// (absolute; empty: none) and the system locale.
UiLanguage ProgramUiLanguage(const QString& settingsFile);

// "en" or "zh", as the environment and the settings spell it.
QString UiLanguageCode(UiLanguage language);

// Loads the catalogue of `language` and installs it into the application while it lives
// (create it after the QCoreApplication). Chinese needs no catalogue. The installed copy
// (share/quillmere/translations) is preferred to the one built into the program.
class UiTranslator {
public:
    explicit UiTranslator(UiLanguage language);
    ~UiTranslator();
    UiTranslator(const UiTranslator&) = delete;
    UiTranslator& operator=(const UiTranslator&) = delete;

    // False when English was asked for and no catalogue could be read.
    bool Loaded() const { return loaded_; }
    // The file the catalogue came from (":/..." for the built-in one), empty for Chinese.
    QString CataloguePath() const { return path_; }

private:
    QTranslator translator_;
    QString path_;
    bool loaded_ = true;
    bool installed_ = false;
};
