#pragma once

#include <QSharedPointer>
#include <QStringList>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class DocumentUids;
class UpdaterDocument;
class UpdaterElement;

/// Format updater 1.1.0.201904: an MDL constant node holding an array and
/// fed by connections becomes an instance of the array constructor
/// "mdl::T[](...)"; connected items keep their connection on the
/// constructor's positional inputs, the others become constant nodes of
/// their own, docked at the array node.
class MVXFormatUpdater201904 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201904(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when at least one node was migrated.
    static bool migrateArrayConstants(UpdaterDocument& document);

    /// What one run shares: the document and its uids.
    struct ArrayMigrationContext
    {
        UpdaterDocument& document;
        DocumentUids& uids;
    };

    /// Migrates one node: its constant implementation becomes the array
    /// constructor, its connections move to the constructor's inputs and
    /// its other items become constant nodes of the node list.
    static void migrateArrayConstant(UpdaterElement nodeList, UpdaterElement node, UpdaterElement connections,
                                     UpdaterElement constant, UpdaterElement array, ArrayMigrationContext& context);
    /// A constant node of the type and value at the position, not yet
    /// placed; its uid is drawn and recorded in the context.
    static UpdaterElement createConstantNode(ArrayMigrationContext& context, const QString& type,
                                             const QString& value, const QString& position, quint32& uid);
    /// Appends an annotation of the path with string operands of those names.
    static void appendAnnotation(UpdaterElement annotations, const QString& path, const QStringList& operandNames);
};

} // namespace Ptv::MVXDataControl
