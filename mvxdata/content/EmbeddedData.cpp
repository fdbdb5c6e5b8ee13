/*
 * Converts between raw bytes and the Base64 text plus length stored in a package. Encoding
 * compresses first and then encodes; decoding reverses this behind a chain of checks, each of
 * which reports through `refuse` and ends the call. The order matters: cheap checks on the length
 * come before decompression, and the output is assigned only on success.
 */
#include "mvxdata/content/EmbeddedData.h"

#include <QCoreApplication>

namespace Ptv::MVXData::Content {

namespace {

// A zlib stream expands at most about 1032 times; a little more leaves room
// for the stream's own header and trailer.
constexpr quint64 MaximumExpansion = 1040;
constexpr quint64 StreamSlack = 64;

bool refuse(QString* error, const char* text)
{
    // The caller may pass null when it needs only the result.
    if (error)
        *error = QCoreApplication::translate("Ptv::MVXData::Content::EmbeddedData", text);
    return false;
}

} // namespace

void EmbeddedData::encode(const QByteArray& bytes, std::string& strdata, unsigned int& datalength)
{
    datalength = static_cast<unsigned int>(bytes.size());
    // qCompress would turn empty input into four zero bytes; empty text with length 0 matches the
    // first branch of `decode` instead.
    if (bytes.isEmpty()) {
        strdata.clear();
        return;
    }
    const QByteArray text = qCompress(bytes).toBase64();
    strdata.assign(text.constData(), std::size_t(text.size()));
}

bool EmbeddedData::decode(const std::string& strdata, unsigned int datalength, QByteArray& bytes, QString* error)
{
    if (strdata.empty()) {
        if (datalength != 0)
            return refuse(error, "Embedded data is missing.");
        bytes.clear();
        return true;
    }
    if (datalength > MaximumLength)
        return refuse(error, "Embedded data is too large.");

    // fromRawData wraps the text without copying it, which holds because `strdata` outlives this
    // statement.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(strdata.data(), qsizetype(strdata.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return refuse(error, "Embedded data is not valid Base64 text.");
    const QByteArray& compressed = decoded.decoded;
    // Anything shorter has no room for the four-byte length read next.
    if (compressed.size() < 4)
        return refuse(error, "Embedded data is not compressed data.");

    // qCompress stores the length with its most significant byte first: 00 00 01 00 reads as 256.
    const auto* header = reinterpret_cast<const uchar*>(compressed.constData());
    const quint32 prefix = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) | (quint32(header[2]) << 8)
        | quint32(header[3]);
    if (prefix != datalength)
        return refuse(error, "Embedded data length does not match its data.");
    // Settles the empty case here, so an empty array from qUncompress below can only mean failure.
    if (datalength == 0) {
        bytes.clear();
        return true;
    }
    // The prefix is not part of the stream. A 10-byte stream may claim at most 10 * 1040 + 64 =
    // 10464 bytes.
    const quint64 streamSize = quint64(compressed.size()) - 4;
    if (quint64(datalength) > streamSize * MaximumExpansion + StreamSlack)
        return refuse(error, "Embedded data length exceeds what its data can hold.");

    QByteArray result = qUncompress(compressed);
    if (result.size() != qsizetype(datalength))
        return refuse(error, "Embedded data is corrupted.");
    bytes = std::move(result);
    return true;
}

} // namespace Ptv::MVXData::Content
