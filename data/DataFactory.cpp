/*
 * Gives the abstract factory's virtual destructor its single out-of-line definition.
 */
#include "data/DataFactory.h"

namespace Ptv::Data {

DataFactory::~DataFactory() = default;

} // namespace Ptv::Data
