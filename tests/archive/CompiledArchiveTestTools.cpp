#include "CompiledArchiveTestTools.h"

#include "archive/SevenZipWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CompiledArchiveTestTools {

QByteArray assemblyBytes(quint32 uid)
{
    QByteArray bytes("MVAM\x01\x02\x03\x04\x05\x06\x07\x08", 12);
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>(uid >> (8 * i)));
    }
    bytes.append("compiled graph code, opaque to the reader");
    return bytes;
}

QByteArray descriptionXml(quint32 uid, const QString& graphs, const QString& fileUid)
{
    return QStringLiteral("<?xml version=\"1.0\"?><mvxdescription fileUid=\"%1\" asmuid=\"%2\" "
                          "formatversion=\"1.4\"><graphs>%3</graphs></mvxdescription>")
        .arg(fileUid)
        .arg(uid)
        .arg(graphs)
        .toUtf8();
}

QString noiseLibraryGraphs()
{
    return QStringLiteral(
        "<graph pkgurl=\"pkg://lib/noise/perlin\" label=\"Perlin Noise\" category=\"noise\" keywords=\"perlin;noise\""
        " author=\"kestrune tests\" primaryinput=\"scale\">"
        "<inputs>"
        "<input identifier=\"quality\" uid=\"101\" type=\"4\" default=\"4\">"
        "<inputgui label=\"Quality\" widget=\"combobox\"><guicombobox>"
        "<guicomboboxitem value=\"1\" text=\"Low\"/><guicomboboxitem value=\"4\" text=\"High\"/>"
        "</guicombobox></inputgui></input>"
        "<input identifier=\"x\" uid=\"102\" type=\"4\" default=\"1\">"
        "<inputgui label=\"X\" widget=\"togglebutton\"><guibutton label0=\"Off\" label1=\"On\"/></inputgui></input>"
        "<input identifier=\"scale\" uid=\"103\" type=\"0\" default=\"0.5\">"
        "<inputgui label=\"Scale\"><guislider min=\"0\" max=\"1\" clamp=\"on\"/></inputgui></input>"
        "</inputs>"
        "<outputs><output identifier=\"out\" uid=\"201\" type=\"5\" format=\"12\">"
        "<outputgui label=\"Output\"><channels><channel names=\"height\" components=\"R\"/></channels></outputgui>"
        "</output></outputs>"
        "<mvxpresets><mvxpreset label=\"Rough\"><presetinput uid=\"103\" identifier=\"scale\" value=\"0.9\" "
        "type=\"0\"/></mvxpreset></mvxpresets>"
        "</graph>");
}

QByteArray sevenZip(const Entries& entries)
{
    Ptv::Archive::SevenZipWriter::SourceFiles files;
    for (const auto& entry : entries) {
        files.push_back({entry.first, entry.second});
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Ptv::Archive::SevenZipWriter::writeDevice(80, buffer, files);
    return buffer.data();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

Entries libraryArchiveEntries(quint32 uid, const QString& graphs)
{
    return {
        {QStringLiteral("assemblies/content/0/lib.mvxasm"), assemblyBytes(uid)},
        {QStringLiteral("assemblies/content/0/lib.xml"), descriptionXml(uid, graphs)},
        {QStringLiteral("assemblies/content/0/metadata.json"),
         QByteArray("{\"thumbnail\": \"images/thumb.png\", \"license\": \"license.txt\"}")},
        {QStringLiteral("assemblies/content/0/images/thumb.png"), QByteArray("\x89PNG not really a picture", 25)},
    };
}

} // namespace CompiledArchiveTestTools
