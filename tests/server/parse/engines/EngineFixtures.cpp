/*
 * Provides the shared helpers of the engine parser tests. EngineFixture reads a saved page from
 * the fixtures directory and gives empty bytes when the file cannot be opened. ExpectPosts
 * compares a parsed EngineThreadPage field by field with the posts and pictures a test expects.
 */
#include "tests/server/parse/engines/EngineFixtures.h"

#include "tests/support/TestPaths.h"

#include <QFile>
#include <gtest/gtest.h>

QByteArray EngineFixture(const QString& name) {
    QFile file(FixturePath(QStringLiteral("engines/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ExpectPosts(const EngineThreadPage& page, const QList<ExpectedPost>& expected) {
    ASSERT_EQ(page.posts.size(), expected.size());
    // page.pictures is one flat list for all posts. picture walks it across posts while p restarts
    // at 0 for each post, so a leftover record at the end fails the final size check.
    qsizetype picture = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const PostRecord& post = page.posts[i];
        SCOPED_TRACE("post " + std::to_string(i));
        EXPECT_EQ(post.pageNo, page.info.currentPage);
        EXPECT_EQ(post.author.toStdString(), expected[i].author.toStdString());
        EXPECT_EQ(post.time.toStdString(), expected[i].time.toStdString());
        EXPECT_EQ(post.content.toStdString(), expected[i].text.toStdString());
        for (qsizetype p = 0; p < expected[i].pictures.size(); ++p, ++picture) {
            // ASSERT stops the walk before page.pictures is indexed past its end when a post has
            // fewer pictures than expected.
            ASSERT_LT(picture, page.pictures.size()) << "picture " << p << " missing";
            const PictureRecord& record = page.pictures[picture];
            EXPECT_EQ(record.address.toStdString(), expected[i].pictures[p].toStdString());
            EXPECT_EQ(record.index, p);
            EXPECT_EQ(record.author, post.author);
            EXPECT_EQ(record.time, post.time);
            EXPECT_EQ(record.pageNo, post.pageNo);
        }
    }
    EXPECT_EQ(page.pictures.size(), picture) << "more pictures than expected";
}
