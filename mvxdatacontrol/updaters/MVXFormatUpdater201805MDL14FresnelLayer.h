#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class DocumentUids;
class UpdaterDocument;

/// Format updater 1.1.0.201805: MDL 1.4 replaced the layering function
/// "mdl::df::fresnel_layer(color,float,bsdf,bsdf,float3)" by
/// "mdl::df::color_fresnel_layer(color,color,bsdf,bsdf,float3)", whose
/// weight is a colour. A constant weight becomes the grey of the same value;
/// a linked weight is routed through a new "mdl::color(float)" node. Problems
/// of one node go to the log ("mvxupdater/MDL") and the node is left as it
/// can be; the other nodes are still migrated.
class MVXFormatUpdater201805MDL14FresnelLayer : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201805MDL14FresnelLayer(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a node called the old function.
    static bool migrateFresnelLayers(UpdaterDocument& document);
    /// Migrates one node, given its "mdl_node_implementation_mdl_instance".
    static void migrateFresnelLayerNode(UpdaterDocument& document, const UpdaterElement& implementation,
                                        DocumentUids& uids);
};

} // namespace Ptv::MVXDataControl
