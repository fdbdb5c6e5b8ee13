#pragma once

#include <QObject>

#include "core/DataVersion.h"

namespace Ptv::MVXDataControl {

/// Common base of the format updaters (I = IDataFormatUpdater) and the
/// package updaters (I = IPackageUpdater): a Qt object without parent,
/// created once by the interface registry and held by the component table,
/// that answers the version queries from what it was built with.
///
/// Bit 0 of the option byte makes the updater's version also the format
/// version it gives a file.
template <typename I>
class BaseUpdater : public QObject, public I
{
public:
    /// Option bit: the version is also a format version.
    static constexpr quint8 FormatVersionOption = 1;

    BaseUpdater(const Ptv::Core::Extensions::DataVersion& version,
                const Ptv::Core::Extensions::DataVersion& minimalVersion, quint8 options)
        : m_version(version)
        , m_minimalVersion(minimalVersion)
        , m_options(options)
    {
    }

    Ptv::Core::Extensions::DataVersion formatVersion() const override
    {
        return (m_options & FormatVersionOption) ? m_version : Ptv::Core::Extensions::DataVersion();
    }
    Ptv::Core::Extensions::DataVersion version() const override { return m_version; }
    Ptv::Core::Extensions::DataVersion minimalVersion() const override { return m_minimalVersion; }

    quint8 options() const { return m_options; }

private:
    Ptv::Core::Extensions::DataVersion m_version;
    Ptv::Core::Extensions::DataVersion m_minimalVersion;
    quint8 m_options = 0;
};

} // namespace Ptv::MVXDataControl
