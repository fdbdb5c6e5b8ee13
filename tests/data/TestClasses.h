// Small data classes for the framework tests: a test root holding every
// attribute kind and every container kind.
#pragma once

#include <string>
#include <vector>

#include "data/Attribute.h"
#include "data/ContainerList.h"
#include "data/ContainerStruct.h"
#include "data/ContainerUnion.h"
#include "data/DataMessage.h"
#include "data/ListenerSimple.h"
#include "data/MetaBinder.h"

namespace DataTest {

using namespace Ptv::Data;

/// List entry and union alternative: a uid and an optional name.
class Item : public ContainerStruct
{
public:
    // The third argument tells whether the member may be missing: the XML in the SharedText test
    // leaves out members marked true, such as off and sub, and still reads with result 0.
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(NameMeta_, "name", true);

    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attribute<std::string>, NameMeta_> name;

    explicit Item(unsigned int id = 0)
    {
        // No modification context exists inside a constructor, so the first value is set without
        // history.
        uid.setValueNoHistory(id);
        // Runs in the constructor body, when the members already exist. Each concrete class here
        // makes this call itself.
        adoptMembers();
    }
    PTV_DATA_XML_NAME("item", false)
    void forEachChild(const ChildFunction& function) const override { visitMembers(function, uid, name); }
};

/// Second union alternative.
class Other : public ContainerStruct
{
public:
    PTV_DATA_META(WeightMeta_, "weight", false);
    MetaBinder<Attribute<float>, WeightMeta_> weight;

    Other() { adoptMembers(); }
    PTV_DATA_XML_NAME("other", false)
    void forEachChild(const ChildFunction& function) const override { visitMembers(function, weight); }
};

// Carries its own XML name, so TestRoot can hold it without a MetaBinder, unlike extras, whose
// name comes from ExtrasMeta_.
class ItemList : public ContainerList<Item>
{
public:
    PTV_DATA_XML_NAME("items", false)
};

// Holds an Item or an Other as its one child; setting a new child replaces the old one. It names
// itself too, so it needs no MetaBinder.
class Choice : public ContainerUnion<Item, Other>
{
public:
    PTV_DATA_XML_NAME("choice", true)
};

/// Optional nested structure.
class Sub : public ContainerStruct
{
public:
    PTV_DATA_META(AMeta_, "a", false);
    PTV_DATA_META(BMeta_, "b", true);
    MetaBinder<Attribute<unsigned int>, AMeta_> a;
    MetaBinder<Attribute<std::string>, BMeta_> b;

    Sub() { adoptMembers(); }
    PTV_DATA_XML_NAME("sub", true)
    void forEachChild(const ChildFunction& function) const override { visitMembers(function, a, b); }
};

/// Abstract list entry: a list of these creates nothing by itself, the
/// data factories do.
class Shape : public ContainerStruct
{
public:
    PTV_DATA_META(SizeMeta_, "size", false);
    MetaBinder<Attribute<float>, SizeMeta_> size;
    virtual int corners() const = 0;
};

class Square : public Shape
{
public:
    // Adopting is left to the concrete class: while Shape's constructor runs, a virtual call
    // cannot yet reach the forEachChild below.
    Square() { adoptMembers(); }
    PTV_DATA_XML_NAME("square", false)
    int corners() const override { return 4; }
    // The size member is inherited, but Shape has no forEachChild of its own, so each concrete
    // shape has to visit it.
    void forEachChild(const ChildFunction& function) const override { visitMembers(function, size); }
};

/// Root of the test trees; `live` makes it answer isRoot (the live tree).
class TestRoot : public ContainerStruct
{
public:
    PTV_DATA_META(FlagMeta_, "flag", false);
    PTV_DATA_META(RatioMeta_, "ratio", false);
    PTV_DATA_META(CountMeta_, "count", false);
    PTV_DATA_META(LabelMeta_, "label", false);
    PTV_DATA_META(I1Meta_, "i1", false);
    PTV_DATA_META(I2Meta_, "i2", false);
    PTV_DATA_META(I3Meta_, "i3", false);
    PTV_DATA_META(I4Meta_, "i4", false);
    PTV_DATA_META(F1Meta_, "f1", false);
    PTV_DATA_META(F2Meta_, "f2", false);
    PTV_DATA_META(F3Meta_, "f3", false);
    PTV_DATA_META(F4Meta_, "f4", false);
    PTV_DATA_META(OffMeta_, "off", true);
    PTV_DATA_META(OnMeta_, "on", true);
    PTV_DATA_META(ZeroMeta_, "zero", true);
    PTV_DATA_META(OneMeta_, "one", true);
    PTV_DATA_META(MaxMeta_, "max", true);
    PTV_DATA_META(UrlMeta_, "url", true, 2);
    PTV_DATA_META(FilenameMeta_, "filename", true, 1);
    PTV_DATA_META(BothMeta_, "both", true, 3);
    PTV_DATA_META(SubMeta_, "sub", true);
    PTV_DATA_META(ExtrasMeta_, "extras", true);
    PTV_DATA_META(SlotMeta_, "slot", false);
    PTV_DATA_META(ShapesMeta_, "shapes", true);

    MetaBinder<Attribute<bool>, FlagMeta_> flag;
    MetaBinder<Attribute<float>, RatioMeta_> ratio;
    MetaBinder<Attribute<unsigned int>, CountMeta_> count;
    MetaBinder<Attribute<std::string>, LabelMeta_> label;
    // Vectors of one to four components, for int and then float. In XML the components stand in
    // one value separated by spaces, as in "0 0 0" for i3.
    MetaBinder<Attribute<Vec<int, 1>>, I1Meta_> i1;
    MetaBinder<Attribute<Vec<int, 2>>, I2Meta_> i2;
    MetaBinder<Attribute<Vec<int, 3>>, I3Meta_> i3;
    MetaBinder<Attribute<Vec<int, 4>>, I4Meta_> i4;
    MetaBinder<Attribute<Vec<float, 1>>, F1Meta_> f1;
    MetaBinder<Attribute<Vec<float, 2>>, F2Meta_> f2;
    MetaBinder<Attribute<Vec<float, 3>>, F3Meta_> f3;
    MetaBinder<Attribute<Vec<float, 4>>, F4Meta_> f4;
    // The default is part of the type, so each of these five is a different type. The last one
    // takes 4294967295, the largest 32-bit unsigned value, which a signed int could not hold.
    MetaBinder<AttributeWithDefault<bool, 0>, OffMeta_> off;
    MetaBinder<AttributeWithDefault<bool, 1>, OnMeta_> on;
    MetaBinder<AttributeWithDefault<unsigned int, 0>, ZeroMeta_> zero;
    MetaBinder<AttributeWithDefault<unsigned int, 1>, OneMeta_> one;
    MetaBinder<AttributeWithDefault<unsigned int, 4294967295>, MaxMeta_> max;
    MetaBinder<UrlAttribute, UrlMeta_> url;
    MetaBinder<Attribute<std::string>, FilenameMeta_> filename;
    MetaBinder<Attribute<std::string>, BothMeta_> both;
    MetaBinder<Sub, SubMeta_> sub;
    ItemList items;
    MetaBinder<ContainerList<Item>, ExtrasMeta_> extras;
    Choice choice;
    // Marked as required, yet it may be empty: the XML in the SharedText test has a bare slot
    // element with no alternative inside.
    MetaBinder<ContainerUnion<Item, Other>, SlotMeta_> slot;
    MetaBinder<ContainerList<Shape>, ShapesMeta_> shapes;

    // A tree is not live unless asked for. m_live is set in the initializer list, so isRoot
    // already gives the right answer when adoptMembers runs in the body.
    explicit TestRoot(bool live = false)
        : m_live(live)
    {
        adoptMembers();
    }
    PTV_DATA_XML_NAME("testRoot", false)
    bool isRoot() const override { return m_live; }
    void forEachChild(const ChildFunction& function) const override
    {
        // Lists the members in the order of their declaration. A new member has to be added here
        // as well, or the function passed in is not called for it.
        visitMembers(function, flag, ratio, count, label, i1, i2, i3, i4, f1, f2, f3, f4, off, on, zero, one, max,
                     url, filename, both, sub, items, extras, choice, slot, shapes);
    }

private:
    bool m_live;
};

/// A structure that holds more of its kind, in a list and in a union: trees
/// as deep as a test wants.
class Nest : public ContainerStruct
{
public:
    PTV_DATA_META(NestsMeta_, "nests", true);
    PTV_DATA_META(InnerMeta_, "inner", true);
    // Nest is still an incomplete type here, so it can be named as a template argument but could
    // not be a direct member. Building a Nest creates no further ones, which is what ends the
    // recursion.
    MetaBinder<ContainerList<Nest>, NestsMeta_> nests;
    MetaBinder<ContainerUnion<Nest>, InnerMeta_> inner;

    Nest() { adoptMembers(); }
    PTV_DATA_XML_NAME("nest", false)
    void forEachChild(const ChildFunction& function) const override { visitMembers(function, nests, inner); }
};

/// A received message, copied for later checks.
struct Received
{
    std::string who;
    // A plain pointer that does not keep the object alive. Compare it with a known address; follow
    // it only while the test itself keeps the object.
    BaseObject* object = nullptr;
    std::int32_t kind = 0;
    ChildChangeList changes;
    // Just the number of items, because the items themselves are not copied out of the message.
    std::size_t itemCount = 0;
    // Tells which context the message came with. It is not owned either, and the context may have
    // ended by the time the log is read.
    ModificationContext* context = nullptr;
};

/// Listener of priority N and interest M that records what it receives
/// into a shared log and can run a hook on each message.
template <int N, int M>
class Recorder : public ListenerSimple<N, M>
{
public:
    // The log is required and must outlive the recorder: each message is written through the
    // pointer without a null check, unlike in Probe.
    Recorder(std::vector<Received>* log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    void onDataMessage(const DataMessage& message) override
    {
        // Filled by position, so the values must keep the order of the fields in Received.
        m_log->push_back({m_name, message.object.get(), message.kind, message.changes, message.items.size(),
                          message.context});
        // Runs after the message is logged, so whatever the hook sets off is recorded behind it.
        // An unset hook is skipped.
        if (hook)
            hook(message);
    }
    std::function<void(const DataMessage&)> hook;

private:
    std::vector<Received>* m_log;
    std::string m_name;
};

/// Listener with a run-time priority and interest.
class Probe : public ListenerBase
{
public:
    // A probe with owned set must be created with new, since the object it listens to deletes it.
    // The flag behind deleted lets a test see that happen, and must outlive the probe. Both log
    // and deleted may be null.
    Probe(std::vector<Received>* log, std::string name, ListenerPriority priority, std::int32_t interest,
          bool owned = false, bool* deleted = nullptr)
        : m_log(log)
        , m_name(std::move(name))
        , m_priority(priority)
        , m_interest(interest)
        , m_owned(owned)
        , m_deleted(deleted)
    {
    }
    ~Probe() override
    {
        // Only ever set to true here, so the test has to start it as false.
        if (m_deleted)
            *m_deleted = true;
    }
    bool isOwnedByObject() const override { return m_owned; }
    ListenerPriority priority() const override { return m_priority; }
    std::int32_t interest() const override { return m_interest; }
    void notify(const DataMessage& message) override
    {
        if (m_log)
            m_log->push_back({m_name, message.object.get(), message.kind, message.changes, message.items.size(),
                              message.context});
    }
    // Changes what priority() answers from now on. The objects the probe is already added to are
    // not told.
    void setPriority(ListenerPriority priority) { m_priority = priority; }

private:
    std::vector<Received>* m_log;
    std::string m_name;
    ListenerPriority m_priority;
    std::int32_t m_interest;
    bool m_owned;
    bool* m_deleted;
};

/// The runs of a change list as (type, length) pairs, for compact checks.
inline std::vector<std::pair<int, int>> runsOf(const ChildChangeList& list)
{
    // One pair for each run, in list order and without merging: a run of three changes of type t
    // becomes (t, 3).
    std::vector<std::pair<int, int>> runs;
    for (const ChildChangeList::Run& run : list)
        runs.emplace_back(run.type, run.length);
    return runs;
}

} // namespace DataTest
