// Scene element records that adopt an element made by their owner.
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/SceneElementBase.h"

using namespace Ptv::IRay;

namespace {

// The fixture adds a database lookup to the started renderer, so a test can check what was really
// stored and not just what a record reports.
class SceneElementAdoptTest : public RendererTest::RendererFixture
{
protected:
    // The lookup runs in a transaction of its own, so a test ends its writing transaction before
    // it expects a new element to be found here. The temporary handle gives up its reference
    // within the return statement, before the guard closes the transaction.
    bool visible(const char* name)
    {
        TransactionGuard guard = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(guard->access(name)).isValid();
    }
};

} // namespace

// Follows an adopted element from store to removal, then tries the two refusals of adopt: a null
// element and a name that is already in use.
TEST_F(SceneElementAdoptTest, AdoptedElementsAreStoredAndRemovedWithTheirRecord)
{
    {
        // Declared before the guard, so it is destroyed after it: the removal done by the record's
        // destructor does not run inside the test's own transaction.
        SceneElementBase record(&context(), "adopted", rsdk::IScene_element::IID, "Scene_element");
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_TRUE(record.adopt(guard.get(), element.get()));
        EXPECT_TRUE(record.store(guard.get()));
        guard.end();
        EXPECT_TRUE(visible("adopted"));
    }
    // Nothing removed the element explicitly. Leaving the block destroyed the record, and that
    // took the stored element with it.
    EXPECT_FALSE(visible("adopted"));

    m_sink->clear();
    SceneElementBase empty(&context(), "none", rsdk::IScene_element::IID, "Scene_element");
    TransactionGuard guard(context());
    // A null element is reported like a failed creation, and the message carries the type name
    // given to the constructor, not the element name "none".
    EXPECT_FALSE(empty.adopt(guard.get(), nullptr));
    EXPECT_TRUE(m_sink->contains("Fail to create scene element of type 'Scene_element'", 1));
    rsdk::Handle<rsdk::IInterface> other(guard->create("Options"));
    // The blocking element is stored in the same transaction that is handed to adopt, which
    // therefore finds the name before anything is committed.
    ASSERT_EQ(guard->store(other.get(), "taken"), 0);
    SceneElementBase taken(&context(), "taken", rsdk::IScene_element::IID, "Scene_element");
    rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
    EXPECT_FALSE(taken.adopt(guard.get(), element.get()));
    EXPECT_TRUE(m_sink->contains("Overwriting the element 'taken' that already exist in the database. ", 1));
}

// Scripts the results of store and remove and checks the one message that each code produces. A
// refused store also has to leave the record as not stored.
TEST_F(SceneElementAdoptTest, StoreAndRemoveCodesAreLoggedWithTheirTexts)
{
    // Codes -1 to -9 have their own texts; -10 and 1 show that other values fall back to "Unknown
    // Error" and that a positive code is a failure too. Texts are compared whole, line breaks
    // included, and 'name' is not replaced by the element name.
    const struct
    {
        std::int32_t code;
        const char* text;
    } stores[] = {
        {-1, "Unspecified failure."},
        {-2, "Invalid parameters (NULL pointer)"},
        {-3, "The transaction is not open."},
        {-4, "db_element is not a DB element."},
        {-5, "Invalid privacy level."},
        {-6, "db_element has already been stored previously."},
        {-7, "The element is to be stored in a transaction different from the one that was used to create it"},
        {-8, "The element is a user-defined class that has not been registered \n"
             "ifnot IRAY_API (see #mi::neuraylib::IDice_configuration::register_serializable_class()) \n"
             "else (see #mi::neuraylib::IExtension_api::register_class()) \n"
             "endif."},
        {-9, "There is already an element of name 'name' and overwriting elements of that type is not supported. \n"
             "if IRAY_API This applies to elements of type #mi::neuraylib::IMdl_module, "
             "#mi::neuraylib::IMdl_material_definition, and #mi::neuraylib::IMdl_function_definition. \n"
             "endif"},
        {-10, "Unknown Error"},
        {1, "Unknown Error"},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.code);
        m_sink->clear();
        SceneElementBase record(&context(), "refused", rsdk::IScene_element::IID, "Scene_element");
        TransactionGuard guard(context());
        rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
        ASSERT_TRUE(record.adopt(guard.get(), element.get()));
        // Scripted after adopt, so that the adoption runs normally and the code is met by the
        // store call below.
        control()->script_result("ITransaction::store", store.code);
        EXPECT_FALSE(record.store(guard.get()));
        EXPECT_FALSE(record.isStored());
        EXPECT_EQ(m_sink->texts(), std::vector<std::string>{store.text});
        EXPECT_TRUE(m_sink->contains(store.text, 1));
    }

    const struct
    {
        std::int32_t code;
        const char* text;
    } removals[] = {
        {-1, "There is no DB element named 'name' visible in this transaction ('only_localize' is false) or there is "
             "no DB element named 'name' in the scope of this transaction ('only_localized' is 'true')."},
        {-2, "Invalid parameters (NULL pointer)"},
        {-3, "The transaction is not open."},
        {-10, "Unknown Error"},
        {1, "Unknown Error"},
    };
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.code);
        {
            // Destruction runs backwards here: element handle, guard, then record. The record's
            // destructor therefore makes the remove call that receives the scripted code.
            SceneElementBase record(&context(), "kept", rsdk::IScene_element::IID, "Scene_element");
            TransactionGuard guard(context());
            rsdk::Handle<rsdk::IInterface> element(guard->create("Options"));
            ASSERT_TRUE(record.adopt(guard.get(), element.get()));
            ASSERT_TRUE(record.store(guard.get()));
            guard.end();
            // Cleared after the store, so that what the sink holds later comes from the
            // destructor, which has no return value to check.
            m_sink->clear();
            control()->script_result("ITransaction::remove", removal.code);
        }
        EXPECT_EQ(m_sink->texts(), std::vector<std::string>{removal.text});
        EXPECT_TRUE(m_sink->contains(removal.text, 1));
        // The refused removal left the element; it goes now.
        TransactionGuard guard(context());
        // Result 0 shows that the element was still there and that the scripted code applied to a
        // single call. The next round needs the name free, because adopt refuses a visible one.
        EXPECT_EQ(guard->remove("kept"), 0);
    }
}
