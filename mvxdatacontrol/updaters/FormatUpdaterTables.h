#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace Ptv::MVXDataControl {

/// Constant data of the format updaters, built once and only read
/// afterwards (any thread may read it): the log categories they write to,
/// the renames of old baking property ids, and the outputs of the structure
/// node kinds.
class FormatUpdaterTables
{
public:
    /// "mvxupdater/MDL": per-node problems of the MDL updaters.
    static QString mdlLogCategory();
    /// "mvxupdater/201904".
    static QString arrayConstantLogCategory();
    /// "structure::Structure::Node", the start of the MDL function path of
    /// every structure node.
    static QString structureNodePrefix();
    /// Old baking property id to its new id (55 entries).
    static const QMap<QString, QString>& bakingPropertyRenames();
    /// Structure node kind to the identifiers of its outputs (87 entries).
    static const QMap<QString, QStringList>& structureNodeOutputs();
};

} // namespace Ptv::MVXDataControl
