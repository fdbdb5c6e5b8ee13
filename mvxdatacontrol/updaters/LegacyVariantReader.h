#pragma once

#include <QVariant>
#include <QVariantMap>

class QDataStream;

namespace Ptv::MVXDataControl {

/// Reads the settings that older packages stored as Qt data streams of the
/// Qt 5.13 layout (stream version 19), without `QDataStream >> QVariant`:
/// only plain values are built (booleans, integers, floating-point numbers,
/// texts, byte arrays, URLs, lists and string-keyed maps of them) and, when
/// asked for, text lists and sizes, or PNG images within a size limit. Any other type, a value beyond
/// the end of the data or a nesting too deep stops the reading; nothing else
/// is constructed or decoded.
class LegacyVariantReader
{
public:
    enum Status {
        Ok,
        /// The data ran short or is malformed.
        Corrupt,
        /// A value of a type that is not accepted.
        Unsupported,
    };

    /// The stream version the old settings were written with.
    static constexpr int StreamVersion = 19;
    /// Largest accepted image: width and height each, and their product.
    static constexpr qint64 MaximumImageSide = 16384;
    static constexpr qint64 MaximumImagePixels = 32LL * 1024 * 1024;

    /// What is admitted beyond the plain values.
    enum Accept : quint8 {
        PlainValues = 0,
        /// Pixmap and image values (read as `QImage`).
        Images = 1,
        /// Text lists and sizes.
        TextListsAndSizes = 2,
    };

    /// Reads from the stream, which must be set to `StreamVersion` (or an
    /// older version with the same layout). `acceptImages` admits pixmap
    /// and image values.
    explicit LegacyVariantReader(QDataStream& stream, bool acceptImages = false);
    /// The same with the admitted kinds as bits of `Accept`.
    LegacyVariantReader(QDataStream& stream, quint8 accept);

    /// One variant: type id, null flag, value. False when the reading
    /// stopped (see `status`).
    bool readVariant(QVariant& value);
    /// A string-keyed map: a 32-bit count, then key and variant pairs; a
    /// key met twice keeps its last value.
    bool readVariantMap(QVariantMap& map);

    Status status() const { return m_status; }
    /// The type id that stopped the reading with `Unsupported`.
    quint32 unsupportedType() const { return m_unsupportedType; }

private:
    bool readValue(quint32 type, QVariant& value, int depth);
    bool readMap(QVariantMap& map, int depth);
    bool readImage(QVariant& value);
    bool streamOk();
    bool fail(Status status);
    /// Fails as Unsupported, telling the type.
    bool failUnsupported(quint32 type);

    QDataStream& m_stream;
    bool m_acceptImages = false;
    bool m_acceptTextListsAndSizes = false;
    Status m_status = Ok;
    quint32 m_unsupportedType = 0;
};

} // namespace Ptv::MVXDataControl
