/*
 * Checks a store of text entries by writing through its typed setters and reading through plain
 * get, and the other way round. Both ways work on the same entries, so a flag or a color space is
 * a text under a known key. The cases fix what counts when an entry is absent, empty or holds an
 * unknown text.
 */
#include <gtest/gtest.h>

#include "module/Metadata.h"

using Ptv::Module::Metadata;

TEST(ModuleMetadataTest, TextsAndEmptyTextRemoves)
{
    Metadata metadata;
    // Starts as true, so the false expected below must have been written by get.
    bool found = true;
    EXPECT_EQ(metadata.get("description", &found), "");
    EXPECT_FALSE(found);

    metadata.setDescription("Blends two images.");
    EXPECT_EQ(metadata.get("description", &found), "Blends two images.");
    EXPECT_TRUE(found);
    metadata.setDescription("");
    EXPECT_EQ(metadata.get("description", &found), "");
    EXPECT_FALSE(found);

    metadata.setDisplayName("Blend");
    metadata.setUsage("normal");
    metadata.setGroup("G");
    EXPECT_EQ(metadata.getDisplayName(), "Blend");
    EXPECT_EQ(metadata.getUsage(), "normal");
    EXPECT_EQ(metadata.getGroup(), "G");
    EXPECT_EQ(metadata.getDisplayGroupOrGroup(), "G");
    // A display group set to nothing counts as none, and the plain group still shows through.
    metadata.set("displayGroup", "");
    EXPECT_EQ(metadata.getDisplayGroupOrGroup(), "G");
    metadata.setDisplayGroup("Shown");
    EXPECT_EQ(metadata.getDisplayGroupOrGroup(), "Shown");
    metadata.remove("group");
    metadata.remove("absent");
    EXPECT_EQ(metadata.getGroup(), "");
    // Left are the display name, the usage and the display group. Removing "absent" changed
    // nothing.
    EXPECT_EQ(metadata.getValues().size(), 3u);
}

TEST(ModuleMetadataTest, ColorSpace)
{
    Metadata metadata;
    EXPECT_EQ(metadata.getColorSpace(), 1);
    // The match minds case: "SRGB" gives 1, as does an empty text or no entry.
    const struct
    {
        const char* text;
        int code;
    } reads[] = {{"linear", 0}, {"srgb", 2}, {"gammaCorrected", 1}, {"SRGB", 1}, {"", 1}};
    for (const auto& r : reads) {
        metadata.set("colorSpace", r.text);
        EXPECT_EQ(metadata.getColorSpace(), r.code) << r.text;
    }
    const char* written[] = {"linear", "gammaCorrected", "srgb"};
    for (int code = 0; code < 3; ++code) {
        metadata.setColorSpace(code);
        EXPECT_EQ(metadata.get("colorSpace"), written[code]);
    }
    // A code past the last one, 2, still leaves "srgb", which the loop's last turn wrote.
    metadata.setColorSpace(3);
    EXPECT_EQ(metadata.get("colorSpace"), "srgb");
}

TEST(ModuleMetadataTest, FlagsCountByPresence)
{
    Metadata metadata;
    EXPECT_TRUE(metadata.isVisible());
    EXPECT_TRUE(metadata.isPinVisible());
    EXPECT_FALSE(metadata.isReadOnly());

    // The text "0" hides just as "1" does.
    metadata.set("isHidden", "0");
    EXPECT_FALSE(metadata.isVisible());
    metadata.setVisible(true);
    EXPECT_TRUE(metadata.isVisible());
    metadata.setVisible(false);
    EXPECT_EQ(metadata.get("isHidden"), "1");

    metadata.setPinVisible(false);
    EXPECT_FALSE(metadata.isPinVisible());
    EXPECT_EQ(metadata.get("gui::pin_hidden"), "1");
    metadata.setPinVisible(true);
    EXPECT_TRUE(metadata.isPinVisible());

    metadata.setReadOnly(true);
    EXPECT_TRUE(metadata.isReadOnly());
    // An empty text does not take the flag back; setReadOnly(false) does.
    metadata.set("isReadOnly", "");
    EXPECT_TRUE(metadata.isReadOnly());
    metadata.setReadOnly(false);
    EXPECT_FALSE(metadata.isReadOnly());
}
