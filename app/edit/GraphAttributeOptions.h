#pragma once

#include "data/Vec.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class Attributes;
}

/// The attributes record of graphs, graph inputs and graph outputs as the
/// edit family changes it: copied from another record, and set from the
/// `output-graph-*` options.
namespace ProgramCommand::GraphAttributeOptions {

/// Writes the description, category, label, author, author URL, tags, user
/// tags, hide-in-library flag and icon of the source into the destination,
/// every value even when equal; the physical size is not copied. True.
bool copyGraphAttributes(Ptv::MVXData::Content::Attributes& destination, Ptv::Data::ModificationContext& context,
                         const Ptv::MVXData::Content::Attributes& source);

/// Sets each given text option (description, category, label, author,
/// author URL, tags, user data), then the physical size. False, with the
/// physical size left alone, when its text is malformed.
bool applyOutputGraphAttributeOptions(Ptv::MVXData::Content::Attributes& destination,
                                      Ptv::Data::ModificationContext& context,
                                      const QHash<QString, QVariant>& options);

/// "x,y,z": three floats separated by commas; `ok` false for any other
/// count of parts or a part that is no finite number.
Ptv::Data::Vec<float, 3> parsePhysicalSize(const QString& text, bool& ok);

} // namespace ProgramCommand::GraphAttributeOptions
