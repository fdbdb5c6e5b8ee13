/*
 * Checks that an assembly's binary header and its XML description belong together, by magic and
 * uid; bytes too short for either field fail the check.
 */
#include "archive/MVXASMDocument.h"

#include <QBuffer>
#include <QDomElement>

namespace Ptv::MVXDataControl {

bool checkAssemblyDescription(const MVXASMDocument& document)
{
    QBuffer buffer;
    buffer.setData(document.assembly);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    char magic[4];
    if (buffer.read(magic, 4) != 4 || QByteArray(magic, 4) != QByteArrayLiteral("MVAM"))
        return false;
    unsigned char uid[4];
    if (!buffer.seek(12) || buffer.read(reinterpret_cast<char*>(uid), 4) != 4)
        return false;
    buffer.close();
    // Assembled byte by byte, so the result does not depend on the host's byte order: 10 27 00 00
    // gives 0x2710, which matches an "asmuid" of "10000".
    const quint32 headerUid = quint32(uid[0]) | (quint32(uid[1]) << 8) | (quint32(uid[2]) << 16) | (quint32(uid[3]) << 24);

    const QDomElement description = document.description.firstChildElement(QStringLiteral("mvxdescription"));
    if (description.isNull())
        return false;
    bool ok = false;
    const quint32 described = description.attribute(QStringLiteral("asmuid")).toUInt(&ok, 10);
    return ok && described == headerUid;
}

} // namespace Ptv::MVXDataControl
