// Session persistence: the byte-exact state blob, round trips, partial trees, agreement with
// the framework's own value-tree reader, and foreign, cut and hostile blobs that change nothing.
#include "TestSupport.h"

#include <random>

using namespace tindle::test;
using Session = TindleProcessor::SavedSession;

namespace
{
// Copies the block into a vector so blobs compare with EXPECT_EQ and print byte by byte on
// failure.
std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
{
    const auto* d = static_cast<const juce::uint8*> (block.getData());
    return { d, d + block.getSize() };
}

juce::MemoryBlock stateOf (TindleProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void load (TindleProcessor& p, const juce::MemoryBlock& block)
{
    // The size is cast to int, the type setStateInformation takes.
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Serialises a tree the way the framework does and returns exactly the bytes written, so tests can
// hand-build blobs through juce::ValueTree.
juce::MemoryBlock treeBlob (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    out.flush();
    return juce::MemoryBlock (block.getData(), out.getDataSize());
}

// srcWav is compared with == inside EXPECT_TRUE because a MemoryBlock cannot be printed. context
// names the case in failure messages.
void expectSessionEq (const Session& a, const Session& b, const std::string& context = {})
{
    EXPECT_EQ (a.uiState, b.uiState) << context;
    EXPECT_EQ (a.srcName, b.srcName) << context;
    EXPECT_EQ (a.srcBpm, b.srcBpm) << context;
    EXPECT_EQ (a.srcDemo, b.srcDemo) << context;
    EXPECT_TRUE (a.srcWav == b.srcWav) << context;
}

// Each field differs from its default: non-ASCII text in uiState and srcName, a fractional tempo,
// and audio bytes with embedded zeros. sizeof covers all of those bytes plus the terminator, which
// strlen would cut at the first zero.
Session sampleSession()
{
    Session s;
    s.uiState = juce::String::fromUTF8 (u8"{\"notes\":[1,2,3],\"name\":\"Grüße — ドラム 🥁\"}");
    s.srcName = juce::String::fromUTF8 (u8"Café loop №5 ✓.wav");
    s.srcBpm = 97.25;
    s.srcDemo = false;
    const char wav[] = "RIFF\x10\0\0\0WAVEdata";
    s.srcWav = juce::MemoryBlock (wav, sizeof (wav));
    return s;
}

/** What the framework's reader makes of the same bytes (only for well-formed or truncated
    blobs: the framework trusts counts, see SessionBlob.cpp). */
std::optional<Session> frameworkRead (const void* data, size_t size)
{
    // A property missing from the tree reads as a void var, which converts to empty text, 0.0 or
    // false. getBinaryData gives null for a property that is not binary, so srcWav then stays
    // empty.
    const auto tree = juce::ValueTree::readFromData (data, size);
    if (! tree.isValid())
        return std::nullopt;
    Session s;
    s.uiState = tree["uiState"].toString();
    s.srcName = tree["srcName"].toString();
    s.srcBpm = static_cast<double> (tree["srcBpm"]);
    s.srcDemo = static_cast<bool> (tree["srcDemo"]);
    if (const auto* wav = tree["srcWav"].getBinaryData())
        s.srcWav = *wav;
    return s;
}
} // namespace

// Pins the whole blob a fresh processor saves: the type name, then the five properties in a fixed
// order with version first, then the child count. Each text is followed by its zero terminator.
TEST (SessionBlob, FreshProcessorBlobIsByteExact)
{
    auto p = makeStandalone();
    const auto bytes = bytesOf (stateOf (*p));

    std::vector<juce::uint8> expected;
    auto text = [&] (const char* s) { for (; *s != 0; ++s) expected.push_back (static_cast<juce::uint8> (*s)); expected.push_back (0); };
    auto raw = [&] (std::initializer_list<int> list) { for (auto b : list) expected.push_back (static_cast<juce::uint8> (b)); };

    text ("Tindle");
    raw ({ 1, 5 });                                // five properties
    text ("version"); raw ({ 1, 5, 1, 2, 0, 0, 0 });  // int 2
    text ("uiState"); raw ({ 1, 2, 5, 0 });           // empty text
    text ("srcName"); raw ({ 1, 2, 5, 0 });
    text ("srcBpm");  raw ({ 1, 9, 4, 0, 0, 0, 0, 0, 0, 0, 0 }); // double 0
    text ("srcDemo"); raw ({ 1, 1, 3 });              // false
    raw ({ 0 });                                   // no children

    EXPECT_EQ (bytes, expected);
    // These checks repeat the header separately so a mismatch there is reported on its own. The
    // ASSERT keeps the indexing below within the vector.
    ASSERT_GE (bytes.size(), 9u);
    EXPECT_EQ (std::string (bytes.begin(), bytes.begin() + 6), "Tindle");
    EXPECT_EQ (bytes[6], 0);
    EXPECT_EQ (bytes[7], 1);
    EXPECT_EQ (bytes[8], 5);
}

TEST (SessionBlob, SourceAudioAddsSixthPropertyWithBinaryMarker)
{
    auto p = makeStandalone();
    p->setSessionSource ("take", 120.0, false, juce::MemoryBlock ("abc", 3));
    const auto bytes = bytesOf (stateOf (*p));
    EXPECT_EQ (bytes[7], 1);
    EXPECT_EQ (bytes[8], 6);
    // srcWav is written last as the sixth property: its name and terminator, its marker bytes, the
    // three raw bytes, and then the zero child count.
    const std::vector<juce::uint8> tail { 's', 'r', 'c', 'W', 'a', 'v', 0, 1, 4, 8, 'a', 'b', 'c', 0 };
    ASSERT_GE (bytes.size(), tail.size());
    // Cast to long for the iterator arithmetic.
    EXPECT_TRUE (std::equal (tail.begin(), tail.end(), bytes.end() - static_cast<long> (tail.size())));
}

TEST (SessionBlob, DemoSourceSavesNoAudioEvenIfBytesWereStored)
{
    auto p = makeStandalone();
    p->setSessionSource ("Starter 1", 90.0, true, juce::MemoryBlock ("abc", 3));
    // The in-memory record keeps the bytes, yet the blob has only five properties, and a reload
    // gives a demo source with no audio.
    EXPECT_EQ (p->savedSession().srcWav.getSize(), 3u); // the record keeps what it was given
    const auto bytes = bytesOf (stateOf (*p));
    EXPECT_EQ (bytes[8], 5);

    auto q = makeStandalone();
    load (*q, stateOf (*p));
    EXPECT_TRUE (q->savedSession().srcDemo);
    EXPECT_EQ (q->savedSession().srcWav.getSize(), 0u);
    EXPECT_EQ (q->savedSession().srcName, "Starter 1");
}

TEST (SessionBlob, RoundTripKeepsAllFiveFieldsIncludingNonAscii)
{
    auto p = makeStandalone();
    const auto s = sampleSession();
    // First prove the values differ from the defaults, then that they survive.
    const Session defaults;
    ASSERT_NE (s.uiState, defaults.uiState);
    ASSERT_NE (s.srcName, defaults.srcName);
    ASSERT_NE (s.srcBpm, defaults.srcBpm);
    ASSERT_FALSE (s.srcWav == defaults.srcWav);

    p->setUiState (s.uiState);
    p->setSessionSource (s.srcName, s.srcBpm, s.srcDemo, s.srcWav);
    expectSessionEq (p->savedSession(), s);

    auto q = makeStandalone();
    load (*q, stateOf (*p));
    expectSessionEq (q->savedSession(), s);
    // Saving the reloaded processor must give the same bytes as the original's blob.
    EXPECT_TRUE (stateOf (*q) == stateOf (*p));

    // Demo flag true round-trips too.
    p->setSessionSource (s.srcName, 0.5, true, {});
    load (*q, stateOf (*p));
    EXPECT_TRUE (q->savedSession().srcDemo);
    EXPECT_EQ (q->savedSession().srcBpm, 0.5);
}

TEST (SessionBlob, OnlySrcNameResetsTheOtherFields)
{
    auto p = makeStandalone();
    const auto s = sampleSession();
    p->setUiState (s.uiState);
    p->setSessionSource (s.srcName, s.srcBpm, true, s.srcWav);

    juce::ValueTree tree ("Tindle");
    tree.setProperty ("srcName", "only", nullptr);
    // A tree with only srcName and no version property still loads. Loading replaces the whole
    // session, so every field the tree lacks returns to the Session default instead of keeping its
    // earlier value.
    load (*p, treeBlob (tree));

    Session expected;
    expected.srcName = "only";
    expectSessionEq (p->savedSession(), expected);
}

namespace
{
/** Another plug-in's state, as a host that mixes up its chunks would hand it over. */
std::vector<juce::uint8> anotherPluginsTree()
{
    // The property names overlap ours, but the root type differs, so the blob must be refused as a
    // whole.
    juce::ValueTree tree ("SomeOtherPlugin");
    tree.setProperty ("uiState", "{}", nullptr);
    tree.setProperty ("srcBpm", 140.0, nullptr);
    tree.appendChild (juce::ValueTree ("Child"), nullptr);
    return bytesOf (treeBlob (tree));
}

// Appends the text and its zero terminator. It takes and returns the vector by value so calls can
// nest.
std::vector<juce::uint8> text (std::vector<juce::uint8> v, const char* s)
{
    for (; *s != 0; ++s)
        v.push_back (static_cast<juce::uint8> (*s));
    v.push_back (0);
    return v;
}

// A braced list cannot be the right operand of a binary operator, so the cases below spell out
// std::initializer_list<int> to chain bytes with this.
std::vector<juce::uint8> operator+ (std::vector<juce::uint8> a, std::initializer_list<int> b)
{
    for (auto x : b)
        a.push_back (static_cast<juce::uint8> (x));
    return a;
}
} // namespace

struct UnchangedCase
{
    const char* name;
    std::vector<juce::uint8> bytes;
};

class UnchangedTest : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P (UnchangedTest, BlobThatIsNotATreeChangesNothing)
{
    const auto& c = GetParam();
    auto p = makeStandalone();
    const auto s = sampleSession();
    p->setUiState (s.uiState);
    p->setSessionSource (s.srcName, s.srcBpm, s.srcDemo, s.srcWav);

    // The raw pointer and size go in directly, so the empty case passes a possibly null data()
    // with size 0.
    p->setStateInformation (c.bytes.data(), static_cast<int> (c.bytes.size()));
    expectSessionEq (p->savedSession(), s, c.name);
}

// The names say what each blob is: nothing, zeros, a zero before the text, another plug-in's tree,
// a type name with nothing after it, or a Tindle header followed by a count, a length or a size
// the bytes do not support.
INSTANTIATE_TEST_SUITE_P (NotTrees, UnchangedTest, ::testing::Values (
    UnchangedCase { "empty", {} },
    UnchangedCase { "oneZero", { 0 } },
    UnchangedCase { "zeroFilled", std::vector<juce::uint8> (4096, 0) },
    UnchangedCase { "zeroThenText", { 0, 'T', 'i', 'n' } },
    UnchangedCase { "anotherPluginsTree", anotherPluginsTree() },
    UnchangedCase { "typeOnly", text ({}, "Tindle") },
    UnchangedCase { "negativePropertyCount", text ({}, "Tindle") + std::initializer_list<int> { 0x81, 3 } },
    UnchangedCase { "fewerPropertiesThanDeclared", text (text ({}, "Tindle") + std::initializer_list<int> { 1, 2 }, "srcName") + std::initializer_list<int> { 1, 3, 5, 'a', 0 } },
    UnchangedCase { "textPastTheEnd", text (text ({}, "Tindle") + std::initializer_list<int> { 1, 1 }, "uiState") + std::initializer_list<int> { 2, 0x10, 0x27, 5, 'a', 'b' } },
    UnchangedCase { "intSizedAsDouble", text (text ({}, "Tindle") + std::initializer_list<int> { 1, 1 }, "srcBpm") + std::initializer_list<int> { 1, 9, 1, 7, 0, 0, 0, 0, 0, 0, 0 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SessionBlob, NullOrNegativeSizeChangesNothing)
{
    auto p = makeStandalone();
    p->setUiState ("kept");
    // Null data with a positive size and a negative size must both be ignored; uiState keeps its
    // value.
    p->setStateInformation (nullptr, 10);
    const char data[] = "Tindle";
    p->setStateInformation (data, -5);
    EXPECT_EQ (p->savedSession().uiState, "kept");
}

// One tree holding values of other types than the session uses, with the values the reader must
// produce from them.
struct ConversionCase
{
    const char* name;
    juce::var uiState, srcBpm, srcDemo, srcWav;
    const char* expectedUiState;
    double expectedBpm;
    bool expectedDemo;
    size_t expectedWavSize;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P (ConversionTest, DifferentlyTypedPropertiesConvertLikeTheFramework)
{
    const auto& c = GetParam();
    juce::ValueTree tree ("Tindle");
    tree.setProperty ("uiState", c.uiState, nullptr);
    tree.setProperty ("srcBpm", c.srcBpm, nullptr);
    tree.setProperty ("srcDemo", c.srcDemo, nullptr);
    tree.setProperty ("srcWav", c.srcWav, nullptr);
    const auto blob = treeBlob (tree);

    auto p = makeStandalone();
    load (*p, blob);
    const auto s = p->savedSession();
    EXPECT_EQ (s.uiState, c.expectedUiState) << c.name;
    EXPECT_EQ (s.srcBpm, c.expectedBpm) << c.name;
    EXPECT_EQ (s.srcDemo, c.expectedDemo) << c.name;
    EXPECT_EQ (s.srcWav.getSize(), c.expectedWavSize) << c.name;

    // The same blob is also read through the framework, and the two readings must agree field by
    // field.
    const auto reference = frameworkRead (blob.getData(), blob.getSize());
    ASSERT_TRUE (reference.has_value());
    expectSessionEq (s, *reference, c.name);
}

// Expected conversions: the text "120.5" gives 120.5 and "1" gives true. A non-binary srcWav gives
// no audio. The int64 1 << 40 becomes the text "1099511627776". An array in uiState becomes
// "[Array]", while an empty array gives tempo 0.0 and demo true.
INSTANTIATE_TEST_SUITE_P (Conversions, ConversionTest, ::testing::Values (
    ConversionCase { "textNumbers", juce::var ("x"), juce::var ("120.5"), juce::var ("1"), juce::var ("notBinary"), "x", 120.5, true, 0 },
    ConversionCase { "ints", juce::var (7), juce::var (98), juce::var (0), juce::var (5), "7", 98.0, false, 0 },
    ConversionCase { "int64", juce::var ((juce::int64) 1 << 40), juce::var ((juce::int64) 3), juce::var ((juce::int64) 2), juce::var(), "1099511627776", 3.0, true, 0 },
    ConversionCase { "binaryText", juce::var (juce::MemoryBlock ("hi", 2)), juce::var (true), juce::var (true), juce::var (juce::MemoryBlock ("w", 1)), "2.nkF", 1.0, true, 1 }, // MemoryBlock::toBase64Encoding
    ConversionCase { "arrays", juce::var (juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }), juce::var (juce::Array<juce::var> {}), juce::var (juce::Array<juce::var> {}), juce::var (juce::Array<juce::var> { 1 }), "[Array]", 0.0, true, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SessionBlob, EveryCutShortBlobChangesNothing)
{
    auto p = makeStandalone();
    const auto s = sampleSession();
    p->setUiState (s.uiState);
    p->setSessionSource (s.srcName, s.srcBpm, s.srcDemo, s.srcWav);
    const auto blob = stateOf (*p);
    const auto* data = static_cast<const juce::uint8*> (blob.getData());

    // Every property needs all its bytes; only the final child count (always 0) may be missing.
    for (size_t length = 0; length + 1 < blob.getSize(); ++length)
        EXPECT_FALSE (TindleProcessor::readStateBlob (data, length).has_value()) << length;
    // Only the last byte, the child count, may be missing. Both size - 1 and the full size must
    // give the sample session.
    for (auto length : { blob.getSize() - 1, blob.getSize() })
    {
        const auto ours = TindleProcessor::readStateBlob (data, length);
        ASSERT_TRUE (ours.has_value()) << length;
        expectSessionEq (*ours, s, "length " + std::to_string (length));
    }
}

TEST (SessionBlob, DuplicateEmptyNamedAndUnknownPropertiesMatchTheFramework)
{
    std::vector<std::vector<juce::uint8>> blobs;
    auto text = [] (std::vector<juce::uint8>& v, const char* s) { for (; *s != 0; ++s) v.push_back (static_cast<juce::uint8> (*s)); v.push_back (0); };

    { // "srcName" twice: the later value wins
        std::vector<juce::uint8> v; text (v, "Tindle"); v.insert (v.end(), { 1, 2 });
        text (v, "srcName"); v.insert (v.end(), { 1, 3, 5, 'a', 0 });
        text (v, "srcName"); v.insert (v.end(), { 1, 3, 5, 'b', 0 });
        blobs.push_back (v);
    }
    { // an empty name: no value is read for it, the next bytes are the next name
        std::vector<juce::uint8> v; text (v, "Tindle"); v.insert (v.end(), { 1, 2, 0 });
        text (v, "srcBpm"); v.insert (v.end(), { 1, 5, 1, 7, 0, 0, 0 });
        blobs.push_back (v);
    }
    { // an unknown marker skips its bytes
        std::vector<juce::uint8> v; text (v, "Tindle"); v.insert (v.end(), { 1, 2 });
        text (v, "uiState"); v.insert (v.end(), { 1, 4, 42, 1, 2, 3 });
        text (v, "srcName"); v.insert (v.end(), { 1, 3, 5, 'z', 0 });
        blobs.push_back (v);
    }

    // For each blob, the session reader and the framework reader must both accept it and agree.
    for (size_t i = 0; i < blobs.size(); ++i)
    {
        const auto ours = TindleProcessor::readStateBlob (blobs[i].data(), blobs[i].size());
        const auto reference = frameworkRead (blobs[i].data(), blobs[i].size());
        ASSERT_TRUE (ours.has_value()) << i;
        ASSERT_TRUE (reference.has_value()) << i;
        expectSessionEq (*ours, *reference, "blob " + std::to_string (i));
    }
}

struct HostileCase
{
    const char* name;
    std::vector<juce::uint8> bytes;
    // A whole tree loads and resets uiState to empty; any other blob leaves it unchanged.
    bool whole; // a whole Tindle tree (it loads); otherwise damage that changes nothing
};

class HostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P (HostileTest, CountsTheFrameworkWouldTrustAreBounded)
{
    // These make juce::ValueTree::readFromStream reserve gigabytes or recurse without limit;
    // the session reader must finish quickly: with the defaults for a whole tree whose children
    // it never reads, and with nothing changed for the rest.
    const auto& c = GetParam();
    auto p = makeStandalone();
    p->setUiState ("before");
    p->setStateInformation (c.bytes.data(), static_cast<int> (c.bytes.size()));
    // A whole tree loads with defaults, so uiState becomes empty; any other blob leaves "before".
    EXPECT_EQ (p->savedSession().uiState, c.whole ? "" : "before") << c.name;
}

namespace
{
std::vector<juce::uint8> header (int numProps)
{
    // The type "Tindle" and its terminator, then the byte 4, then numProps in four bytes, low byte
    // first: 0x7fffffff is written as ff ff ff 7f.
    std::vector<juce::uint8> v { 'T', 'i', 'n', 'd', 'l', 'e', 0, 4 };
    for (int i = 0; i < 4; ++i)
        v.push_back (static_cast<juce::uint8> (numProps >> (8 * i)));
    return v;
}

std::vector<juce::uint8> deepArrays (int depth)
{
    // One property named "u" whose value nests arrays depth deep; 400000 levels take 5 bytes each,
    // about 2 MB.
    auto v = header (1);
    v.insert (v.end(), { 'u', 0 });
    for (int i = 0; i < depth; ++i)
        v.insert (v.end(), { 1, 1, 7, 1, 1 }); // value size 1, marker array, count 1
    return v;
}

std::vector<juce::uint8> deepChildren (int depth)
{
    std::vector<juce::uint8> v;
    // The root type is "C", not "Tindle", and each level holds one more child: 400000 levels,
    // 2,000,000 bytes.
    for (int i = 0; i < depth; ++i)
        v.insert (v.end(), { 'C', 0, 0, 1, 1 }); // type "C", no properties, one child
    return v;
}
} // namespace

// hugeChildCount has zero properties, so its tree is whole and loads; the claimed child count of
// 0x7fffffff is never acted on. In every other case a count or size says far more than the bytes
// hold.
INSTANTIATE_TEST_SUITE_P (Hostile, HostileTest, ::testing::Values (
    HostileCase { "hugeChildCount", [] { auto v = header (0); v.insert (v.end(), { 4, 0xff, 0xff, 0xff, 0x7f }); return v; }(), true },
    HostileCase { "hugeArrayCount", [] { auto v = header (1); v.insert (v.end(), { 'a', 0, 1, 1, 7, 4, 0xff, 0xff, 0xff, 0x7f }); return v; }(), false },
    HostileCase { "hugeBinarySize", [] { auto v = header (1); v.insert (v.end(), { 's', 'r', 'c', 'W', 'a', 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 1, 2, 3 }); return v; }(), false },
    HostileCase { "hugeStringSize", [] { auto v = header (1); v.insert (v.end(), { 'u', 'i', 'S', 't', 'a', 't', 'e', 0, 4, 0xff, 0xff, 0xff, 0x7f, 5, 'x' }); return v; }(), false },
    HostileCase { "hugePropertyCount", header (0x7fffffff), false },
    HostileCase { "deepArrays", deepArrays (400000), false },
    HostileCase { "deepChildren", deepChildren (400000), false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SessionBlob, AudioLongerThanTheBlobIsNotLoaded)
{
    auto v = header (1);
    v.insert (v.end(), { 's', 'r', 'c', 'W', 'a', 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 1, 2, 3 });
    // The size field claims 0x7fffffff bytes of audio, but only three follow, so the whole blob is
    // refused.
    EXPECT_FALSE (TindleProcessor::readStateBlob (v.data(), v.size()).has_value());
}

TEST (SessionBlob, RandomMutationsNeverCrashAndStayStable)
{
    // Mutated real blobs: whatever loads must save and reload to the same session (minus the
    // audio of a demo source, which is never saved).
    auto p = makeStandalone();
    const auto s = sampleSession();
    p->setUiState (s.uiState);
    p->setSessionSource (s.srcName, s.srcBpm, s.srcDemo, s.srcWav);
    const auto blob = bytesOf (stateOf (*p));

    // The fixed seed makes all 3000 rounds the same on every run.
    std::mt19937 rng (1234);
    for (int round = 0; round < 3000; ++round)
    {
        auto mutated = blob;
        // Each round changes 1 to 4 random bytes and then cuts the blob to a random length.
        const auto edits = 1 + rng() % 4;
        for (unsigned e = 0; e < edits; ++e)
            mutated[rng() % mutated.size()] = static_cast<juce::uint8> (rng());
        // rng() % (size + 1) gives any length from 0 to the full size, including an empty blob.
        mutated.resize (rng() % (mutated.size() + 1));

        auto q = makeStandalone();
        q->setStateInformation (mutated.data(), static_cast<int> (mutated.size()));
        // A blob that fails to load leaves the new processor's defaults, which must also survive a
        // save and reload.
        auto expected = q->savedSession();
        if (expected.srcDemo)
            expected.srcWav.reset(); // a demo source saves no audio
        load (*q, stateOf (*q));
        expectSessionEq (q->savedSession(), expected, "round " + std::to_string (round));
    }
}

TEST (Session, SettersReplaceFieldsUnderTheLock)
{
    auto p = makeStandalone();
    // A new processor starts with the default Session.
    expectSessionEq (p->savedSession(), Session {});
    p->setUiState ("{\"a\":1}");
    p->setSessionSource ("name", 88.0, false, juce::MemoryBlock ("xyz", 3));
    auto s = p->savedSession();
    EXPECT_EQ (s.uiState, "{\"a\":1}");
    EXPECT_EQ (s.srcName, "name");
    EXPECT_EQ (s.srcBpm, 88.0);
    EXPECT_FALSE (s.srcDemo);
    EXPECT_EQ (s.srcWav.getSize(), 3u);

    p->setSessionSource ("demo", 100.0, true, {});
    s = p->savedSession();
    // The two setters each replace only their own fields.
    EXPECT_EQ (s.uiState, "{\"a\":1}"); // untouched by the source report
    EXPECT_EQ (s.srcName, "demo");
    EXPECT_TRUE (s.srcDemo);
    EXPECT_EQ (s.srcWav.getSize(), 0u);

    p->setUiState ({});
    // An empty uiState is kept as empty text.
    EXPECT_TRUE (p->savedSession().uiState.isEmpty());
}

TEST (Session, StateBlobOfAPlainSessionEqualsTheFrameworkTree)
{
    const auto s = sampleSession();
    juce::ValueTree tree ("Tindle");
    tree.setProperty ("version", 2, nullptr);
    tree.setProperty ("uiState", s.uiState, nullptr);
    tree.setProperty ("srcName", s.srcName, nullptr);
    tree.setProperty ("srcBpm", s.srcBpm, nullptr);
    tree.setProperty ("srcDemo", s.srcDemo, nullptr);
    tree.setProperty ("srcWav", s.srcWav, nullptr);
    // The tree's properties are set in the order the blob writes them, because the blobs are
    // compared byte for byte.
    EXPECT_TRUE (TindleProcessor::writeStateBlob (s) == treeBlob (tree));
}
