#pragma once

#include <QHash>
#include <QSharedPointer>
#include <QStringList>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201804: the flat "options" lists of resources, scene
/// resources, MDL graphs and URL-keyed option maps, whose option names are
/// slash-separated paths, become hierarchical "tree" elements ("treelist"
/// folders, "treestr" and "treeurl" leaves).
class MVXFormatUpdater201804 : public MVXFormatUpdater
{
public:
    /// Folders already made below one owner, by their path.
    using FolderCache = QHash<QString, UpdaterElement>;

    MVXFormatUpdater201804(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when an owner had an "options" element.
    static bool convertOptionsToTrees(UpdaterDocument& document);
    /// Converts the options of each owner into one tree appended to it;
    /// every converted "options" element is removed from where it stands.
    static bool convertElementOptions(UpdaterDocument& document, const QList<UpdaterElement>& owners);
    /// Places one option (its name split at "/") below the parent, making
    /// the folders it needs; the cache, when given, finds folders already
    /// made by their path.
    static void insertTreePath(UpdaterDocument& document, UpdaterElement parent, const QString& name,
                               const QString& value, FolderCache* cache = nullptr);
};

} // namespace Ptv::MVXDataControl
