#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSharedPointer>

#include "image/codec/SurfaceCodecFactory.h"

class QIODevice;

namespace Ptv::Image::Codec {

/// The process-wide registry of codec factories, created on first use with
/// the raw surface factory first. It lists the readable and writable formats
/// of all factories and picks the factory that creates the codec of a device.
class SurfaceCodecManager : public QObject
{
    Q_OBJECT

public:
    static SurfaceCodecManager& instance();

    /// A separate registry holding the raw surface factory; the program uses
    /// `instance` only.
    SurfaceCodecManager();
    ~SurfaceCodecManager() override;

    /// Appends a factory, rebuilds both format lists and emits formatsChanged.
    void registerFactory(const SurfaceCodecFactory::SPtr& factory);

    /// Merged (suffix, description) pairs, each pair once, in factory order.
    const FormatList& readableFormats() const;
    const FormatList& writableFormats() const;

    SurfaceCodec::SPtr createReadCodec(QIODevice* device, const QByteArray& format);
    SurfaceCodec::SPtr createWriteCodec(QIODevice* device, const QByteArray& format);

    QByteArray formatForSuffix(const QByteArray& suffix) const;
    FormatList suffixesForFormat(const QByteArray& format) const;
    bool getOptionValues(SurfaceCodecOptions& out, int table, const QByteArray& format) const;
    bool getOptionDescriptions(SurfaceCodecOptions& out, int table, const QByteArray& format) const;
    bool setOptionValues(int table, const QByteArray& format, const SurfaceCodecOptions& values);

    /// The registered factories in registration order.
    QList<SurfaceCodecFactory::SPtr> factories() const;

Q_SIGNALS:
    void formatsChanged();

private:
    SurfaceCodec::SPtr createCodec(QIODevice* device, const QByteArray& format, int mode);
    FormatList collectFormats(int mode) const;

    QList<SurfaceCodecFactory::SPtr> m_factories;
    FormatList m_readable;
    FormatList m_writable;
};

} // namespace Ptv::Image::Codec
