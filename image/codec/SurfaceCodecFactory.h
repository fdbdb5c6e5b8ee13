#pragma once

#include <array>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>

#include "image/codec/SurfaceCodec.h"
#include "image/codec/SurfaceCodecOptions.h"

class QIODevice;

namespace Ptv::Image::Codec {

/// (suffix, description) pairs of the formats a factory handles.
using FormatList = QList<QPair<QString, QString>>;

/// A source of codecs for some file formats: announces what it reads and
/// writes, answers for a device and format text, creates codecs, and keeps
/// per-format option sets in two tables (table 1 holds the writing options).
class SurfaceCodecFactory
{
public:
    using SPtr = QSharedPointer<SurfaceCodecFactory>;

    enum Capability { CanRead = 1, CanWrite = 2 };
    static constexpr int WriteOptionsTable = 1;

    SurfaceCodecFactory() = default;
    virtual ~SurfaceCodecFactory() = default;
    SurfaceCodecFactory(const SurfaceCodecFactory&) = delete;
    SurfaceCodecFactory& operator=(const SurfaceCodecFactory&) = delete;

    virtual int capabilities(QIODevice* device, const QByteArray& format) = 0;
    virtual SurfaceCodec::SPtr create(QIODevice* device, const QByteArray& format) = 0;
    virtual FormatList readableFormats() = 0;
    virtual FormatList writableFormats() = 0;
    /// Format key under which options are kept for a suffix; empty here.
    virtual QByteArray formatForSuffix(const QByteArray& suffix);
    /// (suffix, description) pairs of a format key; empty here.
    virtual FormatList suffixesForFormat(const QByteArray& format);

    /// Registers the option set of a format; keeps current values already set.
    bool registerOptions(int table, const QByteArray& format, const SurfaceCodecOptions& options);
    /// The current values of a format; false when the format has no entry.
    bool getOptionValues(SurfaceCodecOptions& out, int table, const QByteArray& format) const;
    /// The registered set (descriptions and values) of a format.
    bool getOptionDescriptions(SurfaceCodecOptions& out, int table, const QByteArray& format) const;
    /// Stores every valid value into the current values of a described format.
    bool setOptionValues(int table, const QByteArray& format, const SurfaceCodecOptions& values);

private:
    using FormatOptions = std::array<SurfaceCodecOptions, 2>;
    const FormatOptions* entry(int table, const QByteArray& format) const;

    QHash<QByteArray, FormatOptions> m_tables[2];
};

} // namespace Ptv::Image::Codec
