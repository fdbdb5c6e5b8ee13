/*
 * Decodes variants from a Qt data stream by hand: the stored type id picks the code that reads the
 * value, and an id without a case is refused before its payload is read. readVariant and
 * readVariantMap are the entries; both lead to readValue, which calls itself for list items and
 * goes through readMap for maps, passing the nesting depth along. The first failure is kept in
 * m_status, false travels up the call chain, and later calls of either entry return at once. After
 * a failure the stream stays where reading stopped.
 */
#include "mvxdatacontrol/updaters/LegacyVariantReader.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QtEndian>

namespace Ptv::MVXDataControl {

namespace {

/// Type ids of the Qt 5 stream layout.
enum LegacyTypeId : quint32 {
    LegacyInvalid = 0,
    LegacyBool = 1,
    LegacyInt = 2,
    LegacyUInt = 3,
    LegacyLongLong = 4,
    LegacyULongLong = 5,
    LegacyDouble = 6,
    LegacyMap = 8,
    LegacyList = 9,
    LegacyString = 10,
    LegacyStringList = 11,
    LegacyByteArray = 12,
    LegacyUrl = 17,
    LegacySize = 21,
    LegacyFloat = 38,
    LegacyPixmap = 65,
    LegacyImage = 70,
};

// Bounds the recursion of readValue, and with it the call stack that nested data can use. The
// value of readVariant has depth 0, so a value at depth 64 is still read and one at 65 fails as
// Corrupt.
constexpr int maximumLegacyDepth = 64;

/// The value of a type the stream reads as it is.
template <typename T>
QVariant readLegacyPlainValue(QDataStream& stream)
{
    // Value-initialised, so v is defined even when the stream runs short; readValue finds that out
    // from the stream status after its switch.
    T v{};
    stream >> v;
    return QVariant(v);
}

} // namespace

LegacyVariantReader::LegacyVariantReader(QDataStream& stream, bool acceptImages)
    : m_stream(stream)
    , m_acceptImages(acceptImages)
{
}

// A single Accept enumerator selects this overload, as its underlying type is quint8 and promotion
// outranks conversion to bool. Bits joined with | have type int, which converts equally well to
// bool and quint8, so they need a cast to quint8.
LegacyVariantReader::LegacyVariantReader(QDataStream& stream, quint8 accept)
    : m_stream(stream)
    , m_acceptImages((accept & Images) != 0)
    , m_acceptTextListsAndSizes((accept & TextListsAndSizes) != 0)
{
}

bool LegacyVariantReader::fail(Status status)
{
    // Keeps the first reason, and returns false so that callers can write "return fail(...)".
    if (m_status == Ok)
        m_status = status;
    return false;
}

bool LegacyVariantReader::failUnsupported(quint32 type)
{
    m_unsupportedType = type;
    return fail(Unsupported);
}

// QDataStream reports a short read through its status alone, so this must run before a count or
// type id just read is relied on.
bool LegacyVariantReader::streamOk()
{
    return m_stream.status() == QDataStream::Ok || fail(Corrupt);
}

bool LegacyVariantReader::readVariant(QVariant& value)
{
    // After a failure the stream no longer stands at the start of a value, so nothing more is read
    // from it.
    if (m_status != Ok)
        return false;
    quint32 type = 0;
    m_stream >> type;
    if (!streamOk())
        return false;
    return readValue(type, value, 0);
}

// Entries are added to what the map already holds, and those read before a failure stay in it, so
// the caller must go by the result.
bool LegacyVariantReader::readVariantMap(QVariantMap& map)
{
    if (m_status != Ok)
        return false;
    return readMap(map, 0);
}

bool LegacyVariantReader::readMap(QVariantMap& map, int depth)
{
    quint32 count = 0;
    m_stream >> count;
    if (!streamOk())
        return false;
    // Every entry takes bytes: a count beyond what is left ends the reading
    // at the end of the data, one entry at a time.
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        m_stream >> key;
        quint32 type = 0;
        m_stream >> type;
        // One check covers both key and type id, because a QDataStream keeps its first error
        // status until it is reset.
        if (!streamOk())
            return false;
        QVariant entry;
        // The depth passed to readMap is that of the map itself; its entries lie one level deeper.
        if (!readValue(type, entry, depth + 1))
            return false;
        map.insert(key, entry);
    }
    return true;
}

bool LegacyVariantReader::readValue(quint32 type, QVariant& value, int depth)
{
    if (depth > maximumLegacyDepth)
        return fail(Corrupt);
    // The null flag is consumed to keep the stream aligned, but its value does not affect the
    // result.
    qint8 isNull = 0;
    m_stream >> isNull;
    if (!streamOk())
        return false;
    switch (type) {
    case LegacyInvalid:
        value = QVariant();
        return true;
    case LegacyBool:
        value = readLegacyPlainValue<bool>(m_stream);
        break;
    case LegacyInt:
        value = readLegacyPlainValue<qint32>(m_stream);
        break;
    case LegacyUInt:
        value = readLegacyPlainValue<quint32>(m_stream);
        break;
    case LegacyLongLong:
        value = readLegacyPlainValue<qint64>(m_stream);
        break;
    case LegacyULongLong:
        value = readLegacyPlainValue<quint64>(m_stream);
        break;
    case LegacyDouble:
        value = readLegacyPlainValue<double>(m_stream);
        break;
    case LegacyFloat:
        value = readLegacyPlainValue<float>(m_stream);
        break;
    case LegacyString:
        value = readLegacyPlainValue<QString>(m_stream);
        break;
    case LegacyByteArray:
        value = readLegacyPlainValue<QByteArray>(m_stream);
        break;
    case LegacyStringList: {
        // Refused before the count is read, so unsupportedType gives 11 and no list is built.
        if (!m_acceptTextListsAndSizes)
            return failUnsupported(type);
        quint32 count = 0;
        m_stream >> count;
        if (!streamOk())
            return false;
        QStringList list;
        // The check after each item bounds the loop by the data, not by the count: a count of
        // 4294967295 followed by two texts stops at the third read.
        for (quint32 i = 0; i < count; ++i) {
            QString item;
            m_stream >> item;
            if (!streamOk())
                return false;
            list.append(item);
        }
        value = list;
        break;
    }
    case LegacySize: {
        if (!m_acceptTextListsAndSizes)
            return failUnsupported(type);
        qint32 width = 0;
        qint32 height = 0;
        m_stream >> width >> height;
        value = QSize(width, height);
        break;
    }
    case LegacyUrl:
        value = readLegacyPlainValue<QUrl>(m_stream);
        break;
    // Unlike a text list, a variant list stores a type id and a null flag with each item, so every
    // item goes back through readValue.
    case LegacyList: {
        quint32 count = 0;
        m_stream >> count;
        if (!streamOk())
            return false;
        QVariantList list;
        for (quint32 i = 0; i < count; ++i) {
            quint32 itemType = 0;
            m_stream >> itemType;
            if (!streamOk())
                return false;
            QVariant item;
            if (!readValue(itemType, item, depth + 1))
                return false;
            list.append(item);
        }
        value = list;
        break;
    }
    case LegacyMap: {
        QVariantMap map;
        // Passes depth unchanged, since readMap adds the one itself; a list and a map thus both
        // cost one level.
        if (!readMap(map, depth))
            return false;
        value = map;
        break;
    }
    case LegacyPixmap:
    case LegacyImage:
        if (m_acceptImages)
            return readImage(value);
        return failUnsupported(type);
    default:
        return failUnsupported(type);
    }
    // Catches a short read in the cases that did not check for themselves. The value may already
    // hold a default by then, so it counts only when this returns true.
    return streamOk();
}

// Copies the PNG out of the stream chunk by chunk up to IEND, which leaves the stream exactly at
// the next value, and decodes the copy afterwards. The size limits are checked on the first chunk,
// before any pixel memory is needed.
bool LegacyVariantReader::readImage(QVariant& value)
{
    // A 32-bit marker: 0 for an empty image, 1 followed by a PNG file, whose
    // length only its chunks tell.
    qint32 marker = 0;
    m_stream >> marker;
    if (!streamOk())
        return false;
    if (marker == 0) {
        value = QImage();
        return true;
    }
    if (marker != 1)
        return fail(Corrupt);

    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QByteArray png(signature.size(), Qt::Uninitialized);
    // The length test comes first, so the uninitialised bytes are compared only after they have
    // been filled.
    if (m_stream.readRawData(png.data(), int(png.size())) != png.size() || png != signature)
        return fail(Corrupt);
    bool first = true;
    for (;;) {
        char header[8];
        if (m_stream.readRawData(header, 8) != 8)
            return fail(Corrupt);
        const quint32 length = qFromBigEndian<quint32>(header);
        const QByteArray kind(header + 4, 4);
        // The 12 is the 8 header bytes plus the 4 CRC bytes, so a whole chunk stays within a
        // signed 32-bit size.
        if (length > 0x7fffffffu - 12)
            return fail(Corrupt);
        const qsizetype start = png.size();
        png.append(header, 8);
        // Data and CRC, read in steps so that a false length cannot make a
        // large allocation before the data is there.
        qint64 remaining = qint64(length) + 4;
        while (remaining > 0) {
            // With a length of 3000000, remaining starts at 3000004 and the steps are 1048576,
            // 1048576 and 902852 bytes.
            const int step = int(qMin<qint64>(remaining, 1 << 20));
            const qsizetype at = png.size();
            png.resize(at + step);
            if (m_stream.readRawData(png.data() + at, step) != step)
                return fail(Corrupt);
            remaining -= step;
        }
        if (first) {
            // Width and height are the first 8 data bytes of IHDR, so a shorter chunk must fail
            // before they are read below.
            if (kind != "IHDR" || length < 8)
                return fail(Corrupt);
            // The data begins 8 bytes after start, behind the length and the chunk name. The
            // 64-bit type keeps the product below from overflowing.
            const qint64 width = qFromBigEndian<quint32>(png.constData() + start + 8);
            const qint64 height = qFromBigEndian<quint32>(png.constData() + start + 12);
            // 16384 x 2048 is exactly the pixel limit of 33554432 and passes; 16384 x 16384 is
            // refused although both sides are allowed. The failure is Unsupported, not Corrupt,
            // and gives type 70 even for a pixmap.
            if (width > MaximumImageSide || height > MaximumImageSide || width * height > MaximumImagePixels)
                return failUnsupported(LegacyImage);
            first = false;
        }
        if (kind == "IEND")
            break;
    }
    // QBuffer works on png itself, so png must outlive the device and stay unchanged while the
    // reader uses it.
    QBuffer device(&png);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "png");
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image))
        return fail(Corrupt);
    value = image;
    return true;
}

} // namespace Ptv::MVXDataControl
