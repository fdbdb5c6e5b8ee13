#pragma once

#include <QStringView>

#include "data/BaseObject.h"

namespace Ptv::Data {

/// Holds at most one owned child of one of several types. Replacing the
/// child through a modification passes the old one to the undo history.
class ContainerUnionBase : public BaseObject
{
public:
    ~ContainerUnionBase() override;

    void forEachChild(const ChildFunction& function) const override;
    bool isDefined() const override { return m_child != nullptr; }
    std::int64_t childIndex(const BaseObject* child) const override
    {
        return child && child == m_child ? 0 : -1;
    }

    /// A new, detached child for the element name, or null.
    virtual BaseObject* createChild(QStringView elementName) const = 0;

    BaseObject* child() const { return m_child; }
    template <typename T>
    T* childAs() const
    {
        return dynamic_cast<T*>(m_child);
    }

    /// Replaces the child (null clears it), recorded and announced; nothing
    /// happens when both are null.
    void set(ModificationContext& context, BaseObject* child);
    /// Stores the child and deletes the one it replaces; nothing recorded.
    void setNoHistory(BaseObject* child);
    /// Detaches and returns the child without deleting it; nothing recorded.
    BaseObject* takeNoHistory();

protected:
    ContainerUnionBase()
        : BaseObject(Kind::Union)
    {
    }

private:
    friend class BranchDeletion;
    /// Takes the child out for its deletion, still parented to the union;
    /// null when there is none.
    BaseObject* releaseChild()
    {
        BaseObject* child = m_child;
        m_child = nullptr;
        return child;
    }

    BaseObject* m_child = nullptr;
};

} // namespace Ptv::Data
