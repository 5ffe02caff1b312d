#pragma once

#include "reader/view/ReaderNotice.h"
#include "tests/support/Wait.h"

#include <QStringList>

#include <ostream>

// Collects the notices shown while it lives, instead of message boxes.
class NoticeRecorder {
public:
    NoticeRecorder();
    ~NoticeRecorder();
    QStringList notices;

private:
    NoticeHandler previous_;
};

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
