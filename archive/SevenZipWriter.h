#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Ptv::Archive {

/// Writes 7z archives: every entry is a folder of its own, an LZMA stream
/// when that saves enough and stored otherwise, followed by an encoded
/// header. Entries are encoded in parallel, each on one thread; an encoder
/// starts only while the encoders running stay within a quarter of the
/// machine's physical memory (see `EncoderAdmission`). The archive does not
/// depend on the number of encoders. The whole archive is built in memory.
class SevenZipWriter
{
public:
    /// One file of the archive; its bytes belong to the caller.
    struct Entry
    {
        std::u16string name; ///< path inside the archive, "/" as separator
        const void* data = nullptr;
        std::uint64_t size = 0;
    };

    /// What the encoders of one archive took at most at the same time.
    struct EncodingPeaks
    {
        std::size_t encoders = 0;
        std::uint64_t memory = 0;
    };

    struct Options
    {
        /// 0: nothing is compressed. Otherwise an entry keeps its LZMA form
        /// when that is at most this percentage of its size.
        std::uint32_t compressionThreshold = 0;
        /// Give every entry the moment of writing as its modification time.
        bool writeModificationTimes = false;
        /// Threads encoding entries at the same time; 0 takes one per
        /// processor this process may run on, at most 8.
        std::uint32_t threads = 0;
        /// The physical memory the encoders running at once may take a
        /// quarter of; 0 takes the machine's.
        std::uint64_t physicalMemory = 0;
        /// When given, receives the most encoders that ran at once and the
        /// most memory they were reckoned to take together.
        EncodingPeaks* peaks = nullptr;
    };

    /// The memory the encoder of an entry of `size` bytes is reckoned to
    /// take, its output included.
    static std::uint64_t encoderMemory(std::uint64_t size, std::uint32_t compressionThreshold);

    /// One file of the archive held as Qt values.
    struct SourceFile
    {
        QString name; ///< path inside the archive, "/" as separator
        QByteArray bytes;
    };
    using SourceFiles = std::list<SourceFile>;

    /// Appends the complete archive of the entries, in order, to `output`.
    /// False, with nothing appended, when an entry cannot be held: a name
    /// holding a 0 code unit, or a size without bytes.
    static bool buildArchive(const Options& options, std::string& output,
                             const std::vector<Entry>& entries);

    /// Appends one 7z variable-length number.
    static void writeNumber(std::string& output, std::uint64_t value);

    /// Writes the archive of the files to an open device in one write; true
    /// when the device took all of it.
    static bool writeDevice(int compressionThreshold, QIODevice& device, const SourceFiles& files);

    /// Writes the archive of the files to a file. The file is replaced only
    /// once the whole archive is written: on failure an earlier file at the
    /// path is kept and no partial archive is left, and `error` (when
    /// given) tells why.
    static bool writeFile(int compressionThreshold, const QString& path, const SourceFiles& files,
                          QString* error = nullptr);
};

} // namespace Ptv::Archive
