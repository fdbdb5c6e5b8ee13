#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.20171: texts whose angle brackets older versions
/// escaped twice ("&lt;" and "&gt;" left after reading) are decoded once:
/// descriptions of attribute blocks, user tags of compositing graphs and
/// the texts of GUI objects.
class PackageUpdater20171 : public PackageUpdater
{
public:
    PackageUpdater20171(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    /// Decodes "&lt;" and "&gt;" once, left to right; true when the text
    /// changed.
    static bool unescapeAngleBrackets(std::string& text);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
