#include "mvxdatacontrol/params/InputIdentifier.h"

#include <string>
#include <unordered_set>

#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/SanitizeIdentifier.h"

namespace Ptv::MVXDataControl {

QString getUniqueInputIdentifier(
    const QString& text, const QString& fallback,
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>>& list,
    const Ptv::MVXData::Content::ParamInput* self)
{
    const QString identifier = Ptv::MVXData::sanitizeIdentifierOrDefault(text, fallback);
    std::unordered_set<std::string> taken;
    if (const auto* inputs = list.get()) {
        taken.reserve(inputs->size());
        for (const Ptv::Data::BaseObject* child : *inputs) {
            if (child != self)
                taken.insert(static_cast<const Ptv::MVXData::Content::ParamInput*>(child)->identifier.value());
        }
    }
    if (taken.count(identifier.toStdString()) == 0)
        return identifier;

    QString stem = identifier;
    unsigned int counter = 1;
    const qsizetype separator = identifier.lastIndexOf(u'_');
    if (separator >= 0) {
        bool isNumber = false;
        const unsigned int number = identifier.mid(separator + 1).toUInt(&isNumber, 10);
        if (isNumber) {
            stem = identifier.left(separator);
            counter = number;
        }
    }
    const std::string head = (stem + u'_').toStdString();
    std::string candidate;
    do {
        candidate = head + std::to_string(counter++);
    } while (taken.count(candidate) != 0);
    return QString::fromStdString(candidate);
}

} // namespace Ptv::MVXDataControl
