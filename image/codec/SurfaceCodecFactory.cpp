/*
 * Keeps the option sets of each format in one of two tables, as a pair: slot 0 is the set as
 * registered, slot 1 the current values. Registering a format creates its entry, and only then can
 * its values be changed or either slot be read.
 */
#include "image/codec/SurfaceCodecFactory.h"

namespace Ptv::Image::Codec {

QByteArray SurfaceCodecFactory::formatForSuffix(const QByteArray&)
{
    // An empty answer makes the manager ask its next factory.
    return QByteArray();
}

FormatList SurfaceCodecFactory::suffixesForFormat(const QByteArray&)
{
    return FormatList();
}

const SurfaceCodecFactory::FormatOptions* SurfaceCodecFactory::entry(int table, const QByteArray& format) const
{
    if (table < 0 || table > 1)
        return nullptr;
    // The returned pointer leads into the hash and must not be kept across a later registration.
    const auto it = m_tables[table].constFind(format);
    return it == m_tables[table].constEnd() ? nullptr : &it.value();
}

bool SurfaceCodecFactory::registerOptions(int table, const QByteArray& format, const SurfaceCodecOptions& options)
{
    if (table < 0 || table > 1)
        return true;
    FormatOptions& formatOptions = m_tables[table][format];
    formatOptions[0] = options;
    for (const QString& name : formatOptions[0].optionNames()) {
        const auto desc = formatOptions[0].optionDesc(name);
        // Defaults fill gaps only: if an option currently stands at 80, registering it again with
        // default 90 leaves 80.
        if (!formatOptions[1].contains(name) && desc)
            formatOptions[1].setValue(name, desc->defaultValue);
    }
    return true;
}

bool SurfaceCodecFactory::getOptionValues(SurfaceCodecOptions& out, int table, const QByteArray& format) const
{
    const FormatOptions* found = entry(table, format);
    if (!found)
        return false;
    // Reached only for a known format, so on false the caller's object is unchanged.
    out = (*found)[1];
    return true;
}

bool SurfaceCodecFactory::getOptionDescriptions(SurfaceCodecOptions& out, int table, const QByteArray& format) const
{
    const FormatOptions* found = entry(table, format);
    if (!found)
        return false;
    out = (*found)[0];
    return true;
}

bool SurfaceCodecFactory::setOptionValues(int table, const QByteArray& format, const SurfaceCodecOptions& values)
{
    if (table < 0 || table > 1)
        return false;
    const auto it = m_tables[table].find(format);
    // The entry must already exist with at least one description; find, unlike the index operator,
    // does not create it.
    if (it == m_tables[table].end() || it.value()[0].descriptions().isEmpty())
        return false;
    const QVariantMap& given = values.values();
    for (auto value = given.cbegin(); value != given.cend(); ++value) {
        // Invalid values are skipped, so they cannot erase a current one. Names are not compared
        // with the descriptions.
        if (value.value().isValid())
            it.value()[1].setValue(value.key(), value.value());
    }
    return true;
}

} // namespace Ptv::Image::Codec
