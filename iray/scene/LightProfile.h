#pragma once

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;

/// A "Lightprofile" element of the renderer database, loaded from a file. Built
/// under a name, it attaches to the element of that name or creates one,
/// which it then removes at its end.
class LightProfile
{
public:
    using SPtr = std::shared_ptr<LightProfile>;

    LightProfile(Context* context, const std::string& name);
    LightProfile(const LightProfile&) = delete;
    LightProfile& operator=(const LightProfile&) = delete;
    ~LightProfile();

    const std::string& getName() const;
    /// The file the renderer reports; false when it reports none.
    bool getFilename(std::string& fileName) const;
    /// Loads the file. An absolute path of an existing file is handed as its
    /// file name, its folder being searched while this object lives; a
    /// relative path is handed as it is; an absolute path of a missing file
    /// fails without a message.
    bool resetFile(const std::string& path);

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
