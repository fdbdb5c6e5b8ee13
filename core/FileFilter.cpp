/*
 * Converts between lists of named extension sets and the text that file dialogs use, and answers
 * extension questions about them. Each format writes its own entry and can be read back from one;
 * the filter joins these entries, adds the catch-all ones and picks the preselected entry.
 * Extension comparisons all go through one case-insensitive test, while equality of formats is
 * exact, including case and order.
 */
#include "core/FileFilter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace Ptv::Core {

namespace {

const QString ExtensionJoiner = QStringLiteral(" *.");
const QString ExtensionPrefix = QStringLiteral("*.");

} // namespace

FileFilter::Format::Format(const QString& name, const QStringList& extensions)
    : name(name)
    , extensions(extensions)
{
}

QString FileFilter::Format::filterString() const
{
    // The joiner only goes between extensions, so the prefix supplies the wildcard of the first:
    // png and jpg become "*.png *.jpg".
    return QStringLiteral("%1 (%2)").arg(name, ExtensionPrefix + extensions.join(ExtensionJoiner));
}

bool FileFilter::Format::hasExtension(const QString& extension) const
{
    return extensions.contains(extension, Qt::CaseInsensitive);
}

bool FileFilter::Format::matches(const Format& other) const
{
    return std::any_of(other.extensions.cbegin(), other.extensions.cend(),
                       [this](const QString& extension) { return hasExtension(extension); });
}

bool FileFilter::Format::fromFilterString(const QString& entry)
{
    // The last opening bracket counts, so a name may hold brackets itself: "Raw (old) (*.raw)"
    // gives the name "Raw (old)".
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    const qsizetype close = entry.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        return false;

    // Collected apart from the members, which are assigned only after the last check, so a failed
    // read leaves them as they were.
    QStringList found;
    const QStringList pieces = entry.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (piece.startsWith(ExtensionPrefix))
            found.append(piece.mid(2));
    }
    if (found.isEmpty())
        return false;
    name = entry.left(open).trimmed();
    extensions = found;
    return true;
}

QString FileFilter::Format::ensureSuffix(const QString& fileName) const
{
    QString result = fileName;
    while (result.endsWith(QLatin1Char(')')))
        result.chop(1);

    const QString suffix = QFileInfo(result).suffix();
    // A match in another case is kept as typed: "a.PNG" stays so for png, while "a.txt" becomes
    // "a.txt.png".
    if (!suffix.isEmpty() && hasExtension(suffix))
        return result;
    if (extensions.isEmpty())
        return result;

    // A name that already ends in a dot gets no second one: "photo." becomes "photo.png".
    if (!result.endsWith(QLatin1Char('.')))
        result += QLatin1Char('.');
    QString extension = extensions.first();
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    return result + extension;
}

bool FileFilter::Format::isValid() const
{
    return !name.isEmpty() && !extensions.isEmpty();
}

bool FileFilter::Format::operator==(const Format& other) const
{
    return name == other.name && extensions == other.extensions;
}

FileFilter::FileFilter(const QList<Format>& formats)
    : formats(formats)
{
}

void FileFilter::toDialogFilter(bool withAllFormats, bool withAllFiles, int selectedIndex, QString& filter,
                                QString& selectedFilter) const
{
    QStringList entries;
    entries.reserve(formats.size() + 2);
    for (const Format& format : formats)
        entries.append(format.filterString());
    const qsizetype formatEntries = entries.size();
    if (withAllFormats)
        entries.append(allFormatsFilter(QCoreApplication::translate("Ptv::Core::FileFilter", "All formats")));
    if (withAllFiles)
        entries.append(QCoreApplication::translate("Ptv::Core::FileFilter", "All files") + QStringLiteral(" (*.*)"));

    // Without any entry there is nothing to select (and no modulus to take).
    const qsizetype n = entries.size();
    if (n == 0) {
        filter.clear();
        selectedFilter.clear();
        return;
    }
    // The remainder of a negative number is negative in C++, hence the added n: with 5 entries, -2
    // gives -2, then 3, the last but one.
    const qsizetype index = ((qsizetype(selectedIndex) % n) + n) % n;
    selectedFilter = entries.at(index);

    // Sorted only after the selection was copied out, as sorting moves the indexes; the range
    // stops before the extra entries, which stay last.
    std::sort(entries.begin(), entries.begin() + formatEntries);
    filter = entries.join(QStringLiteral(";;"));
}

QString FileFilter::allFormatsFilter(const QString& name) const
{
    if (isEmpty())
        return {};
    QStringList all;
    for (const Format& format : formats)
        all.append(format.extensions);
    // An extension that two formats share is listed twice.
    return QStringLiteral("%1 (*.%2)").arg(name, all.join(ExtensionJoiner));
}

bool FileFilter::containsExtension(const QString& extension, const QList<Format>& formats)
{
    return std::any_of(formats.cbegin(), formats.cend(),
                       [&extension](const Format& format) { return format.hasExtension(extension); });
}

void FileFilter::dialogFilter(const QList<Format>& formats, QString& filter, QString& selectedFilter)
{
    // With both extra entries appended, -2 lands on "All formats", whatever the number of formats.
    FileFilter(formats).toDialogFilter(true, true, -2, filter, selectedFilter);
}

} // namespace Ptv::Core
