#pragma once

#include "store/ThreadRecords.h"

#include <QList>
#include <QString>

#include <functional>

// The folder benchmarks keep their data under: $QUILLMERE_BENCH_DIR (made when missing), else
// the temporary folder. Large data sets need a disk with room; that is what the variable is
// for.
QString BenchBaseFolder();

// One stored page of `count` posts: post i by "作者<i % authors>", at a time that moves with
// the page and the post, with the text `text(page, i)`.
QList<ThreadPost> BenchPagePosts(int page, int count, int authors,
                                 const std::function<QString(int, int)>& text);
