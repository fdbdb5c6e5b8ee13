#pragma once

#include <string>
#include <vector>

namespace Ptv::MVXData::Content {
class Content;
class ContentObjectBase;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// The items of a package's or folder's content by identifier, so that an
/// object URL finds its item among a package's many without a scan. One
/// index per content list and thread, made on first use and made again
/// when it no longer fits the list: the list is gone or changed size, or an
/// item it gives for the identifier has left the list or been renamed. An
/// identifier it does not know is looked for in the list itself (a rename
/// made without history sends no message), and the index is made anew when
/// the list has it after all. A second item given the identifier of one the
/// index knows by a rename without history is seen once the list changes
/// size (identifiers are unique within a list but while it is edited).
class ContentIdentifierIndex
{
public:
    /// The items of the content whose identifier is the text, in list order.
    static std::vector<Ptv::MVXData::Content::ContentObjectBase*> find(const Ptv::MVXData::Content::Content& content,
                                                                      const std::string& identifier);
};

} // namespace Ptv::MVXDataControl
