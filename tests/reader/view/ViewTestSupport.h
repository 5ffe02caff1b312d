/*
 * Lets googletest print QString values as quoted text in failure messages. It is declared inside
 * Qt's namespace so that argument-dependent lookup finds it.
 */
#pragma once

#include "tests/reader/view/MessageRecorder.h"
#include "tests/support/Wait.h"

#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
