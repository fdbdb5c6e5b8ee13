/*
 * Holds two independent maps, one from names to values and one from option names to descriptions.
 * A name may be in either map alone: metadata has a value but needs no description, and describing
 * an option does not give it a value. The builders make descriptions that can be attached with
 * setOptionDesc; SurfaceCodecFactory later takes the default values from them. Values are stored
 * as given, without comparing them with a description's type, range or choices.
 */
#include "image/codec/SurfaceCodecOptions.h"

namespace Ptv::Image::Codec {

namespace {

// A description with the fields every kind of option has.
std::shared_ptr<SurfaceCodecOptions::OptionDesc> newOption(const QString& label, int type, const QVariant& defaultValue,
                                                           const QString& description)
{
    // Range and choices stay empty here; the builders that need them add them before the
    // description is returned as a pointer to const.
    auto desc = std::make_shared<SurfaceCodecOptions::OptionDesc>();
    desc->label = label;
    desc->type = type;
    desc->defaultValue = defaultValue;
    desc->description = description;
    return desc;
}

} // namespace

// These keys share the value map with the options, so an option of the same name would overwrite
// the metadata.
const QString SurfaceCodecOptions::ICCProfileKey = QStringLiteral("ICCProfile");
const QString SurfaceCodecOptions::PixelsPerMeterKey = QStringLiteral("PixelsPerMeter");
const QString SurfaceCodecOptions::DescriptionKey = QStringLiteral("Description");

bool SurfaceCodecOptions::contains(const QString& name) const
{
    return m_values.contains(name);
}

QVariant SurfaceCodecOptions::value(const QString& name) const
{
    // A missing name gives an invalid QVariant. Since an invalid value can also be stored, only
    // contains tells the two cases apart.
    return m_values.value(name);
}

void SurfaceCodecOptions::setValue(const QString& name, const QVariant& value)
{
    m_values.insert(name, value);
}

void SurfaceCodecOptions::setOptionDesc(const QString& name, const OptionDescPtr& desc)
{
    m_descriptions.insert(name, desc);
}

SurfaceCodecOptions::OptionDescPtr SurfaceCodecOptions::optionDesc(const QString& name) const
{
    // Null for a name without a description, so callers check before using it.
    return m_descriptions.value(name);
}

QStringList SurfaceCodecOptions::optionNames() const
{
    // Lists described options only; a name that merely has a value, such as metadata, does not
    // appear.
    return m_descriptions.keys();
}

bool SurfaceCodecOptions::hasICCProfile() const
{
    return m_values.contains(ICCProfileKey);
}

QByteArray SurfaceCodecOptions::iccProfile() const
{
    if (!hasICCProfile())
        return QByteArray();
    // A stored value that cannot be converted to bytes gives an empty array, although
    // hasICCProfile is true.
    return m_values.value(ICCProfileKey).toByteArray();
}

bool SurfaceCodecOptions::hasPixelsPerMeter() const
{
    return m_values.contains(PixelsPerMeterKey);
}

QSizeF SurfaceCodecOptions::pixelsPerMeter() const
{
    // A default QSizeF is invalid (-1 by -1), which keeps "not known" apart from a stored size of
    // zero.
    if (!hasPixelsPerMeter())
        return QSizeF();
    return m_values.value(PixelsPerMeterKey).toSizeF();
}

void SurfaceCodecOptions::setPixelsPerMeter(const QSizeF& size)
{
    m_values.insert(PixelsPerMeterKey, QVariant::fromValue(size));
}

SurfaceCodecOptions::OptionDescPtr SurfaceCodecOptions::makeBoolOption(const QString& label, bool defaultValue,
                                                                     const QString& description)
{
    return newOption(label, OptionDesc::Bool, QVariant(defaultValue), description);
}

SurfaceCodecOptions::OptionDescPtr SurfaceCodecOptions::makeIntOption(const QString& label, int defaultValue,
                                                                    int minimum, int maximum,
                                                                    const QString& description)
{
    auto desc = newOption(label, OptionDesc::Int, QVariant(defaultValue), description);
    // The bounds are information for whoever offers the option; the default is not clamped to
    // them.
    desc->minValue = QVariant(minimum);
    desc->maxValue = QVariant(maximum);
    return desc;
}

SurfaceCodecOptions::OptionDescPtr SurfaceCodecOptions::makeChoiceOption(
    const QString& label, const QString& defaultKey, const QList<QPair<QString, QVariant>>& choices,
    const QString& description)
{
    // The default is the key of a choice, the first part of its pair, not the value behind it.
    // Nothing here checks that the key is among the choices.
    auto desc = newOption(label, OptionDesc::Choice, QVariant(defaultKey), description);
    desc->choices = choices;
    return desc;
}

} // namespace Ptv::Image::Codec
