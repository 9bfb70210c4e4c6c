// Every file of the fuzzers' seed corpus goes through the fuzz entry points,
// so the properties they check hold in every test run, clang or not.

#include "fuzzentries.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qorid::fuzz {
namespace {

void replayCorpus(const QString &folder, bool (*entry)(const uint8_t *, size_t))
{
    const QDir dir(QStringLiteral(QORID_FUZZ_CORPUS_DIR) + QLatin1Char('/') + folder);
    const QStringList names = dir.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty()) << dir.path().toStdString();
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()))) << name.toStdString();
    }
}

TEST(FuzzCorpus, ReplyLines) { replayCorpus(QStringLiteral("reply_line"), fuzzReplyLine); }
TEST(FuzzCorpus, ReplyStreams) { replayCorpus(QStringLiteral("reply_stream"), fuzzReplyStream); }

} // namespace
} // namespace qorid::fuzz
