#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.20175: the viewer and baking settings of scene
/// resources become readable options. The binary "scene" option (a Base64
/// Qt data stream of a settings map) is replaced by one option per setting,
/// named "scene/" and the setting's path, with a text value; baking options
/// ("bakingresource...") get the prefix "baking/".
class MVXFormatUpdater20175 : public MVXFormatUpdater
{
public:
    using TextMap = QMap<QString, QString>;

    MVXFormatUpdater20175(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a "scene" option or a baking option was
    /// found.
    static bool convertResourceOptions(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report);
    /// Inserts the options of the map before the old option; answers how
    /// many.
    static int generateSceneOptions(UpdaterDocument& document, UpdaterElement options, const UpdaterElement& oldOption,
                                    const QVariantMap& map);
    /// Stage 1: every value as text.
    static TextMap sceneValuesToText(const QVariantMap& map);
    /// Stage 2: tuples, and numbered records folded into named entries.
    static TextMap reorganizeSceneValues(const TextMap& texts);
    /// The entry named by its value in its parent folder, holding the text
    /// of the sibling entry of that name.
    static std::pair<QString, QString> renameBySibling(const TextMap& texts, const QString& key, const QString& value,
                                                       const QString& sibling);
    /// "float3(1,2,3)"; one item alone, "list(...)" from five items on.
    static QString tupleText(const QString& baseName, const QStringList& items);
    /// The colour form: "ColorRGBA(...)" for two to four items.
    static QString colorTupleText(const QStringList& items);
};

} // namespace Ptv::MVXDataControl
