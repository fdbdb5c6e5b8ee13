#pragma once

#include <memory>

#include "core/LazySignal.h"
#include <boost/signals2/trackable.hpp>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {

/// Turns every committed change below one data object (function data of a
/// function node) into `dataChanged`, which it also emits once when it is
/// destroyed so that whoever follows it learns that it is gone.
class FuncDataListener : public boost::signals2::trackable
{
public:
    explicit FuncDataListener(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object);
    virtual ~FuncDataListener();
    FuncDataListener(const FuncDataListener&) = delete;
    FuncDataListener& operator=(const FuncDataListener&) = delete;

    Ptv::Core::LazySignal<void()> dataChanged;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
