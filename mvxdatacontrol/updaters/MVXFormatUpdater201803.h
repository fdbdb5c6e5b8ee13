#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.201803: the export dialog state of a graph (one
/// option "export/dialogState", a Base64 Qt data stream) becomes readable
/// options named "export/fromGraph/...".
class MVXFormatUpdater201803 : public MVXFormatUpdater
{
public:
    MVXFormatUpdater201803(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step; true when a dialog state was converted.
    static bool convertExportOptions(UpdaterDocument& document);
    /// Replaces the option by the options of its record, where it stands;
    /// false (nothing changed) when the record cannot be read.
    static bool convertDialogState(UpdaterDocument& document, const UpdaterElement& option);
    /// A new option element with its "name" and "value", not yet placed.
    static UpdaterElement makeOption(UpdaterDocument& document, const QString& name, const QString& value);
    static QString boolText(bool value);
    /// The file extension of an export format index, empty when unknown.
    static QString extensionName(qint32 index);
};

} // namespace Ptv::MVXDataControl
