/*
 * Keeps option trees in a list keyed by the UTF-8 text of a URL. Adding, removing and fetching
 * share findEntry, which gives the first entry whose text matches, so they agree on which entry a
 * URL means. Both edits first need a map attached to the root and a DataModifierAsync component,
 * then change the list inside a modification with its own undo text. Reading needs just the map,
 * attached or not.
 */
#include "mvxdatacontrol/graph/OptionsByUrlMapController.h"

#include <QCoreApplication>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/OptionsByUrlMapEntry.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/graph/PkgUrl.h"

namespace Ptv::MVXDataControl {

namespace {

QString optionsMapUndoText(const char* text)
{
    // The context is spelled out because the controller is not a QObject and has no tr() of its
    // own; without a matching translation, Qt gives back the source text.
    return QCoreApplication::translate("Ptv::MVXDataControl::OptionsByUrlMapController", text);
}

} // namespace

OptionsByUrlMapController::OptionsByUrlMapController(const MapBox& map)
    : m_map(map)
{
}

Ptv::MVXData::Content::OptionsByUrlMapEntry* OptionsByUrlMapController::findEntry(const PkgUrl& url) const
{
    if (!m_map)
        return nullptr;
    const std::string key = url.toUtf8();
    for (Ptv::MVXData::Content::OptionsByUrlMapEntry* entry : m_map->items()) {
        if (entry->url.value() == key)
            return entry;
    }
    return nullptr;
}

std::unique_ptr<TreeController> OptionsByUrlMapController::addOptions(const PkgUrl& url)
{
    if (!m_map || !m_map->isAttachedToRoot())
        return nullptr;
    // A URL has one entry: a second one would never be found again, and
    // edits through the returned controller would reach the first.
    if (findEntry(url))
        return getOptions(url);
    const auto modifier = Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier)
        return nullptr;
    const MapBox map = m_map;
    const std::string text = url.toUtf8();
    modifier->executeModification(
        [map, text](Ptv::Data::ModificationContext& context) {
            if (!map)
                return false;
            auto* entry = new Ptv::MVXData::Content::OptionsByUrlMapEntry();
            // Set without history: the entry is not in the map yet, and pushBack below is the step
            // made through the context.
            entry->url.setValueNoHistory(text);
            map->pushBack(context, entry);
            return true;
        },
        optionsMapUndoText("Add options"), QString());
    // Fetches the entry by URL again, so the answer is null if the modification added none.
    return getOptions(url);
}

void OptionsByUrlMapController::removeOptions(const PkgUrl& url)
{
    if (!m_map || !m_map->isAttachedToRoot())
        return;
    const auto modifier = Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier)
        return;
    modifier->executeModification(
        [this, url](Ptv::Data::ModificationContext& context) {
            if (Ptv::MVXData::Content::OptionsByUrlMapEntry* entry = findEntry(url))
                m_map->remove(context, entry);
            return true;
        },
        optionsMapUndoText("Remove options"), QString());
}

std::unique_ptr<TreeController> OptionsByUrlMapController::getOptions(const PkgUrl& url) const
{
    Ptv::MVXData::Content::OptionsByUrlMapEntry* entry = findEntry(url);
    if (!entry)
        return nullptr;
    // Points at the tree inside the entry, not at a copy, so the controller works on the map's own
    // data.
    return std::make_unique<TreeController>(TreeController::TreeBox(&entry->tree));
}

std::vector<QString> OptionsByUrlMapController::getUrls() const
{
    std::vector<QString> urls;
    if (!m_map)
        return urls;
    urls.reserve(m_map->size());
    for (const Ptv::MVXData::Content::OptionsByUrlMapEntry* entry : m_map->items())
        urls.push_back(QString::fromStdString(entry->url.value()));
    return urls;
}

} // namespace Ptv::MVXDataControl
