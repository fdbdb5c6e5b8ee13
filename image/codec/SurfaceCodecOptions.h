#pragma once

#include <memory>

#include <QList>
#include <QMap>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Ptv::Image::Codec {

/// Option values, image metadata and option descriptions of a codec, in one
/// cheap-to-copy value: values by option name or metadata key, descriptions by
/// option name.
class SurfaceCodecOptions
{
public:
    /// Description of one option, built once and shared read-only.
    struct OptionDesc
    {
        static constexpr int Bool = 1;
        static constexpr int Int = 2;
        static constexpr int Choice = 9;

        QString label;
        int type = Bool;
        QVariant defaultValue;
        QVariant minValue;
        QVariant maxValue;
        QList<QPair<QString, QVariant>> choices;
        QString description;
    };
    using OptionDescPtr = std::shared_ptr<const OptionDesc>;

    // Metadata keys.
    static const QString ICCProfileKey;
    static const QString PixelsPerMeterKey;
    static const QString DescriptionKey;

    bool contains(const QString& name) const;
    QVariant value(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);
    void setOptionDesc(const QString& name, const OptionDescPtr& desc);
    OptionDescPtr optionDesc(const QString& name) const;
    /// Names of the described options, in ascending order.
    QStringList optionNames() const;

    const QVariantMap& values() const { return m_values; }
    const QMap<QString, OptionDescPtr>& descriptions() const { return m_descriptions; }

    // Metadata accessors.
    bool hasICCProfile() const;
    QByteArray iccProfile() const;
    bool hasPixelsPerMeter() const;
    QSizeF pixelsPerMeter() const;
    void setPixelsPerMeter(const QSizeF& size);

    // Description builders.
    static OptionDescPtr makeBoolOption(const QString& label, bool defaultValue, const QString& description);
    static OptionDescPtr makeIntOption(const QString& label, int defaultValue, int minimum, int maximum,
                                       const QString& description);
    static OptionDescPtr makeChoiceOption(const QString& label, const QString& defaultKey,
                                          const QList<QPair<QString, QVariant>>& choices,
                                          const QString& description);

private:
    QVariantMap m_values;
    QMap<QString, OptionDescPtr> m_descriptions;
};

} // namespace Ptv::Image::Codec
