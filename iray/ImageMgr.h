#pragma once

namespace Ptv::IRay {

class Context;

/// The context's manager of images; created at start. This build holds the context only.
class ImageMgr
{
public:
    explicit ImageMgr(Context* context) : m_context(context) {}
    ImageMgr(const ImageMgr&) = delete;
    ImageMgr& operator=(const ImageMgr&) = delete;
    virtual ~ImageMgr() = default;

    Context* getContext() const { return m_context; }

private:
    Context* m_context;
};

} // namespace Ptv::IRay
