/*
 * Walks the objects below a package and decodes leftover "&lt;" and "&gt;" in a few text
 * attributes. The walk picks the objects by dynamic_cast, and unescapeAttribute() passes a copy of
 * each text to unescapeAngleBrackets(), whose result tells whether the attribute has to be written
 * back.
 */
#include "mvxdatacontrol/updaters/PackageUpdater20171.h"

#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/UpdaterTools.h"

namespace Ptv::MVXDataControl {

namespace {

void unescapeAttribute(Ptv::Data::Attribute<std::string>& attribute)
{
    // Works on a copy and writes back on a change only, so an attribute without leftovers is not
    // set at all.
    std::string text = attribute.value();
    if (PackageUpdater20171::unescapeAngleBrackets(text))
        attribute.setValueNoHistory(text);
}

} // namespace

PackageUpdater20171::PackageUpdater20171(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : PackageUpdater(version, options, false,
                     {"Ptv::MVXDataControl::PackageUpdater20171",
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdater20171",
                                        "Fix angle-brackets double-escaping in MVX files"),
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdater20171",
                                        "Remove the extra \"&amp;\" from some string field in the MVX")},
                     0, AfterUrlConversion)
{
}

bool PackageUpdater20171::unescapeAngleBrackets(std::string& text)
{
    // `copied` marks the end of the input already moved to `result`. For "a &lt; b" the match is
    // at 2: "a " and '<' are appended, and both positions move to 6.
    std::string result;
    std::size_t copied = 0;
    std::size_t position = 0;
    while ((position = text.find('&', position)) != std::string::npos) {
        const bool less = text.compare(position, 4, "&lt;") == 0;
        // Any other '&' is stepped over and stays in the text, so "&amp;lt;" comes out unchanged,
        // as does a cut-off "&lt" at the end.
        if (!less && text.compare(position, 4, "&gt;") != 0) {
            ++position;
            continue;
        }
        result.append(text, copied, position - copied);
        result.push_back(less ? '<' : '>');
        position += 4;
        copied = position;
    }
    // A replacement moves `copied` to at least 4, so 0 means that nothing was found and `text` is
    // still untouched.
    if (copied == 0)
        return false;
    result.append(text, copied, std::string::npos);
    text.swap(result);
    return true;
}

bool PackageUpdater20171::updatePackage(Ptv::MVXData::Content::Package* package, const QString&,
                                        const QSharedPointer<Ptv::Core::Msg>&) const
{
    if (!package)
        return true;
    UpdaterTools::Data::recForAllChildren(
        package,
        [](Ptv::Data::BaseObject* object) {
            if (auto* attributes = dynamic_cast<Ptv::MVXData::Content::Attributes*>(object)) {
                unescapeAttribute(attributes->description);
                // User tags are decoded only when the block belongs to a graph; blocks of other
                // parents get just their description decoded.
                if (dynamic_cast<Ptv::MVXData::Content::Graph*>(attributes->parent()))
                    unescapeAttribute(attributes->usertags);
            } else if (auto* guiObject = dynamic_cast<Ptv::MVXData::Content::GUIObject*>(object)) {
                unescapeAttribute(guiObject->guiName);
            }
            return true;
        },
        UpdaterTools::Data::AfterChildren);
    return true;
}

} // namespace Ptv::MVXDataControl
