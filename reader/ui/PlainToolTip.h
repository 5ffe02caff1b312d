#pragma once

#include <QString>
#include <QTextDocument>

// A tooltip showing `text` as it is: Qt takes a tooltip that looks like markup for rich text,
// and the forum's titles may look like anything.
inline QString PlainToolTip(const QString& text) {
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
