/*
 * Turns a node kind into what a node library shows and a graph needs: URL, label, help text,
 * colour, icon and plugin description. An object is identified by m_kind and, for filters only, by
 * m_filterKind; the filter's description is not kept but looked up by kind on each request, so
 * every user of it handles a null result. Interface kinds need no lookup, as their paths, texts
 * and types are fixed here. The URLs built here can be read back with kindFromPath() and the
 * constructor taking a URL and kind.
 */
#include "mvxdatacontrol/graph/CompGraphAtomic.h"
#include "mvxdatacontrol/graph/NodeController.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>

#include "core/PathStatus.h"
#include "core/UrlUtils.h"
#include "module/PluginDesc.h"
#include "module/QualifiedName.h"
#include "mvxdata/desc/AtomicNodeColor.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FilterTable.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

namespace Ptv::MVXDataControl {

namespace {

const QString atomicScheme = QStringLiteral("graphatomic");

/// The URL path of each interface kind, 1 to 4.
QString interfaceAtomicPath(int kind)
{
    switch (kind) {
    case CompGraphAtomic::InputGrayscale:
        return QStringLiteral("compnode_inputgrayscale");
    case CompGraphAtomic::InputColor:
        return QStringLiteral("compnode_inputcolor");
    case CompGraphAtomic::InputNumeric:
        return QStringLiteral("compnode_inputnumeric");
    case CompGraphAtomic::Output:
        return QStringLiteral("compnode_output");
    default:
        return QString();
    }
}

// The description's own text serves as the translation key, so it comes back unchanged when no
// translation is installed.
QString filterAtomicText(const std::string& text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", text.c_str());
}

// The existence test matters because a QIcon built from a missing file is not null; callers get a
// null icon they can test for instead.
QIcon atomicIconFile(const QString& fileName)
{
    const QString path = QStringLiteral(":/mvxdatacontrol/icons/") + fileName;
    return !fileName.isEmpty() && Ptv::Core::PathStatus(path).exists() ? QIcon(path) : QIcon();
}

} // namespace

CompGraphAtomic::CompGraphAtomic(const Ptv::MVXData::Desc::Filter& filter)
    : GraphAtomic(makeUrl(filter))
    , m_filterKind(std::uint32_t(filter.kind))
    , m_kind(Filter)
{
}

CompGraphAtomic::CompGraphAtomic(const QString& url, int kind)
    : GraphAtomic(url)
    , m_kind(kind)
{
    // With "uid=12" the filter kind is 12; with "uid=abc" the conversion fails and it is 0. For
    // interface kinds the query is not read and the filter kind keeps its initial 0.
    if (kind == Filter) {
        bool ok = false;
        const uint value = Ptv::Core::UrlUtils::getQueryItemValue(url, QStringLiteral("uid")).toUInt(&ok, 10);
        m_filterKind = ok ? value : 0;
    }
}

CompGraphAtomic::CompGraphAtomic(int kind)
    : GraphAtomic(Ptv::Core::UrlUtils::makeUrl(atomicScheme, interfaceAtomicPath(kind)))
    , m_kind(kind)
{
}

QString CompGraphAtomic::getUrlScheme()
{
    return atomicScheme;
}

QString CompGraphAtomic::makeUrl(const Ptv::MVXData::Desc::Filter& filter)
{
    QString url = Ptv::Core::UrlUtils::makeUrl(atomicScheme, QStringLiteral("compnode"));
    // The kind is written in decimal, the base the URL constructor parses: kind 7 gives "uid=7".
    Ptv::Core::UrlUtils::setQueryItems(url, {{QStringLiteral("uid"), QString::number(int(filter.kind))}});
    return url;
}

// Filter is also the answer for an unknown or empty path, so a result of 0 does not prove that the
// path names a filter.
int CompGraphAtomic::kindFromPath(const QString& path)
{
    for (int kind = InputGrayscale; kind <= Output; ++kind) {
        if (path == interfaceAtomicPath(kind))
            return kind;
    }
    return Filter;
}

// Null when there is no accessor, when it has no filters, or when the lookup by kind finds none.
std::shared_ptr<Ptv::MVXData::Desc::Filter> CompGraphAtomic::getFilterDescription(std::uint32_t filterKind)
{
    const DataDescAccessor* accessor = DataDescAccessor::instance();
    const Ptv::MVXData::Desc::Filters* filters = accessor ? accessor->getFilters() : nullptr;
    return filters ? filters->getFilter(int(filterKind)) : nullptr;
}

QString CompGraphAtomic::getDescription(int kind)
{
    switch (kind) {
    case InputGrayscale:
        return QCoreApplication::translate("Ptv::MVXData::Desc::CompGraphAtomic",
                                           "Provides an entry point for an external grayscale image into a graph.");
    case InputColor:
        return QCoreApplication::translate("Ptv::MVXData::Desc::CompGraphAtomic",
                                           "Provides an entry point for an external color image into a graph.");
    case InputNumeric:
        return QCoreApplication::translate("Ptv::MVXData::Desc::CompGraphAtomic",
                                           "Provides an entry point for an external raw value into a graph.");
    case Output:
        return QCoreApplication::translate(
            "Ptv::MVXData::Desc::CompGraphAtomic",
            "Provides an exit point for an image or raw value out of a graph. Images can be exported as bitmaps.");
    default:
        return QString();
    }
}

QString CompGraphAtomic::getLabel() const
{
    switch (m_kind) {
    case Filter: {
        const auto filter = getFilterDescription(m_filterKind);
        return filter ? filterAtomicText(filter->label) : QString();
    }
    case InputGrayscale:
        return QObject::tr("Input Grayscale");
    case InputColor:
        return QObject::tr("Input Color");
    case InputNumeric:
        return QObject::tr("Input Value");
    case Output:
        return QObject::tr("Output");
    default:
        return QString();
    }
}

QString CompGraphAtomic::getDescription() const
{
    if (m_kind != Filter)
        return getDescription(m_kind);
    const auto filter = getFilterDescription(m_filterKind);
    return filter ? filterAtomicText(filter->description) : QString();
}

QColor CompGraphAtomic::getColor() const
{
    switch (m_kind) {
    case Filter: {
        // Colour comes from the filter kind alone, so it does not depend on the description being
        // found.
        int red = 0;
        int green = 0;
        int blue = 0;
        int alpha = 0;
        Ptv::MVXData::Desc::getAtomicNodeColor(Ptv::MVXData::Desc::FiltersEnum(m_filterKind), red, green, blue, alpha);
        return QColor(red, green, blue, alpha);
    }
    case InputGrayscale:
    case InputColor:
    case InputNumeric:
        return QColor(163, 161, 178, 255);
    case Output:
        return QColor(132, 130, 153, 255);
    default:
        return QColor();
    }
}

QString CompGraphAtomic::getCategory() const
{
    return QStringLiteral("compnode");
}

bool CompGraphAtomic::isPassthrough() const
{
    // Both tests are needed: interface atomics also carry a filter kind, left at 0, which means
    // nothing for them.
    return m_kind == Filter && m_filterKind == Ptv::MVXData::Desc::FILTER_PASSTHROUGH;
}

QIcon CompGraphAtomic::getIcon() const
{
    if (m_kind == Filter) {
        // Handled before the lookup, since this icon has a fixed name without the "comp_" prefix
        // and needs no description.
        if (m_filterKind == Ptv::MVXData::Desc::FILTER_PASSTHROUGH)
            return atomicIconFile(QStringLiteral("passthrough.svg"));
        const auto filter = getFilterDescription(m_filterKind);
        return filter ? atomicIconFile(QStringLiteral("comp_") + QString::fromStdString(filter->identifier) +
                                       QStringLiteral(".svg"))
                      : QIcon();
    }
    const QString path = interfaceAtomicPath(m_kind);
    // Drops the 9 characters of "compnode_": "compnode_inputcolor" becomes "inputcolor", and the
    // file is "comp_inputcolor.svg".
    return path.isEmpty() ? QIcon() : atomicIconFile(QStringLiteral("comp_") + path.mid(9) + QStringLiteral(".svg"));
}

std::shared_ptr<Ptv::Module::PluginDesc> CompGraphAtomic::createPluginDesc() const
{
    auto desc = std::make_shared<Ptv::Module::PluginDesc>(
        Ptv::Module::removeTrailingScope(getUrl().toUtf8().toStdString()), "compnode");
    desc->getMetadata().setDisplayName(getLabel().toUtf8().toStdString());
    desc->getMetadata().setDescription(getDescription().toUtf8().toStdString());
    switch (m_kind) {
    case Filter: {
        const auto filter = getFilterDescription(m_filterKind);
        // An unknown filter still yields a description with its name and metadata, but without any
        // input or output.
        if (!filter)
            break;
        for (const auto& set : filter->parametersSets) {
            if (!set)
                continue;
            for (const Ptv::MVXData::Desc::Parameter* parameter : set->parameters) {
                // Parameters that cannot be connected are left out, so the inputs listed are those
                // a link can reach.
                if (!parameter || !parameter->isConnectable)
                    continue;
                // Worked through: 2307 is 0x903, which has bits in both 0x900 and 3, so it is
                // reduced to 3. A plain 256 has no bit in 3 and stays 256.
                int flags = parameter->type;
                // A connector taking an image or a value (2307) is described
                // by its image types.
                if ((flags & 0x900) && (flags & 3))
                    flags &= 3;
                addInputProperty(desc, parameter->identifier, flags);
            }
        }
        addOutputProperty(desc, uniqueFilterOutputIdentifier(), filter->outputTypes);
        break;
    }
    case InputGrayscale:
        addOutputProperty(desc, uniqueFilterOutputIdentifier(), 0x2);
        break;
    case InputColor:
        addOutputProperty(desc, uniqueFilterOutputIdentifier(), 0x1);
        break;
    case InputNumeric:
        // Together the three input kinds cover exactly what the output node accepts: 0x2 | 0x1 |
        // 0xFF4 = 0xFF7. A type bit added to one side has to be added to the other to keep this
        // true.
        addOutputProperty(desc, uniqueFilterOutputIdentifier(), 0xFF4);
        break;
    case Output:
        addInputProperty(desc, "inputNodeOutput", 0xFF7);
        break;
    default:
        break;
    }
    return desc;
}

std::shared_ptr<GraphAtomic> CompGraphAtomic::createFilterAtomic(std::uint32_t filterKind)
{
    const auto filter = getFilterDescription(filterKind);
    // An unknown kind gives null rather than an atomic without a description.
    return filter ? std::make_shared<CompGraphAtomic>(*filter) : nullptr;
}

std::shared_ptr<GraphAtomic> CompGraphAtomic::createInterfaceAtomic(int kind)
{
    return std::make_shared<CompGraphAtomic>(kind);
}

QList<std::shared_ptr<GraphAtomic>> CompGraphAtomic::getFilterAtomics()
{
    QList<std::shared_ptr<GraphAtomic>> atomics;
    const DataDescAccessor* accessor = DataDescAccessor::instance();
    if (!accessor)
        return atomics;
    // By filter kind, so that the listing does not depend on hashing.
    std::vector<std::shared_ptr<Ptv::MVXData::Desc::Filter>> filters;
    for (const auto& entry : accessor->getActiveFilterTable().byIdentifier()) {
        // Null entries must be dropped here, because the sort and the loop below dereference each
        // pointer unchecked.
        if (entry.second && !(entry.second->flags & Ptv::MVXData::Desc::HIDDEN))
            filters.push_back(entry.second);
    }
    // The identifier breaks ties between filters of equal kind, which keeps their order the same
    // from one call to the next.
    std::sort(filters.begin(), filters.end(), [](const auto& a, const auto& b) {
        return a->kind != b->kind ? a->kind < b->kind : a->identifier < b->identifier;
    });
    atomics.reserve(qsizetype(filters.size()));
    for (const auto& filter : filters)
        atomics.append(std::make_shared<CompGraphAtomic>(*filter));
    return atomics;
}

} // namespace Ptv::MVXDataControl
