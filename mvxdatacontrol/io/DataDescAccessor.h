#pragma once

#include <memory>

#include "core/Singleton.h"

namespace Ptv::MVXData::Desc {
class FilterTable;
class Filters;
class Functions;
class ParametersSet;
} // namespace Ptv::MVXData::Desc

namespace Ptv::MVXDataControl {

/// The one process-wide owner of the built-in node library: the filter and
/// function-node registries and the common and input parameter sets, all
/// built together by the first `instance` call. The application deletes it
/// at exit; later calls of `instance` then answer null and build nothing.
class DataDescAccessor : public Ptv::Core::Singleton<DataDescAccessor>
{
    friend class Ptv::Core::Singleton<DataDescAccessor>;

public:
    ~DataDescAccessor() override;
    DataDescAccessor(const DataDescAccessor&) = delete;
    DataDescAccessor& operator=(const DataDescAccessor&) = delete;

    Ptv::MVXData::Desc::Filters* getFilters() const { return m_filters.get(); }
    Ptv::MVXData::Desc::Functions* getFunctions() const { return m_functions.get(); }
    /// The parameters every compositing node carries ("Common_parameters").
    const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>& getCommonParameters() const
    {
        return m_commonParameters;
    }
    /// The parameters specific to input nodes ("Input_parameters").
    const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>& getInputParameters() const
    {
        return m_inputParameters;
    }
    /// The filter registry's active table: the listed one unless unlisted
    /// filters were asked for.
    const Ptv::MVXData::Desc::FilterTable& getActiveFilterTable() const;

private:
    DataDescAccessor();

    // Released in reverse order: input set, common set, functions, filters.
    std::shared_ptr<Ptv::MVXData::Desc::Filters> m_filters;
    std::shared_ptr<Ptv::MVXData::Desc::Functions> m_functions;
    std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> m_commonParameters;
    std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> m_inputParameters;
};

} // namespace Ptv::MVXDataControl
