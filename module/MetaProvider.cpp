/*
 * Defines the virtual destructor that lets concrete providers be destroyed through base pointers.
 */
#include "module/MetaProvider.h"

namespace Ptv::Module {

MetaProvider::~MetaProvider() = default;

} // namespace Ptv::Module
