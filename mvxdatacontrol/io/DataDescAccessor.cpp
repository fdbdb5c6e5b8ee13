/*
 * Builds the filter and function registries and the two parameter sets together in the
 * constructor. The table getter is defined here because it needs the full `Filters` type, which
 * the header only declares; its table comes from the registry at each call.
 */
#include "mvxdatacontrol/io/DataDescAccessor.h"

#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/ParametersSet.h"

namespace Ptv::MVXDataControl {

DataDescAccessor::DataDescAccessor()
    : m_filters(std::make_shared<Ptv::MVXData::Desc::Filters>())
    , m_functions(std::make_shared<Ptv::MVXData::Desc::Functions>())
    , m_commonParameters(Ptv::MVXData::Desc::Filters::makeCommonParameters())
    , m_inputParameters(Ptv::MVXData::Desc::Filters::makeInputParameters())
{
}

DataDescAccessor::~DataDescAccessor() = default;

const Ptv::MVXData::Desc::FilterTable& DataDescAccessor::getActiveFilterTable() const
{
    return m_filters->getTable();
}

} // namespace Ptv::MVXDataControl
