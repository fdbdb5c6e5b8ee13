#pragma once

#include <QByteArray>
#include <QDomDocument>

namespace Ptv::MVXDataControl {

/// One compiled assembly: the bytes of its ".mvxasm" entry or file and its
/// parsed XML description. Shared (by `std::shared_ptr`) between the reading
/// and the graphs built from it, which keep it alive.
class MVXASMDocument
{
public:
    /// The bytes of an assembly's header, all that is read of it: the magic
    /// "MVAM" and, at offset 12, the assembly uid.
    static constexpr qsizetype HeaderSize = 16;

    MVXASMDocument() = default;
    MVXASMDocument(QByteArray assembly, QDomDocument description)
        : assembly(std::move(assembly)), description(std::move(description))
    {
    }

    /// The assembly's bytes as far as they are read: its header from an
    /// archive (nothing past it is used), the whole file of a ".mvxasm" on
    /// disk; empty in a description-only record.
    QByteArray assembly;
    /// The description; its root element is "mvxdescription".
    QDomDocument description;
};

/// True when the assembly's header belongs to the description: the bytes
/// begin with the magic "MVAM" and carry at offset 12 (32-bit
/// little-endian) the number in the description's "asmuid" attribute.
bool checkAssemblyDescription(const MVXASMDocument& document);

} // namespace Ptv::MVXDataControl
