/*
 * Exercises a dictionary of QVariant values under string keys that signals each change of its
 * content. Where signals matter, a case connects a Recorder or a throwing lambda to
 * metaDataChanged, then sets, removes or clears and compares the keys heard with the ones
 * expected. The slots run inside the emitting call, so a Recorder can read the dictionary back at
 * the very moment of the signal.
 */
#include "core/MetadataDict.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>
#include <string>

using Ptv::Core::MetadataDict;

namespace {

// Records every emitted key together with what the dictionary held at that
// moment.
struct Recorder
{
    explicit Recorder(MetadataDict& dict)
    {
        // The dictionary, not the recorder, is the context of the connection, while the lambda
        // captures the recorder's address. A Recorder must therefore stay where it was built and
        // outlive the last signal.
        QObject::connect(&dict, &MetadataDict::metaDataChanged, &dict, [this, &dict](const QString& key) {
            keys.append(key);
            keysAtEmission.append(dict.metaDataKeys());
        });
    }
    QStringList keys;
    QList<QStringList> keysAtEmission;
};

} // namespace

TEST(MetadataDict, SetEmitsOnlyWhenTheValueChanges)
{
    MetadataDict dict;
    Recorder recorder(dict);

    dict.setMetaData(QStringLiteral("layer_name"), QStringLiteral("base"));
    dict.setMetaData(QStringLiteral("layer_name"), QStringLiteral("base"));
    EXPECT_EQ(recorder.keys, QStringList{QStringLiteral("layer_name")});

    dict.setMetaData(QStringLiteral("layer_name"), QStringLiteral("top"));
    EXPECT_EQ(recorder.keys.size(), 2);
    EXPECT_EQ(dict.metaData(QStringLiteral("layer_name")).toString(), QStringLiteral("top"));

    // Equality is QVariant equality, not identity.
    dict.setMetaData(QStringLiteral("n"), 1);
    dict.setMetaData(QStringLiteral("n"), 1);
    // Two signals came from layer_name and one from the first set of n; setting an equal 1 again
    // adds none.
    EXPECT_EQ(recorder.keys.size(), 3);
}

TEST(MetadataDict, AbsentKeysReadInvalidAndRemoveFails)
{
    MetadataDict dict;
    Recorder recorder(dict);

    EXPECT_FALSE(dict.metaData(QStringLiteral("missing")).isValid());
    EXPECT_FALSE(dict.removeMetaData(QStringLiteral("missing")));
    EXPECT_TRUE(recorder.keys.isEmpty());
    EXPECT_TRUE(dict.metaDataKeys().isEmpty());

    dict.setMetaData(QStringLiteral("a"), 1);
    EXPECT_TRUE(dict.removeMetaData(QStringLiteral("a")));
    // One signal for the set and one for the removal; the failed removal above added none.
    EXPECT_EQ(recorder.keys, (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
    EXPECT_FALSE(dict.metaData(QStringLiteral("a")).isValid());
}

TEST(MetadataDict, KeysAreOrderedAndCaseSensitive)
{
    MetadataDict dict;
    dict.setMetaData(QStringLiteral("b"), 1);
    dict.setMetaData(QStringLiteral("a"), 2);
    dict.setMetaData(QStringLiteral("B"), 3);
    // Keys compare by character code: B is 66, a is 97 and b is 98, so upper case sorts first.
    EXPECT_EQ(dict.metaDataKeys(), (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(MetadataDict, ClearEmitsPerKeyInOrderAfterEachRemoval)
{
    MetadataDict dict;
    dict.setMetaData(QStringLiteral("usd_prim_path"), QStringLiteral("/a"));
    dict.setMetaData(QStringLiteral("layer_name"), QStringLiteral("x"));
    // Connected after both sets, so it hears the clear alone.
    Recorder recorder(dict);

    dict.clearMetaData();

    EXPECT_EQ(recorder.keys, (QStringList{QStringLiteral("layer_name"), QStringLiteral("usd_prim_path")}));
    ASSERT_EQ(recorder.keysAtEmission.size(), 2);
    // A key is already gone when its own signal arrives, while the keys still to be cleared remain
    // readable.
    EXPECT_EQ(recorder.keysAtEmission.at(0), QStringList{QStringLiteral("usd_prim_path")});
    EXPECT_TRUE(recorder.keysAtEmission.at(1).isEmpty());

    dict.clearMetaData();
    EXPECT_EQ(recorder.keys.size(), 2);
}

TEST(MetadataDict, ClearGoesOnPastASlotThatThrows)
{
    MetadataDict dict;
    for (const char* key : {"a", "b", "c"})
        dict.setMetaData(QString::fromLatin1(key), 1);
    QStringList heard;
    QObject::connect(&dict, &MetadataDict::metaDataChanged, [&heard](const QString& key) {
        heard << key;
        throw std::runtime_error("slot of " + key.toStdString());
    });
    try {
        dict.clearMetaData();
        ADD_FAILURE() << "the slot's exception did not reach the caller";
    } catch (const std::runtime_error& failure) {
        // All three calls of the slot throw, but the caller gets the first exception, and only
        // after the clear has finished.
        EXPECT_STREQ(failure.what(), "slot of a");
    }
    EXPECT_EQ(heard, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(dict.metaDataKeys().isEmpty());
}
