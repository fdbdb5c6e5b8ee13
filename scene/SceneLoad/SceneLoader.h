#pragma once

#include "scene/SceneLoad/SceneFormat.h"

#include <QByteArray>

#include <vector>

class QIODevice;

namespace Ptv::SceneGraph {
struct Options;
}

namespace Ptv::SceneLoad {

class SceneReader;

/// A scene file reader plug-in: tells which formats it reads and makes a
/// reader for a device.
class SceneLoader
{
public:
    virtual ~SceneLoader() = default;

    /// Whether data of the format can be read with the options.
    virtual bool canLoad(const QByteArray& format, const Ptv::SceneGraph::Options& options) = 0;
    /// A new reader owned by the caller; only asked after `canLoad` answered
    /// true, and then never null.
    virtual SceneReader* createReader(QIODevice* device, const QByteArray& format) = 0;
    /// The formats this loader reads.
    virtual std::vector<SceneFormat> getSupportedFormats() = 0;
};

} // namespace Ptv::SceneLoad
