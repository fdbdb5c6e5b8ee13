#pragma once

#include <QString>

namespace Ptv::MVXDataControl {

/// The prefix of every package object URL: "pkg:///".
const QString& getPackageUrlPrefix();

} // namespace Ptv::MVXDataControl
