// 7z archives made to cost far more than their bytes, read through the
// program's reader at N and 10N (bench/instruction-ratios.sh counts the
// instructions of each case with --once=CASE:N):
// - damaged-solid: one solid LZMA folder of N entries of 1 KiB whose every
//   CRC is wrong, every entry read in order (the folder's decoder keeps its
//   place after each failed check);
// - cut-solid: one solid LZMA folder of N entries of 1 KiB whose packed
//   stream is cut in half, every entry read from the last on (the first
//   read meets the cut, every entry in front of it reads once more);
// - cut-folders: N LZMA folders of four entries of 1 KiB, each stream cut
//   to 60%, every entry read from the last on (each folder is unpacked
//   once more at its fault);
// - many-folders: N stored folders of two entries each, the first entry
//   of every folder read, then the second (every folder is kept, and found
//   again by its index);
// - compiled-graphs: a compiled description of N graphs of one package
//   URL, placed into one folder under identifiers made unique in turn;
// - compiled-preset-inputs: a graph of N inputs and a preset of N preset
//   inputs naming them by uid;
// - padded-header: a header padded to N MiB of zeros in an archive of a
//   few KiB, opened without a budget of the caller's (refused by the
//   reader's own before it is unpacked).
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QSharedPointer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CompiledArchiveTestTools.h"
#include "archive/MVXASMDocument.h"
#include "archive/MVXASMDocumentReader.h"
#include "archive/SevenZipReader.h"
#include "core/Msg.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Package.h"
#include "bench/support/BenchSupport.h"

namespace {

using namespace CompiledArchiveTestTools;

QByteArray damagedSolidFolder(int entries)
{
    Entries list;
    for (int i = 0; i < entries; ++i)
        list.append({QStringLiteral("e%1.bin").arg(i), Ptv::Bench::noise(1024, std::uint64_t(i) + 1)});
    const Ptv::Archive::LzmaBlob::Options lzma;
    return solidSevenZip({list}, &lzma, EntryCrcs::Wrong);
}

double timeDamagedSolid(int entries)
{
    QByteArray bytes = damagedSolidFolder(entries);
    QBuffer device(&bytes);
    Ptv::Archive::SevenZipReader reader(&device);
    Ptv::Bench::TimedRegion timed;
    if (!reader.open())
        Ptv::Bench::failAt("opening the damaged archive", entries);
    int read = 0;
    for (int i = 0; i < entries; ++i) {
        QByteArray entry;
        read += reader.readEntry(quint32(i), entry) ? 1 : 0;
    }
    const double seconds = timed.seconds();
    if (read != 0 || reader.unpackedBytes() > quint64(entries) * 1024)
        Ptv::Bench::failAt("the damaged folder read", entries);
    return seconds;
}

double timeCutSolid(int entries)
{
    Entries list;
    for (int i = 0; i < entries; ++i)
        list.append({QStringLiteral("e%1.bin").arg(i), Ptv::Bench::noise(1024, std::uint64_t(i) + 1)});
    const Ptv::Archive::LzmaBlob::Options lzma;
    QByteArray bytes = solidSevenZip({list}, &lzma, EntryCrcs::Right, 0.5);
    QBuffer device(&bytes);
    Ptv::Archive::SevenZipReader reader(&device);
    Ptv::Bench::TimedRegion timed;
    if (!reader.open())
        Ptv::Bench::failAt("opening the cut archive", entries);
    int read = 0;
    for (int i = entries; i-- > 0;) {
        QByteArray entry;
        read += reader.readEntry(quint32(i), entry) ? 1 : 0;
    }
    const double seconds = timed.seconds();
    if (read < entries / 3 || read > entries / 2)
        Ptv::Bench::failAt("the cut folder read", entries);
    return seconds;
}

double timeCutFolders(int folders)
{
    QList<Entries> list;
    for (int f = 0; f < folders; ++f) {
        Entries entries;
        for (int i = 0; i < 4; ++i)
            entries.append({QStringLiteral("f%1/e%2.bin").arg(f).arg(i), Ptv::Bench::noise(1024, std::uint64_t(4 * f + i) + 1)});
        list.append(entries);
    }
    const Ptv::Archive::LzmaBlob::Options lzma;
    QByteArray bytes = solidSevenZip(list, &lzma, EntryCrcs::Right, 0.6);
    QBuffer device(&bytes);
    Ptv::Archive::SevenZipReader reader(&device);
    Ptv::Bench::TimedRegion timed;
    if (!reader.open())
        Ptv::Bench::failAt("opening the archive of cut folders", folders);
    int read = 0;
    for (int i = 4 * folders; i-- > 0;) {
        QByteArray entry;
        read += reader.readEntry(quint32(i), entry) ? 1 : 0;
    }
    const double seconds = timed.seconds();
    if (read < folders || read >= 3 * folders || reader.unpackedBytes() > quint64(folders) * 4096 * 2)
        Ptv::Bench::failAt("the cut folders read", folders);
    return seconds;
}

double timeManyFolders(int folders)
{
    QList<Entries> list;
    for (int i = 0; i < folders; ++i) {
        list.append({{QStringLiteral("a%1.bin").arg(i), Ptv::Bench::noise(64, std::uint64_t(i) + 1)},
                     {QStringLiteral("b%1.bin").arg(i), Ptv::Bench::noise(64, std::uint64_t(i) + 7)}});
    }
    QByteArray bytes = solidSevenZip(list);
    QBuffer device(&bytes);
    Ptv::Archive::SevenZipReader reader(&device);
    Ptv::Bench::TimedRegion timed;
    if (!reader.open())
        Ptv::Bench::failAt("opening the archive of many folders", folders);
    int read = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < folders; ++i) {
            QByteArray entry;
            read += reader.readEntry(quint32(2 * i + pass), entry) ? 1 : 0;
        }
    }
    const double seconds = timed.seconds();
    if (read != 2 * folders || reader.unpackedBytes() != quint64(folders) * 128)
        Ptv::Bench::failAt("reading the archive of many folders", folders);
    return seconds;
}

// Seconds of reading the description of the graphs into a new package.
double timeDescription(const QString& graphs, int n)
{
    QDomDocument description;
    if (!description.setContent(descriptionXml(7, graphs)))
        Ptv::Bench::failAt("parsing the description", n);
    auto document = std::make_shared<Ptv::MVXDataControl::MVXASMDocument>(assemblyBytes(7), description);
    std::unique_ptr<Ptv::MVXData::Content::Package> package(
        Ptv::MVXData::Content::createPackage(QStringLiteral("lib"), QString()));
    const auto report = QSharedPointer<Ptv::Core::Msg>::create(QStringLiteral("report"), 0);
    Ptv::MVXDataControl::MVXASMDocumentReader reader(document, nullptr, report);
    Ptv::Bench::TimedRegion timed;
    const bool read = reader.read(package.get());
    const double seconds = timed.seconds();
    if (!read)
        Ptv::Bench::failAt("reading the description", n);
    return seconds;
}

double timeCompiledGraphs(int graphs)
{
    const QString graph = QStringLiteral("<graph pkgurl=\"pkg://lib/noise/g\" label=\"G\"><inputs/><outputs/>"
                                         "<mvxpresets/></graph>");
    return timeDescription(graph.repeated(graphs), graphs);
}

double timeCompiledPresetInputs(int inputs)
{
    QString declared, preset;
    for (int i = 0; i < inputs; ++i) {
        declared += QStringLiteral("<input identifier=\"i%1\" uid=\"%2\" type=\"0\" default=\"0.5\">"
                                   "<inputgui label=\"I\"><guislider min=\"0\" max=\"1\"/></inputgui></input>")
                        .arg(i)
                        .arg(1000 + i);
        preset += QStringLiteral("<presetinput uid=\"%1\" identifier=\"i%2\" value=\"0.9\" type=\"0\"/>")
                      .arg(1000 + i)
                      .arg(i);
    }
    return timeDescription(QStringLiteral("<graph pkgurl=\"pkg://lib/noise/g\" label=\"G\"><inputs>") + declared
                               + QStringLiteral("</inputs><outputs/><mvxpresets><mvxpreset label=\"P\">") + preset
                               + QStringLiteral("</mvxpreset></mvxpresets></graph>"),
                           inputs);
}

double timePaddedHeader(int mebibytes)
{
    QByteArray bytes = sevenZipWithHeaderOfZeros(qsizetype(mebibytes) << 20);
    QBuffer device(&bytes);
    Ptv::Archive::SevenZipReader reader(&device);
    Ptv::Bench::TimedRegion timed;
    const bool opened = reader.open();
    const double seconds = timed.seconds();
    if (opened || reader.unpackedBytes() != 0)
        Ptv::Bench::failAt("the padded header's refusal", mebibytes);
    return seconds;
}

const std::vector<Ptv::Bench::LinearCase>& cases()
{
    static const std::vector<Ptv::Bench::LinearCase> all = {
        {"damaged-solid", 100, timeDamagedSolid},
        {"cut-solid", 100, timeCutSolid},
        {"cut-folders", 300, timeCutFolders},
        {"many-folders", 2000, timeManyFolders},
        {"compiled-graphs", 1000, timeCompiledGraphs},
        {"compiled-preset-inputs", 300, timeCompiledPresetInputs},
        {"padded-header", 24, timePaddedHeader},
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Ptv::Bench::runLinearCases(argc, argv, cases());
    return 0;
}
