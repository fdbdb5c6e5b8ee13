// Helpers of the MDL content tests: objects written and read through the
// generic XML writer and reader, with or without the MDL data factory.
#pragma once

#include <ostream>

#include <QString>

#include "data/BaseObject.h"

/// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace MDLTest {

/// Folder of the MDL package files of the table tests.
QString packagesDir();

/// The object written by the generic writer, without the XML declaration.
QString writeXml(const Ptv::Data::BaseObject& object);

enum class Factory { With, Without };

/// Reads the document into the object (a structure), handing the reader
/// the MDL data factory unless told not to; the reader's code.
int readXml(const QString& document, Ptv::Data::BaseObject& object, QString* error = nullptr,
            Factory factory = Factory::With);

/// The text with the blank text between tags removed.
QString withoutIndentation(const QString& text);

} // namespace MDLTest
