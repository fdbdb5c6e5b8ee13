#pragma once

#include <cstdint>
#include <memory>

#include <QList>

#include "mvxdatacontrol/graph/GraphAtomic.h"

namespace Ptv::MVXData::Desc {
struct Filter;
}

namespace Ptv::MVXDataControl {

/// The node kinds of a compositing graph: one per atomic filter of the node
/// library ("graphatomic://compnode?uid=N", N the filter kind) and four
/// interface kinds, the grayscale, colour and value input nodes and the
/// output node ("graphatomic://compnode_inputgrayscale", ..._inputcolor,
/// ..._inputnumeric, ..._output).
class CompGraphAtomic : public GraphAtomic
{
public:
    enum Kind : int { Filter = 0, InputGrayscale = 1, InputColor = 2, InputNumeric = 3, Output = 4 };

    /// The atomic of a filter description.
    explicit CompGraphAtomic(const Ptv::MVXData::Desc::Filter& filter);
    /// The atomic of a URL and kind; for kind 0 the filter kind is the URL's
    /// "uid" item (0 when it is no decimal number).
    CompGraphAtomic(const QString& url, int kind);
    /// An interface atomic (kinds 1 to 4; any other kind names nothing).
    explicit CompGraphAtomic(int kind);

    QString getLabel() const override;
    QColor getColor() const override;
    QString getDescription() const override;
    QString getCategory() const override;
    bool isPassthrough() const override;
    /// "compnode" description named by the URL, with the label and help text
    /// as metadata: a filter's connectable parameters as inputs and
    /// "unique_filter_output"; an input node's output; the output node's
    /// "inputNodeOutput" input.
    std::shared_ptr<Ptv::Module::PluginDesc> createPluginDesc() const override;
    QIcon getIcon() const override;

    int getKind() const { return m_kind; }
    std::uint32_t getFilterKind() const { return m_filterKind; }

    /// The help text of an interface kind (1 to 4); empty for any other.
    static QString getDescription(int kind);
    /// 1 to 4 for the interface paths, 0 for anything else (exact text).
    static int kindFromPath(const QString& path);
    static QString getUrlScheme();
    /// "graphatomic://compnode?uid=N" of a filter description.
    static QString makeUrl(const Ptv::MVXData::Desc::Filter& filter);
    /// The node library's description of a filter kind; empty when unknown.
    static std::shared_ptr<Ptv::MVXData::Desc::Filter> getFilterDescription(std::uint32_t filterKind);

    static std::shared_ptr<GraphAtomic> createFilterAtomic(std::uint32_t filterKind);
    static std::shared_ptr<GraphAtomic> createInterfaceAtomic(int kind);
    /// One atomic per filter of the node library that is not hidden, by
    /// filter kind.
    static QList<std::shared_ptr<GraphAtomic>> getFilterAtomics();

private:
    std::uint32_t m_filterKind = 0;
    int m_kind = 0;
};

} // namespace Ptv::MVXDataControl
