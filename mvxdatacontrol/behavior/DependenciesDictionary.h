#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/LazySignal.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "data/Attribute.h"
#include "data/BaseObject.h"
#include "data/DataPointerBox.h"

namespace Ptv::MVXDataControl {

/// Records, for the whole process, which data objects of the loaded packages
/// hold a URL designating another package (a URL whose "dependency" query
/// item is a non-zero package uid). The dependency retrieval behaviours add
/// and remove entries; every change is announced through two signals.
/// Registered in the component table.
class DependenciesDictionary : public QObject
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    /// A slot may destroy the dictionary: no further slot is called.
    using Signal = Ptv::Core::LazySignal<void(const QString& url, const ObjectBox& object)>;

    /// Base of every dependency retrieval behaviour: holds the dictionary
    /// (handed over by the behaviour factory's initializer) and forwards to
    /// it.
    class RetrieveDependency
    {
    public:
        virtual ~RetrieveDependency();

        void setDictionary(const QSharedPointer<DependenciesDictionary>& dictionary);
        void setDependenciesDictionary(const QSharedPointer<DependenciesDictionary>& dictionary)
        {
            setDictionary(dictionary);
        }
        const QSharedPointer<DependenciesDictionary>& dictionary() const { return m_dictionary; }

        /// Adds the attribute under its current value as URL.
        bool addDependency(const Ptv::Data::DataPointerBox<Ptv::Data::Attribute<std::string>>& attribute);
        bool addDependency(const ObjectBox& object, const QString& url);
        bool addDependency(const ObjectBox& object, const std::string& url);
        void removeDependency(const ObjectBox& object);

    private:
        QSharedPointer<DependenciesDictionary> m_dictionary;
    };

    DependenciesDictionary();
    ~DependenciesDictionary() override;
    DependenciesDictionary(const DependenciesDictionary&) = delete;
    DependenciesDictionary& operator=(const DependenciesDictionary&) = delete;

    /// Adds (url, object) when the object lives under the packages-list root
    /// and the URL carries a non-zero dependency uid, and announces it; true
    /// without a second entry when the pair is already there; false (nothing
    /// stored, nothing announced) otherwise.
    bool addDependency(const ObjectBox& object, const QString& url);
    /// Removes the object's entry whose URL sorts first and announces it;
    /// nothing when the object has none.
    void removeDependency(const ObjectBox& object);

    /// The objects stored under exactly this URL, in insertion order.
    std::vector<ObjectBox> getDependentObjects(const QString& url) const;
    /// The entries, in URL order, whose object lies strictly below the given
    /// object.
    std::vector<std::pair<QString, ObjectBox>> getDependenciesBelow(const ObjectBox& root) const;
    /// Number of entries (those whose object died included).
    std::size_t size() const { return m_entries.size(); }

    Signal dependencyAdded;
    Signal dependencyRemoved;

private:
    using Entries = std::multimap<QString, ObjectBox>;

    std::vector<Entries::iterator>* entriesOf(const Ptv::Data::BaseObject* object);

    Entries m_entries;
    /// The entries of each live object, so that finding an object's entries
    /// does not walk the whole dictionary.
    std::unordered_map<const Ptv::Data::BaseObject*, std::vector<Entries::iterator>> m_byObject;
};

} // namespace Ptv::MVXDataControl
