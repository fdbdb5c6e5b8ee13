#pragma once

#include <cstdint>
#include <memory>

#include "core/LazySignal.h"

#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class GraphOutput;
class RootOutput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class UsagesController;

/// Controller of one output of a compositing graph: reads and, as undoable
/// edits, changes the output's identifier, texts, group and visibility
/// condition, and the export settings (texture format, mipmaps, user tags)
/// kept in the graph's root output of the same uid. Announces changes of
/// the identifier, of the label and of anything at all of the output,
/// whoever makes them, and owns the controller of the output's usages.
class OutputController
{
public:
    using OutputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GraphOutput>;
    using RootOutputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::RootOutput>;

    explicit OutputController(const OutputBox& output);
    ~OutputController();
    OutputController(const OutputController&) = delete;
    OutputController& operator=(const OutputController&) = delete;

    /// Null once the output object is destroyed.
    const OutputBox& getGraphOutput() const { return m_output; }
    QString getIdentifier() const;
    std::uint32_t getUid() const;
    QString getLabel() const;
    QString getDescription() const;
    QString getGroup() const;
    QString getVisibleIfCondition() const;
    /// The output's value-type flags ("channels", 1 when never set).
    unsigned int getTypeFlags() const;
    unsigned int getType() const { return getTypeFlags(); }
    /// Position in the graph's output list; 0xFFFFFFFF when none.
    std::uint32_t getIndex() const;
    /// The first root output of the enclosing graph whose "output" is this
    /// output's uid; empty when none.
    RootOutputBox findRootOutput() const;
    /// Read from the root output; 0, 0 and empty without a live one.
    unsigned int getTextureFormat() const;
    unsigned int getMipmap() const;
    QString getUserTags() const;
    UsagesController* getUsagesController() const { return m_usages.get(); }

    /// "Set description of output".
    void setDescription(const QString& description);
    /// "Set group of graph output".
    void setGroup(const QString& group);
    /// "Set identifier of graph output": the text made a valid identifier
    /// unique among the graph's outputs.
    void setIdentifier(const QString& identifier);
    /// "Set label of graph output".
    void setLabel(const QString& label);
    /// "Set visibleIf expression of graph output".
    void setVisibleIfCondition(const QString& condition);
    /// Root-output edits; false, and no undo step, without a live root
    /// output.
    bool setTextureFormat(unsigned int format);
    bool setMipmap(unsigned int mipmap);
    bool setUserTags(const QString& tags);

    Ptv::Core::LazySignal<void(const QString&)> identifierChanged;
    Ptv::Core::LazySignal<void(const QString&)> labelChanged;
    Ptv::Core::LazySignal<void()> outputChanged;

private:
    OutputBox m_output;
    std::unique_ptr<UsagesController> m_usages;
    Ptv::Data::ListenerBridge<7, 2> m_identifierListener;
    Ptv::Data::ListenerBridge<7, 2> m_labelListener;
    Ptv::Data::ListenerBridge<7, 1> m_outputListener;
};

} // namespace Ptv::MVXDataControl
