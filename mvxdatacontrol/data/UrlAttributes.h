#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "data/Attribute.h"

class QDir;

namespace Ptv::Core {
class FilePathMgr;
class IXmlValueConverter;
class UrlAliases;
} // namespace Ptv::Core

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {

using UrlAttributeList = std::vector<Ptv::Data::Attribute<std::string>*>;

/// Appends every text attribute below the object (the object included)
/// whose record marks a file reference (converter flag 1), children before
/// their parents. The pointers stay valid while the tree is unchanged.
void collectUrlAttributes(Ptv::Data::BaseObject* object, UrlAttributeList& list);

/// Passes each attribute's value through the converter and stores what it
/// produces directly (no undo record, no message). Always true.
bool convertUrlAttributes(const UrlAttributeList& list, Ptv::Core::IXmlValueConverter& converter);

/// The alias URL (or file-path rule result) of the text with the folder's
/// absolute path as base.
QString makeAliasUrlInFolder(const Ptv::Core::UrlAliases& aliases, const QDir& folder, const QString& text,
                             const std::shared_ptr<Ptv::Core::FilePathMgr>& filePathMgr);

} // namespace Ptv::MVXDataControl
