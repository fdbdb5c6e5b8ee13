// The texts of paths the system tells and the file URLs of paths keep every
// byte of a name; a name that is UTF-8 has Qt's own text and URL.
#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include <string>
#include <vector>

#include <unistd.h>

#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/UrlUtils.h"

using namespace Ptv::Core;

namespace {

// The first five are not valid UTF-8: bytes that can start no sequence, a lone continuation byte,
// an overlong form of '/', and an encoded surrogate. The last two are valid: a two-byte letter,
// and a name with a space and a literal "%25" that must not come back as "%".
const std::vector<std::string> pathNameBytes{"m\xff", "m\xfe\xff", "m\x80", "m\xc0\xaf", "m\xed\xa0\x80", "m\xc3\xa9", "a b%25"};

bool pathNameIsUtf8(const std::string& bytes)
{
    // Decoding puts U+FFFD in place of bytes that are not UTF-8, and encoding that again gives EF
    // BF BD: "m\xff" comes back as four bytes and compares unequal.
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString() == bytes;
}

} // namespace

TEST(PathNamesTest, FileUrlsKeepEveryByteAndQtsOwnForUtf8)
{
    for (const std::string& name : pathNameBytes) {
        SCOPED_TRACE(name);
        const QString path = PathNames::text("/tmp/" + name + "/f " + name + ".mvx");
        const QUrl url = UrlUtils::fileUrl(path);
        EXPECT_EQ(PathNames::bytes(UrlUtils::localFile(url)), PathNames::bytes(path));
        EXPECT_EQ(PathNames::bytes(UrlUtils::toLocalFile(UrlUtils::fromLocalFile(path))), PathNames::bytes(path));
        EXPECT_EQ(PathNames::holdsNameBytes(path), !pathNameIsUtf8(name));
        if (pathNameIsUtf8(name)) {
            EXPECT_EQ(url, QUrl::fromLocalFile(path));
            EXPECT_EQ(UrlUtils::localFile(url), url.toLocalFile());
        }
    }
}

TEST(PathNamesTest, TheWorkingFolderAndResolvedPathsKeepEveryByte)
{
    const QString earlier = PathNames::currentFolder();
    ASSERT_EQ(earlier, QDir::currentPath()) << "a working folder named in UTF-8 reads as Qt reads it";
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char folder[] = "/tmp/kestrune-path-names-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    for (const std::string& name : pathNameBytes) {
        SCOPED_TRACE(name);
        const std::string inside = std::string(folder) + "/" + name;
        ASSERT_EQ(::mkdir(inside.c_str(), 0700), 0);
        ASSERT_EQ(::chdir(inside.c_str()), 0);
        EXPECT_EQ(PathNames::bytes(PathNames::currentFolder()), inside);
        // Neither x nor y exists, so the ".." has to be resolved in the text alone, against the
        // working folder.
        EXPECT_EQ(PathNames::bytes(PathNames::absolute(QStringLiteral("x/../y"))), inside + "/y");
        EXPECT_EQ(PathNames::bytes(PathNames::canonical(QStringLiteral("."))), inside);
        EXPECT_TRUE(PathStatus(PathNames::text(inside)).isDir());
        EXPECT_FALSE(PathStatus(PathNames::text(inside + "/missing")).exists());
        const std::vector<const char*> arguments{"kestrune", inside.c_str()};
        EXPECT_EQ(PathNames::bytes(PathNames::arguments(2, arguments.data()).at(1)), inside);
        // Leave the folder before removing it, so that the process does not stand in one that is
        // gone.
        ASSERT_EQ(::chdir(folder), 0);
        ASSERT_EQ(::rmdir(inside.c_str()), 0);
    }
    ASSERT_EQ(::chdir(PathNames::bytes(earlier).c_str()), 0);
    ::rmdir(folder);
}

TEST(PathNamesTest, AMessageShowsTheBytesEscaped)
{
    EXPECT_EQ(PathNames::shown(PathNames::text("d\xff/m\xc3\xa9")), QString::fromUtf8("d\\xFF/m\xc3\xa9"));
}

TEST(PathNamesTest, NamesThatDifferInSuchBytesAreShownApart)
{
    // Decoded plainly, 0xFF and 0xFE would both turn into U+FFFD, and the two names would read the
    // same.
    EXPECT_EQ(PathNames::shownBytes(PathNames::text("m\xff.mvx")), "m\\xFF.mvx");
    EXPECT_EQ(PathNames::shownBytes(PathNames::text("m\xfe.mvx")), "m\\xFE.mvx");
    EXPECT_EQ(PathNames::shownBytes(PathNames::text("m\xc3\xa9.mvx")), "m\xc3\xa9.mvx");
}

TEST(PathNamesTest, APercentEncodedNameKeepsEveryByte)
{
    // ED B2 80 is the three-byte form of the lone surrogate U+DC80, which is not valid UTF-8. The
    // name's own "%25" has to be encoded again to return unchanged, and "?" and "#" must stay part
    // of the name.
    for (const std::string name : {"/d\xff/m\xed\xb2\x80.mvx", "/a b/%25/c\xc3\xa9?x=1#y", "", "plain/name.png"}) {
        const QString encoded = PathNames::percentEncoded(PathNames::text(name));
        for (const QChar c : encoded)
            EXPECT_LT(c.unicode(), 0x80) << name;
        EXPECT_EQ(PathNames::bytes(PathNames::percentDecoded(encoded)), name);
    }
}
