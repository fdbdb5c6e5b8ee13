#include "image/plugins/FreeimageContext.h"

#include <algorithm>

#include <FreeImage.h>
#include <QMutex>
#include <QtDebug>

#include "image/plugins/LibtiffMessages.h"

namespace Ptv::Image::Plugins {

using namespace Ptv::Surfaces;

FreeimageContext::FreeimageContext()
{
    FreeImage_Initialise(FALSE);
    routeLibtiffMessages();
    m_priorityMap = {
        {Gray8, {Gray16, GrayFloat, BGRA8, RGBA16, RGBAFloat}},
        {RGB8, {BGR8, RGB16, RGBFloat, Gray8, Gray16, GrayFloat}},
        {BGR8, {RGB8, RGB16, RGBFloat, Gray8, Gray16, GrayFloat}},
        {RGBA8, {BGRA8, RGBA16, RGBAFloat, Gray8, Gray16, GrayFloat}},
        {BGRA8, {RGBA8, RGBA16, RGBAFloat, Gray8, Gray16, GrayFloat}},
        {Gray16, {GrayFloat, Gray8, RGBA16, RGBAFloat, BGRA8}},
        {RGB16, {RGBFloat, BGR8, Gray16, GrayFloat, Gray8}},
        {RGBA16, {RGBAFloat, BGRA8, Gray16, GrayFloat, Gray8}},
        {GrayHalf, {GrayFloat, Gray16, Gray8, RGBAFloat, RGBA16, BGRA8}},
        {RGBHalf, {RGBFloat, RGB16, BGRA8, GrayFloat, Gray16, Gray8}},
        {RGBAHalf, {RGBAFloat, RGBA16, BGRA8, GrayFloat, Gray16, Gray8}},
        {GrayFloat, {Gray16, Gray8, RGBAFloat, RGBA16, BGRA8}},
        {GrayAlphaFloat, {GrayAlphaHalf, GrayAlpha16, GrayAlpha8, RGBAFloat, GrayFloat}},
        {RGBFloat, {RGBHalf, RGB16, RGB8, BGR8, GrayFloat, GrayHalf, Gray16, Gray8}},
        {RGBAFloat, {RGBAHalf, RGBA16, BGRA8, GrayFloat, Gray16, Gray8}},
    };
}

FreeimageContext::~FreeimageContext()
{
    FreeImage_DeInitialise();
}

std::vector<int> FreeimageContext::exportImageTypes(SurfaceFormat format)
{
    switch (format) {
    case Gray8:
    case BGR8:
    case BGRA8:
        return {FIT_BITMAP};
    case Gray16:
        return {FIT_UINT16};
    case RGB16:
        return {FIT_RGB16};
    case RGBA16:
        return {FIT_RGBA16, FIT_RGB16};
    case GrayFloat:
        return {FIT_FLOAT};
    case RGBFloat:
        return {FIT_RGBF};
    case RGBAFloat:
        return {FIT_RGBAF, FIT_RGBF};
    default:
        return {};
    }
}

bool FreeimageContext::writtenFileReadsBack(int fif, int imageType, unsigned bpp)
{
    // FreeImage's Photoshop writer takes bilevel and 8-bit grey bitmaps
    // (its bitmap mode and grey mode) and grey floats, and writes files of
    // them that its own reader refuses ("Error in Image Resource",
    // "Invalid number of channels"). Every other pair FreeImage's writers
    // take reads back.
    if (fif == FIF_PSD)
        return imageType == FIT_BITMAP ? bpp != 1 && bpp != 8 : imageType != FIT_FLOAT;
    return true;
}

bool FreeimageContext::chooseExportType(int fif, SurfaceFormat format, int& imageType,
                                        SurfaceFormat& exportFormat) const
{
    static const int Usable[] = {FIT_BITMAP, FIT_UINT16, FIT_FLOAT, FIT_RGB16, FIT_RGBA16, FIT_RGBF, FIT_RGBAF};
    std::vector<int> accepted;
    for (int type = 0; type <= 12; ++type) {
        // The depths of bitmaps are chosen on saving (`canExportBpp`).
        if (std::find(std::begin(Usable), std::end(Usable), type) != std::end(Usable)
            && FreeImage_FIFSupportsExportType(FREE_IMAGE_FORMAT(fif), FREE_IMAGE_TYPE(type))
            && (type == FIT_BITMAP || writtenFileReadsBack(fif, type, 0)))
            accepted.push_back(type);
    }
    if (accepted.empty())
        return false;

    const auto priorities = m_priorityMap.find(format);
    if (priorities == m_priorityMap.end()) {
        qDebug().noquote() << QStringLiteral("No priority map defined for format '%1'").arg(format);
        return false;
    }
    std::vector<SurfaceFormat> candidates{format};
    candidates.insert(candidates.end(), priorities->second.begin(), priorities->second.end());
    for (SurfaceFormat candidate : candidates) {
        for (int type : exportImageTypes(candidate)) {
            if (std::find(accepted.begin(), accepted.end(), type) != accepted.end()) {
                imageType = type;
                exportFormat = candidate;
                return true;
            }
        }
    }
    return false;
}

bool FreeimageContext::readerKeepsState(int fif)
{
    // OpenEXR's library keeps its thread pool and tables for the process;
    // FreeImage's Sun raster reader keeps the rest of a byte-encoded run
    // in static variables, so two threads reading Sun rasters take each
    // other's pixels. Every other reader FreeImage offers gives, loaded on
    // several threads at once, what it gives on one.
    return fif == FIF_EXR || fif == FIF_RAS;
}

std::shared_ptr<void> FreeimageContext::lockForFormat(int fif)
{
    if (!readerKeepsState(fif))
        return nullptr;
    // The state is FreeImage's, one for the process: the codecs of every
    // factory take turns.
    static QMutex mutex;
    mutex.lock();
    return std::shared_ptr<QMutex>(&mutex, [](QMutex* locked) { locked->unlock(); });
}

} // namespace Ptv::Image::Plugins
