// End-to-end runs of `--connect-image`: image files imported as linked
// bitmap resources read by bitmap and transformation nodes, in place of a
// graph input node or feeding the instance.
#include "EditTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace EditTest;

namespace {

// Runs the program on a small package with --connect-image and reads back the file it wrote: which
// resources were added, which nodes were made, where they stand and what they are connected to.
// Free functions dig values out of the XML and build image files byte by byte; the fixture
// prepares the folder, and its runOn starts the program, loads the output and returns the graph.
// The later tests turn to images that cannot be used, where the warnings, the untouched input and
// the continued run matter. Because the fixture keeps the latest run and document, checks on them
// belong directly after the run they concern.
QString imageWarning(const QString& text)
{
    // No space stands between the tag and the text, and the callers compare whole lines, so the
    // prefix must match the program's output exactly.
    return QStringLiteral("[WARNING][Kestrune]") + text;
}

// The parameter with the name in a node's implementation.
QDomElement nodeParameter(const QDomElement& node, const QString& name)
{
    // The first child element of compImplementation is the concrete kind, such as compFilter.
    // Taking it without naming it lets the lookup work for other kinds of node too.
    QDomElement implementation = elementAt(node, QStringLiteral("compImplementation")).firstChildElement();
    for (const QDomElement& parameter :
         children(implementation.firstChildElement(QStringLiteral("parameters")), QStringLiteral("parameter"))) {
        if (valueAt(parameter, QStringLiteral("name")) == name)
            return parameter;
    }
    // A null element means that the node stores no such parameter. Several tests rely on this to
    // show that a value was left at its default.
    return QDomElement();
}

// Gives the filter's name, such as "bitmap" or "levels", from inside the node's implementation.
QString filterOf(const QDomElement& node)
{
    return valueAt(node, QStringLiteral("compImplementation/compFilter/filter"));
}

// Keeps the order in which nodesOfKind lists the nodes. The tests index into the result, so at(0)
// of the bitmaps and at(0) of the transformations are expected to belong to the same image.
QList<QDomElement> filterNodes(const QDomElement& graph, const QString& filter)
{
    QList<QDomElement> nodes;
    for (const QDomElement& node : nodesOfKind(graph, QStringLiteral("compFilter"))) {
        if (filterOf(node) == filter)
            nodes.append(node);
    }
    return nodes;
}

// Returns what the named input is connected to, for comparison with the uid of the node expected
// there. Without a connection of that name the result is an empty string.
QString connRef(const QDomElement& node, const QString& input)
{
    for (const QDomElement& connection : children(node.firstChildElement(QStringLiteral("connections")),
                                                  QStringLiteral("connection"))) {
        if (valueAt(connection, QStringLiteral("identifier")) == input)
            return valueAt(connection, QStringLiteral("connRef"));
    }
    return QString();
}

// Looks below the content element of the package, beside the graphs and not within one, so it
// needs the document and not the graph that runOn returns.
QList<QDomElement> resources(const QDomDocument& document)
{
    return children(document.documentElement().firstChildElement(QStringLiteral("content")),
                    QStringLiteral("resource"));
}

// Pixels of varied grey levels, `count` bytes.
QByteArray imagePixels(int count)
{
    // The values run through 0 to 250 before they repeat: index 1 gives 37, index 7 gives 259 %
    // 251 = 8. As 251 divides neither of the row lengths used here, 64 and 48 bytes, neighbouring
    // rows differ.
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char(i * 37 % 251);
    return bytes;
}

// An uncompressed 32-bit DirectDraw surface of 16 x 8 pixels.
QByteArray directDrawSurface()
{
    // The format puts the height before the width, hence 8 and then 16; the next value is the row
    // length, 16 pixels of 4 bytes. The signature, these seven numbers and the 44 zeros take 76
    // bytes.
    QByteArray bytes = QByteArray("DDS ") + TestSupport::le32(124) + TestSupport::le32(0x100F) + TestSupport::le32(8)
                       + TestSupport::le32(16) + TestSupport::le32(16 * 4) + TestSupport::le32(0) + TestSupport::le32(0)
                       + QByteArray(44, '\0');
    // The pixel format block, whose first number is its own length of 32 bytes. The four masks at
    // its end put blue in the lowest byte of a pixel and alpha in the highest.
    bytes += TestSupport::le32(32) + TestSupport::le32(0x41) + TestSupport::le32(0) + TestSupport::le32(32)
             + TestSupport::le32(0x00FF0000) + TestSupport::le32(0x0000FF00) + TestSupport::le32(0x000000FF)
             + TestSupport::le32(0xFF000000);
    // Brings the header to 128 bytes with its signature: 76 + 32 + 20. The 512 bytes of pixels
    // follow, 640 in total, which the test of cut files counts on.
    bytes += TestSupport::le32(0x1000) + QByteArray(16, '\0');
    return bytes + imagePixels(16 * 8 * 4);
}

// An uncompressed RGB TIFF of 16 x 8 pixels in one strip behind its
// directory.
QByteArray stripTiff()
{
    // Must equal the number of entry calls below, since both the stored count and the offsets
    // derive from it.
    const std::uint32_t entries = 9;
    // The file header takes 8 bytes, the entry count 2, the nine entries 12 each and the offset of
    // the next directory 4: the bit depths start at 122.
    const std::uint32_t bitsAt = 8 + 2 + entries * 12 + 4;
    // Three 16-bit depths fill 6 bytes, so the pixels begin at 128 and, with 384 of them, the file
    // ends at 512.
    const std::uint32_t pixelsAt = bitsAt + 6;
    const std::uint32_t pixelBytes = 16 * 8 * 3;
    // Makes one 12-byte directory entry. A single 16-bit value (type 3) sits in the first half of
    // the 4-byte value field and is padded. Anything else is written as 32 bits: a long value, or
    // the offset of data too big for the field, as with the three bit depths.
    auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        const QByteArray field = TestSupport::le16(tag) + TestSupport::le16(type) + TestSupport::le32(count);
        return field + (type == 3 && count == 1 ? TestSupport::le16(std::uint16_t(value)) + TestSupport::le16(0)
                                                : TestSupport::le32(value));
    };
    // "II" announces little-endian numbers, which is why le16 and le32 are used throughout. The 8
    // says that the directory follows this header at once.
    QByteArray bytes = QByteArray("II") + TestSupport::le16(42) + TestSupport::le32(8) + TestSupport::le16(entries);
    // TIFF wants the entries in ascending order of their tags. Rows per strip (278) equals the
    // height of 8, so one offset and one byte count describe the whole image.
    bytes += entry(256, 3, 1, 16) + entry(257, 3, 1, 8) + entry(258, 3, 3, bitsAt) + entry(259, 3, 1, 1)
             + entry(262, 3, 1, 2) + entry(273, 4, 1, pixelsAt) + entry(277, 3, 1, 3) + entry(278, 3, 1, 8)
             + entry(279, 4, 1, pixelBytes);
    // The zero ends the chain of directories. The three depths after it must come right here, at
    // offset bitsAt.
    bytes += TestSupport::le32(0) + TestSupport::le16(8) + TestSupport::le16(8) + TestSupport::le16(8);
    return bytes + imagePixels(int(pixelBytes));
}

// GoogleTest makes a new fixture object for each test, so the tests do not see one another's run
// or document. Within one test, repeated calls of runOn share the folder and replace both members.
class ImageConnection : public ::testing::Test
{
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests can take these files
    // as given.
    void SetUp() override
    {
        ASSERT_TRUE(folder.write(QStringLiteral("noise.mvx"), noisePackageXml()));
        // Neither side is a power of two, so the size expected in the bitmap node, "2 3", shows
        // the rounding up: 3 goes to 4 = 2^2 and 5 to 8 = 2^3.
        QImage colour(3, 5, QImage::Format_RGBA8888);
        colour.fill(Qt::blue);
        // The two dots in the name are deliberate: the resource is expected to be called "colour",
        // so the identifier stops at the first dot.
        ASSERT_TRUE(colour.save(folder.path(QStringLiteral("colour.tex.png"))));
        // Differs from the colour image in what the tests look at: 16 bits, greyscale, and sides
        // that are exact powers of two, 1 = 2^0 and 4096 = 2^12.
        QImage deep(1, 4096, QImage::Format_Grayscale16);
        deep.fill(0);
        ASSERT_TRUE(deep.save(folder.path(QStringLiteral("deep.png"))));
        // Exists and can be read but does not decode, which is a different failure from a file
        // that is not there.
        ASSERT_TRUE(folder.write(QStringLiteral("broken.png"), QStringLiteral("not an image")));
    }

    // The file read back has the default output name of edit and instantiate, so a command or
    // option that changes the name needs another way to load its result. The exit code check does
    // not stop the test, but it matters in loops: a run that fails without writing would leave the
    // output of the run before it in place.
    QDomElement runOn(const QStringList& arguments)
    {
        run = folder.run(arguments);
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        document = readDocument(folder.path(QStringLiteral("noise_edited.mvx")));
        return graphElement(document, QStringLiteral("noise"));
    }

    EditFolder folder;
    // Kept for the tests that go on to read the warnings of the latest run.
    AppTest::ProgramRun run;
    // Loaded by runOn and kept because the resources lie outside the graph it returns.
    QDomDocument document;
};

} // namespace

// Covers the edit command with two unlike images in one run, so that options given to one image
// and left out for the other can be compared side by side. First come resources and layout, then
// the parameters of the bitmap nodes, then those of the transformation nodes.
TEST_F(ImageConnection, InPlaceTheImageNodesReplaceTheGraphInputNode)
{
    const QDomElement graph =
        runOn({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--connect-image"),
               QStringLiteral("img@path@colour.tex.png@format@JPEG@level@0.5"), QStringLiteral("--connect-image"),
               QStringLiteral("mask@path@deep.png@tiling@yes@absolute-size@1")});
    // The inputs and their nodes are gone; the images' resources are there.
    EXPECT_TRUE(graphInput(graph, QStringLiteral("img")).isNull());
    EXPECT_TRUE(graphInput(graph, QStringLiteral("mask")).isNull());
    // The graph's two inputs were both replaced, so no input node may be left over, connected or
    // not.
    EXPECT_TRUE(nodesOfKind(graph, QStringLiteral("compInputBridge")).isEmpty());
    const QList<QDomElement> added = resources(document);
    // Fatal, because the at() calls below need both entries.
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(valueAt(added.at(0), QStringLiteral("identifier")), QStringLiteral("colour"));
    EXPECT_EQ(valueAt(added.at(0), QStringLiteral("type")), QStringLiteral("bitmap"));
    EXPECT_EQ(valueAt(added.at(0), QStringLiteral("format")), QStringLiteral("PNG"));
    EXPECT_EQ(valueAt(added.at(0), QStringLiteral("cookedFormat")), QStringLiteral("4"));
    EXPECT_EQ(valueAt(added.at(0), QStringLiteral("cookedQuality")), QStringLiteral("0.5"));
    EXPECT_EQ(valueAt(added.at(1), QStringLiteral("identifier")), QStringLiteral("deep"));

    const QList<QDomElement> bitmaps = filterNodes(graph, QStringLiteral("bitmap"));
    const QList<QDomElement> transformations = filterNodes(graph, QStringLiteral("transformation"));
    ASSERT_EQ(bitmaps.size(), 2);
    ASSERT_EQ(transformations.size(), 2);
    // img stood at (-200, 0) and fed the levels node; mask at (-200, 100)
    // and fed output c.
    EXPECT_EQ(nodePosition(bitmaps.at(0)), QPointF(-328, 0));
    // The transformation node takes over the exact place of the input node, and the bitmap node
    // stands 128 further left: -200 - 128 = -328.
    EXPECT_EQ(nodePosition(transformations.at(0)), QPointF(-200, 0));
    EXPECT_EQ(nodePosition(bitmaps.at(1)), QPointF(-328, 100));
    EXPECT_EQ(nodePosition(transformations.at(1)), QPointF(-200, 100));
    // Follows the chain from its source: the bitmap feeds the transformation, and the
    // transformation feeds what the input node used to feed, the levels node here and an output
    // for the mask.
    EXPECT_EQ(connRef(transformations.at(0), QStringLiteral("input1")), valueAt(bitmaps.at(0), QStringLiteral("uid")));
    const QDomElement levels = filterNodes(graph, QStringLiteral("levels")).value(0);
    EXPECT_EQ(connRef(levels, QStringLiteral("input1")), valueAt(transformations.at(0), QStringLiteral("uid")));
    // Index 2 is the third output node, output c, which the mask fed directly without a filter
    // between.
    EXPECT_EQ(connRef(nodesOfKind(graph, QStringLiteral("compOutputBridge")).at(2), QStringLiteral("inputNodeOutput")),
              valueAt(transformations.at(1), QStringLiteral("uid")));

    // The bitmap node reads its resource, sized and formatted after the
    // image; the colour one keeps its colour switch, the greyscale one not.
    const QDomElement colour = bitmaps.at(0);
    // Just the beginning is compared, so whatever the program appends to the identifier is left
    // open.
    EXPECT_TRUE(valueAt(nodeParameter(colour, QStringLiteral("bitmapresourcepath")),
                        QStringLiteral("paramValue/constantValueString"))
                    .startsWith(QStringLiteral("pkg:///colour")));
    // A relativeTo of 0 goes with a value of the node's own; further down, 1 stands for the parent
    // and 2 for the input.
    EXPECT_EQ(valueAt(nodeParameter(colour, QStringLiteral("outputsize")), QStringLiteral("relativeTo")),
              QStringLiteral("0"));
    // Sizes are stored as exponents of two, so the 3 x 5 image reads "2 3".
    EXPECT_EQ(valueAt(nodeParameter(colour, QStringLiteral("outputsize")), QStringLiteral("paramValue/constantValueInt2")),
              QStringLiteral("2 3"));
    EXPECT_EQ(valueAt(nodeParameter(colour, QStringLiteral("format")), QStringLiteral("relativeTo")), QStringLiteral("0"));
    EXPECT_EQ(valueAt(nodeParameter(colour, QStringLiteral("format")), QStringLiteral("paramValue/constantValueInt32")),
              QStringLiteral("0"));
    EXPECT_TRUE(nodeParameter(colour, QStringLiteral("colorswitch")).isNull());
    const QDomElement deep = bitmaps.at(1);
    EXPECT_EQ(valueAt(nodeParameter(deep, QStringLiteral("outputsize")), QStringLiteral("paramValue/constantValueInt2")),
              QStringLiteral("0 12"));
    // Taken from the image, as no bit-depth was given: the 16-bit file gives 1 where the 8-bit one
    // above gives 0.
    EXPECT_EQ(valueAt(nodeParameter(deep, QStringLiteral("format")), QStringLiteral("paramValue/constantValueInt32")),
              QStringLiteral("1"));
    // Stored explicitly for the greyscale image. For the colour image the parameter is absent, so
    // a reader gets the node's default.
    EXPECT_EQ(valueAt(nodeParameter(deep, QStringLiteral("colorswitch")), QStringLiteral("paramValue/constantValueBool")),
              QStringLiteral("0"));

    // Tiling off unless asked; size relative to the parent unless absolute.
    EXPECT_EQ(valueAt(nodeParameter(transformations.at(0), QStringLiteral("tiling")), QStringLiteral("relativeTo")),
              QStringLiteral("0"));
    EXPECT_EQ(valueAt(nodeParameter(transformations.at(0), QStringLiteral("tiling")),
                      QStringLiteral("paramValue/constantValueInt32")),
              QStringLiteral("0"));
    EXPECT_EQ(valueAt(nodeParameter(transformations.at(0), QStringLiteral("outputsize")), QStringLiteral("relativeTo")),
              QStringLiteral("1"));
    // The mask asked for tiling, with "yes" as the value. Nothing is stored then, while tiling
    // that is off has to be written out as 0.
    EXPECT_TRUE(nodeParameter(transformations.at(1), QStringLiteral("tiling")).isNull());
    // Relative to the input is the node's own default: nothing is stored.
    const QDomElement inputRelative = nodeParameter(transformations.at(1), QStringLiteral("outputsize"));
    // Accepts both forms, a missing parameter and an explicit 2, since they mean the same size.
    EXPECT_TRUE(inputRelative.isNull() || valueAt(inputRelative, QStringLiteral("relativeTo")) == QLatin1String("2"));
}

// With instantiate there is no input node whose place could be taken, so the images get a column
// of their own beside the instance. The options are given as mask, img, base to show that the
// names decide the order and not the command line.
TEST_F(ImageConnection, InstantiatedTheImagesFeedTheInstanceInAColumnByName)
{
    QImage second(8, 8, QImage::Format_RGB32);
    second.fill(Qt::green);
    ASSERT_TRUE(second.save(folder.path(QStringLiteral("second.png"))));
    // The package from SetUp has just img and mask. It is overwritten before the run with one that
    // has two more inputs, one for a third image and one to be exposed by --connect-input.
    Graph three = noiseGraph();
    three.inputs += inputXml(QStringLiteral("base"), 12, 1, true) + inputXml(QStringLiteral("detail"), 13, 1, true);
    ASSERT_TRUE(folder.write(QStringLiteral("noise.mvx"), packageXml(QStringLiteral("noise"), graphXml(three))));

    const QDomElement graph = runOn(
        {QStringLiteral("instantiate"), QStringLiteral("noise.mvx"), QStringLiteral("--hide-parameters"),
         QStringLiteral("--connect-image"), QStringLiteral("mask@path@deep.png@bit-depth@32f"),
         QStringLiteral("--connect-image"), QStringLiteral("img@path@colour.tex.png"), QStringLiteral("--connect-image"),
         QStringLiteral("base@path@second.png"), QStringLiteral("--connect-input"), QStringLiteral("detail")});
    const QDomElement instance = nodesOfKind(graph, QStringLiteral("compInstance")).value(0);
    const QList<QDomElement> bitmaps = filterNodes(graph, QStringLiteral("bitmap"));
    const QList<QDomElement> transformations = filterNodes(graph, QStringLiteral("transformation"));
    ASSERT_EQ(transformations.size(), 3);
    // In input-name order: base, img, mask.
    const QStringList names{QStringLiteral("base"), QStringLiteral("img"), QStringLiteral("mask")};
    // The rows are 128 apart, at y = 0, 128 and 256, and the bitmap again stands 128 left of its
    // transformation: -156 - 128 = -284.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names.at(i).toStdString());
        EXPECT_EQ(nodePosition(transformations.at(i)), QPointF(-156, 128 * i));
        EXPECT_EQ(nodePosition(bitmaps.at(i)), QPointF(-284, 128 * i));
    }
    // Ties the rows to the names: the instance's input must point to the transformation in the row
    // of the same name, so swapped images would fail here even with the right layout.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(connRef(instance, names.at(i)), valueAt(transformations.at(i), QStringLiteral("uid")));
    // The bit-depth@32f option wins over the depth of the file, which alone gave 1 for this image
    // in the test before.
    EXPECT_EQ(valueAt(nodeParameter(bitmaps.at(2), QStringLiteral("format")),
                      QStringLiteral("paramValue/constantValueInt32")),
              QStringLiteral("3"));
    // The chosen depth does not change what the image is: it is still greyscale, so the switch
    // stays off.
    EXPECT_EQ(valueAt(nodeParameter(bitmaps.at(2), QStringLiteral("colorswitch")),
                      QStringLiteral("paramValue/constantValueBool")),
              QStringLiteral("0"));
    EXPECT_TRUE(nodeParameter(bitmaps.at(1), QStringLiteral("colorswitch")).isNull());
    // The connected input comes below the images.
    const QList<QDomElement> inputNodes = nodesOfKind(graph, QStringLiteral("compInputBridge"));
    ASSERT_EQ(inputNodes.size(), 1);
    // The column goes on where the three images end: 3 * 128 = 384.
    EXPECT_EQ(nodePosition(inputNodes.first()), QPointF(-156, 384));
    EXPECT_EQ(connRef(instance, QStringLiteral("detail")), valueAt(inputNodes.first(), QStringLiteral("uid")));
}

// A failed connection is a warning and not an error: runOn expects exit code 0 throughout. Three
// kinds of refusal run beside a good image, then two single failures check that the output is left
// as if the option had not been given.
TEST_F(ImageConnection, AFailedImageLeavesNothingOfItsOwnAndTheOthersGoOn)
{
    // The value is the complete argument of --connect-image; the message is the warning's text
    // without the prefix that imageWarning adds.
    struct Case
    {
        const char* value;
        const char* message;
    };
    // In turn: a path with no file behind it, no path at all, and a good file with an unknown name
    // for the cooked format.
    const Case cases[] = {
        {"mask@path@missing.png", "--connect-image cannot connect to image input \"mask\" because loading "
                                  "\"missing.png\" failed"},
        {"mask@format@RAW", "Cannot connect image input \"mask\" because the given filepath was not given or is empty."},
        {"mask@path@deep.png@format@GIF", "--connect-image cannot connect to image input \"mask\" because image "
                                          "format of file \"deep.png\" is not known."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QDomElement graph =
            runOn({QStringLiteral("instantiate"), QStringLiteral("noise.mvx"), QStringLiteral("--hide-parameters"),
                   QStringLiteral("--connect-image"), QString::fromLatin1(c.value), QStringLiteral("--connect-image"),
                   QStringLiteral("img@path@colour.tex.png")});
        // Compares the complete list of warnings: the reason first, the note on the ignored
        // request second, and nothing about img.
        EXPECT_EQ(errorLines(run, QStringLiteral("[WARNING]")),
                  (QStringList{imageWarning(QString::fromUtf8(c.message)),
                               imageWarning(QStringLiteral("Ignoring connection request on \"mask\"..."))}));
        // Only img's resource and nodes; img takes the first place.
        const QList<QDomElement> added = resources(document);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(valueAt(added.first(), QStringLiteral("identifier")), QStringLiteral("colour"));
        EXPECT_EQ(filterNodes(graph, QStringLiteral("bitmap")).size(), 1);
        const QList<QDomElement> transformations = filterNodes(graph, QStringLiteral("transformation"));
        ASSERT_EQ(transformations.size(), 1);
        EXPECT_EQ(nodePosition(transformations.first()), QPointF(-156, 0));
    }

    // An image file that does not decode: its resource and both nodes go.
    runOn({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--connect-image"),
           QStringLiteral("mask@path@broken.png")});
    // value() gives an empty string when there are fewer warnings, so the test fails cleanly where
    // at() would be out of range.
    EXPECT_EQ(errorLines(run, QStringLiteral("[WARNING]")).value(1),
              imageWarning(QStringLiteral("Ignoring connection request on \"mask\"...")));
    // Compares just the end of the warning, which leaves open how the program writes the path in
    // front of the file name.
    EXPECT_TRUE(errorLines(run, QStringLiteral("[WARNING]"))
                    .value(0)
                    .endsWith(QStringLiteral("broken.png\"resulted in an invalid or empty resource.")))
        << run.err.toStdString();
    const QDomElement graph = graphElement(document, QStringLiteral("noise"));
    EXPECT_TRUE(resources(document).isEmpty());
    // The one filter node left is the graph's own levels node.
    EXPECT_TRUE(nodesOfKind(graph, QStringLiteral("compFilter")).size() == 1);
    // The input must survive a failed image, since it is replaced just when the connection
    // succeeds.
    EXPECT_FALSE(graphInput(graph, QStringLiteral("mask")).isNull());

    // In place, an input without node: the image's nodes and resource go.
    runOn({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--connect-image"),
           QStringLiteral("zzz@path@deep.png")});
    // Here the image is good and the input name is wrong, so the reason given is the missing node.
    EXPECT_EQ(errorLines(run, QStringLiteral("[WARNING]")),
              (QStringList{imageWarning(QStringLiteral("--connect-image cannot find image input node \"zzz\" in graph.")),
                           imageWarning(QStringLiteral("Ignoring connection request on \"zzz\"..."))}));
    EXPECT_TRUE(resources(document).isEmpty());
    EXPECT_EQ(nodesOfKind(graph, QStringLiteral("compFilter")).size(), 1);
}

// The input to feed is looked up before the image: for an input that is not
// there, a file that does not decode (or does not exist) is never opened,
// nothing is made, and the images after it take the first place.
TEST_F(ImageConnection, AnInputThatIsNotThereNeverOpensItsImage)
{
    // The two commands look for the input in different places and say so in different words, hence
    // a message for each.
    struct Case
    {
        const char* command;
        const char* message;
    };
    const Case cases[] = {
        {"edit", "--connect-image cannot find image input node \"aaa\" in graph."},
        {"instantiate", "--connect-image cannot find image input \"aaa\" in instance to graph."},
    };
    for (const Case& c : cases) {
        // Opened, these two files would give different warnings, one about decoding and one about
        // loading. Getting the same warning for both shows that neither was opened.
        for (const char* image : {"broken.png", "missing.png"}) {
            SCOPED_TRACE(::testing::Message() << c.command << " " << image);
            // Compares the text; a plain == on the two char pointers would compare addresses.
            const bool instantiating = QLatin1String(c.command) == QLatin1String("instantiate");
            QStringList arguments{QString::fromLatin1(c.command), QStringLiteral("noise.mvx"),
                                  QStringLiteral("--connect-image"), QStringLiteral("aaa@path@%1").arg(QLatin1String(image)),
                                  QStringLiteral("--connect-image"), QStringLiteral("img@path@colour.tex.png")};
            // By its help text --hide-parameters is valid just together with --instantiate, so the
            // edit command does not get it.
            if (instantiating)
                arguments.append(QStringLiteral("--hide-parameters"));
            const QDomElement graph = runOn(arguments);
            // Only the missing input is named: neither the file's reading
            // nor its decoding was tried.
            EXPECT_EQ(errorLines(run, QStringLiteral("[WARNING]")),
                      (QStringList{imageWarning(QString::fromUtf8(c.message)),
                                   imageWarning(QStringLiteral("Ignoring connection request on \"aaa\"..."))}));
            const QList<QDomElement> added = resources(document);
            ASSERT_EQ(added.size(), 1);
            EXPECT_EQ(valueAt(added.first(), QStringLiteral("identifier")), QStringLiteral("colour"));
            const QList<QDomElement> transformations = filterNodes(graph, QStringLiteral("transformation"));
            ASSERT_EQ(transformations.size(), 1);
            EXPECT_EQ(filterNodes(graph, QStringLiteral("bitmap")).size(), 1);
            if (instantiating) {
                // "aaa" sorts before "img", so a row reserved for the failed image would push img
                // down to y = 128.
                EXPECT_EQ(nodePosition(transformations.first()), QPointF(-156, 0));
            }
        }
    }
}

// Contrasts a value that cannot be parsed, which ends the program with an error, with a bare input
// name, which is accepted and does nothing.
TEST_F(ImageConnection, MalformedValuesStopTheCommand)
{
    // "img@path" has a key without a value: one separator where keys and values in pairs would
    // give an even number.
    run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--connect-image"),
                      QStringLiteral("img@path")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "[ERROR][Kestrune]Parameters of option --connect-image should be written as @key@value pairs appended to the "
        "image identifier or another parameter and therefore have an even number of separators @, not 1.\n"
        "[ERROR][Kestrune]Terminating...\n")))
        << run.err.toStdString();
    // Has to be checked before the next run, which writes a file of this name.
    EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    // An input name alone asks for nothing.
    const QDomElement graph = runOn({QStringLiteral("edit"), QStringLiteral("noise.mvx"),
                                     QStringLiteral("--connect-image"), QStringLiteral("img")});
    EXPECT_FALSE(graphInput(graph, QStringLiteral("img")).isNull());
    EXPECT_TRUE(resources(document).isEmpty());
}

// The whole file goes first and shows that the handmade bytes are a valid image; without that, the
// refusal of the cut one would prove nothing about the cut.
TEST_F(ImageConnection, CutImageFilesAreNotConnected)
{
    // Whole, each file is connected; cut inside its pixels, it is refused as
    // a file that does not decode, not connected with the missing pixels
    // made up.
    for (const auto& [name, bytes] :
         {std::pair{QStringLiteral("surface.dds"), directDrawSurface()}, std::pair{QStringLiteral("strip.tif"), stripTiff()}}) {
        SCOPED_TRACE(name.toStdString());
        for (const bool whole : {true, false}) {
            // The same name is used for both versions, and Truncate drops the longer content of
            // the first.
            QFile file(folder.path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Three quarters leave 480 of 640 bytes of the surface and 384 of 512 of the TIFF.
            // Both headers end at byte 128, so the cut falls among the pixels and the header still
            // promises the full size.
            ASSERT_EQ(file.write(whole ? bytes : bytes.left(bytes.size() * 3 / 4)), whole ? bytes.size() : bytes.size() * 3 / 4);
            // Flushes the buffered bytes to disk before the program reads the file.
            file.close();
            const QDomElement graph = runOn({QStringLiteral("edit"), QStringLiteral("noise.mvx"),
                                             QStringLiteral("--connect-image"), QStringLiteral("mask@path@") + name});
            EXPECT_EQ(resources(document).size(), whole ? 1 : 0) << run.err.toStdString();
            // The input is gone exactly when the image was connected.
            EXPECT_EQ(graphInput(graph, QStringLiteral("mask")).isNull(), whole);
            if (!whole) {
                // Beside the decoders' own messages (libtiff's, under
                // "Default").
                EXPECT_EQ(errorLines(run, QStringLiteral("[WARNING][Kestrune]"))
                              .filter(name + QStringLiteral("\"resulted in an invalid or empty resource."))
                              .size(),
                          1)
                    << run.err.toStdString();
            }
        }
    }
}

namespace {

// A Radiance RGBE file: its header, the line of its sizes and 400 bytes of
// zeros (a hundred flat pixels).
QByteArray radiance(const char* sizes)
{
    // The empty line ends the header, and the line of sizes must follow it directly. At 4 bytes a
    // pixel, the 400 zeros are more than the 20 pixels of a 5 x 4 image need, so the sizes are
    // what sets the files apart.
    return QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n") + sizes + '\n' + QByteArray(400, '\0');
}

// A PICT drawing of 64 x 64 pixels whose one direct pixel map declares
// bounds of 30000 x 30000 pixels and rows of 256 bytes.
QByteArray pictDrawing()
{
    // Writes top and left as 0, then bottom and right, so the arguments come as height and then
    // width.
    const auto rect = [](std::uint16_t bottom, std::uint16_t right) {
        return TestSupport::be16(0) + TestSupport::be16(0) + TestSupport::be16(bottom) + TestSupport::be16(right);
    };
    // The drawing starts behind 512 zero bytes. Its frame, and the second rectangle in the header,
    // are an honest 64 x 64.
    QByteArray bytes = QByteArray(512, '\0') + TestSupport::be16(0) + rect(64, 64) + TestSupport::be16(0x0011)
                       + TestSupport::be16(0x02FF) + TestSupport::be16(0x0C00) + QByteArray::fromHex("FFFE0000")
                       + TestSupport::be32(0x00480000) + TestSupport::be32(0x00480000) + rect(64, 64) + TestSupport::be32(0);
    // The row length of 256 bytes is right for 64 pixels of 4 bytes, but the bounds next to it
    // claim 30000 x 30000. That contradiction is the point of the file; the high bit beside the
    // 256 marks the data as a pixel map.
    bytes += TestSupport::be16(0x009A) + TestSupport::be32(0xFF) + TestSupport::be16(0x8000 | 256) + rect(30000, 30000)
             + TestSupport::be16(0) + TestSupport::be16(4) + TestSupport::be32(0) + TestSupport::be32(0x00480000) + TestSupport::be32(0x00480000)
             + TestSupport::be16(16) + TestSupport::be16(32) + TestSupport::be16(3) + TestSupport::be16(8) + TestSupport::be32(0) + TestSupport::be32(0)
             + TestSupport::be32(0);
    // The source and target rectangles go back to 64 x 64, so the bounds of the map are the one
    // thing out of line.
    return bytes + rect(64, 64) + rect(64, 64) + TestSupport::be16(0) + QByteArray(64, '\0');
}

} // namespace

// The exit code check in runOn carries much of this test: a reader that brought the program down
// would fail there, before the output is looked at.
TEST_F(ImageConnection, HostileImageFilesAreRefusedAndTheRunGoesOn)
{
    // Small files whose headers FreeImage's readers do not survive, one
    // fault each. The format comes from the content, so the RGBE file with
    // a height of forty digits crashes the reader under any name.
    const QByteArray fortyDigits = radiance("-Y 1234567890123456789012345678901234567890 +X 4");
    // The same bytes appear as .hdr and .png because the name must not matter. The wrapped height
    // is 2^32 + 1, which would turn into a harmless 1 if it were cut to 32 bits.
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("sky.hdr"), fortyDigits},
        {QStringLiteral("sky.png"), fortyDigits},
        {QStringLiteral("negative height.hdr"), radiance("-Y -5 +X 4")},
        {QStringLiteral("negative width.hdr"), radiance("+X 5 +Y -4")},
        {QStringLiteral("wrapped height.hdr"), radiance("-Y 4294967297 +X 4")},
        {QStringLiteral("pixel map larger than its drawing.pct"), pictDrawing()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        const QDomElement graph = runOn({QStringLiteral("edit"), QStringLiteral("noise.mvx"),
                                         QStringLiteral("--connect-image"), QStringLiteral("mask@path@") + name});
        EXPECT_TRUE(resources(document).isEmpty());
        EXPECT_FALSE(graphInput(graph, QStringLiteral("mask")).isNull());
        const QStringList warnings = errorLines(run, QStringLiteral("[WARNING][Kestrune]"));
        // Two refusals are accepted, an unreadable resource or an unknown image format, but
        // together they must come to exactly one warning that names the file.
        EXPECT_EQ(warnings.filter(name + QStringLiteral("\"resulted in an invalid or empty resource.")).size() +
                      warnings.filter(QStringLiteral("image format of file \"") + name).size(),
                  1)
            << run.err.toStdString();
    }

    // A sound RGBE file of the same sizes is connected.
    QByteArray sound = radiance("-Y 5 +X 4");
    // Counterpart to the refused files: same header and same pixel bytes, with a plausible line of
    // sizes. It shows that the sizes caused the refusals.
    QFile file(folder.path(QStringLiteral("sound.hdr")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(sound), sound.size());
    file.close();
    const QDomElement graph = runOn({QStringLiteral("edit"), QStringLiteral("noise.mvx"),
                                     QStringLiteral("--connect-image"), QStringLiteral("mask@path@sound.hdr")});
    EXPECT_EQ(resources(document).size(), 1) << run.err.toStdString();
    EXPECT_TRUE(graphInput(graph, QStringLiteral("mask")).isNull());
}

// An image path is taken as the system walks it: with a/jump leading to
// a/b/c, "a/jump/../linked.png" is a/b/linked.png (not a/linked.png, as the
// text says), and that is the file the resource links.
TEST_F(ImageConnection, AnImagePathAfterALinkAndDotDotIsWhereTheSystemGoes)
{
    // Creates the whole chain a, a/b and a/b/c, which the link and the saved image below need.
    ASSERT_TRUE(QDir().mkpath(folder.path(QStringLiteral("a/b/c"))));
    // The target is relative to the directory that holds the link, so "b/c" inside a leads to
    // a/b/c.
    ASSERT_TRUE(QFile::link(QStringLiteral("b/c"), folder.path(QStringLiteral("a/jump"))));
    // Saved in a/b alone. There is no a/linked.png, so a path shortened as text would lead to a
    // missing file and no resource.
    QImage linked(2, 2, QImage::Format_RGBA8888);
    linked.fill(Qt::green);
    ASSERT_TRUE(linked.save(folder.path(QStringLiteral("a/b/linked.png"))));

    runOn({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--connect-image"),
           QStringLiteral("img@path@a/jump/../linked.png")});
    const QList<QDomElement> added = resources(document);
    ASSERT_EQ(added.size(), 1) << run.err.toStdString();
    EXPECT_EQ(valueAt(added.at(0), QStringLiteral("identifier")), QStringLiteral("linked"));
    const QString written = valueAt(added.at(0), QStringLiteral("filepath"));
    // The written path may be relative to the folder or absolute; filePath leaves an absolute one
    // as it is. The canonical forms resolve links and "..", so different spellings of the same
    // file compare equal. The right side is not empty, since the file was saved above.
    EXPECT_EQ(QFileInfo(QDir(folder.path(QString())).filePath(written)).canonicalFilePath(),
              QFileInfo(folder.path(QStringLiteral("a/b/linked.png"))).canonicalFilePath())
        << written.toStdString();
    EXPECT_TRUE(graphInput(graphElement(document, QStringLiteral("noise")), QStringLiteral("img")).isNull());
}
