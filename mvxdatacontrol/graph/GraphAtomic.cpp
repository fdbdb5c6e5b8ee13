#include "mvxdatacontrol/graph/GraphAtomic.h"

#include "mvxdatacontrol/resources/IconWithBackground.h"

namespace Ptv::MVXDataControl {

GraphAtomic::GraphAtomic(QString url)
    : m_url(std::move(url))
{
}

GraphAtomic::~GraphAtomic() = default;

QString GraphAtomic::getLabel() const
{
    return QString();
}

QColor GraphAtomic::getColor() const
{
    return QColor(Qt::black);
}

QString GraphAtomic::getDescription() const
{
    return QString();
}

QString GraphAtomic::getCategory() const
{
    return QString();
}

bool GraphAtomic::isPassthrough() const
{
    return false;
}

QIcon GraphAtomic::getIcon() const
{
    return QIcon();
}

QIcon GraphAtomic::getColoredIcon(const QColor& color) const
{
    return Ptv::Core::makeIconWithBackground(getIcon(), color);
}

} // namespace Ptv::MVXDataControl
