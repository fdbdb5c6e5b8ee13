#pragma once

#include <string>

namespace Ptv::IRay {

/// An element of the renderer database loaded from a file: the common part
/// of `LightProfile` and `BSDFMeasurement`. Built under a name, it attaches
/// to the element of that name or creates one, which it then removes at its
/// end.
class FileResource
{
public:
    FileResource(const FileResource&) = delete;
    FileResource& operator=(const FileResource&) = delete;

    const std::string& getName() const;
    /// The file the renderer reports; false when it reports none.
    bool getFilename(std::string& fileName) const;
    /// Loads the file. An absolute path of an existing file is handed as its
    /// file name, its folder being searched while this object lives; a
    /// relative path is handed as it is; an absolute path of a missing file
    /// fails without a message.
    bool resetFile(const std::string& path);

    /// The element of one kind with its loading (`ResourceFileElement`).
    class Data;

protected:
    /// Takes the data.
    explicit FileResource(Data* data);
    ~FileResource();

private:
    Data* m_data;
};

} // namespace Ptv::IRay
