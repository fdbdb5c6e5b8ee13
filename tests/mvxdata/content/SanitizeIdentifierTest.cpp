/*
 * Checks how free text is turned into an identifier. Each ASCII character outside a fixed set
 * becomes one underscore, while characters above ASCII pass through, so the length never changes
 * in these cases. The variant with a default uses its fallback only when the text is empty, and
 * the fallback goes through the same replacement.
 */
#include <gtest/gtest.h>

#include "mvxdata/content/SanitizeIdentifier.h"

using Ptv::MVXData::sanitizeIdentifier;
using Ptv::MVXData::sanitizeIdentifierOrDefault;

namespace {

struct SanitizeCase
{
    QString text;
    QString expected;
};

} // namespace

TEST(SanitizeIdentifier, ReplacesForbiddenAsciiOnly)
{
    // Empty text stays empty here, since only the other function has a fallback. Forbidden
    // characters are replaced one by one and never merged: the 14 symbols in a row give 14
    // underscores.
    const SanitizeCase cases[] = {
        {QString(), QString()},
        {QStringLiteral("my graph.final"), QStringLiteral("my_graph_final")},
        {QStringLiteral("a/b\\c:d"), QStringLiteral("a_b_c_d")},
        {QStringLiteral("2D-Noise"), QStringLiteral("2D-Noise")},
        {QStringLiteral("[x]{y}+-^@=%,!"), QStringLiteral("[x]{y}+-^@=%,!")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a_b_c")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("_x")},
        {QStringLiteral("B\u00e9zier"), QStringLiteral("B\u00e9zier")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral("Noise."), QStringLiteral("Noise_")},
        {QStringLiteral("?#&\"'<>*|~`$()"), QStringLiteral("______________")},
        // Each half of a surrogate pair lies above ASCII and passes.
        {QString::fromUtf8("n\xF0\x9F\x98\x80 m"), QString::fromUtf8("n\xF0\x9F\x98\x80_m")},
        {QString(QChar(127)), QStringLiteral("_")},
    };
    for (const SanitizeCase& c : cases)
        EXPECT_EQ(sanitizeIdentifier(c.text), c.expected) << c.text.toStdString();
}

TEST(SanitizeIdentifier, AllowedSetIsExactlyTheDocumentedOne)
{
    const QString allowed =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_[]{}-+^@=%,!");
    int kept = 0;
    // Runs through the whole ASCII range, control characters included, so a character newly
    // allowed or forbidden by the function fails here under its code.
    for (char16_t code = 0; code < 128; ++code) {
        const QString one(QChar{code});
        const QString result = sanitizeIdentifier(one);
        if (allowed.contains(one)) {
            EXPECT_EQ(result, one) << int(code);
            ++kept;
        } else {
            EXPECT_EQ(result, QStringLiteral("_")) << int(code);
        }
    }
    // 26 + 26 letters, 10 digits and 13 symbols. The count guards the literal above against a lost
    // or repeated character.
    EXPECT_EQ(kept, 75);
}

TEST(SanitizeIdentifier, KeepsLengthOfLongTexts)
{
    const QString text(300, QLatin1Char(' '));
    const QString result = sanitizeIdentifier(text);
    EXPECT_EQ(result.size(), 300);
    EXPECT_EQ(result, QString(300, QLatin1Char('_')));
}

TEST(SanitizeIdentifier, FallbackOnlyForEmptyText)
{
    EXPECT_EQ(sanitizeIdentifierOrDefault(QString(), QStringLiteral("Untitled_Folder")),
              QStringLiteral("Untitled_Folder"));
    EXPECT_EQ(sanitizeIdentifierOrDefault(QString(), QStringLiteral("new folder")), QStringLiteral("new_folder"));
    // A lone dot is not empty, so it becomes an underscore instead of calling up the fallback.
    EXPECT_EQ(sanitizeIdentifierOrDefault(QStringLiteral("."), QStringLiteral("Untitled")), QStringLiteral("_"));
}
