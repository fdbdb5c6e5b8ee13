#include "mvxdatacontrol/graph/OptionsController.h"

#include <QCoreApplication>

#include "data/ModificationContext.h"
#include "mvxdata/content/Option.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Option;
using Ptv::MVXData::Content::Options;

OptionsController::OptionsController(const Ptv::Data::DataPointerBox<Options>& options)
    : m_options(options)
{
    m_known = snapshot();
    m_listener.connect(this, &OptionsController::onOptionsMessage);
    if (Options* list = m_options.get())
        list->addListener(m_listener);
}

OptionsController::~OptionsController() = default;

std::map<std::string, std::string> OptionsController::snapshot() const
{
    std::map<std::string, std::string> values;
    if (Options* list = m_options.get()) {
        for (Ptv::Data::BaseObject* child : *list) {
            auto* option = static_cast<Option*>(child);
            values.emplace(option->name.value(), option->value.value());
        }
    }
    return values;
}

QVariant OptionsController::getOption(const QString& name, const QVariant& defaultValue) const
{
    if (Options* list = m_options.get()) {
        const std::string key = name.toStdString();
        for (Ptv::Data::BaseObject* child : *list) {
            auto* option = static_cast<Option*>(child);
            if (option->name.value() == key)
                return QString::fromStdString(option->value.value());
        }
    }
    return defaultValue;
}

void OptionsController::setOption(const QString& name, const QVariant& value)
{
    const std::string key = name.toStdString();
    const std::string text = value.toString().toStdString();
    const QVariant current = getOption(name);
    if (current.isValid() && current.toString().toStdString() == text)
        return;
    const auto options = m_options;
    GraphEdits::run(
        [options, key, text](Ptv::Data::ModificationContext& context) {
            Options* list = options.get();
            if (!list)
                return false;
            for (Ptv::Data::BaseObject* child : *list) {
                auto* option = static_cast<Option*>(child);
                if (option->name.value() != key)
                    continue;
                if (text.empty())
                    list->eraseObject(context, option);
                else
                    option->value.setValue(context, text);
                return true;
            }
            if (!text.empty()) {
                auto* option = new Option;
                option->name.setValueNoHistory(key);
                option->value.setValueNoHistory(text);
                list->pushBack(context, option);
            }
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::OptionsController", "Set Option"));
}

void OptionsController::onOptionsMessage(const Ptv::Data::DataMessage&)
{
    std::map<std::string, std::string> now = snapshot();
    std::map<std::string, std::string> before;
    before.swap(m_known);
    m_known = now;
    for (const auto& [name, text] : now) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != text)
            optionChanged(QString::fromStdString(name), QString::fromStdString(text));
    }
    for (const auto& [name, text] : before) {
        if (!now.count(name))
            optionChanged(QString::fromStdString(name), QVariant());
    }
}

} // namespace Ptv::MVXDataControl
