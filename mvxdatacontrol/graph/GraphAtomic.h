#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QIcon>
#include <QString>

namespace Ptv::Module {
class PluginDesc;
class Type;
}

namespace Ptv::MVXDataControl {

/// One kind of node a graph can hold, the way a node palette shows it: its
/// label, help text, colour, icon, category and whether it is the
/// pass-through (Dot) node. Named by a "graphatomic" URL; shared by
/// pointer, immutable. The base answers neutrally.
class GraphAtomic
{
public:
    explicit GraphAtomic(QString url);
    virtual ~GraphAtomic();
    GraphAtomic(const GraphAtomic&) = delete;
    GraphAtomic& operator=(const GraphAtomic&) = delete;

    const QString& getUrl() const { return m_url; }

    virtual QString getLabel() const;
    virtual QColor getColor() const;
    virtual QString getDescription() const;
    virtual QString getCategory() const;
    virtual bool isPassthrough() const;
    /// A new module plug-in description of the node kind's inputs and
    /// outputs; empty when the kind has none.
    virtual std::shared_ptr<Ptv::Module::PluginDesc> createPluginDesc() const;
    virtual QIcon getIcon() const;

    /// The atomic's icon drawn centred on a rectangle filled with the colour
    /// (no outline), the way a palette shows a node kind on its colour.
    QIcon getColoredIcon(const QColor& color) const;

private:
    QString m_url;
};

/// The module types of package value-type flags, one per flag that has
/// one, in flag order: Color (ColorRGBA, varying), Grayscale (float,
/// varying), Boolean, Integer1..4, Float1..4, Fx-map parameter (Transform),
/// String, Path (string, only without String) and Void. Flags 0 give none.
std::vector<Ptv::Module::Type> getModuleTypes(int valueTypeFlags);

/// Appends an input (output) property `name` accepting the module types of
/// `valueTypeFlags` (the first is its type) to `desc`; the description
/// announces the change when the property was added. False when the name is
/// taken or `desc` is empty.
bool addInputProperty(const std::shared_ptr<Ptv::Module::PluginDesc>& desc, const std::string& name,
                      int valueTypeFlags);
bool addOutputProperty(const std::shared_ptr<Ptv::Module::PluginDesc>& desc, const std::string& name,
                       int valueTypeFlags);

} // namespace Ptv::MVXDataControl
