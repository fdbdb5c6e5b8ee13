/*
 * Exercises the typed element wrapper against a running renderer: who owns an element, how name
 * clashes end, and how attributes and references are converted. A wrapper finds its element by
 * name; ensureElement attaches to an existing one or creates and stores a new one. The wrapper
 * that stored the element removes it on destruction, and isStored tells the two cases apart.
 * Expected results are checked through return values, through separate lookups in the database and
 * through the messages in the log sink.
 */
#include "SceneElementFixture.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/SceneElement.h"
#include "platform/rsdk/SceneElements.h"

using namespace Ptv::IRay;

namespace {

class SceneElementTest : public RendererTest::SceneElementFixture
{
protected:
    using Options = SceneElement<rsdk::IOptions>;
};

// Plays through three lifetimes: attached to a foreign element, owner of a new one, and owner of
// one that has already disappeared.
TEST_F(SceneElementTest, AttachOrCreateAndRelease)
{
    storeOptions("existing");
    {
        Options attached(&context(), "existing", "Options");
        bool sawElement = false;
        // The callback runs for an element that was merely found, too, and receives it as the
        // general scene element interface.
        EXPECT_TRUE(attached.ensureElement([&](const rsdk::IScene_element* set) { sawElement = set != nullptr; }));
        EXPECT_TRUE(sawElement);
        EXPECT_FALSE(attached.isStored());
    }
    EXPECT_TRUE(visible("existing")) << "an attached element outlives its wrapper";

    {
        // Held by pointer so that the owner can be destroyed at a chosen moment, while the second
        // wrapper for the same name is still alive.
        auto owner = std::make_unique<Options>(&context(), "fresh", "Options");
        EXPECT_TRUE(owner->ensureElement());
        EXPECT_TRUE(owner->isStored());
        EXPECT_TRUE(visible("fresh"));
        Options second(&context(), "fresh", "Options");
        EXPECT_TRUE(second.ensureElement());
        EXPECT_FALSE(second.isStored());
        // An attached wrapper does not keep the element alive: it goes with its owner although the
        // second wrapper still exists.
        owner.reset();
        EXPECT_FALSE(visible("fresh")) << "the wrapper that stored the element removes it";
    }

    // An element removed by someone else is not removed again, silently.
    m_sink->clear();
    {
        Options owner(&context(), "gone", "Options");
        ASSERT_TRUE(owner.ensureElement());
        // Declared after the owner, so the guard closes first and the removal is complete by the
        // time the owner's destructor looks for its element.
        TransactionGuard guard(context());
        ASSERT_EQ(guard->remove("gone"), 0);
    }
    EXPECT_TRUE(m_sink->lines().empty());
}

// Covers creation under a used name, storing with nothing held, an unknown type name, and the
// texts for result codes.
TEST_F(SceneElementTest, CreateAndStoreClashes)
{
    storeOptions("taken");
    m_sink->clear();
    Options clash(&context(), "taken", "Options");
    {
        TransactionGuard guard(context());
        EXPECT_FALSE(clash.create(guard.get()));
        EXPECT_EQ(clash.get(), nullptr);
        // Nothing held: store fails without a message... unless the name is
        // visible, which counts as stored by someone else.
        EXPECT_TRUE(clash.store(guard.get()));
        // Although store returned true, the wrapper does not count as owner, so its destructor
        // will leave "taken" alone.
        EXPECT_FALSE(clash.isStored());
    }
    EXPECT_TRUE(m_sink->contains("Overwriting the element 'taken' that already exist in the database. ", 1));
    EXPECT_TRUE(m_sink->contains("Scene element already stored 'taken'", 1));

    m_sink->clear();
    Options empty(&context(), "never", "Options");
    {
        TransactionGuard guard(context());
        EXPECT_FALSE(empty.store(guard.get()));
    }
    EXPECT_TRUE(m_sink->lines().empty());

    // The type name string decides what is created, not the template argument: the wrapper is
    // typed for options, yet creation fails on the unknown name.
    Options unknown(&context(), "odd", "No_such_type");
    EXPECT_FALSE(unknown.ensureElement());
    EXPECT_TRUE(m_sink->contains("Fail to create scene element of type 'No_such_type'", 1));
    EXPECT_FALSE(visible("odd"));

    EXPECT_EQ(SceneElementBase::storeErrorText(-3), "The transaction is not open.");
    EXPECT_EQ(SceneElementBase::storeErrorText(12), "Unknown Error");
    EXPECT_EQ(SceneElementBase::removeErrorText(-2), "Invalid parameters (NULL pointer)");
    // Copying has its own code table: -1 has no text there and gives "Unknown Error", while -6
    // means a type that cannot be copied.
    EXPECT_EQ(SceneElementBase::copyErrorText(-6), "DB elements of this type cannot be copied.");
    EXPECT_EQ(SceneElementBase::copyErrorText(-1), "Unknown Error");
}

// Writes one attribute of each kind and reads it back, then tries mismatches and the conversions
// of enumerations.
TEST_F(SceneElementTest, TypedAttributes)
{
    Options element(&context(), "typed", "Options");
    ASSERT_TRUE(element.ensureElement());
    ASSERT_TRUE(element.writeAttribute("flag", true, "Boolean"));
    ASSERT_TRUE(element.writeAttribute("count", std::int32_t(-7), "Sint32"));
    // 4000000000 lies above the signed 32-bit maximum of 2147483647, so a detour through a signed
    // value would show up in the comparison.
    ASSERT_TRUE(element.writeAttribute("size", std::uint32_t(4000000000u), "Uint32"));
    ASSERT_TRUE(element.writeAttribute("scale", 0.25f, "Float32"));
    ASSERT_TRUE(element.writeAttribute("where", std::array<float, 3>{1, 2, 3}, "Float32<3>"));
    ASSERT_TRUE(element.writeAttribute("tint", AttributeColor{0.5f, 0.25f, 1, 1}, "Color"));
    ASSERT_TRUE(element.writeAttribute("label", std::string("hello"), "String"));

    // The starting values differ from the written ones, so a read that reports success without
    // filling its argument is noticed.
    bool flag = false;
    std::int32_t count = 0;
    std::uint32_t size = 0;
    float scale = 0;
    std::array<float, 3> where{};
    AttributeColor tint;
    std::string label;
    EXPECT_TRUE(element.readAttribute("flag", flag));
    EXPECT_TRUE(element.readAttribute("count", count));
    EXPECT_TRUE(element.readAttribute("size", size));
    EXPECT_TRUE(element.readAttribute("scale", scale));
    EXPECT_TRUE(element.readAttribute("where", where));
    EXPECT_TRUE(element.readAttribute("tint", tint));
    EXPECT_TRUE(element.readAttribute("label", label));
    EXPECT_TRUE(flag);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(size, 4000000000u);
    EXPECT_EQ(scale, 0.25f);
    EXPECT_EQ(where, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(tint, (AttributeColor{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(label, "hello");

    // Missing attributes and mismatching kinds leave the value untouched.
    std::int32_t untouched = 42;
    EXPECT_FALSE(element.readAttribute("absent", untouched));
    EXPECT_FALSE(element.readAttribute("label", untouched));
    EXPECT_EQ(untouched, 42);
    // Writing does not change the type of an existing attribute: "label" is a String and refuses a
    // float pair. setReference behaves differently, as the next test shows.
    EXPECT_FALSE(element.writeAttribute("label", std::array<float, 2>{1, 2}, "Float32<2>"));

    // Enumerations take numbers as codes (floats truncated) and texts by name.
    ASSERT_TRUE(element.writeAttribute("mode", std::string("b"), "Enum<a,b,c>"));
    std::int32_t code = -1;
    EXPECT_TRUE(element.readAttribute("mode", code));
    EXPECT_EQ(code, 1);
    // 2.9 is cut to 2, which is "c". Rounding would give 3, for which the type has no name, just
    // as it has none for 7 below.
    EXPECT_TRUE(element.writeAttribute("mode", 2.9f, "Enum<a,b,c>"));
    EXPECT_TRUE(element.readAttribute("mode", label));
    EXPECT_EQ(label, "c");
    EXPECT_FALSE(element.writeAttribute("mode", 7, "Enum<a,b,c>"));
}

TEST_F(SceneElementTest, ReferenceAttributes)
{
    storeOptions("target");
    Options element(&context(), "referring", "Options");
    ASSERT_TRUE(element.ensureElement());
    ASSERT_TRUE(element.writeAttribute("link", 3, "Sint32"));
    // An attribute of another type becomes a reference.
    const ReferenceResult set = element.setReference("link", "target");
    EXPECT_EQ(set.code, 0);
    EXPECT_TRUE(set.text.empty());
    std::string name;
    EXPECT_TRUE(element.readAttribute("link", name));
    EXPECT_EQ(name, "target");

    // The failed call had an existing reference to lose, so reading "target" afterwards proves
    // that nothing of the attempt was kept.
    const ReferenceResult missing = element.setReference("link", "nowhere");
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.text, "There is no element with that name.");
    EXPECT_TRUE(element.readAttribute("link", name));
    EXPECT_EQ(name, "target") << "a refused write is aborted";

    // ensureElement was not called, so no element has this name. The result is 1, unlike the 2 for
    // a missing target, although "target" itself exists.
    Options detached(&context(), "not_there", "Options");
    EXPECT_EQ(detached.setReference("link", "target").code, 1);
}

} // namespace
