#pragma once

#include <map>
#include <string>

#include <boost/signals2/signal.hpp>

#include <QString>
#include <QVariant>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class Options;
}

namespace Ptv::MVXDataControl {

/// Controller of the named text options of a graph or a node: reads them,
/// sets them as the undoable "Set Option" and announces each option whose
/// text changed, whoever changed it.
class OptionsController
{
public:
    explicit OptionsController(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Options>& options);
    ~OptionsController();
    OptionsController(const OptionsController&) = delete;
    OptionsController& operator=(const OptionsController&) = delete;

    /// The option's text, or the default when the option is absent.
    QVariant getOption(const QString& name, const QVariant& defaultValue = QVariant()) const;
    /// Sets the option's text (an empty text removes it); nothing when the
    /// option already holds exactly that text.
    void setOption(const QString& name, const QVariant& value);

    boost::signals2::signal<void(const QString&, const QVariant&)> optionChanged;

private:
    void onOptionsMessage(const Ptv::Data::DataMessage& message);
    std::map<std::string, std::string> snapshot() const;

    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Options> m_options;
    std::map<std::string, std::string> m_known;
    Ptv::Data::ListenerBridge<6, 29> m_listener;
};

} // namespace Ptv::MVXDataControl
