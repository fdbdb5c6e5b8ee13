#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QVariant>
#include <QVariantMap>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.20176: the layered-image (QFX) exporter settings of
/// a graph, one binary option "qfxExporter" (a Base64 Qt data stream of a
/// settings map with nested maps for the layer stack, its layers and their
/// images), become one readable option per setting named "qfx/" and the
/// setting's flattened path.
class MVXFormatUpdater20176 : public MVXFormatUpdater
{
public:
    using FlatMap = QMap<QString, QVariant>;

    MVXFormatUpdater20176(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a "qfxExporter" option was found.
    static bool convertQfxExporterOptions(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report);
    /// Inserts the options of the settings before the old option; answers
    /// how many.
    static int generateQfxOptions(UpdaterDocument& document, UpdaterElement parent, const UpdaterElement& oldOption,
                                  const QVariantMap& settings);
    static FlatMap flattenQfxSettings(const QVariantMap& settings);
    static void flattenLayerStack(FlatMap& flat, const QVariantMap& stack, const QString& prefix);
    static void flattenLayer(FlatMap& flat, const QVariantMap& layer, const QString& prefix);
    static void flattenLayerData(FlatMap& flat, const QVariantMap& data, const QString& prefix);
    static void flattenImageData(FlatMap& flat, const QVariantMap& image, const QString& prefix);
    /// The name alone when the prefix is empty, else prefix "/" name.
    static QString joinKey(const QString& prefix, const QString& name);
};

} // namespace Ptv::MVXDataControl
