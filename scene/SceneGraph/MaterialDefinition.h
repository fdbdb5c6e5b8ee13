#pragma once

#include <utility>

#include <QString>

namespace Ptv::SceneGraph {

/// How the scene shows the surface of a prim: the base of the material
/// definitions, with the material's display label.
class MaterialDefinition
{
public:
    MaterialDefinition() = default;
    virtual ~MaterialDefinition();

    const QString& getLabel() const { return m_label; }
    void setLabel(QString label) { m_label = std::move(label); }

private:
    QString m_label;
};

} // namespace Ptv::SceneGraph
