#pragma once

#include <cstdint>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class RootOutput;
}

namespace Ptv::MVXDataControl {

/// The controller of one root output of a compositing graph: the export
/// settings (texture format and mipmaps) of one graph output, read and
/// changed as undoable edits.
class RootOutputController
{
public:
    using RootOutputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::RootOutput>;

    explicit RootOutputController(Ptv::MVXData::Content::RootOutput* rootOutput);
    explicit RootOutputController(const RootOutputBox& rootOutput);

    /// The tracked root output (empty once it is gone).
    const RootOutputBox& getRootOutput() const { return m_rootOutput; }

    /// The uid of the graph output served; 0 once the root output is gone.
    std::uint32_t getOutputUid() const;
    /// The texture format code; 0 once the root output is gone.
    std::uint32_t getFormat() const;
    /// The mipmap setting; 0 once the root output is gone.
    std::uint32_t getMipmaps() const;

    /// Undoable edit "Debug: set format of root output".
    void setFormat(std::uint32_t format);
    /// Undoable edit "Debug: set mipmaps level of root output".
    void setMipmaps(std::uint32_t mipmaps);

private:
    RootOutputBox m_rootOutput;
};

} // namespace Ptv::MVXDataControl
