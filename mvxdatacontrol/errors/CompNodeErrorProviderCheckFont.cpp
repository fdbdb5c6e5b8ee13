/*
 * Judges the font named by a text node and returns either a warning or nothing. getField leads
 * from the node to its filter's parameter list, and check climbs back from that list to the node,
 * so that findFontParameter can apply the text-filter test again. The name then goes through
 * stages: an empty one is reported at once, a package URL is accepted without a lookup, and
 * anything else is searched for in the font database.
 */
#include "mvxdatacontrol/errors/CompNodeErrorProviderCheckFont.h"

#include <QCoreApplication>

#include "core/ComponentsTable.h"
#include "data/FindParent.h"
#include "image/font/FontDatabase.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdatacontrol/errors/ErrorTexts.h"
#include "mvxdatacontrol/errors/FontTools.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::MVXData::Content::CompFilter;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::FilterParamsList;
using Ptv::MVXData::Content::Parameter;

namespace {

// Null when the node is not implemented by a filter, or by one other than "text". appliesTo and
// findFontParameter share this test, so both agree on what a text node is.
const CompFilter* textFilterOf(const CompNode& node)
{
    const auto* filter = node.compImplementation.childAs<CompFilter>();
    return filter && filter->filter.value() == "text" ? filter : nullptr;
}

} // namespace

CompNodeErrorProviderCheckFont::CompNodeErrorProviderCheckFont()
    : SingleDataErrorProvider("CompNodeErrorProviderCheckFont", {})
{
}

CompNodeErrorProviderCheckFont& CompNodeErrorProviderCheckFont::instance()
{
    static CompNodeErrorProviderCheckFont provider;
    return provider;
}

bool CompNodeErrorProviderCheckFont::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    const auto* node = dynamic_cast<const CompNode*>(object);
    return node && textFilterOf(*node);
}

Parameter* CompNodeErrorProviderCheckFont::findFontParameter(const CompNode& node)
{
    const CompFilter* filter = textFilterOf(node);
    if (!filter)
        return nullptr;
    for (Parameter* parameter : filter->parameters.items()) {
        if (parameter->name.value() != "fontdata")
            continue;
        // A function computes the font here, so there is no fixed name to judge. The search ends,
        // since only the first "fontdata" parameter counts.
        if (parameter->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>())
            return nullptr;
        return parameter;
    }
    return nullptr;
}

FilterParamsList* CompNodeErrorProviderCheckFont::getField(CompNode* node)
{
    // The list is handed out whether or not the filter is a text filter; check sorts out the
    // others by finding no font parameter.
    auto* filter = node ? node->compImplementation.childAs<CompFilter>() : nullptr;
    return filter ? &filter->parameters : nullptr;
}

QSharedPointer<Msg> CompNodeErrorProviderCheckFont::check(FilterParamsList* parameters)
{
    const CompNode* node = Ptv::Data::findParent<CompNode>(parameters);
    const Parameter* parameter = node ? findFontParameter(*node) : nullptr;
    if (!parameter)
        return {};
    // A missing constant and an empty one both end as an empty name, and so give the same warning.
    const auto* constant = parameter->paramValue.childAs<Ptv::MVXData::Content::ConstantValueString>();
    const QString fontName = constant ? QString::fromStdString(constant->value()) : QString();
    if (fontName.isEmpty())
        return QSharedPointer<Msg>::create(QCoreApplication::translate("QObject", "Text node uses no font"), Msg::Warning);
    if (fontName.startsWith(QLatin1String("pkg://")))
        return {};
    const QSharedPointer<Ptv::Font::FontDatabase> database =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Font::FontDatabase>();
    // Without a database the font cannot be judged.
    if (!database || FontTools::findFontIn(database.data(), fontName))
        return {};
    QString family;
    QString style;
    FontTools::splitFontName(fontName, family, style);
    // The family is escaped because the sentence itself carries markup.
    QString text = QCoreApplication::translate("QObject", "Text node uses invalid font: '<b>%1</b>'")
                       .arg(family.isEmpty() ? QCoreApplication::translate("QObject", "<No font name specified>")
                                             : escapeForMessage(family));
    if (!family.isEmpty())
        text += QCoreApplication::translate("QObject", " (It might be missing on your system)");
    return QSharedPointer<Msg>::create(text, Msg::Warning);
}

} // namespace Ptv::MVXDataControl::Errors
