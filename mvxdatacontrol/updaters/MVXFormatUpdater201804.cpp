/*
 * Rebuilds flat option lists, whose names are paths such as "a/b", as nested trees. The owner
 * elements are handled one tag name after the other; the options found anywhere below an owner are
 * first gathered in a temporary element, their lists are removed, and the result is then moved to
 * the end of the owner. A folder cache lives as long as the work on one owner, so that options
 * with a common path prefix share their folders.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201804.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context201804 = "Ptv::MVXDataControl::MVXFormatUpdater201804";

// Reuses the node's first "tree" child, so that all entries placed below one node end up in the
// same tree instead of one tree each.
UpdaterElement treeOf201804(UpdaterElement node)
{
    const UpdaterElement tree = node.firstChildElement(QStringLiteral("tree"));
    return tree.isNull() ? node.appendElement(QStringLiteral("tree")) : tree;
}

} // namespace

MVXFormatUpdater201804::MVXFormatUpdater201804(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context201804, "Zel::Core::MVXFormatUpdater201804",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201804",
                                          "Move some 'options' into a hierarchical structure 'tree'."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201804",
                                          "Replace the 'options' member of 'resource', 'resourceScene', 'mdlgraph' "
                                          "and 'optionsByUrlMapEntry' by 'tree'")},
                       0)
{
}

bool MVXFormatUpdater201804::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context201804, true);
    settings.summary = exportOptionsChanged(context201804);
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return convertOptionsToTrees(document);
                                      });
}

bool MVXFormatUpdater201804::convertOptionsToTrees(UpdaterDocument& document)
{
    bool converted = false;
    // The order matters for nested owners: the search for lists goes below an owner's direct
    // children, so an owner handled earlier also takes the options of owners inside it, and these
    // then have none left.
    for (const char* owner : {"resource", "resourceScene", "mdlgraph", "optionsByUrlMapEntry"}) {
        if (convertElementOptions(document, document.elementsByTagName(QLatin1String(owner))))
            converted = true;
    }
    return converted;
}

bool MVXFormatUpdater201804::convertElementOptions(UpdaterDocument& document, const QList<UpdaterElement>& owners)
{
    bool converted = false;
    for (UpdaterElement owner : owners) {
        const QList<UpdaterElement> optionLists = owner.elementsByTagName(QStringLiteral("options"));
        if (optionLists.isEmpty())
            continue;
        // Set even if the lists hold no option: they are removed all the same, although no tree is
        // made.
        converted = true;
        // Building apart from the owner keeps a "tree" the owner may already have out of the work.
        // The cache relies on this, as it knows just the folders made here.
        UpdaterElement fragment = document.createElement(QStringLiteral("fragment"));
        FolderCache cache;
        for (const UpdaterElement& options : optionLists) {
            // Options nested in a list converted just before went with it.
            if (!options.isAttached())
                continue;
            for (const UpdaterElement& option : options.elementsByTagName(QStringLiteral("option"))) {
                insertTreePath(document, fragment, FormatUpdaterDom::getChildValue(option, QStringLiteral("name")),
                               FormatUpdaterDom::getChildValue(option, QStringLiteral("value")), &cache);
            }
            options.parentElement().removeChild(options);
        }
        // Appending moves the child out of the fragment, which is what ends this loop.
        while (!fragment.firstChildElement().isNull())
            owner.appendChild(fragment.firstChildElement());
    }
    return converted;
}

// The name "a/b" with a value gives tree > treelist "a" > tree > treestr "b". Folders are shared,
// but leaves are not looked up: two options with the same name give two leaves.
void MVXFormatUpdater201804::insertTreePath(UpdaterDocument&, UpdaterElement parent, const QString& name,
                                            const QString& value, FolderCache* cache)
{
    static const QString treeList = QStringLiteral("treelist");
    static const QString nameTag = QStringLiteral("name");
    // Empty parts are kept, so "a//b" has a folder with an empty name in the middle, and an empty
    // name still gives one leaf.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    UpdaterElement node = parent;
    // Starts at -1 because the first part has no slash before it. For "a/bc/d" the length becomes
    // 1 and then 4, which gives the paths "a" and "a/bc".
    qsizetype prefixLength = -1;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        UpdaterElement tree = treeOf201804(node);
        const QString& part = parts.at(index);
        if (index == parts.size() - 1) {
            // Just the complete name counts as a URL; the same word at the end of a longer path
            // becomes an ordinary "treestr".
            const bool url = index == 0 && part == QLatin1String("BakingDependencyUrl");
            UpdaterElement leaf = tree.appendElement(url ? QStringLiteral("treeurl") : QStringLiteral("treestr"));
            FormatUpdaterDom::appendValueElement(leaf, nameTag, part);
            FormatUpdaterDom::appendValueElement(leaf, QStringLiteral("value"), value);
            return;
        }
        prefixLength += part.size() + 1;
        // The cache key is the whole path, not the part, since folders of the same name can lie
        // below different parents, as in "a/x/1" and "b/x/1".
        const QString path = name.left(prefixLength);
        // Below one owner every folder is made here and cached: a path
        // missing from the cache has no folder yet.
        UpdaterElement folder = cache ? cache->value(path) : UpdaterElement();
        // Without a cache the folder is searched among the siblings by name, and the first match
        // is taken.
        if (!cache) {
            for (UpdaterElement candidate = tree.firstChildElement(treeList); !candidate.isNull();
                 candidate = candidate.nextSiblingElement(treeList)) {
                if (FormatUpdaterDom::getChildValue(candidate, nameTag) == part) {
                    folder = candidate;
                    break;
                }
            }
        }
        if (folder.isNull()) {
            folder = tree.appendElement(treeList);
            FormatUpdaterDom::appendValueElement(folder, nameTag, part);
        }
        if (cache)
            cache->insert(path, folder);
        node = folder;
    }
}

} // namespace Ptv::MVXDataControl
