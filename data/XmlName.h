#pragma once

#include <QByteArray>
#include <QString>

namespace Ptv::Data {

/// Element-name record of a data object: its XML element name, whether the
/// member is optional (written only when defined, may be missing when read)
/// and the mask selecting the value converters applied to its text (1 file
/// paths, 2 URLs). One process-wide record per class or bound member, read
/// by every thread that reads or writes a tree: its texts live in storage of
/// their own, made with the record, that no reader ever writes (a literal's
/// text would be copied by the first reader that asks for its UTF-16 units,
/// under the feet of the others).
struct XmlName
{
    XmlName(const QString& elementName, bool isOptional = false, int mask = 0)
        : name(elementName.constData(), elementName.size())
        , optional(isOptional)
        , converterMask(mask)
        , utf8(elementName.toUtf8())
    {
    }

    QString name;
    bool optional = false;
    int converterMask = 0;
    /// The name as UTF-8, as the writer puts it in the document.
    QByteArray utf8;
};

using XmlNameDescriptor = XmlName;

} // namespace Ptv::Data

/// Declares the class element-name record of a data class: a static
/// `classXmlName()` (which the lists and unions that hold the class compare
/// element names with) and the `xmlName()` override returning it.
#define PTV_DATA_XML_NAME(NAME, OPTIONAL)                                                 \
    static const ::Ptv::Data::XmlName& classXmlName()                                    \
    {                                                                                     \
        static const ::Ptv::Data::XmlName record{QStringLiteral(NAME), OPTIONAL, 0};      \
        return record;                                                                    \
    }                                                                                     \
    const ::Ptv::Data::XmlName& xmlName() const override { return classXmlName(); }
