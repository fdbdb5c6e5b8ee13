/*
 * Pins the text rules of file dialog filters: a Format prints itself as a filter entry, parses one
 * back and completes file names, and FileFilter joins several formats into the filter text plus
 * the entry to preselect. The Format tests come first, since the joined strings checked later are
 * made of those same entries. Formats shared by the tests are constants, and the parsing and
 * dialog tests work on local strings and copies, so no test depends on another having run.
 */
#include "core/FileFilter.h"

#include <gtest/gtest.h>

using Ptv::Core::FileFilter;
using Format = FileFilter::Format;

namespace {

const Format Png(QStringLiteral("PNG"), {QStringLiteral("png")});
// The only shared format with two extensions, which makes list order and a match on the second
// extension visible in the tests.
const Format Jpeg(QStringLiteral("JPEG"), {QStringLiteral("jpg"), QStringLiteral("jpeg")});
const Format Bmp(QStringLiteral("BMP"), {QStringLiteral("bmp")});

} // namespace

TEST(FileFilterFormat, FilterStringAndValidity)
{
    EXPECT_EQ(Jpeg.filterString(), QStringLiteral("JPEG (*.jpg *.jpeg)"));
    EXPECT_EQ(Png.filterString(), QStringLiteral("PNG (*.png)"));
    EXPECT_TRUE(Jpeg.isValid());
    // A name without extensions is as invalid as extensions without a name; both parts are
    // required.
    EXPECT_FALSE(Format(QString(), {QStringLiteral("png")}).isValid());
    EXPECT_FALSE(Format(QStringLiteral("PNG"), {}).isValid());
    EXPECT_FALSE(Format().isValid());
}

TEST(FileFilterFormat, ExtensionsIgnoreCase)
{
    EXPECT_TRUE(Jpeg.hasExtension(QStringLiteral("JPEG")));
    EXPECT_FALSE(Jpeg.hasExtension(QStringLiteral("png")));
    // Matching ignores the format's name and needs just one extension in common: "JPG" meets "jpg"
    // although "gif" meets nothing.
    EXPECT_TRUE(Jpeg.matches(Format(QStringLiteral("other"), {QStringLiteral("gif"), QStringLiteral("JPG")})));
    EXPECT_FALSE(Jpeg.matches(Png));
    EXPECT_FALSE(Jpeg.matches(Format()));

    EXPECT_TRUE(FileFilter::containsExtension(QStringLiteral("PnG"), {Jpeg, Png}));
    EXPECT_FALSE(FileFilter::containsExtension(QStringLiteral("bmp"), {Jpeg, Png}));
    EXPECT_FALSE(FileFilter::containsExtension(QStringLiteral("bmp"), {}));
}

TEST(FileFilterFormat, Equality)
{
    EXPECT_EQ(Jpeg, Format(QStringLiteral("JPEG"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}));
    // Equality is stricter than matching: the order of the extensions, their case and the case of
    // the name all count.
    EXPECT_NE(Jpeg, Format(QStringLiteral("JPEG"), {QStringLiteral("jpeg"), QStringLiteral("jpg")}));
    EXPECT_NE(Jpeg, Format(QStringLiteral("JPEG"), {QStringLiteral("JPG"), QStringLiteral("jpeg")}));
    EXPECT_NE(Jpeg, Format(QStringLiteral("jpeg"), Jpeg.extensions));
}

TEST(FileFilterFormat, FromFilterString)
{
    struct Case
    {
        QString entry;
        bool ok;
        QString name;
        QStringList extensions;
    };
    // The last parenthesised group holds the patterns, so "Name (v2) (*.x)" keeps "(v2)" in its
    // name. Words that don't start with "*." are skipped, like the "x" in the spaced entry; if
    // none remain, as in "(jpg .jpeg *)", parsing fails.
    const Case cases[] = {
        {QStringLiteral("JPEG (*.jpg *.jpeg)"), true, QStringLiteral("JPEG"),
         {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
        {QStringLiteral("  Spaced   (  *.a   x  *.b )  "), true, QStringLiteral("Spaced"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("Name (v2) (*.x)"), true, QStringLiteral("Name (v2)"), {QStringLiteral("x")}},
        {QStringLiteral("JPEG (*.jpg"), false, {}, {}},
        {QStringLiteral("JPEG *.jpg"), false, {}, {}},
        {QStringLiteral("JPEG (jpg .jpeg *)"), false, {}, {}},
        {QStringLiteral("All (*.*)"), true, QStringLiteral("All"), {QStringLiteral("*")}},
    };
    for (const Case& c : cases) {
        // Starting from a filled format shows that a failed parse leaves the target untouched.
        Format format = Bmp;
        EXPECT_EQ(format.fromFilterString(c.entry), c.ok) << c.entry.toStdString();
        if (c.ok) {
            EXPECT_EQ(format.name, c.name) << c.entry.toStdString();
            EXPECT_EQ(format.extensions, c.extensions) << c.entry.toStdString();
        } else {
            EXPECT_EQ(format, Bmp) << c.entry.toStdString();
        }
    }
}

TEST(FileFilterFormat, EnsureSuffix)
{
    struct Case
    {
        Format format;
        QString fileName;
        QString expected;
    };
    // A matching suffix keeps its case, while a foreign one is extended, not replaced: "image.jpg"
    // becomes "image.jpg.png". Trailing dots and parentheses are dropped first, a dot in a folder
    // name doesn't count as a suffix, and an extension stored as ".tx" doesn't double the dot.
    const Case cases[] = {
        {Png, QStringLiteral("image"), QStringLiteral("image.png")},
        {Png, QStringLiteral("image.PNG"), QStringLiteral("image.PNG")},
        {Png, QStringLiteral("image.jpg"), QStringLiteral("image.jpg.png")},
        {Png, QStringLiteral("image."), QStringLiteral("image.png")},
        {Png, QStringLiteral("image.png))"), QStringLiteral("image.png")},
        {Png, QStringLiteral("dir.v2/image"), QStringLiteral("dir.v2/image.png")},
        {Format(QStringLiteral("Dotted"), {QStringLiteral(".tx")}), QStringLiteral("a"), QStringLiteral("a.tx")},
        {Format(QStringLiteral("None"), {}), QStringLiteral("image"), QStringLiteral("image")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format.ensureSuffix(c.fileName), c.expected) << c.fileName.toStdString();
}

TEST(FileFilter, DialogFilterSortsFormatEntriesAndSelectsAllFormats)
{
    QString filter;
    QString selected;
    FileFilter::dialogFilter({Png, Jpeg}, filter, selected);
    // Single formats are sorted by name, but the combined entry lists extensions in the order
    // given, so png precedes jpg there.
    EXPECT_EQ(filter, QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png);;All formats (*.png *.jpg *.jpeg);;"
                                     "All files (*.*)"));
    EXPECT_EQ(selected, QStringLiteral("All formats (*.png *.jpg *.jpeg)"));
}

TEST(FileFilter, SelectedIndexIsTakenBeforeSortingAndWraps)
{
    const FileFilter filter({Png, Jpeg, Bmp});
    struct Case
    {
        bool allFormats;
        bool allFiles;
        int index;
        QString expected;
    };
    // The index counts entries in the order given, with the optional combined entries after the
    // formats, and wraps over their number. With three entries, 5 and -4 both land on 2, BMP;
    // adding "All files" makes four, so -1 lands on 3.
    const Case cases[] = {
        {false, false, 0, QStringLiteral("PNG (*.png)")},
        {false, false, 5, QStringLiteral("BMP (*.bmp)")},
        {false, false, -1, QStringLiteral("BMP (*.bmp)")},
        {false, false, -4, QStringLiteral("BMP (*.bmp)")},
        {false, true, -1, QStringLiteral("All files (*.*)")},
        {true, false, 3, QStringLiteral("All formats (*.png *.jpg *.jpeg *.bmp)")},
    };
    for (const Case& c : cases) {
        QString text;
        QString selected;
        filter.toDialogFilter(c.allFormats, c.allFiles, c.index, text, selected);
        EXPECT_EQ(selected, c.expected) << c.index;
        // The selection never alters the sorted order of the text.
        EXPECT_TRUE(text.startsWith(QStringLiteral("BMP (*.bmp);;JPEG (*.jpg *.jpeg);;PNG (*.png)")));
    }
}

TEST(FileFilter, EmptyFilter)
{
    const FileFilter empty;
    EXPECT_TRUE(empty.allFormatsFilter(QStringLiteral("All formats")).isEmpty());

    // Filled beforehand so that outputs left unwritten would show.
    QString text = QStringLiteral("stale");
    QString selected = QStringLiteral("stale");
    // No entry at all: nothing to select, and no division by zero.
    empty.toDialogFilter(false, false, 3, text, selected);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(selected.isEmpty());

    // With a single entry, every index wraps to 0.
    empty.toDialogFilter(false, true, -2, text, selected);
    EXPECT_EQ(text, QStringLiteral("All files (*.*)"));
    EXPECT_EQ(selected, text);

    // The combined entry is empty here but keeps its place, hence the leading separator and the
    // empty selection.
    FileFilter::dialogFilter({}, text, selected);
    EXPECT_EQ(text, QStringLiteral(";;All files (*.*)"));
    EXPECT_TRUE(selected.isEmpty());
}
