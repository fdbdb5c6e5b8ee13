/*
 * Keeps alias names bound to folders and converts in both directions. Resolving looks up the
 * scheme of a URL and joins the rest to the folder. Writing goes the other way: a reverse index
 * from absolute folder to name is probed with the path and its parents, and a path without an
 * alias goes to the file-path rule. Both sides of that match have their drive letter normalised,
 * otherwise "c:/x" and "C:/x" would not meet.
 */
#include "core/UrlAliases.h"

#include <QDir>

#include "core/FilePathMgr.h"
#include "core/UrlUtils.h"

namespace Ptv::Core {

namespace {
const QString himself = QStringLiteral("?himself");
}

bool UrlAliases::setAlias(const QString& name, const QString& path)
{
    if (path.isEmpty())
        return false;
    aliases.insert(name, path);
    return true;
}

void UrlAliases::setAliasesFromStrings(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        // The separator alone takes three characters, so shorter texts cannot hold a binding.
        if (text.size() <= 2)
            continue;
        const std::size_t separator = text.find("://");
        if (separator == std::string::npos)
            continue;
        const std::string name = text.substr(0, separator);
        const std::string path = text.substr(separator + 3);
        if (path.empty())
            continue;
        setAlias(QString::fromStdString(name), QString::fromStdString(path));
    }
}

QString UrlAliases::getAliasPath(const QString& name) const
{
    return aliases.value(name);
}

QStringList UrlAliases::getAliasNames() const
{
    return aliases.keys();
}

void UrlAliases::merge(const UrlAliases& other)
{
    for (auto it = other.aliases.cbegin(); it != other.aliases.cend(); ++it) {
        // Names already bound here keep their folder.
        if (!aliases.contains(it.key()) && !it.value().isEmpty())
            aliases.insert(it.key(), it.value());
    }
}

QString UrlAliases::absoluteAliasFolder(const QString& folder)
{
    // QDir treats an empty path as the current directory, so an empty folder must be caught before
    // it turns into a real one.
    if (folder.isEmpty())
        return QString();
    return QDir(folder).absolutePath();
}

QString UrlAliases::resolveAliasUrl(const QString& value) const
{
    if (value.isEmpty())
        return QString();
    if (aliases.isEmpty())
        return value;
    const QString normalized = UrlUtils::normalizeDriveLetter(value);
    // Only a value written as an alias URL names an alias: a plain path is
    // never taken for an alias with an empty name.
    if (UrlUtils::getSchemeSeparatorIndex(normalized) < 0)
        return value;
    const auto found = aliases.constFind(UrlUtils::getScheme(normalized));
    // An unknown scheme, such as that of a web address, leaves the value as it was.
    if (found == aliases.cend())
        return value;
    QString folder = absoluteAliasFolder(found.value());
    if (folder.isEmpty())
        return value;
    const QString rest = UrlUtils::getPath(normalized);
    if (!rest.isEmpty()) {
        // A root folder such as "/" already ends with the separator.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder += rest;
    }
    return folder;
}

UrlAliases::Folders::Folders(const UrlAliases& aliases)
{
    for (auto it = aliases.aliases.cbegin(); it != aliases.aliases.cend(); ++it) {
        const QString folder = UrlUtils::normalizeDriveLetter(absoluteAliasFolder(it.value()));
        if (folder.isEmpty())
            continue;
        const auto held = m_nameOfFolder.find(folder);
        // QHash has no fixed iteration order; keeping the smallest name makes the choice among
        // aliases of one folder repeatable.
        if (held == m_nameOfFolder.end())
            m_nameOfFolder.insert(folder, it.key());
        else if (it.key() < held.value())
            held.value() = it.key();
    }
}

bool UrlAliases::Folders::find(const QString& absolutePath, QString& name, QString& folder) const
{
    if (m_nameOfFolder.isEmpty())
        return false;
    // The folders holding the path (`UrlUtils::isSubPath`): the path itself,
    // and each of its parts up to a separator, with or without it; the
    // longest first.
    const auto take = [&](const QString& candidate) {
        // The outputs are written only on a match, so a failed search leaves them untouched.
        const auto found = m_nameOfFolder.constFind(candidate);
        if (found == m_nameOfFolder.cend())
            return false;
        name = found.value();
        folder = candidate;
        return true;
    };
    if (take(absolutePath))
        return true;
    // For "/a/b/c" the candidates after the path itself are "/a/b/", "/a/b", "/a/", "/a" and "/".
    // The step tests at > 0 because lastIndexOf takes a start of -1 as the last character, which
    // would restart the search at index 0 and never end.
    for (qsizetype at = absolutePath.lastIndexOf(QLatin1Char('/')); at >= 0;
         at = at > 0 ? absolutePath.lastIndexOf(QLatin1Char('/'), at - 1) : -1) {
        if (at + 1 < absolutePath.size() && take(absolutePath.left(at + 1)))
            return true;
        if (at > 0 && take(absolutePath.left(at)))
            return true;
    }
    return false;
}

QString UrlAliases::makeAliasUrl(const UrlAliases& table, const QString& baseDir, const QString& path,
                                 const std::shared_ptr<FilePathMgr>& filePathMgr, bool* aliasUsed)
{
    // Indexes the whole table for this one path; callers with many paths make Folders once and use
    // the other overload.
    return makeAliasUrl(Folders(table), baseDir, path, filePathMgr, aliasUsed);
}

QString UrlAliases::makeAliasUrl(const Folders& folders, const QString& baseDir, const QString& path,
                                 const std::shared_ptr<FilePathMgr>& filePathMgr, bool* aliasUsed)
{
    // Cleared first, so each early return reports that no alias was used.
    if (aliasUsed)
        *aliasUsed = false;
    if (path.isEmpty())
        return QString();
    // These values do not name a plain file relative to the base folder, so they must not be made
    // absolute.
    if (path == himself || path.startsWith(QLatin1Char(':'))
        || UrlUtils::hasScheme(UrlUtils::normalizeDriveLetter(path)))
        return path;

    const QString absolute = QDir::cleanPath(QDir(baseDir).absoluteFilePath(path));
    const QString normalizedAbsolute = UrlUtils::normalizeDriveLetter(absolute);

    QString winnerName;
    QString winnerFolder;
    const bool found = folders.find(normalizedAbsolute, winnerName, winnerFolder);

    if (found) {
        if (aliasUsed)
            *aliasUsed = true;
        // The folder comes from the normalised path, but normalising changes no length, so the cut
        // also fits the original. With folder "/lib", "/lib/a.png" is cut at 5, leaving "a.png";
        // the folder itself leaves an empty rest.
        qsizetype cut = winnerFolder.size();
        if (!winnerFolder.endsWith(QLatin1Char('/')))
            ++cut;
        return UrlUtils::makeUrl(winnerName, absolute.mid(cut));
    }

    if (filePathMgr)
        return filePathMgr->makeRelativeFilePath(path, baseDir);
    return FilePathMgr().makeRelativeFilePath(path, baseDir);
}

} // namespace Ptv::Core
