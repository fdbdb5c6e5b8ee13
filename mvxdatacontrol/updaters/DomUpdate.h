#pragma once

#include <functional>

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

class QIODevice;

namespace Ptv::Core {
class Msg;
class ProgressCB;
} // namespace Ptv::Core

namespace Ptv::Core::Extensions {
class IDataImporter;
}

namespace Ptv::MVXDataControl {
class UpdaterDocument;
}

namespace Ptv::MVXDataControl::UpdaterTools {

/// How the document update frame ends.
enum class DomUpdateVariant {
    /// Always writes the document back (after progress 1.0); a failed write
    /// adds no message. XML error text "Xml error (line=%1, column=%2)",
    /// then " :\n" and the parser's message.
    A,
    /// Writes only when the work step changed something; a failed write is
    /// reported. XML error text as in A.
    B,
    /// As B, with the XML error text "Xml error (line=%1, column=%2):\n%3".
    C,
};

/// The fixed choices of one updater for the frame.
struct DomUpdateSettings
{
    DomUpdateVariant variant = DomUpdateVariant::C;
    /// Translation context and disambiguation of the XML error text.
    QByteArray xmlErrorContext = "Xml";
    QByteArray xmlErrorDisambiguation;
    /// Translation context and disambiguation of "Failed to set device
    /// content".
    QByteArray writeErrorContext = "Zel::Core";
    QByteArray writeErrorDisambiguation;
    /// Line added to the report (type 1) when the work step changed the
    /// document, before it is written; none when empty.
    QString summary;
    /// A progress value reported right after the work step; none when
    /// negative.
    float progressAfterWork = -1.0f;
    /// Replace every byte 0x1F (unit separator) of the text by "|" before
    /// parsing it, as 1.1.0.20104 does: the updaters older than it run
    /// first, on text that XML does not allow until then.
    bool replaceUnitSeparators = false;
};

/// The updater's own rewrite: works on the parsed document, may report
/// under the report (null allowed) and answers whether it changed anything.
using DomWorkStep = std::function<bool(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report)>;

/// Elements nested deeper than this are refused by the frame: packages stay
/// within a few dozen levels, and the text written back indents each line
/// by its depth, which would cost time and memory with the square of the
/// depth.
constexpr int MaximumElementDepth = 1024;

/// The frame around every document-based format updater: parse the whole
/// device into a document (progress 0 and 0.2), run the work step, write the
/// document back with one-space indentation through `replaceDeviceContent`
/// as the variant says, report progress 1.0. False on an XML error or
/// elements nested deeper than `MaximumElementDepth` (device left as it
/// was) or a failed write.
///
/// On an in-memory buffer the parsed document is kept with the buffer as
/// long as the buffer holds exactly the bytes it was read from or written
/// to, so consecutive updaters of one chain parse the package once.
bool runDomUpdate(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress,
                  const DomUpdateSettings& settings, const DomWorkStep& work);

/// Drops the document that `runDomUpdate` keeps with the device, if any;
/// the device's bytes stay as they are.
void releaseSharedDocument(QIODevice* device);

/// Replaces every byte 0x1F of the device's whole text by "|" (0x7C),
/// writing only when there is one; the device is left open as it was, at
/// position 0. False when the text could not be read or written.
bool replaceUnitSeparators(QIODevice* device);

/// Whether the importer is the package file importer, the only importer
/// whose files the format updaters rewrite.
bool isPackageFileImporter(const Ptv::Core::Extensions::IDataImporter* importer);

} // namespace Ptv::MVXDataControl::UpdaterTools
