#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::MVXData::Content {
class Function;
}

namespace Ptv::MVXDataControl {

class FunctionController;

/// The listener a package function carries (and deletes with itself): it
/// hands out the function's one controller, made anew once every holder has
/// let the previous one go.
class FunctionListener : public Ptv::Data::ListenerDeaf
{
public:
    explicit FunctionListener(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>& function);
    ~FunctionListener() override;

    QSharedPointer<FunctionController> getController();

private:
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function> m_function;
    QWeakPointer<FunctionController> m_controller;
};

} // namespace Ptv::MVXDataControl
