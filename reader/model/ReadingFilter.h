#pragma once

#include <QString>
#include <QStringList>

// Which posts a reading mode lets through, and in which colour. The reading model screens
// with it and the unread counts count with it, so both always agree on what a mode shows.
struct ReadingFilter {
    int mode = 0; // a `ViewMode`
    QString starter;
    QStringList chosenPeople;  // list 2, shared by modes 2 and 3
    QStringList blockedPeople; // list 4
    QStringList chosenWords;   // list 5

    // The thread file's list the mode needs (2, 4 or 5), 0 when it needs none.
    static int ListOf(int mode);

    // True when the post is shown (only `OnlyWords` reads the content); `colour` receives the
    // highlighting modes' colour and is left empty by the others.
    bool Passes(const QString& author, const QString& content, QString& colour) const;
    bool Passes(const QString& author, const QString& content) const {
        QString colour;
        return Passes(author, content, colour);
    }
};
