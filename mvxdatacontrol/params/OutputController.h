#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class GraphOutput;
}

namespace Ptv::MVXDataControl {

class UsagesController;

/// Controller of one graph output: its identifier, uid, type, texts and
/// usages, read live.
class OutputController
{
public:
    using OutputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GraphOutput>;

    explicit OutputController(const OutputBox& output);
    ~OutputController();
    OutputController(const OutputController&) = delete;
    OutputController& operator=(const OutputController&) = delete;

    const OutputBox& getGraphOutput() const { return m_output; }
    QString getIdentifier() const;
    std::uint32_t getUid() const;
    unsigned int getType() const;
    QString getLabel() const;
    QString getDescription() const;
    QString getGroup() const;
    UsagesController* getUsagesController() const { return m_usages.get(); }

private:
    OutputBox m_output;
    std::unique_ptr<UsagesController> m_usages;
};

} // namespace Ptv::MVXDataControl
