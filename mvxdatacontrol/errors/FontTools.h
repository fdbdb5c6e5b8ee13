#pragma once

// Font names as text nodes store them ("family|style", "family" + U+001F +
// "style", or the family alone), their lookup in the process-wide font
// database (loading the bytes of a font resource named by an URL), and text
// measurement helpers.

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

class QFontMetrics;
struct stbtt_fontinfo;

namespace Ptv::Font {
class FontDatabase;
}

namespace Ptv::MVXDataControl::FontTools {

/// The face of a stored font name in the database of the component table;
/// null when there is no database or no such font.
stbtt_fontinfo* findFont(const QString& fontName);
/// The same on a given database. A name whose family is the URL of a font
/// resource of a loaded package registers that resource's bytes in the
/// database under the URL, when they are a sound font.
stbtt_fontinfo* findFontIn(Ptv::Font::FontDatabase* database, const QString& fontName);
/// Family and style of a stored font name (split at the last "|", else at
/// the first U+001F; the style is "Regular" when there is neither).
void splitFontName(const QString& fontName, QString& family, QString& style);
/// "family|style"; the family alone for an empty style.
QString makeFontName(const QString& family, const QString& style);
/// The first family of the database in code-unit order; empty without one.
QString getDefaultFontFamily();
/// Width of the widest line and height of all lines (split at line feeds)
/// of a text; never 0.
void getTextBlockSize(const QFontMetrics& metrics, const QString& text, int& width, int& height);
/// The box of a text in a face (alignment 0 left, 1 centred, 2 right).
void getTextBox(const stbtt_fontinfo* face, float pixelSize, int alignment, const std::vector<std::uint32_t>& codePoints,
                float& x, float& y, float& width, float& height);
/// The UTF-16 code units of a text, one element each.
std::vector<std::uint32_t> toCodePoints(const std::string& utf8);
std::vector<std::uint32_t> toCodePoints(const QString& text);

/// Font bytes from outside (a package resource) reduced to what the font
/// library may read: a single TrueType-outline face whose tables lie inside
/// the bytes and whose character map, glyph locations, metrics and kerning
/// tables are consistent with their sizes, rebuilt with those tables only.
/// Empty for anything else (collections, CFF outlines, damaged or more than
/// 32 MiB of bytes).
QByteArray sanitizeFontData(const QByteArray& bytes);

} // namespace Ptv::MVXDataControl::FontTools
