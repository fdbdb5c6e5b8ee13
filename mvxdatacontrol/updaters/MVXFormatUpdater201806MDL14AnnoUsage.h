#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201806: the suite's own annotation
/// "mdl::ptv::base::annotations::sampler_usage(string,string)" becomes the
/// MDL 1.4 standard "mdl::anno::usage(string)": its operand "name" becomes
/// "hint" and its operand "label" is removed. Missing operands go to the log
/// ("mvxupdater/MDL").
class MVXFormatUpdater201806MDL14AnnoUsage : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201806MDL14AnnoUsage(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when an annotation was found.
    static bool migrateSamplerUsageAnnotations(UpdaterDocument& document);
    static void migrateSamplerUsageAnnotation(const UpdaterElement& annotation);
};

} // namespace Ptv::MVXDataControl
