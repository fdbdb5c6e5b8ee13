#include "RendererTestSupport.h"

#include "iray/SceneElement.h"
#include "iray/TransactionGuard.h"

using namespace Ptv::IRay;

namespace {

using OptionsSceneElement = SceneElement<CreatedSceneElementKind<SceneElementTypeNames::options>>;

class SceneElementTest : public RendererTest::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererTest::RendererFixture::SetUp();
        m_sink->clear(); // start-up messages
    }
    bool visible(const char* name)
    {
        TransactionGuard guard = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(guard->access(name)).isValid();
    }
    void storeOptions(const char* name)
    {
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_EQ(guard->store(element.get(), name), 0);
    }
    /// A generic element adopting a new "Options" element, created and
    /// stored in one guard.
    std::unique_ptr<GenericSceneElement> storedGeneric(const char* name)
    {
        auto owner = std::make_unique<GenericSceneElement>(&context(), name);
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        EXPECT_TRUE(owner->create(guard.get(), element.get()));
        EXPECT_TRUE(owner->store(guard.get()));
        return owner;
    }
};

} // namespace

TEST_F(SceneElementTest, StoredElementLivesAsLongAsItsOwner)
{
    auto owner = storedGeneric("owned");
    EXPECT_TRUE(owner->isStored());
    EXPECT_TRUE(visible("owned"));
    {
        TransactionGuard guard = TransactionGuard::plain(context());
        EXPECT_TRUE(owner->getElement(guard.get()));
    }
    const std::size_t removed = control()->elements_removed();
    owner.reset();
    EXPECT_FALSE(visible("owned"));
    EXPECT_EQ(control()->elements_removed(), removed + 1);
    EXPECT_TRUE(m_sink->texts().empty());
}

TEST_F(SceneElementTest, CreateRefusesTakenNamesAndNullElements)
{
    storeOptions("taken");
    {
        GenericSceneElement owner(&context(), "taken");
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        EXPECT_FALSE(owner.create(guard.get(), element.get()));
        EXPECT_EQ(owner.get(), nullptr);
        EXPECT_TRUE(m_sink->contains("Overwriting the element 'taken' that already exist in the database. ", 1));

        GenericSceneElement empty(&context(), "free");
        EXPECT_FALSE(empty.create(guard.get(), nullptr));
        EXPECT_TRUE(m_sink->contains("Fail to create scene element of type 'Scene_element'", 1));
        EXPECT_FALSE(empty.store(guard.get()));
    }
    EXPECT_TRUE(visible("taken"));
}

TEST_F(SceneElementTest, StoreOnATakenNameLeavesTheOtherElementAlone)
{
    auto owner = std::make_unique<GenericSceneElement>(&context(), "shared");
    {
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_TRUE(owner->create(guard.get(), element.get()));
        rsdk::Handle<rsdk::IInterface> other(guard->create("Options"));
        ASSERT_EQ(guard->store(other.get(), "shared"), 0);
        // Our element was not stored: the answer says so.
        EXPECT_FALSE(owner->store(guard.get()));
    }
    EXPECT_TRUE(m_sink->contains("Scene element already stored 'shared'", 1));
    EXPECT_FALSE(owner->isStored());
    owner.reset();
    EXPECT_TRUE(visible("shared"));
}

TEST_F(SceneElementTest, NeverStoredOrVanishedElementsAreNotRemoved)
{
    const std::size_t removed = control()->elements_removed();
    {
        GenericSceneElement owner(&context(), "loose");
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_TRUE(owner.create(guard.get(), element.get()));
    }
    auto owner = storedGeneric("gone");
    {
        TransactionGuard guard(context());
        ASSERT_EQ(guard->remove("gone"), 0);
    }
    const std::size_t afterOwnRemove = control()->elements_removed();
    owner.reset();
    EXPECT_EQ(afterOwnRemove, removed + 1);
    EXPECT_EQ(control()->elements_removed(), afterOwnRemove);
    EXPECT_TRUE(m_sink->texts().empty());
}

TEST_F(SceneElementTest, StoreAndRemoveCodesAreLoggedWithTheirTexts)
{
    const struct
    {
        int code;
        std::string text;
    } storeCases[] = {
        {-1, "Unspecified failure."},
        {-4, "db_element is not a DB element."},
        {-8, sceneElementStoreErrorText(-8)},
        {-10, "Unknown Error"},
        {1, "Unknown Error"},
    };
    EXPECT_EQ(sceneElementStoreErrorText(-8).substr(0, 64),
              "The element is a user-defined class that has not been registered");
    for (const auto& c : storeCases) {
        SCOPED_TRACE(c.code);
        m_sink->clear();
        GenericSceneElement owner(&context(), "coded");
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_TRUE(owner.create(guard.get(), element.get()));
        control()->script_result("ITransaction::store", c.code);
        EXPECT_FALSE(owner.store(guard.get()));
        EXPECT_FALSE(owner.isStored());
        EXPECT_TRUE(m_sink->contains(c.text, 1));
    }
    for (int code : {-2, -3, -7}) {
        SCOPED_TRACE(code);
        m_sink->clear();
        auto owner = storedGeneric("removed");
        control()->script_result("ITransaction::remove", code);
        owner.reset();
        EXPECT_TRUE(m_sink->contains(sceneElementRemoveErrorText(code), 1));
        TransactionGuard guard(context());
        guard->remove("removed");
    }
    EXPECT_EQ(sceneElementRemoveErrorText(-3), "The transaction is not open.");
    EXPECT_EQ(sceneElementRemoveErrorText(-7), "Unknown Error");
}

TEST_F(SceneElementTest, CreatedKindsMakeTheirOwnElements)
{
    {
        TextureSceneElement texture(&context(), "tex");
        OptionsSceneElement options(&context(), "opt");
        TransactionGuard guard(context());
        EXPECT_TRUE(texture.create(guard.get()));
        ASSERT_NE(texture.get(), nullptr);
        texture.get()->set_gamma(2.2f);
        EXPECT_TRUE(texture.store(guard.get()));
        EXPECT_TRUE(options.create(guard.get()));
        EXPECT_TRUE(options.store(guard.get()));
        EXPECT_STREQ(TextureSceneElement::getTypeName(), "Texture");
        EXPECT_STREQ(OptionsSceneElement::getTypeName(), "Options");
    }
    EXPECT_FALSE(visible("tex"));
    EXPECT_FALSE(visible("opt"));
}
