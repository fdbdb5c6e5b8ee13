// Helpers shared by the package content tests: writing and reading objects
// through the generic XML writer and reader, and a package that uses every
// content class.
#pragma once

#include <memory>
#include <ostream>

#include <QString>

#include "data/BaseObject.h"

namespace Ptv::MVXData::Content {
class Package;
}

/// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace ContentTest {

/// The object written by the generic writer, without the XML declaration.
QString writeXml(const Ptv::Data::BaseObject& object);

/// The whole document the generic writer produces for the object.
QByteArray writeDocument(const Ptv::Data::BaseObject& object);

/// Reads the document into the object (a structure); the reader's code.
int readXml(const QString& document, Ptv::Data::BaseObject& object, QString* error = nullptr);

/// The text with the blank text between tags removed.
QString withoutIndentation(const QString& text);

/// A package with folders, graphs, nodes of each kind, connections,
/// parameters of every value kind, presets, resources (embedded, linked and
/// a scene), function graphs, FX-map graphs, GUI objects, options and
/// metadata trees, with every member of every class set at least once.
std::unique_ptr<Ptv::MVXData::Content::Package> buildFullPackage();

} // namespace ContentTest
