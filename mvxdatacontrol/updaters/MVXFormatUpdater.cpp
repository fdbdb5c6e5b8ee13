/*
 * Supplies package updaters with their translated texts and with the DomUpdateSettings that their
 * update methods hand to runDomUpdate. Texts are looked up on every call, so they follow the
 * translators installed at that moment. The Texts struct holds plain pointers, so the strings
 * behind them must live as long as the updater; string literals do.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

#include <QCoreApplication>

namespace Ptv::MVXDataControl {

// The cast is needed because | on two quint8 values yields an int.
MVXFormatUpdater::MVXFormatUpdater(const Ptv::Core::Extensions::DataVersion& version,
                                   const Ptv::Core::Extensions::DataVersion& minimalVersion, quint8 options,
                                   bool formatVersion, const Texts& texts, quint8 flags)
    : BaseUpdater(version, minimalVersion, formatVersion ? quint8(options | FormatVersionOption) : options)
    , m_texts(texts)
    , m_flags(flags)
{
}

QString MVXFormatUpdater::title() const
{
    return translate(m_texts.context, m_texts.title, m_texts.disambiguation);
}

QString MVXFormatUpdater::description() const
{
    return translate(m_texts.context, m_texts.description, m_texts.disambiguation);
}

bool MVXFormatUpdater::isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const
{
    return UpdaterTools::isPackageFileImporter(importer);
}

QString MVXFormatUpdater::translate(const char* context, const char* text, const char* disambiguation)
{
    return QCoreApplication::translate(context, text, disambiguation);
}

UpdaterTools::DomUpdateSettings MVXFormatUpdater::legacyFrame(UpdaterTools::DomUpdateVariant variant)
{
    UpdaterTools::DomUpdateSettings settings;
    settings.variant = variant;
    return settings;
}

UpdaterTools::DomUpdateSettings MVXFormatUpdater::legacyFrameOfVersion(UpdaterTools::DomUpdateVariant variant) const
{
    UpdaterTools::DomUpdateSettings settings = legacyFrame(variant);
    // The comparison is strict: an updater of version 1.1.0.14547 gets the replacement, one of
    // 1.1.0.20104 does not.
    settings.replaceUnitSeparators = version() < Ptv::Core::Extensions::DataVersion(1, 1, 0, 20104);
    return settings;
}

UpdaterTools::DomUpdateSettings MVXFormatUpdater::ownContextFrame(const char* context, bool disambiguated)
{
    UpdaterTools::DomUpdateSettings settings;
    settings.variant = UpdaterTools::DomUpdateVariant::C;
    settings.xmlErrorContext = context;
    settings.writeErrorContext = context;
    // Without disambiguation both fields keep the defaults of DomUpdateSettings.
    if (disambiguated) {
        settings.xmlErrorDisambiguation = "Xml";
        settings.writeErrorDisambiguation = "Zel::Core";
    }
    return settings;
}

QString MVXFormatUpdater::exportOptionsChanged(const char* context)
{
    static const char* const text = "The export options have been changed successfully";
    // The English text is both lookup key and fallback, since translate returns it unchanged when
    // no translation is found.
    return context ? translate(context, text) : QString::fromLatin1(text);
}

} // namespace Ptv::MVXDataControl
