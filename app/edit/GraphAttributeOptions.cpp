/*
 * Fills the descriptive attributes of a graph, either from another graph's attributes or from
 * command options, with every write going through the caller's modification context. The options
 * are looked up by name, and one that is absent leaves its attribute as it was. The physical size
 * is the only option that is parsed, and the only one that can make a call fail.
 */
#include "app/edit/GraphAttributeOptions.h"

#include "mvxdata/content/Attributes.h"

#include <QStringList>

#include <cmath>
#include <string>

namespace ProgramCommand::GraphAttributeOptions {

bool copyGraphAttributes(Ptv::MVXData::Content::Attributes& destination, Ptv::Data::ModificationContext& context,
                         const Ptv::MVXData::Content::Attributes& source)
{
    destination.description.setValue(context, source.description.value());
    destination.category.setValue(context, source.category.value());
    destination.label.setValue(context, source.label.value());
    destination.author.setValue(context, source.author.value());
    destination.authorURL.setValue(context, source.authorURL.value());
    destination.tags.setValue(context, source.tags.value());
    destination.usertags.setValue(context, source.usertags.value());
    destination.hideInLibrary.setValue(context, source.hideInLibrary.value());
    // The icon's length, format and data describe one image, so they are copied together.
    destination.icon.datalength.setValue(context, source.icon.datalength.value());
    destination.icon.format.setValue(context, source.icon.format.value());
    destination.icon.strdata.setValue(context, source.icon.strdata.value());
    return true;
}

bool applyOutputGraphAttributeOptions(Ptv::MVXData::Content::Attributes& destination,
                                      Ptv::Data::ModificationContext& context,
                                      const QHash<QString, QVariant>& options)
{
    // Tells an absent option from an empty one: an option given as empty text clears the
    // attribute.
    const auto text = [&options](const char* name, auto& attribute, Ptv::Data::ModificationContext& edit) {
        const auto found = options.constFind(QString::fromLatin1(name));
        if (found != options.cend())
            attribute.setValue(edit, found.value().toString().toStdString());
    };
    text("output-graph-description", destination.description, context);
    text("output-graph-category", destination.category, context);
    text("output-graph-label", destination.label, context);
    text("output-graph-author", destination.author, context);
    text("output-graph-author-url", destination.authorURL, context);
    text("output-graph-tags", destination.tags, context);
    text("output-graph-user-data", destination.usertags, context);

    const auto size = options.constFind(QStringLiteral("output-graph-physical-size"));
    if (size != options.cend()) {
        bool ok = false;
        const Ptv::Data::Vec<float, 3> parsed = parsePhysicalSize(size.value().toString(), ok);
        // The text attributes have already been written at this point; only the size is left
        // unchanged.
        if (!ok)
            return false;
        destination.physicalSize.setValue(context, parsed);
    }
    return true;
}

// Reads "10,20,5" as the sizes 10, 20 and 5. Callers must go by ok and not by the result:
// "1,2,3,4" returns the first three numbers with ok false.
Ptv::Data::Vec<float, 3> parsePhysicalSize(const QString& text, bool& ok)
{
    ok = false;
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return {};
    bool x = false;
    bool y = false;
    bool z = false;
    // toFloat reads the C locale, so the decimal sign is a point and cannot clash with the comma.
    const Ptv::Data::Vec<float, 3> size(parts.at(0).toFloat(&x), parts.at(1).toFloat(&y), parts.at(2).toFloat(&z));
    // nan and the infinities read as floats but are no size.
    ok = x && y && z && parts.size() == 3 && std::isfinite(size[0]) && std::isfinite(size[1])
        && std::isfinite(size[2]);
    return size;
}

} // namespace ProgramCommand::GraphAttributeOptions
