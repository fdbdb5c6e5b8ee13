#include "mvxdatacontrol/resources/IconWithBackground.h"

#include <QIconEngine>
#include <QPainter>

namespace Ptv::Core {

namespace {

/// Paints a background colour under another icon; every other request goes
/// through `paint`.
class MyIconEngine : public QIconEngine
{
public:
    MyIconEngine(const QIcon& icon, const QColor& background)
        : m_icon(icon)
        , m_background(background)
    {
    }
    MyIconEngine(const MyIconEngine& other) = default;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(m_background, Qt::SolidPattern));
        painter->drawRect(rect);
        m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
        painter->restore();
    }

    QIconEngine* clone() const override { return new MyIconEngine(*this); }

private:
    QIcon m_icon;
    QColor m_background;
};

} // namespace

QIcon makeIconWithBackground(const QIcon& icon, const QColor& background)
{
    return QIcon(new MyIconEngine(icon, background));
}

} // namespace Ptv::Core
