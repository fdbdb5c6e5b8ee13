#include "mvxdatacontrol/resources/IconWithBackground.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace Ptv::Core {

namespace {

/// Paints a background colour under another icon; pixmaps of a size are
/// painted through `paint` on a transparent start.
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

    /// Qt's default leaves the pixels that `paint` does not cover as they
    /// were allocated; a transparent background must give transparent ones.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        if (result.isNull())
            return result;
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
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
