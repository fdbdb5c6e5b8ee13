#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QXmlStreamReader>

#include "core/XmlReadProgress.h"

class QIODevice;

namespace Ptv::Core {
class ProgressCB;
}

namespace Ptv::Data {

class ContainerStruct;
class DataFactory;

/// Fills an existing data-object tree from the generic XML form written by
/// `XmlDataWriter`: members of a structure in any order, unknown elements
/// skipped, list entries and union contents created by their container or
/// else by the data factories. Reading builds the tree directly, outside any
/// modification: no history, no messages. The first problem ends reading
/// with an error code and an error text raised on the stream (its error
/// string, line and column).
class XmlDataReader : public QXmlStreamReader
{
public:
    using Factories = QList<QSharedPointer<DataFactory>>;
    using ProgressTracker = Ptv::Core::XmlReadProgress;
    using Converter = std::function<QString(const QString&)>;

    /// Result codes of `read`.
    enum Result : int {
        Success = 0,
        UnexpectedElement = 1,
        NotWellFormed = 3, ///< also an end tag missing where one is required
        PrematureEnd = 4,
        BadRoot = 5,
        MissingMember = 6, ///< a required structure member is missing
        MissingValue = 7,  ///< an attribute element without its "v" attribute
        InvalidValue = 8,  ///< a "v" text that its attribute cannot take
        TooDeep = 9,       ///< elements nested deeper than `MaximumDepth`
    };

    /// Deepest nesting of elements read (the reader recurses once per
    /// level; no package comes near it).
    static constexpr int MaximumDepth = 1024;

    XmlDataReader(const QString& document, const Factories& factories = {});
    XmlDataReader(QIODevice* device, const Factories& factories = {});
    ~XmlDataReader();
    XmlDataReader(const XmlDataReader&) = delete;
    XmlDataReader& operator=(const XmlDataReader&) = delete;

    /// Appends a converter applied to the "v" text of every attribute whose
    /// record's converter mask holds all bits of the given mask: the undoing
    /// of a writer's converter of that mask. What the converters make of a
    /// text is taken as a path's text and stored as the file door's bytes
    /// for it (PathNames::bytes): UTF-8 for a name that is UTF-8, and a name
    /// that is not keeps its bytes.
    void addValueConverter(int mask, Converter converter);

    /// Reads the document into the root; returns a `Result` code. On
    /// failure the tree holds what was read before the failure (the entry
    /// being read is deleted) and errorString() tells what went wrong.
    int read(ContainerStruct* root, Ptv::Core::ProgressCB* progress = nullptr);

    class Data;

private:
    Data* d;
};

} // namespace Ptv::Data
