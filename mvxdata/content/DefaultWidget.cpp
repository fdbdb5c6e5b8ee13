/*
 * Adopts the members on construction and visits the widget's name before its options.
 */
#include "mvxdata/content/DefaultWidget.h"

namespace Ptv::MVXData::Content {

DefaultWidget::DefaultWidget()
{
    adoptMembers();
}

void DefaultWidget::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, options);
}

} // namespace Ptv::MVXData::Content
