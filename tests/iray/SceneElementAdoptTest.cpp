// Scene element records that adopt an element made by their owner.
#include "RendererTestSupport.h"

#include "iray/SceneElementBase.h"
#include "iray/TransactionGuard.h"

using namespace Ptv::IRay;

namespace {

class SceneElementAdoptTest : public RendererTest::RendererFixture
{
protected:
    bool visible(const char* name)
    {
        TransactionGuard guard = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(guard->access(name)).isValid();
    }
};

} // namespace

TEST_F(SceneElementAdoptTest, AdoptedElementsAreStoredAndRemovedWithTheirRecord)
{
    {
        SceneElementBase record(&context(), "adopted", rsdk::IScene_element::IID, "Scene_element");
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_TRUE(record.adopt(guard.get(), element.get()));
        EXPECT_TRUE(record.store(guard.get()));
        guard.end();
        EXPECT_TRUE(visible("adopted"));
    }
    EXPECT_FALSE(visible("adopted"));

    m_sink->clear();
    SceneElementBase empty(&context(), "none", rsdk::IScene_element::IID, "Scene_element");
    TransactionGuard guard(context());
    EXPECT_FALSE(empty.adopt(guard.get(), nullptr));
    EXPECT_TRUE(m_sink->contains("Fail to create scene element of type 'Scene_element'", 1));
    rsdk::Handle<rsdk::IInterface> other(guard->create("Options"));
    ASSERT_EQ(guard->store(other.get(), "taken"), 0);
    SceneElementBase taken(&context(), "taken", rsdk::IScene_element::IID, "Scene_element");
    rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
    EXPECT_FALSE(taken.adopt(guard.get(), element.get()));
    EXPECT_TRUE(m_sink->contains("Overwriting the element 'taken' that already exist in the database. ", 1));
}
