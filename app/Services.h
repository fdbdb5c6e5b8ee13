#pragma once

#include "core/UrlAliases.h"

#include <QObject>
#include <QSharedPointer>

namespace Ptv::MVXDataControl {
class DataNotifier;
class DependenciesDictionary;
class DependencyManager;
class PackagesListManager;
} // namespace Ptv::MVXDataControl

/// The tool's service hub: creates the framework services in their fixed
/// order at start-up, registers each in the process-wide component table,
/// keeps the few the tool uses itself, and at exit releases them and
/// leaves the component table empty.
class Services : public QObject
{
    Q_OBJECT

public:
    Services();
    ~Services() override;

    const QSharedPointer<Ptv::MVXDataControl::DataNotifier>& dataNotifier() const { return m_dataNotifier; }
    const QSharedPointer<Ptv::MVXDataControl::DependenciesDictionary>& dependenciesDictionary() const
    {
        return m_dependenciesDictionary;
    }
    const QSharedPointer<Ptv::MVXDataControl::DependencyManager>& dependencyManager() const
    {
        return m_dependencyManager;
    }
    const QSharedPointer<Ptv::MVXDataControl::PackagesListManager>& packagesList() const { return m_packagesList; }
    /// Stays empty; every command starts from a copy of it.
    const Ptv::Core::UrlAliases& aliases() const { return m_aliases; }

private:
    void registerServices();

    QSharedPointer<Ptv::MVXDataControl::DataNotifier> m_dataNotifier;
    QSharedPointer<Ptv::MVXDataControl::DependenciesDictionary> m_dependenciesDictionary;
    QSharedPointer<Ptv::MVXDataControl::DependencyManager> m_dependencyManager;
    QSharedPointer<Ptv::MVXDataControl::PackagesListManager> m_packagesList;
    Ptv::Core::UrlAliases m_aliases;
};
