#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

struct stbtt_fontinfo;

namespace Ptv::Font {

/// One record of a font's `name` table. `text` is UTF-8 for language 1033
/// (decoded from UTF-16 big-endian), the record's raw bytes otherwise.
struct NameRecord
{
    int platformId = 0;
    int encodingId = 0;
    int languageId = 0;
    int nameId = 0;
    QByteArray text;
};

/// The font files installed on the machine, known by family and style name,
/// and faces parsed from them on demand. The folders are searched on first
/// use; fonts held in memory can be added under a name of their own. Faces
/// belong to the database and stay valid until it is destroyed. Serves one
/// thread.
class FontDatabase : public QObject
{
    Q_OBJECT

public:
    /// One face of one file (or of bytes added from memory).
    struct FontEntry
    {
        FontEntry();
        ~FontEntry();
        FontEntry(const FontEntry&) = delete;
        FontEntry& operator=(const FontEntry&) = delete;

        /// The face, created from `fileData` on the first call; null when the
        /// bytes hold no usable face.
        stbtt_fontinfo* face(QMap<QString, QByteArray>& fileData);

        QString path;
        QString style;
        std::unique_ptr<stbtt_fontinfo> parsedFace;
        /// The bytes the face reads, kept alive as long as the face.
        QByteArray faceBytes;
        int index = 0;
        int offset = 0;
        qint64 size = 0;
    };

    FontDatabase();
    ~FontDatabase() override;

    QStringList families();
    /// Styles of a family, newest first.
    QStringList styles(const QString& family);
    /// The face of the family's entry of that style, else the family's newest
    /// entry; null for an unknown family. Names are case-sensitive.
    stbtt_fontinfo* findFont(const QString& family, const QString& style);
    /// Registers the first face of a whole font file held in memory under
    /// `name` (as family, with an empty style); null when it has none.
    stbtt_fontinfo* addFontFromData(const QString& name, const QByteArray& data);
    /// Qt's font locations, then the per-user fonts folder of Windows under
    /// the home folder.
    static QStringList fontFolders();

private:
    void scanFontFolders();
    void registerEntry(const QString& family, std::unique_ptr<FontEntry> entry);

    std::map<QString, std::deque<std::unique_ptr<FontEntry>>> m_fonts;
    QStringList m_familyOrder;
    QMap<QString, QByteArray> m_fileData;
};

/// Family (name id 1) and style (name id 2) of a face from its `name` table,
/// from Macintosh (1, 0, 0), Windows US English (3, 1, 1033) and Unicode
/// (0, 0, 0) records in table order; true when both were found.
bool readFamilyAndStyle(const stbtt_fontinfo* face, QString& family, QString& style);
/// Every record of a face's `name` table in table order.
QList<NameRecord> readNameRecords(const stbtt_fontinfo* face);
/// The box a text takes in a face at a pixel height; alignment 1 centres,
/// 2 aligns right. A null face leaves the outputs untouched.
void measureText(const stbtt_fontinfo* face, float pixelHeight, int alignment, const std::uint32_t* codePoints,
                 unsigned count, float& x, float& y, float& width, float& height);
/// The largest font file read.
inline constexpr qint64 MaxFontFileBytes = qint64(256) << 20;
/// The whole file, or empty when it is no regular file, holds more than
/// `MaxFontFileBytes` or cannot be read completely.
QByteArray readFileBytes(const QString& path);

} // namespace Ptv::Font
