#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace Ptv::Core {

/// A file of records that one operation appends to while it runs, made
/// new through the file door (see FileDoor.h) and held open for the
/// operation. It is made at its path exclusively and never through a link
/// (what stood there, a link included, is removed first, never followed),
/// and its making is on disk with its folder before the constructor
/// returns. Each record is on disk before `append` returns, so that what it
/// notes is never found missing after what it names. Records go through the
/// descriptor opened at the start, and only while the path still names the
/// file made: a file or a link put at the path (or at its folder's name)
/// meanwhile is refused, never written through. A folder that is a link is
/// refused when the file is made. Plain C++.
class JournalFile
{
public:
    /// Makes the file at the path holding `header`; `isOpen` tells whether
    /// that worked, `errorText` why not.
    JournalFile(const std::string& path, std::string_view header);
    /// The same in the folder open at the descriptor `folder` (which stays
    /// the caller's), whatever its path is or becomes: `path` names the
    /// file there, and records go only while it still does.
    JournalFile(int folder, const std::string& path, std::string_view header);
    ~JournalFile();

    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    const std::string& path() const { return m_path; }
    const std::string& errorText() const { return m_error; }

    /// Appends the record, on disk when it returns true. False with a
    /// reason when the journal is not open, its path no longer names the
    /// file made (see `wasReplaced`), or not every byte reached the disk
    /// (the file then cut back to what it held before). Safe to call from
    /// several threads.
    bool append(std::string_view bytes, std::string& reason);
    /// Whether an append found another file (or a link) at the path.
    bool wasReplaced() const;

private:
    /// Whether the path, looked at in the folder held open and through the
    /// path itself, names the file made, itself; where it does not because
    /// a look failed (a failing disk, no descriptor left), `cannotLook` is
    /// the system's reason, else empty.
    bool isInPlace(std::string& cannotLook) const;

    std::string m_path;
    std::string m_name;
    std::string m_error;
    int m_folder = -1;
    int m_descriptor = -1;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    mutable std::mutex m_lock;
    bool m_replaced = false;
};

} // namespace Ptv::Core
