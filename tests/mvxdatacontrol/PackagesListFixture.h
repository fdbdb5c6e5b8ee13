// The services a packages list works with (command manager, data modifier,
// packages list manager) registered for one test, with the commands they
// ran and the log lines they wrote.
#pragma once

#include <string>
#include <tuple>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>

#include "core/CommandManager.h"
#include "core/ICommand.h"
#include "core/LogDelegate.h"
#include "core/ScopedPushLogDelegate.h"
#include "data/DataModifierAsync.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/package/PackageToLoad.h"

#include "IoTestSupport.h"

namespace Ptv::MVXData::Content {
class Package;
}

namespace PackagesListFixture {

/// Keeps the log lines written while it is alive.
class LogRecorder : public Ptv::Core::Log::AbstractDelegate
{
public:
    void log(int level, const QString& category, const QString& text) override
    {
        lines.append({level, category, text});
    }
    /// Texts of the lines of the level and category.
    QStringList texts(int level, const QString& category) const;

    QList<std::tuple<int, QString, QString>> lines;
};

/// Registered services; destroyed in the reverse order of their creation.
class Services
{
public:
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    /// A new detached package with the identifier (the test owns it until
    /// it is registered).
    static Ptv::MVXData::Content::Package* newPackage(const std::string& identifier);
    /// Registers one new package as an input file (uid 0) under the path.
    Ptv::MVXData::Content::Package* addPackage(const std::string& identifier, const QString& path);
    /// A record of the package under the uid and path.
    static Ptv::MVXDataControl::PackageToLoad record(Ptv::MVXData::Content::Package* package, std::uint32_t uid,
                                                     const QString& path,
                                                     Ptv::MVXData::Content::Package* referrer = nullptr);
    /// The commands run so far with the name.
    QList<Ptv::Core::ICommand::SPtr> commandsNamed(const QString& name) const;
    /// Undoes (then redoes, when asked) the last command run.
    bool undoLast();
    bool redoLast();

    IoTest::Registration registration;
    QSharedPointer<Ptv::Core::CommandManager> commands;
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<Ptv::MVXDataControl::PackagesListManager> packages;
    QList<Ptv::Core::ICommand::SPtr> executed;
    QSharedPointer<LogRecorder> log;
    QTemporaryDir folder;

private:
    Ptv::Core::Log::ScopedPushLogDelegate m_logScope;
};

} // namespace PackagesListFixture
