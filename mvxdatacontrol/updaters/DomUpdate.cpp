/*
 * Runs one update step on the XML held by a device: parse, hand the document to the step, write
 * the result back when needed. For a plain buffer the parsed document stays attached as a child
 * object, so that successive steps on the same buffer can share one parse. It is reused only while
 * the buffer's data and position and the document's revision match what was last recorded. After a
 * write the record is renewed, and after a failure the document is deleted.
 */
#include "mvxdatacontrol/updaters/DomUpdate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIODevice>

#include <optional>

#include "core/Msg.h"
#include "core/ProgressCB.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/UpdaterTools.h"
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

namespace Ptv::MVXDataControl::UpdaterTools {

namespace {

// An empty disambiguation is passed as null, which is Qt's default for having none.
QString translateFrameText(const QByteArray& context, const char* text, const QByteArray& disambiguation)
{
    return QCoreApplication::translate(context.constData(), text,
                                       disambiguation.isEmpty() ? nullptr : disambiguation.constData());
}

void setFrameProgress(Ptv::Core::ProgressCB* progress, float value)
{
    if (progress)
        progress->setProgress(value);
}

/// The document parsed from a buffer, kept as the buffer's child object
/// while the buffer holds the very bytes it stands for: `bytes` shares the
/// buffer's data, so any write to the buffer detaches the two and the
/// document is then parsed again.
class SharedUpdaterDocument : public QObject
{
public:
    // The buffer owns the document as its Qt parent and destroys it with itself; deleting the
    // document earlier takes it off the buffer's child list.
    explicit SharedUpdaterDocument(QBuffer* buffer)
        : QObject(buffer)
    {
    }

    /// The document kept with the buffer, null when none.
    static SharedUpdaterDocument* of(const QIODevice* device)
    {
        if (!device)
            return nullptr;
        for (QObject* child : device->children()) {
            // The class has no Q_OBJECT macro, so qobject_cast cannot recognise it and
            // dynamic_cast is needed.
            if (auto* shared = dynamic_cast<SharedUpdaterDocument*>(child))
                return shared;
        }
        return nullptr;
    }

    /// Whether the document still stands for the buffer's bytes, unchanged.
    bool matches(const QBuffer& buffer) const
    {
        // Addresses are compared, not contents. As `bytes` holds a share of the data, that memory
        // cannot be freed and used again for other bytes, so the same address and size mean the
        // same content.
        const QByteArray& current = buffer.data();
        return buffer.pos() == 0 && current.constData() == bytes.constData() && current.size() == bytes.size()
            && document.revision() == revision;
    }

    /// Records that the document now stands for the buffer's bytes.
    void keep(const QBuffer& buffer)
    {
        bytes = buffer.data();
        revision = document.revision();
    }

    UpdaterDocument document;
    QByteArray bytes;
    // The document's revision when it was last recorded; an edit made since then shows as a
    // difference.
    quint64 revision = 0;
};

} // namespace

bool runDomUpdate(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress,
                  const DomUpdateSettings& settings, const DomWorkStep& work)
{
    setFrameProgress(progress, 0.0f);

    QBuffer* buffer = plainBuffer(device);
    // Null when there is no plain buffer, so a non-null `shared` implies that `buffer` may be
    // dereferenced.
    SharedUpdaterDocument* shared = SharedUpdaterDocument::of(buffer);
    std::optional<UpdaterDocument> local;
    UpdaterDocument* document = nullptr;
    if (shared && shared->matches(*buffer)) {
        document = &shared->document;
    } else {
        // A stale document goes before a new one is attached; with two children of this kind, `of`
        // would return whichever comes first.
        delete shared;
        shared = nullptr;
        const bool keepable = buffer && buffer->pos() == 0;
        if (keepable) {
            shared = new SharedUpdaterDocument(buffer);
            document = &shared->document;
        } else {
            document = &local.emplace();
        }
        // Works on the bytes, so it has to come before the parse.
        if (settings.replaceUnitSeparators && device && !replaceUnitSeparators(device)) {
            delete shared;
            if (report) {
                report->addChild(translateFrameText(settings.writeErrorContext, "Failed to set device content",
                                                    settings.writeErrorDisambiguation),
                                 Ptv::Core::Msg::Error);
            }
            return false;
        }
        UpdaterDocument::ParseError error;
        if (!device || !document->setContent(device, &error)) {
            // `document` may point into the object deleted here, so only `error`, a local, is used
            // from now on.
            delete shared;
            if (report) {
                QString text;
                // A "%1" inside the parser's message survives in both forms: here the three
                // arguments are replaced in a single pass, below the message is appended after the
                // numbers are filled in.
                if (settings.variant == DomUpdateVariant::C) {
                    text = translateFrameText(settings.xmlErrorContext, "Xml error (line=%1, column=%2):\n%3",
                                              settings.xmlErrorDisambiguation)
                               .arg(QString::number(error.line), QString::number(error.column), error.message);
                } else {
                    text = translateFrameText(settings.xmlErrorContext, "Xml error (line=%1, column=%2)",
                                              settings.xmlErrorDisambiguation)
                               .arg(error.line)
                               .arg(error.column)
                        + QStringLiteral(" :\n") + error.message;
                }
                report->addChild(text, Ptv::Core::Msg::Error);
            }
            return false;
        }
        // A depth of exactly MaximumElementDepth passes. A document that is refused is neither
        // kept for reuse nor shown to the step.
        if (document->parsedDepth() > MaximumElementDepth) {
            delete shared;
            if (report) {
                report->addChild(QCoreApplication::translate("Ptv::MVXDataControl::UpdaterTools",
                                                             "Elements are nested deeper than %1 levels, "
                                                             "which no package does")
                                     .arg(MaximumElementDepth),
                                 Ptv::Core::Msg::Error);
            }
            return false;
        }
        // Recorded only now, because replacing the separators may have given the buffer new data.
        if (shared)
            shared->keep(*buffer);
    }
    setFrameProgress(progress, 0.2f);

    const quint64 revisionBefore = document->revision();
    const bool changed = work ? work(*document, report) : false;
    if (settings.progressAfterWork >= 0.0f)
        setFrameProgress(progress, settings.progressAfterWork);
    if (changed && report && !settings.summary.isEmpty())
        report->addChild(settings.summary, Ptv::Core::Msg::AutoChange);

    // Variant A writes the document back even when the step reports no change; the others leave
    // the bytes alone in that case.
    const bool write = changed || settings.variant == DomUpdateVariant::A;
    if (!write) {
        // A document touched by a step that reports no change no longer
        // stands for the bytes, which stay as they were.
        if (shared && document->revision() != revisionBefore)
            delete shared;
        setFrameProgress(progress, 1.0f);
        return true;
    }
    if (settings.variant == DomUpdateVariant::A)
        setFrameProgress(progress, 1.0f);
    // Once the write succeeds, the document stands for the new bytes and the next step can go on
    // without parsing. After a failed write it no longer matches them and has to go.
    const bool written = replaceDeviceContent(device, document->toByteArray(1));
    if (shared) {
        if (written)
            shared->keep(*buffer);
        else
            delete shared;
    }
    // Variant A tells of a failed write only through its return value; the others also add an
    // error to the report.
    if (settings.variant == DomUpdateVariant::A)
        return written;
    if (!written && report) {
        report->addChild(translateFrameText(settings.writeErrorContext, "Failed to set device content",
                                            settings.writeErrorDisambiguation),
                         Ptv::Core::Msg::Error);
    }
    setFrameProgress(progress, 1.0f);
    return written;
}

// Does nothing when the device is null or has no document attached, as deleting null has no
// effect.
void releaseSharedDocument(QIODevice* device)
{
    delete SharedUpdaterDocument::of(device);
}

// XML 1.0 does not allow the character 0x1f, so each one becomes "|". One byte replaces one byte,
// so the size and all offsets stay the same. On success the device stands at its start.
bool replaceUnitSeparators(QIODevice* device)
{
    constexpr char unitSeparator = '\x1f';
    if (!device)
        return false;
    QByteArray bytes;
    if (QBuffer* buffer = plainBuffer(device)) {
        // A buffer without separators is only rewound. Its data is not written, so a document
        // attached to it can still match.
        if (!buffer->data().contains(unitSeparator))
            return buffer->seek(0);
        bytes = buffer->data();
    } else {
        if (!device->isOpen() || !device->seek(0))
            return false;
        bytes = device->readAll();
        if (!bytes.contains(unitSeparator))
            return device->seek(0);
    }
    bytes.replace(unitSeparator, '|');
    return replaceDeviceContent(device, bytes) && device->seek(0);
}

// Classes derived from MVXImporter count as well, and a null importer gives false.
bool isPackageFileImporter(const Ptv::Core::Extensions::IDataImporter* importer)
{
    return dynamic_cast<const MVXImporter*>(importer) != nullptr;
}

} // namespace Ptv::MVXDataControl::UpdaterTools
