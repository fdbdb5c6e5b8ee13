// Resolving bitmap resources only to read their size and pixel format (what
// connecting an image to a graph input needs): the peak resident memory of
// resolving 20 large float images one after the other against resolving one,
// for images linked as files and images embedded in the package.
//
// The images are 8192 x 8192 RGBA float (1 GiB decoded), written once as
// OpenEXR files. Each measurement runs in a fresh process (this program with
// --probe) that loads nothing else, resolves N resources through their image
// listeners, reads the size and format of each image and lets it go, then
// prints its peak resident memory (VmHWM).
//
//   bench_image_resolve [--side=PIXELS] [--count=N] [--keep-data=FOLDER]

#include <cstdio>
#include <cstring>
#include <chrono>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"
#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/UVTileCoordinate.h"
#include "data/DataModifierAsync.h"
#include "image/codec/SurfaceCodecManager.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"
#include "image/surfaces/Surface.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/EmbeddedData.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/resources/ImageListener.h"
#include "mvxdatacontrol/resources/ImageResolver.h"
#include "mvxdatacontrol/resources/ResourceImage.h"

namespace {

using Ptv::Surfaces::Surface;
using Ptv::Surfaces::SurfaceDesc;

// The codec registry belongs to a process, so both main, before it writes the image, and each
// probe process have to call this for themselves.
void registerBenchCodecs()
{
    Ptv::Image::Codec::SurfaceCodecManager::instance().registerFactory(
        QSharedPointer<FreeimageSurfaceCodecFactory>::create(std::map<QString, QVariant>()));
}

/// Writes an RGBA float EXR image of the side: smooth bands, so that the
/// file stays small while every pixel is decoded.
bool writeExr(const QString& path, std::uint32_t side)
{
    auto surface = Ptv::Surfaces::makeSharedSurface(Surface(SurfaceDesc(side, side, Ptv::Surfaces::RGBAFloat), 64));
    for (std::uint32_t y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<float*>(surface->row(y));
        // The integer division comes first and makes 16 flat horizontal bands with values from 0
        // to 0.9375: with a side of 8192, row 511 gives 8176 / 8192 = 0, and row 512 gives 1, so
        // 0.0625.
        const float band = float((y * 16) / side) / 16.0f;
        for (std::uint32_t x = 0; x < side; ++x) {
            row[4 * x] = band;
            row[4 * x + 1] = 1.0f - band;
            row[4 * x + 2] = 0.25f;
            row[4 * x + 3] = 1.0f;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto codec = Ptv::Image::Codec::SurfaceCodecManager::instance().createWriteCodec(&file, "exr");
    // The flush comes last so that an error in writing out buffered bytes also makes the result
    // false; a missing codec gives false too.
    return codec && codec->write(surface, nullptr) && file.flush();
}

/// Run in a fresh process: resolves `count` resources of the kind
/// ("linked" or "embedded") over the file, reading each image's size and
/// format, and prints "peak-KiB baseline-KiB seconds".
int probe(const QString& kind, int count, const QString& file)
{
    QCoreApplication::setApplicationName(QStringLiteral("bench_image_resolve"));
    registerBenchCodecs();
    Ptv::Bench::PackagesListServices services;

    QByteArray bytes;
    // For another kind the bytes stay empty, hence strdata too, and it is the empty strdata that
    // makes the loop below link the file by its path.
    if (kind == QLatin1String("embedded")) {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return 1;
        bytes = input.readAll();
    }
    auto* package = new Ptv::MVXData::Content::Package();
    std::string strdata;
    unsigned int datalength = 0;
    if (!bytes.isEmpty())
        Ptv::MVXData::Content::EmbeddedData::encode(bytes, strdata, datalength);
    bytes.clear();
    std::vector<Ptv::MVXData::Content::Resource*> resources;
    for (int i = 0; i < count; ++i) {
        auto* resource = new Ptv::MVXData::Content::Resource();
        resource->identifier.setValueNoHistory("image_" + std::to_string(i));
        resource->uid.setValueNoHistory(unsigned(100 + i));
        resource->type.setValueNoHistory("bitmap");
        resource->format.setValueNoHistory("EXR");
        if (strdata.empty()) {
            resource->filepath.setValueNoHistory(file.toStdString());
        } else {
            auto* embedded = new Ptv::MVXData::Content::BinEmbedded();
            embedded->strdata.setValueNoHistory(strdata);
            embedded->datalength.setValueNoHistory(datalength);
            resource->source.setNoHistory(embedded);
        }
        package->content.pushBackNoHistory(resource);
        resources.push_back(resource);
    }
    // clear() alone may keep the capacity, so shrink_to_fit() asks for the encoded text's memory
    // back before the baseline is read.
    strdata.clear();
    strdata.shrink_to_fit();
    services.registerPackage(package, QDir::temp().filePath(QStringLiteral("image_resolve_bench.mvx")));

    // Resident memory once the package is registered and before the first image is resolved. The
    // peak printed at the end is instead the high-water mark of the whole process, preparation
    // included.
    const long baseline = Ptv::Bench::statusKiB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t pixels = 0;
    for (auto* resource : resources) {
        auto* listener = Ptv::MVXDataControl::ImageListener::getOrCreate(
            Ptv::MVXDataControl::ImageListener::ObjectBox(resource));
        if (!listener)
            return 1;
        // The resolver below is a plain pointer obtained through this handle, so the handle must
        // outlive its use. It goes out of scope at the end of each turn, before the next image is
        // resolved; keeping the handles in a list would change what is measured.
        const auto handle = listener->getImageResolver(Ptv::Core::UVTileCoordinate(0, 0));
        auto* resolver = dynamic_cast<Ptv::MVXDataControl::ImageResolver*>(handle->get());
        const SurfaceDesc info = resolver->getResourceImage()->getImageInfo();
        // An image that was not really read, or was read in another format, fails the probe
        // instead of yielding a low memory figure.
        if (info.width == 0 || info.format != Ptv::Surfaces::RGBAFloat)
            return 1;
        // Widened before multiplying: 64 images of 8192 x 8192 already make 2^32 pixels.
        pixels += std::uint64_t(info.width) * info.height;
    }
    const double seconds = Ptv::Bench::secondsSince(start);
    // runProbe reads these fields by position, so their order and the single spaces between them
    // must stay in step with it. It uses the first three; the pixel total comes fourth.
    std::printf("%ld %ld %.3f %llu\n", Ptv::Bench::statusKiB("VmHWM:"), baseline, seconds, (unsigned long long)pixels);
    return 0;
}

// Figures of one probe process. The negative defaults mean failure, which main detects by testing
// peakMiB.
struct ProbeResult
{
    double peakMiB = -1;
    double baselineMiB = -1;
    double seconds = -1;
};

// Starts this program again for each measurement, because the high-water mark of a process does
// not fall when memory is freed: a second measurement in the same process would inherit the first
// one's peak.
ProbeResult runProbe(const char* self, const QString& kind, int count, const QString& file)
{
    QProcess process;
    // Standard output is kept for the figures, while the probe's error messages go straight to
    // this program's error stream.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QString::fromLocal8Bit(self),
                  {QStringLiteral("--probe"), kind, QString::number(count), file});
    ProbeResult result;
    // -1 waits without a time limit, as decoding many large images can take long. A process that
    // cannot start, or that returns non-zero, leaves the defaults in the result.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return result;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 3)
        return result;
    // The probe prints KiB: 1536000 becomes 1500 MiB.
    result.peakMiB = fields.at(0).toDouble() / 1024.0;
    result.baselineMiB = fields.at(1).toDouble() / 1024.0;
    result.seconds = fields.at(2).toDouble();
    return result;
}

// Finds "name=value" and returns the first match. For "--side=4096" the name has 6 characters,
// character 6 is '=', and the number is read from character 7; "--sides=4096" does not match.
int optionValue(int argc, char** argv, const char* name, int fallback)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return std::atoi(argv[i] + length + 1);
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the normal path, so that a probe neither writes the image nor starts probes of
    // its own. The count of 5 is the program name plus the four arguments runProbe passes.
    if (argc == 5 && std::strcmp(argv[1], "--probe") == 0) {
        QCoreApplication application(argc, argv);
        return probe(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication application(argc, argv);
    const int side = optionValue(argc, argv, "--side", 8192);
    const int count = optionValue(argc, argv, "--count", 20);

    QTemporaryDir temporary;
    const QString folder = Ptv::Bench::keptDataFolder(argc, argv, temporary.path());
    QDir().mkpath(folder);
    // The side is part of the name, so a kept folder can hold images of several sizes, and one
    // already there is used again instead of being written.
    const QString exr = QDir(folder).filePath(QStringLiteral("image_%1.exr").arg(side));
    registerBenchCodecs();
    if (!QFile::exists(exr) && !writeExr(exr, std::uint32_t(side))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(exr));
        return 1;
    }
    // Four channels of 4 bytes make 16 bytes a pixel: 8192 x 8192 x 16 / 1048576 = 1024 MiB.
    // Starting from a double avoids overflowing int.
    const double decodedMiB = double(side) * side * 16 / 1048576.0;
    std::printf("Image: %d x %d RGBA float (%.0f MiB decoded), EXR file %.1f MiB\n", side, side, decodedMiB,
                double(QFileInfo(exr).size()) / 1048576.0);

    // Once false it stays false, yet the loop goes on so that both kinds are reported; it decides
    // the exit code.
    bool allWithin = true;
    for (const QString& kind : {QStringLiteral("linked"), QStringLiteral("embedded")}) {
        const ProbeResult one = runProbe(argv[0], kind, 1, exr);
        const ProbeResult many = runProbe(argv[0], kind, count, exr);
        if (one.peakMiB < 0 || many.peakMiB < 0) {
            std::printf("%s: probe failed\n", qPrintable(kind));
            allWithin = false;
            continue;
        }
        // Near 1 when each image is released before the next: peaks of 1200 and 1500 MiB give
        // 1.25, which passes. Images that stayed in memory would push it up with the count.
        const double ratio = many.peakMiB / one.peakMiB;
        allWithin = allWithin && ratio <= 1.5;
        std::printf("%-8s peak resident: 1 image %.0f MiB, %d images %.0f MiB, ratio %.2f (target <= 1.5); "
                    "baseline %.0f MiB; %.2f s per image\n",
                    qPrintable(kind), one.peakMiB, count, many.peakMiB, ratio, one.baselineMiB,
                    many.seconds / count);
    }
    return allWithin ? 0 : 1;
}
