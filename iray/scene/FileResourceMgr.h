#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class FileResource;

/// The context's manager of one kind of file resource, the common part of
/// `LightProfileMgr` and `BSDFMeasurementMgr`: one object per file path,
/// reused while somebody holds it (the manager keeps only weak references).
class FileResourceMgr
{
public:
    FileResourceMgr(const FileResourceMgr&) = delete;
    FileResourceMgr& operator=(const FileResourceMgr&) = delete;
    virtual ~FileResourceMgr();

    Context* getContext() const;

    class Data;

protected:
    /// Makes the object of a new element name.
    using Factory = std::function<std::shared_ptr<FileResource>(Context* context, const std::string& name)>;

    /// The elements made are named uniquely after `prefix`.
    FileResourceMgr(Context* context, std::string prefix, Factory factory);

    /// The object loaded from the path; empty (and no element left behind)
    /// when the file cannot be loaded.
    std::shared_ptr<FileResource> getResource(const std::string& path);

private:
    Data* m_data;
};

} // namespace Ptv::IRay
