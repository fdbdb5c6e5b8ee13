#pragma once

#include <utility>
#include <vector>

#include <QByteArray>

namespace ImageTests {

/// One component of a JPEG file written with libjpeg: its identifier and
/// its sampling factors.
struct JpegComponent
{
    int id;
    int horizontal;
    int vertical;
};

/// One scan of a scan script handed to libjpeg: the components (indexes
/// into the frame's), the band Ss to Se and the bit positions Ah, Al.
struct JpegScan
{
    std::vector<int> components;
    int ss;
    int se;
    int ah;
    int al;
};

/// A JPEG file of a smooth pattern (or of one flat grey) written by libjpeg
/// itself with the scan script given (progressive when the script says so),
/// Huffman or arithmetic coded; empty when libjpeg refuses the script.
QByteArray libjpegWrite(int width, int height, const std::vector<JpegComponent>& components,
                        const std::vector<JpegScan>& script, bool flat = false, bool arithmetic = false);

/// libjpeg's decoding of a JPEG file on its own: whether it decoded, and
/// the warnings it gave.
bool libjpegDecodes(const QByteArray& file, long& warnings);

/// Where the parts of a JPEG stream lie: the header up to the first scan's
/// marker, and each scan from the end of the one before (the tables it is
/// given included) to the end of its coded data; the end of the image
/// follows the last.
struct JpegParts
{
    qsizetype headerEnd = 0;
    std::vector<std::pair<qsizetype, qsizetype>> scans;
};
JpegParts jpegParts(const QByteArray& file);

/// The progressive script of a grey image that sends each AC coefficient in
/// a scan of its own, then refines each in one more: with the DC scan, 127
/// scans.
std::vector<JpegScan> scanPerCoefficientScript();

} // namespace ImageTests
