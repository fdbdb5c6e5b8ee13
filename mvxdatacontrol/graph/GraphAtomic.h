#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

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
    virtual QIcon getIcon() const;

    /// The atomic's icon drawn centred on a rectangle filled with the colour
    /// (no outline), the way a palette shows a node kind on its colour.
    QIcon getColoredIcon(const QColor& color) const;

private:
    QString m_url;
};

} // namespace Ptv::MVXDataControl
