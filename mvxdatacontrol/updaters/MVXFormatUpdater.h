#pragma once

#include "mvxdatacontrol/io/IDataFormatUpdater.h"
#include "mvxdatacontrol/updaters/BaseUpdater.h"
#include "mvxdatacontrol/updaters/DomUpdate.h"
#include "mvxdatacontrol/updaters/UpdaterElement.h"

namespace Ptv::MVXDataControl {

/// What every package format updater shares: it applies to package files
/// (the `MVXImporter`) alone, and answers its title, description and flags
/// from the texts and flags its class gives at construction. Titles and
/// descriptions are translated in the class's own context.
class MVXFormatUpdater : public BaseUpdater<Ptv::Core::Extensions::IDataFormatUpdater>
{
public:
    /// The translated texts of an updater class.
    struct Texts
    {
        const char* context = nullptr;
        const char* disambiguation = nullptr;
        const char* title = nullptr;
        const char* description = nullptr;
    };

    QString title() const override;
    QString description() const override;
    quint8 flags() const override { return m_flags; }
    bool isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const override;

    /// `QCoreApplication::translate` with an optional disambiguation.
    static QString translate(const char* context, const char* text, const char* disambiguation = nullptr);

    /// Frame settings of the updaters up to 1.1.0.201803: XML error text in
    /// the context "Xml", write failure in "Zel::Core".
    static UpdaterTools::DomUpdateSettings legacyFrame(UpdaterTools::DomUpdateVariant variant);
    /// `legacyFrame` for this updater: one older than 1.1.0.20104 runs on
    /// text that may still hold the byte 0x1F, which the frame then
    /// replaces before it parses.
    UpdaterTools::DomUpdateSettings legacyFrameOfVersion(UpdaterTools::DomUpdateVariant variant) const;
    /// Frame settings of the later updaters: variant C with both texts in
    /// the class's context, with the disambiguations "Xml" and "Zel::Core"
    /// or none.
    static UpdaterTools::DomUpdateSettings ownContextFrame(const char* context, bool disambiguated);

protected:
    /// `formatVersion` adds the format version option to `options`.
    MVXFormatUpdater(const Ptv::Core::Extensions::DataVersion& version,
                     const Ptv::Core::Extensions::DataVersion& minimalVersion, quint8 options, bool formatVersion,
                     const Texts& texts, quint8 flags);

    /// The success line most updaters add when they changed the document,
    /// "The export options have been changed successfully", in the context
    /// given (untranslated when null).
    static QString exportOptionsChanged(const char* context = nullptr);

private:
    Texts m_texts;
    quint8 m_flags = 0;
};

} // namespace Ptv::MVXDataControl
