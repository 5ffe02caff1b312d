#pragma once

#include "server/parse/engines/EngineThreadPage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable failures for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A file under tests/fixtures/engines; empty when it is missing.
QByteArray EngineFixture(const QString& name);

// One post and its pictures, as "author|time|text" and one address per picture, for comparing
// every field at once.
struct ExpectedPost {
    QString author;
    QString time;
    QString text;
    QStringList pictures;
};

// Compares a parsed page's posts and pictures with the expected ones, post by post, and checks
// that every post and picture carries the page number and that picture indexes count from 0.
void ExpectPosts(const EngineThreadPage& page, const QList<ExpectedPost>& expected);
