// Node kinds on their colour: the coloured icon of a graph atomic (painted,
// hence among the GUI tests).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "mvxdatacontrol/graph/CompGraphAtomic.h"
#include "mvxdatacontrol/graph/GraphAtomic.h"

using namespace Ptv::MVXDataControl;

namespace {

/// An atomic whose icon is an 8 by 8 red square.
class RedSquareAtomic : public GraphAtomic
{
public:
    RedSquareAtomic()
        : GraphAtomic(QStringLiteral("graphatomic://test"))
    {
    }
    QIcon getIcon() const override
    {
        QPixmap square(8, 8);
        square.fill(Qt::red);
        return QIcon(square);
    }
};

} // namespace

TEST(GraphAtomicIconTest, TheIconIsDrawnCentredOnTheColour)
{
    const RedSquareAtomic atomic;
    const QImage image = atomic.getColoredIcon(QColor(10, 20, 30)).pixmap(QSize(32, 32)).toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 20, 30)) << "the whole rectangle is filled";
    EXPECT_EQ(image.pixelColor(31, 31), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::red)) << "the icon in the middle";
}

TEST(GraphAtomicIconTest, WithoutAnIconOnlyTheColourIsPainted)
{
    // The program's resources hold no node icon: an interface atomic's
    // coloured icon is its colour alone.
    const auto output = CompGraphAtomic::createInterfaceAtomic(4);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->getIcon().isNull());
    const QImage image = output->getColoredIcon(output->getColor()).pixmap(QSize(16, 16)).toImage();
    EXPECT_EQ(image.pixelColor(8, 8), QColor(132, 130, 153, 255));
}
