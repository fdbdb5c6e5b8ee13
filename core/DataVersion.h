#pragma once

#include <compare>

#include <QString>

namespace Ptv::Core::Extensions {

/// A package format or updater version: four unsigned numbers ordered field
/// by field (major, minor, patch, build); 0.0.0.0 means no version.
class DataVersion
{
public:
    constexpr DataVersion() = default;
    constexpr DataVersion(quint32 majorNumber, quint32 minorNumber, quint32 patchNumber, quint32 buildNumber)
        : major{majorNumber}
        , minor{minorNumber}
        , patch{patchNumber}
        , build{buildNumber}
    {
    }

    /// True when all four numbers are 0.
    constexpr bool isNull() const { return major == 0 && minor == 0 && patch == 0 && build == 0; }

    /// "%1.%2.%3.%4" in decimal.
    QString toString() const
    {
        return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(patch).arg(build);
    }

    constexpr auto operator<=>(const DataVersion&) const = default;

    quint32 major{0};
    quint32 minor{0};
    quint32 patch{0};
    quint32 build{0};
};

} // namespace Ptv::Core::Extensions
