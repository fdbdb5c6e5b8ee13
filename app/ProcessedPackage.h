#pragma once

#include "data/DataPointerBox.h"

#include <QString>

namespace Ptv::Core {
class UrlAliases;
}

namespace Ptv::MVXData::Content {
class Package;
}

namespace ProgramCommand {

/// What a subcommand's processing hands back: the package to save, or
/// nothing (an empty box) when there is nothing to save for the input.
class ProcessedPackage : public Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>
{
public:
    using Box = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;

    ProcessedPackage() = default;
    ProcessedPackage(const Box& package) // NOLINT(google-explicit-constructor)
        : Box(package)
    {
    }

    bool isEmpty() const;

    /// Stamps the current format version (when the reader knows one for the
    /// output's kind) and updater version into the header, inside a
    /// modification context of its own, and writes the package to the
    /// output path with the aliases. The package writer replaces an existing
    /// file only once the new one is complete. False when there is no
    /// package or writing failed.
    bool save(const QString& outputPath, const Ptv::Core::UrlAliases& aliases) const;
};

} // namespace ProgramCommand
