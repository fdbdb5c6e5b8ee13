#pragma once

// The fixture of the scene element record and scene options tests: a
// started renderer and a look at what its database holds.

#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"

#include <string>

namespace RendererTest {

class SceneElementFixture : public RendererFixture
{
protected:
    bool visible(const std::string& name)
    {
        Ptv::IRay::TransactionGuard reading = Ptv::IRay::TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).isValid();
    }
    void storeOptions(const std::string& name)
    {
        Ptv::IRay::TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_EQ(guard->store(element.get(), name.c_str()), 0);
    }
};

} // namespace RendererTest
