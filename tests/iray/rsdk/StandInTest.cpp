// The contract of the renderer SDK stand-in that the renderer tests rely
// on: database visibility, the codes of store, copy and remove, the type,
// value and expression factories, and handle counting.
#include "../RendererTestSupport.h"

using namespace Ptv::IRay;

namespace {

// Shortcuts over the shared fixture: a test names a scope to open a transaction, and asks for an
// element's kind without holding the element itself.
class StandInTest : public RendererTest::RendererFixture
{
protected:
    rsdk::IDatabase& database() const { return *context().getDatabaseComponent(); }
    // The Handle takes over the reference that create_transaction hands out. It does not end the
    // transaction, so each test commits or aborts what it opened.
    rsdk::Handle<rsdk::ITransaction> transaction(rsdk::IScope* scope) const
    {
        return rsdk::Handle<rsdk::ITransaction>(scope->create_transaction());
    }
    // Looks through access, so the answer is what this transaction can see at this moment. 0
    // stands both for a name that is not visible and for an element that is no scene element; the
    // tests read it as "not visible".
    static rsdk::Element_type kindOf(rsdk::ITransaction* transaction, const char* name)
    {
        const rsdk::Handle<const rsdk::IInterface> element(transaction->access(name));
        const auto view = element.as<const rsdk::IScene_element>();
        return view ? view->get_element_type() : 0;
    }
};

} // namespace

TEST_F(StandInTest, ScopesShadowAndTransactionsIsolate)
{
    rsdk::Handle<rsdk::IScope> global(database().get_global_scope());
    rsdk::Handle<rsdk::IScope> child(database().create_scope(global.get(), 1));
    ASSERT_TRUE(child);
    // The parent was itself created with level 1, so asking for 1 again below it is refused with a
    // null scope.
    EXPECT_FALSE(rsdk::Handle<rsdk::IScope>(database().create_scope(child.get(), 1)));

    auto writer = transaction(global.get());
    rsdk::Handle<rsdk::IInterface> texture(writer->create("Texture"));
    ASSERT_EQ(writer->store(texture.get(), "name"), 0);
    EXPECT_STREQ(writer->name_of(texture.get()), "name");
    auto reader = transaction(global.get());
    EXPECT_EQ(kindOf(reader.get(), "name"), 0); // not committed yet
    ASSERT_EQ(writer->commit(), 0);
    // The reader was opened before the commit and sees the texture all the same: visibility
    // follows what is committed at the time of the call, not a snapshot from the transaction's
    // start.
    EXPECT_EQ(kindOf(reader.get(), "name"), rsdk::ELEMENT_TYPE_TEXTURE);
    EXPECT_EQ(writer->commit(), -3);
    EXPECT_FALSE(writer->is_open());

    // The same name is now stored a second time, in the child scope. It hides the global texture
    // there and does not replace it.
    auto local = transaction(child.get());
    rsdk::Handle<rsdk::IInterface> image(local->create("Image"));
    ASSERT_EQ(local->store(image.get(), "name"), 0);
    EXPECT_EQ(kindOf(local.get(), "name"), rsdk::ELEMENT_TYPE_IMAGE);
    ASSERT_EQ(local->commit(), 0);
    auto seen = transaction(child.get());
    EXPECT_EQ(kindOf(seen.get(), "name"), rsdk::ELEMENT_TYPE_IMAGE); // the more private one
    // Hiding works in one direction only: a transaction of the global scope does not see the
    // child's image.
    EXPECT_EQ(kindOf(reader.get(), "name"), rsdk::ELEMENT_TYPE_TEXTURE);
    // The removal takes the child's image and not the texture below it, and the removing
    // transaction sees the effect before any commit.
    EXPECT_EQ(seen->remove("name", false), 0);
    EXPECT_EQ(kindOf(seen.get(), "name"), rsdk::ELEMENT_TYPE_TEXTURE); // the global one shows through
    seen->abort();
    reader->abort();
    EXPECT_EQ(database().remove_scope(child->get_id()), 0);
    // The global scope cannot be removed; the code is the same -1 that an unknown id gets.
    EXPECT_EQ(database().remove_scope(global->get_id()), -1);
    EXPECT_EQ(database().remove_scope("none"), -1);
}

TEST_F(StandInTest, StoreCopyAndRemoveCodes)
{
    rsdk::Handle<rsdk::IScope> global(database().get_global_scope());
    auto first = transaction(global.get());
    auto second = transaction(global.get());
    rsdk::Handle<rsdk::IInterface> element(first->create("Options"));
    EXPECT_EQ(first->store(nullptr, "x"), -2);
    EXPECT_EQ(first->store(element.get(), ""), -2);
    // An element belongs to the transaction that created it. Here first made it, so second refuses
    // to store it.
    EXPECT_EQ(second->store(element.get(), "x"), -7);
    EXPECT_EQ(first->store(element.get(), "x", 3), -5);
    // None of the refusals above used the element up: this store succeeds, and only the next one,
    // of an element already stored, gets -6.
    EXPECT_EQ(first->store(element.get(), "x", 0), 0);
    EXPECT_EQ(first->store(element.get(), "y"), -6);
    EXPECT_FALSE(first->create("No_such_type"));

    EXPECT_EQ(first->copy("x", "copy"), 0);
    // A missing source is -4 for copy while a missing name is -1 for remove, so a code has a
    // meaning only together with its call.
    EXPECT_EQ(first->copy("none", "copy2"), -4);
    EXPECT_EQ(first->copy("x", ""), -2);
    EXPECT_EQ(first->remove("none"), -1);
    EXPECT_EQ(first->remove("copy"), 0);
    EXPECT_EQ(kindOf(first.get(), "copy"), 0);

    // Edits are private copies, the same one on every call.
    rsdk::Handle<rsdk::IInterface> edited(first->edit("x"));
    rsdk::Handle<rsdk::IInterface> again(first->edit("x"));
    ASSERT_TRUE(edited);
    EXPECT_STREQ(first->name_of(again.get()), "x");
    EXPECT_FALSE(first->edit("none"));
    first->abort();
    // Once the transaction is closed, -3 comes before the other checks: the element was already
    // stored, yet the answer is not -6.
    EXPECT_EQ(first->store(element.get(), "z"), -3);
    EXPECT_EQ(first->remove("x"), -3);
    EXPECT_FALSE(first->access("x"));
    second->abort();
}

TEST_F(StandInTest, FactoriesMakeTypesValuesAndExpressions)
{
    rsdk::Handle<rsdk::IScope> global(database().get_global_scope());
    auto tx = transaction(global.get());
    const auto types = context().createTypeFactory(tx.get());
    const auto values = context().createValueFactory(tx.get());
    const auto expressions = context().createExpressionFactory(tx.get());
    ASSERT_TRUE(types && values && expressions);

    const rsdk::Handle<const rsdk::IType_float> floatType(types->create_float());
    EXPECT_FALSE(rsdk::Handle<const rsdk::IType_vector>(types->create_vector(floatType.get(), 5)));
    const rsdk::Handle<const rsdk::IType_vector> float3(types->create_vector(floatType.get(), 3));
    // Two elements of type float3. The checks below rest on this: indices 0 and 1 exist, the size
    // is fixed, and a plain float does not fit.
    const rsdk::Handle<const rsdk::IType_array> array(types->create_immediate_sized_array(float3.get(), 2));
    rsdk::Handle<rsdk::IValue_array> arrayValue(values->create_array(array.get()));
    ASSERT_TRUE(arrayValue);
    EXPECT_EQ(arrayValue->get_size(), 2u);
    EXPECT_EQ(arrayValue->set_size(3), -1);
    rsdk::Handle<rsdk::IValue_float> one(values->create_float(1.0f));
    EXPECT_EQ(arrayValue->set_value(0, one.get()), -3);
    // The float has the wrong type here too, but index 2 is past the end and the index is judged
    // first, so the code is -2 and not -3.
    EXPECT_EQ(arrayValue->set_value(2, one.get()), -2);
    EXPECT_EQ(arrayValue->set_value(0, nullptr), -1);
    rsdk::Handle<rsdk::IValue_vector> vector(values->create_vector(float3.get()));
    EXPECT_EQ(vector->set_value(1, one.get()), 0);
    EXPECT_EQ(arrayValue->set_value(1, vector.get()), 0);

    const rsdk::Handle<const rsdk::IType_enum> gamma(types->create_enum("::tex::gamma_mode"));
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->get_size(), 3u);
    EXPECT_EQ(gamma->find_value("gamma_srgb"), 2);
    EXPECT_FALSE(rsdk::Handle<const rsdk::IType_struct>(types->create_struct("::unknown")));
    // Predefined structs are asked for by number; the symbol below confirms that 4 is the
    // material.
    const rsdk::Handle<const rsdk::IType_struct> material(types->get_predefined_struct(4));
    ASSERT_TRUE(material);
    EXPECT_STREQ(material->get_symbol(), "::material");
    rsdk::Handle<rsdk::IValue> materialValue(values->create(material.get()));
    ASSERT_TRUE(materialValue);
    EXPECT_EQ(materialValue->get_kind(), rsdk::IValue::VK_STRUCT);

    rsdk::Handle<rsdk::IExpression_list> list(expressions->create_expression_list());
    rsdk::Handle<rsdk::IExpression_constant> constant(expressions->create_constant(one.get()));
    EXPECT_EQ(list->add_expression("a", constant.get()), 0);
    // The first entry keeps its name: a second "a" is refused, even with the same expression.
    EXPECT_EQ(list->add_expression("a", constant.get()), -2);
    EXPECT_EQ(list->add_expression("b", nullptr), -1);
    // No element of this name was stored, so there is nothing to call and the factory returns
    // null.
    EXPECT_FALSE(rsdk::Handle<rsdk::IExpression_call>(expressions->create_call("no_call")));
    rsdk::Handle<rsdk::IAnnotation> annotation(expressions->create_annotation("::anno::hidden()", list.get()));
    rsdk::Handle<rsdk::IAnnotation_block> block(expressions->create_annotation_block());
    EXPECT_EQ(block->add_annotation(annotation.get()), 0);
    EXPECT_EQ(block->get_size(), 1u);
    const rsdk::Handle<rsdk::IExpression> copy(expressions->clone(constant.get()));
    EXPECT_EQ(copy->get_kind(), rsdk::IExpression::EK_CONSTANT);
    // The handles of this test body are still alive at this point, so the count has to be above
    // zero.
    EXPECT_GT(control()->live_handles(), 0u);
    tx->commit();
}
