/*
 * Defines the getter interface's virtual destructor in one translation unit.
 */
#include "mvxdatacontrol/errors/ErrorMessageGetter.h"

namespace Ptv::MVXDataControl::Errors {

ErrorMessageGetter::~ErrorMessageGetter() = default;

} // namespace Ptv::MVXDataControl::Errors
