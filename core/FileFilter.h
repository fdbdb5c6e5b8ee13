#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Ptv::Core {

/// Ordered set of file formats, turned into the filter text of file dialogs
/// ("Name (*.a *.b);;...") and used for extension questions.
class FileFilter
{
public:
    /// One file format: display name and extensions (without dot or
    /// wildcard).
    struct Format
    {
        Format() = default;
        Format(const QString& name, const QStringList& extensions);

        /// "name (*.a *.b)".
        QString filterString() const;
        /// Whether the extension is one of the format's, ignoring case.
        bool hasExtension(const QString& extension) const;
        /// Whether the other format has an extension of this one, ignoring
        /// case.
        bool matches(const Format& other) const;
        /// Reads one dialog entry "name (*.a *.b)"; false (format unchanged)
        /// when it has no bracket pair or no "*." piece in it.
        bool fromFilterString(const QString& entry);
        /// The file name, given the first extension when it has none of the
        /// format's.
        QString ensureSuffix(const QString& fileName) const;
        /// Both the name and the extension list are non-empty.
        bool isValid() const;

        bool operator==(const Format& other) const;
        bool operator!=(const Format& other) const { return !(*this == other); }

        QString name;
        QStringList extensions;
    };

    FileFilter() = default;
    FileFilter(const QList<Format>& formats);

    /// The dialog filter text of the formats (their entries sorted by text),
    /// with the optional "All formats" and "All files" entries at the end,
    /// and the entry at selectedIndex (taken before sorting; negative counts
    /// from the end, any index wraps). Both texts are empty when there is no
    /// entry at all.
    void toDialogFilter(bool withAllFormats, bool withAllFiles, int selectedIndex, QString& filter,
                        QString& selectedFilter) const;
    /// "name (*.a *.b ...)" over the extensions of every format; empty
    /// without formats.
    QString allFormatsFilter(const QString& name) const;

    /// Whether one of the formats has the extension, ignoring case.
    static bool containsExtension(const QString& extension, const QList<Format>& formats);
    /// Dialog filter over the formats with both extra entries, "All formats"
    /// preselected.
    static void dialogFilter(const QList<Format>& formats, QString& filter, QString& selectedFilter);

    bool isEmpty() const { return formats.isEmpty(); }

    QList<Format> formats;
};

} // namespace Ptv::Core
