#pragma once

#include <string>

#include <QByteArray>
#include <QString>

namespace Ptv::MVXData::Content {

/// Text form of bytes embedded in a package (the "strdata" and "datalength"
/// members of embedded resources and icons): the bytes compressed in Qt's
/// length-prefixed zlib framing and encoded in Base64, with the length
/// before compression beside them. Decoding checks the stored length
/// against the data and refuses sizes the data cannot hold before anything
/// is allocated for them.
class EmbeddedData
{
public:
    /// Largest length accepted when decoding (1 GiB).
    static constexpr unsigned int MaximumLength = 1u << 30;

    /// The text and length that embed the bytes (empty bytes: empty text, 0).
    static void encode(const QByteArray& bytes, std::string& strdata, unsigned int& datalength);

    /// The embedded bytes, or false with a reason when the text is not
    /// Base64, is not compressed data, its length prefix differs from
    /// `datalength`, the length exceeds `MaximumLength` or what the
    /// compressed data could expand to, or the data does not decompress to
    /// exactly that length. `bytes` is untouched on failure.
    static bool decode(const std::string& strdata, unsigned int datalength, QByteArray& bytes,
                       QString* error = nullptr);
};

} // namespace Ptv::MVXData::Content
