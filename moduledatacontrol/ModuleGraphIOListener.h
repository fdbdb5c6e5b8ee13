#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QMetaType>
#include <QObject>

#include "data/ChildChangeSequence.h"
#include "data/ContainerListBase.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "module/IOType.h"
#include "moduledatacontrol/ModuleIdentifiers.h"

namespace Zel::MDLData::Content {
class MDLIO;
}

namespace Ptv::Module {
class PropertyDesc;
}

namespace Zel::ModuleDataControl {

class ModuleAnnotationListController;
class ModuleGraphController;
class ModuleNodeController;

/// The mirror of one IO list of a module graph (its inputs or its outputs):
/// one `GraphIO` record per IO, in list order, announced per committed
/// change (added, removed, moved, renamed, changed inside). Owned by the
/// graph controller, which attaches it after making its node controllers.
/// A slot of an announcement may edit the list again (its change follows
/// the one announced) or close the graph controller, and with it this
/// listener.
class ModuleGraphIOListener : public QObject
{
    Q_OBJECT

public:
    /// One graph input or output as the listener mirrors it.
    struct GraphIO
    {
        /// Controller of the node the IO exposes, found by the IO's node uid;
        /// null when the node has no controller (or it was deleted).
        ModuleNodeController* nodeController = nullptr;
        /// The controller of the IO's annotations, made with the record.
        std::shared_ptr<ModuleAnnotationListController> annotationListController;
        Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLIO> io;
        /// The IO's identifier as last seen.
        std::string name;

        /// The IO's live identifier; empty when the IO is gone.
        const std::string& currentName() const;
        /// Whether the IO is gone or detached from the live tree.
        bool isDead() const;
    };
    using GraphIOs = std::list<GraphIO>;

    ModuleGraphIOListener();
    ~ModuleGraphIOListener() override;

    /// Fills the records from the controller's graph inputs and follows them.
    void attachToInputs(ModuleGraphController* controller);
    /// Fills the records from the controller's graph outputs and follows them.
    void attachToOutputs(ModuleGraphController* controller);

    /// Moves the IO at `oldPos` to `newPos` as one undoable step (empty undo
    /// text). Positions outside the list change nothing.
    void moveGraphIO(std::size_t oldPos, std::size_t newPos);

    /// The first live record whose IO has the identifier (as last
    /// announced); null when none. Looked up in an index by name.
    const GraphIO* findGraphIOByName(const std::string& name) const;
    /// The first live record whose node controller's node has the uid.
    const GraphIO* findGraphIOByNodeUid(std::uint32_t uid) const;
    const GraphIOs& graphIOs() const { return m_records; }
    /// Where the suffix searches for new names of this list go on; cleared
    /// whenever a name leaves the list (an IO removed or renamed).
    IdentifierSuffixHints& suffixHints() { return m_suffixHints; }
    /// Whether the changes of one message are being replayed: what is
    /// announced now is one step of them, and `graphIOListChanged` follows
    /// the last.
    bool isReplaying() const { return m_replaying > 0; }

    /// The property description of a graph input (`IOTypeInput`) or output
    /// (`IOTypeOutput`): its current name, the type of the exposed node's
    /// first parameter and the metadata of its annotations. Null for a dead
    /// record, an untyped node, an empty name or another kind.
    static std::shared_ptr<Ptv::Module::PropertyDesc> createPropertyDesc(Ptv::Module::IOType kind,
                                                                         const GraphIO& graphIO);
    /// The record's current name for an input or an output; empty for
    /// another kind.
    static std::string propertyName(Ptv::Module::IOType kind, const GraphIO& graphIO);

    /// Records of a node controller that is about to be deleted lose it.
    void forgetNodeController(const ModuleNodeController* controller);
    /// Records of IOs of the controller's node that have no controller get
    /// it (a node re-inserted after its IO, by undo or redo).
    void adoptNodeController(ModuleNodeController* controller);

Q_SIGNALS:
    void graphIOAddedTopPriority(const Zel::ModuleDataControl::ModuleGraphIOListener::GraphIO& graphIO,
                                 std::size_t pos);
    void graphIOAdded(const Zel::ModuleDataControl::ModuleGraphIOListener::GraphIO& graphIO, std::size_t pos);
    void graphIOMoved(const Zel::ModuleDataControl::ModuleGraphIOListener::GraphIO& graphIO, std::size_t oldPos,
                      std::size_t newPos);
    void graphIORemoved(const Zel::ModuleDataControl::ModuleGraphIOListener::GraphIO& graphIO, std::size_t pos);
    void graphIORenamed(const Zel::ModuleDataControl::ModuleGraphIOListener::GraphIO& graphIO, std::string oldName);
    void graphIOChanged(const Zel::ModuleDataControl::ModuleGraphIOListener::GraphIO& graphIO);
    void graphIOListChanged();

private:
    void init(ModuleGraphController* controller, const Ptv::Data::ContainerListBase& list);
    GraphIO makeRecord(Ptv::Data::BaseObject* io) const;
    /// The record at the position, reached from the nearest of the front,
    /// the back and the last position asked for.
    GraphIOs::iterator recordAt(std::size_t position);
    GraphIOs::iterator insertRecord(std::size_t position, GraphIO record);
    void eraseRecord(std::size_t position, GraphIOs::iterator record);
    void moveRecord(GraphIOs::iterator record, std::size_t from, std::size_t to);
    void indexRecord(GraphIOs::iterator record);
    void unindexRecord(GraphIOs::iterator record);
    /// Indexes the record (one with an IO) under the name, and under no
    /// other.
    void indexName(GraphIOs::iterator record, const std::string& name);
    void unindexName(GraphIOs::iterator record);
    /// The first of the records in list order.
    const GraphIO* firstInListOrder(const std::vector<const GraphIO*>& records) const;
    Ptv::Data::ChildChangeSequence::Steps recordSteps();
    void onMessage(const Ptv::Data::DataMessage& message);
    /// False when a slot of its announcements ended this listener.
    bool onChangeInside(Ptv::Data::BaseObject* source);

    Ptv::Data::ListenerBridge<7, 153> m_bridge;
    ModuleGraphController* m_graphController = nullptr;
    Ptv::Data::DataPointerBox<Ptv::Data::ContainerListBase> m_list;
    GraphIOs m_records;
    /// A known position in the records (end and 0 when none).
    GraphIOs::iterator m_cursor = m_records.end();
    std::size_t m_cursorIndex = 0;
    /// The records that have a node controller, by the node uid it had when
    /// it was given to them.
    std::unordered_multimap<std::uint32_t, GraphIOs::iterator> m_byNodeUid;
    /// The records without node controller, by their IO's node uid.
    std::unordered_multimap<std::uint32_t, GraphIOs::iterator> m_orphans;
    /// Where each record is indexed: the uid and whether in `m_byNodeUid`.
    std::unordered_map<const GraphIO*, std::pair<std::uint32_t, bool>> m_indexKeys;
    /// The records by their IO's name, each name's records by record: many
    /// IOs may share a name (MDL graph inputs all have an empty one), and
    /// each is indexed and unindexed at constant cost.
    std::unordered_map<std::string, std::unordered_map<const GraphIO*, GraphIOs::iterator>> m_byName;
    /// The name each record is indexed under in `m_byName`.
    std::unordered_map<const GraphIO*, std::string> m_nameOf;
    /// The record of each IO object.
    std::unordered_map<const Zel::MDLData::Content::MDLIO*, GraphIOs::iterator> m_byIO;
    /// The IO object each record was indexed under in `m_byIO`.
    std::unordered_map<const GraphIO*, const Zel::MDLData::Content::MDLIO*> m_ioOf;
    IdentifierSuffixHints m_suffixHints;
    Ptv::Data::ChildChangeSequence m_sequence;
    int m_replaying = 0;
};

} // namespace Zel::ModuleDataControl

Q_DECLARE_METATYPE(Zel::ModuleDataControl::ModuleGraphIOListener::GraphIO)
