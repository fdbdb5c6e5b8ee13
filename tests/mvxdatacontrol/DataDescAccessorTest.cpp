#include <gtest/gtest.h>

#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

using namespace Ptv::MVXDataControl;

TEST(DataDescAccessor, OneLibraryBuiltWholeOnFirstUse)
{
    DataDescAccessor* accessor = DataDescAccessor::instance();
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(DataDescAccessor::instance(), accessor);
    ASSERT_NE(accessor->getFilters(), nullptr);
    ASSERT_NE(accessor->getFunctions(), nullptr);
    ASSERT_NE(accessor->getCommonParameters(), nullptr);
    ASSERT_NE(accessor->getInputParameters(), nullptr);
    EXPECT_EQ(accessor->getFilters(), DataDescAccessor::instance()->getFilters());
    EXPECT_EQ(accessor->getCommonParameters(), DataDescAccessor::instance()->getCommonParameters());
    EXPECT_NE(accessor->getFilters()->getFilter(std::string("blend")), nullptr);
    EXPECT_EQ(accessor->getFilters()->getFilter(std::string("Blend")), nullptr);
    EXPECT_EQ(&accessor->getActiveFilterTable(), &accessor->getFilters()->getTable());
}
