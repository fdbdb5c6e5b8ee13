// Embedded bytes: encoding, decoding and the checks that keep a damaged or
// hostile length from being allocated.

#include <gtest/gtest.h>

#include "mvxdata/content/EmbeddedData.h"

namespace {

using Ptv::MVXData::Content::EmbeddedData;

/// Base64 of a compressed stream whose length prefix is replaced.
std::string withPrefix(const QByteArray& bytes, quint32 prefix)
{
    // qCompress puts the uncompressed size in four bytes, highest first, ahead of the zlib stream.
    // Only those four bytes are overwritten, so the stream behind them still inflates to the
    // original data.
    QByteArray compressed = qCompress(bytes);
    compressed[0] = char(prefix >> 24);
    compressed[1] = char(prefix >> 16);
    compressed[2] = char(prefix >> 8);
    compressed[3] = char(prefix);
    return compressed.toBase64().toStdString();
}

TEST(EmbeddedData, EncodeThenDecodeGivesTheBytes)
{
    const QByteArray bytes = QByteArray("\x89PNG\r\n", 6) + QByteArray(5000, 'x');
    std::string text;
    unsigned int length = 0;
    EmbeddedData::encode(bytes, text, length);
    // 6 + 5000: the reported length counts the raw bytes, not the compressed or Base64 ones.
    EXPECT_EQ(length, 5006u);
    EXPECT_EQ(QByteArray::fromStdString(text), qCompress(bytes).toBase64());
    QByteArray decoded;
    QString error;
    ASSERT_TRUE(EmbeddedData::decode(text, length, decoded, &error)) << error.toStdString();
    EXPECT_EQ(decoded, bytes);
}

TEST(EmbeddedData, EmptyStaysEmpty)
{
    // The stale values prove that encode overwrites both outputs for empty input instead of
    // leaving them as they were.
    std::string text = "old";
    unsigned int length = 9;
    EmbeddedData::encode({}, text, length);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(length, 0u);
    QByteArray decoded("old");
    EXPECT_TRUE(EmbeddedData::decode({}, 0, decoded));
    EXPECT_TRUE(decoded.isEmpty());
}

struct RefusedCase
{
    const char* label;
    std::string text;
    unsigned int length;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of dumping the
// bytes of the struct.
void PrintTo(const RefusedCase& entry, std::ostream* out)
{
    *out << entry.label;
}

class EmbeddedDataRefused : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(EmbeddedDataRefused, LeavesTheBytesAndTellsWhy)
{
    const RefusedCase& entry = GetParam();
    QByteArray decoded("untouched");
    QString error;
    EXPECT_FALSE(EmbeddedData::decode(entry.text, entry.length, decoded, &error));
    EXPECT_EQ(decoded, QByteArray("untouched"));
    EXPECT_FALSE(error.isEmpty());
}

// Must stay above refusedCases: globals of one file are initialised in order of definition, and
// the table compresses this array while it is being built.
const QByteArray sample(1000, 'a');

// "ab" decodes to two bytes, fewer than the four a prefix needs. With length 999 the prefix still
// says 1000, so the two disagree. With 10 for both they agree, yet the stream inflates to 1000
// bytes.
const RefusedCase refusedCases[] = {
    {"LengthWithoutData", "", 10},
    {"NotBase64", "***not base64***", 3},
    {"TooShortForAPrefix", QByteArray("ab").toBase64().toStdString(), 3},
    {"LengthDiffersFromPrefix", qCompress(sample).toBase64().toStdString(), 999},
    // A prefix and length that agree but claim far more than the stream can
    // hold (the whole stream is a few dozen bytes).
    {"AbsurdLengthWithinLimit", withPrefix(sample, 0x3FFFFFFFu), 0x3FFFFFFFu},
    {"LengthBeyondLimit", withPrefix(sample, 0xFFFFFFF0u), 0xFFFFFFF0u},
    {"PrefixSmallerThanData", withPrefix(sample, 10), 10},
    {"CorruptStream", withPrefix(QByteArray(), 5) + "AAAA", 5},
};

// The label becomes part of the test name, so labels must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(EmbeddedData, EmbeddedDataRefused, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.label); });

} // namespace
