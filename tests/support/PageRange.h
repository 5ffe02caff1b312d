#pragma once

#include <QList>

// The page numbers first..last (none when last < first): the stored pages of a test thread.
inline QList<int> PageRange(int first, int last) {
    QList<int> pages;
    for (int page = first; page <= last; ++page)
        pages.append(page);
    return pages;
}
