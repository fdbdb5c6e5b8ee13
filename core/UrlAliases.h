#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

namespace Ptv::Core {

class FilePathMgr;

/// Table of URL alias names (case-sensitive) and the folders they stand for.
///
/// Values written "name://path" refer to a file below the alias folder.
/// Folders are stored as given and made absolute where they are used, so a
/// relative folder follows the current working directory. "?himself" names
/// the package itself and is never converted. A plain, implicitly shared
/// value.
class UrlAliases
{
public:
    /// Binds the name to the folder; false (and nothing stored) for an empty
    /// folder.
    bool setAlias(const QString& name, const QString& path);
    /// Binds every "name://folder" text (UTF-8); malformed texts are skipped.
    void setAliasesFromStrings(const std::vector<std::string>& aliases);
    /// The stored folder of the name, or an empty text.
    QString getAliasPath(const QString& name) const;
    QStringList getAliasNames() const;
    /// Copies the other table's names that this one lacks.
    void merge(const UrlAliases& other);
    bool isEmpty() const { return aliases.isEmpty(); }

    /// The file path an alias URL stands for; other values come back
    /// unchanged.
    QString resolveAliasUrl(const QString& value) const;

    /// The folders of a table in their absolute form (as the working
    /// directory stands when it is made), each with its alias: a path's
    /// alias is then found from the path's own folders, whatever the number
    /// of aliases. Made once for the many paths of one write.
    class Folders
    {
    public:
        explicit Folders(const UrlAliases& aliases);
        /// The alias whose folder holds the absolute path (or is it), the
        /// longest folder first; among aliases of one folder the first
        /// name. False when none holds it.
        bool find(const QString& absolutePath, QString& name, QString& folder) const;

    private:
        QHash<QString, QString> m_nameOfFolder;
    };

    /// The value to write for a path referenced from the base folder: the
    /// alias URL through the alias with the longest folder holding the path,
    /// else the file-path rule (a default rule when none is given).
    static QString makeAliasUrl(const UrlAliases& aliases, const QString& baseDir, const QString& path,
                                const std::shared_ptr<FilePathMgr>& filePathMgr,
                                bool* aliasUsed = nullptr);
    /// The same through the folders of a table made beforehand.
    static QString makeAliasUrl(const Folders& folders, const QString& baseDir, const QString& path,
                                const std::shared_ptr<FilePathMgr>& filePathMgr, bool* aliasUsed = nullptr);

    /// Absolute form of an alias folder as used for matching; empty stays
    /// empty.
    static QString absoluteAliasFolder(const QString& folder);

    bool operator==(const UrlAliases& other) const { return aliases == other.aliases; }

private:
    QHash<QString, QString> aliases;
};

} // namespace Ptv::Core
