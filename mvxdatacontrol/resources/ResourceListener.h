#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::MVXData::Content {
class Resource;
}

namespace Ptv::MVXDataControl {

/// The controller object of a package resource, attached to it on demand
/// and owned by it: read access to the resource's settings and to where its
/// bytes are. One per resource.
class ResourceListener : public Ptv::Data::ListenerDeaf
{
public:
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>;

    /// Where the bytes of a resource are.
    enum SourceKind : int {
        /// No source: the resource's own file path names the file.
        NoSource = 0,
        /// A copy of the file, named by the source's file name.
        LinkedFile = 1,
        /// The bytes are stored in the package.
        Embedded = 2,
    };

    /// The resource's listener, attached first when it has none; null for an
    /// empty box or a resource outside the live data tree.
    static ResourceListener* getOrCreate(const ResourceBox& resource);
    /// The source kind of the boxed resource (`NoSource` for an empty box).
    static SourceKind getSourceKindFromBox(const ResourceBox& resource);

    ~ResourceListener() override;
    ResourceListener(const ResourceListener&) = delete;
    ResourceListener& operator=(const ResourceListener&) = delete;

    const ResourceBox& getResource() const { return m_resource; }
    QString getIdentifier() const;
    std::uint32_t getUid() const;
    const std::string& getResourceType() const;
    QString getFormat() const;
    SourceKind getSourceKind() const;
    /// True for a copied or embedded resource.
    bool hasSource() const { return getSourceKind() != NoSource; }
    /// The copy's file name for a copied resource, else the resource's own
    /// file path (also for an embedded one).
    QString getFilePath() const;

private:
    explicit ResourceListener(Ptv::MVXData::Content::Resource* resource);

    ResourceBox m_resource;
};

} // namespace Ptv::MVXDataControl
