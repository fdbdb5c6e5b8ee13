#pragma once

#include <QString>

namespace Ptv::Core {

/// What a path names, asked of the system once, by the path's bytes
/// (PathNames): the answers of QFileInfo's functions of these names, also
/// for a name that holds bytes that are not UTF-8, which QFileInfo would
/// look for under another name.
class PathStatus
{
public:
    explicit PathStatus(const QString& path);

    /// Whether something is there, links followed (a link to nothing is
    /// not).
    bool exists() const { return m_exists; }
    /// A regular file, or a folder, links followed.
    bool isFile() const { return m_file; }
    bool isDir() const { return m_folder; }
    /// Whether the path itself is a symbolic link.
    bool isSymLink() const { return m_link; }
    /// The system's reason where the look itself failed (a failing disk, no
    /// memory left, a folder on the way that may not be searched): nothing
    /// is known of what is there (or of what a link there leads to), and
    /// `exists`, `isFile` and `isDir` are false. Empty where the look told
    /// what is there, nothing included (see FileDoor::lookFailure).
    const QString& cannotLook() const { return m_cannotLook; }

private:
    QString m_cannotLook;
    bool m_exists = false;
    bool m_file = false;
    bool m_folder = false;
    bool m_link = false;
};

} // namespace Ptv::Core
