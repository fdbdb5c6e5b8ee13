#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QObject>

#include "data/BaseObject.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::Data {
class BaseObject;
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl {

/// Tells its functors about every data object that becomes part of the
/// observed tree: once for every object when it is started on a root, then
/// for every object a modification inserts into a list (an undo's
/// re-insertion included) or sets into a union, with its whole subtree,
/// parents before children. The functors decide by the object's kind whether
/// to attach a behaviour to it. Registered in the component table.
///
/// Each object is handed over once for each time it enters the tree: the
/// notifier marks what it has walked (`BaseObject::isAnnounced`, cleared
/// when a removed branch goes to the undo history). So an object inserted and
/// then moved to another list in the same modification is still handed over
/// (wherever it ended), and an object moved into a subtree that arrives in
/// the same modification is not handed over twice. One notifier observes a
/// tree. It listens on the root only, and walks nothing while it has no
/// functor.
class DataNotifier : public QObject
{
public:
    /// Called for every object entering the observed tree, with the
    /// modification that brought it (null during the walk of setRoot).
    /// A functor says which kinds of object (`BaseObject::Kind`) it wants:
    /// the notifier never calls it for the others. Most objects of a
    /// package are attributes, so a functor that only looks at structs
    /// costs nothing for them.
    class Functor
    {
    public:
        /// One bit per `BaseObject::Kind`.
        using KindMask = std::uint8_t;
        static constexpr KindMask allKinds = 0xff;
        static constexpr KindMask kindBit(Ptv::Data::BaseObject::Kind kind)
        {
            return KindMask(1u << unsigned(kind));
        }

        virtual ~Functor();
        virtual void operator()(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context) = 0;
        /// Called, for a functor that hears changes (`hearsChanges`), with
        /// every attribute of the observed tree a modification changed
        /// (unions excepted: what they receive arrives as a new object).
        /// One listener on the root for all: a behaviour whose choice
        /// depends on an attribute needs no listener on every object.
        virtual void attributeChanged(Ptv::Data::BaseObject* attribute, Ptv::Data::ModificationContext* context);

        KindMask kinds() const { return m_kinds; }
        /// Whether objects of the kind are handed to the functor.
        bool takes(Ptv::Data::BaseObject::Kind kind) const { return (m_kinds & kindBit(kind)) != 0; }
        /// Whether attribute changes are handed to the functor.
        bool hearsChanges() const { return m_hearsChanges; }

    protected:
        explicit Functor(KindMask kinds = allKinds, bool hearsChanges = false)
            : m_kinds(kinds)
            , m_hearsChanges(hearsChanges)
        {
        }

    private:
        KindMask m_kinds;
        bool m_hearsChanges;
    };

    /// The kinds a behaviour class declares (`P::objectKinds`), all kinds
    /// when it declares none.
    template <typename P>
    static constexpr Functor::KindMask behaviourKinds()
    {
        if constexpr (requires { P::objectKinds; })
            return Functor::KindMask(P::objectKinds);
        else
            return Functor::allKinds;
    }

    DataNotifier();
    ~DataNotifier() override;
    DataNotifier(const DataNotifier&) = delete;
    DataNotifier& operator=(const DataNotifier&) = delete;

    /// Appends a functor and takes ownership; it sees only objects that
    /// arrive afterwards.
    void addFunctor(Functor* functor);
    /// Takes the first entry of the functor out of the list without
    /// deleting it (ownership returns to the caller).
    void removeFunctor(Functor* functor);
    std::size_t functorCount() const { return m_functors.size(); }
    /// The functor at the index (registration order), null past the end.
    Functor* functorAt(std::size_t index) const { return index < m_functors.size() ? m_functors[index] : nullptr; }

    /// Starts observing the tree under the root: every object of it is
    /// handed to the functors at once.
    void setRoot(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& root);
    /// The root observed; empty before `setRoot`.
    const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& getRoot() const { return m_root; }

private:
    /// Hands the object and every not yet walked object below it to the
    /// functors, parents before children; objects walked already are
    /// skipped with their subtrees.
    void init(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    /// Calls the functors that take the object's kind.
    void handOver(Ptv::Data::BaseObject* object, Ptv::Data::BaseObject::Kind kind,
                  Ptv::Data::ModificationContext* context);
    /// Walks the topmost not yet walked object on the path from the root to
    /// the arrived object, until the arrived object is walked; nothing for
    /// an object that is not attached to the root.
    void announce(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);
    void onDataMessage(const Ptv::Data::DataMessage& message);
    /// Clears the marks of a branch that left the tree (removed from a list
    /// or replaced in a union) and is out of it when that is told.
    void forgetDeparted(Ptv::Data::BaseObject* object);
    static void clearAnnouncedMarks(Ptv::Data::BaseObject* object);
    /// Gathers the kinds the functors take (`m_kinds`).
    void updateKinds();
    static void setAnnouncedMarks(Ptv::Data::BaseObject* object);

    /// Priority 3; the arrivals below the root reach it as "something below
    /// changed" (1), those into the root itself as "children inserted" (8).
    using RootBridge = Ptv::Data::ListenerBridge<3, 9>;
    RootBridge* m_bridge = nullptr;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_root;
    /// Objects arrived (or the tree was started) while there was no functor:
    /// they are marked as handed over when the first functor comes.
    bool m_unwalked = false;
    std::vector<Functor*> m_functors;
    /// Every kind some functor takes.
    Functor::KindMask m_kinds = 0;
};

} // namespace Ptv::MVXDataControl
