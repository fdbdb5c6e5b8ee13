#pragma once

#include "mvxdatacontrol/io/IPackageUpdater.h"
#include "mvxdatacontrol/updaters/BaseUpdater.h"

namespace Ptv::MVXDataControl {

/// What every object-model package updater shares: its texts, translated in
/// its own context, its flags, and the one stage of the reading it works in
/// (at the other stage it answers true and changes nothing).
class PackageUpdater : public BaseUpdater<IPackageUpdater>
{
public:
    /// The translated texts of an updater class.
    struct Texts
    {
        const char* context = nullptr;
        const char* title = nullptr;
        const char* description = nullptr;
    };

    QString title() const override;
    QString description() const override;
    quint8 flags() const override { return m_flags; }
    /// The stage the updater works in.
    Stage stage() const { return m_stage; }

    bool update(Stage stage, Ptv::MVXData::Content::Package* package, const QString& url,
                const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress) const final;

protected:
    /// `formatVersion` adds the format version option to `options`.
    PackageUpdater(const Ptv::Core::Extensions::DataVersion& version, quint8 options, bool formatVersion,
                   const Texts& texts, quint8 flags, Stage stage);

    /// The work, at the updater's own stage; the package may be null.
    virtual bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                               const QSharedPointer<Ptv::Core::Msg>& report) const = 0;

    /// A text of the updater's context.
    QString translated(const char* text) const;

private:
    Texts m_texts;
    quint8 m_flags = 0;
    Stage m_stage = AfterUrlConversion;
};

} // namespace Ptv::MVXDataControl
