#pragma once

#include <cstdint>

#include <QSharedPointer>
#include <QString>

#include "core/RegisteredComponents.h"
#include "mvxdatacontrol/package/PackageToLoad.h"

namespace Ptv::Core {
class CommandManager;
}
namespace Ptv::Data {
class DataModifierAsync;
}
namespace Ptv::MVXDataControl {
class PackagesListManager;
}

namespace Ptv::Bench {

/// The services a packages list needs (commands, the data modifier and the
/// list itself), registered while this lives: the set-up of the benchmarks
/// of package controllers.
class PackagesListServices
{
public:
    PackagesListServices();
    ~PackagesListServices();

    /// The record that registers the package as read from the file, known
    /// under the uid (0: none).
    static Ptv::MVXDataControl::PackageToLoad record(Ptv::MVXData::Content::Package* package, const QString& path,
                                                     std::uint32_t uid = 0);

    /// Registers the package (the list takes it) as read from the file,
    /// known under the uid (0: none).
    void registerPackage(Ptv::MVXData::Content::Package* package, const QString& path, std::uint32_t uid = 0);

    QSharedPointer<Ptv::Core::CommandManager> commands;
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<Ptv::MVXDataControl::PackagesListManager> packages;

private:
    // Declared last, so destroyed first: the services leave the table, the
    // list first, while the members above still hold them.
    Ptv::Core::RegisteredComponents m_components;
};

} // namespace Ptv::Bench
