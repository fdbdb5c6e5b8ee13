/*
 * Holds the texts, flags and stage given by a derived class and passes update() on to
 * updatePackage() when the stage matches, returning its result unchanged; progress is not reported
 * here.
 */
#include "mvxdatacontrol/updaters/PackageUpdater.h"

#include <QCoreApplication>

namespace Ptv::MVXDataControl {

PackageUpdater::PackageUpdater(const Ptv::Core::Extensions::DataVersion& version, quint8 options, bool formatVersion,
                               const Texts& texts, quint8 flags, Stage stage)
    : BaseUpdater(version, {}, formatVersion ? quint8(options | FormatVersionOption) : options)
    , m_texts(texts)
    , m_flags(flags)
    , m_stage(stage)
{
}

QString PackageUpdater::title() const
{
    return translated(m_texts.title);
}

QString PackageUpdater::description() const
{
    return translated(m_texts.description);
}

QString PackageUpdater::translated(const char* text) const
{
    // The texts are kept as bare pointers and looked up on each call, so they must outlive the
    // updater, as string literals do.
    return QCoreApplication::translate(m_texts.context, text);
}

bool PackageUpdater::update(Stage stage, Ptv::MVXData::Content::Package* package, const QString& url,
                            const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB*) const
{
    if (stage != m_stage)
        return true;
    return updatePackage(package, url, report);
}

} // namespace Ptv::MVXDataControl
