// The plug-in state blob: the framework's binary value-tree stream of one tree typed
// "Tindle" holding the session record. Plain functions; any thread; no locks.
//
// A blob is read only when it is whole: typed "Tindle", with every declared property and value
// present. Anything else (another plug-in's state, a cut or damaged chunk) changes nothing.
//
// Writing uses juce::ValueTree::writeToStream. Reading mirrors juce::ValueTree::readFromStream
// and juce::var::readFromStream read for read (same stream calls, same conversions), because
// the framework's reader trusts the counts it finds: a hostile blob could make it reserve
// gigabytes for children or array elements, or nest arrays and trees deep enough to overflow
// the stack. Here every allocation is bounded by the bytes actually present, nested arrays are
// skipped iteratively (as top-level values they only ever convert to "[Array]", 0 and true), and
// children are not read at all (they cannot change the session).
#include "PluginProcessor.h"

#include <vector>

namespace
{
const juce::Identifier typeId ("Tindle");
const juce::Identifier versionId ("version");
const juce::Identifier uiStateId ("uiState");
const juce::Identifier srcNameId ("srcName");
const juce::Identifier srcBpmId ("srcBpm");
const juce::Identifier srcDemoId ("srcDemo");
const juce::Identifier srcWavId ("srcWav");

// The framework's var stream markers (juce_Variant.cpp).
enum VarMarker : char
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

juce::int64 remainingBytes (juce::MemoryInputStream& input)
{
    return input.getTotalLength() - input.getPosition();
}

/** Consumes the elements of an array whose count was just read, including nested arrays, with
    an explicit stack. Reads exactly what var::readFromStream would; once the input is exhausted
    every further read yields nothing, so the walk stops there. */
void skipArrayElements (juce::MemoryInputStream& input, int count)
{
    std::vector<int> pending;
    if (count > 0)
        pending.push_back (count);

    while (! pending.empty())
    {
        if (input.isExhausted())
            return;

        if (--pending.back() == 0)
            pending.pop_back();

        const auto numBytes = input.readCompressedInt();
        if (numBytes <= 0)
            continue;

        switch (input.readByte())
        {
            case markerInt:       input.readInt(); break;
            case markerInt64:     input.readInt64(); break;
            case markerDouble:    input.readDouble(); break;
            case markerBoolTrue:
            case markerBoolFalse: break;
            case markerArray:
            {
                const auto nested = input.readCompressedInt();
                if (nested > 0)
                    pending.push_back (nested);
                break;
            }
            case markerString:
            case markerBinary:
            default:
                input.skipNextBytes (numBytes - 1);
                break;
        }
    }
}

/** readCompressedInt, or nothing when the stream ends inside the number. */
std::optional<int> readWholeCompressedInt (juce::MemoryInputStream& input)
{
    if (input.isExhausted())
        return std::nullopt;
    const auto first = static_cast<const juce::uint8*> (input.getData())[input.getPosition()];
    if (remainingBytes (input) < 1 + (first & 0x7f))
        return std::nullopt;
    return input.readCompressedInt();
}

/** readString, or nothing when the stream ends before the text's terminating zero. */
std::optional<juce::String> readWholeString (juce::MemoryInputStream& input)
{
    if (input.isExhausted())
        return std::nullopt;
    auto text = input.readString();
    const auto position = input.getPosition();
    if (position == 0 || static_cast<const char*> (input.getData())[position - 1] != 0)
        return std::nullopt;
    return text;
}

/** The value after its size: var::readFromStream's switch, reading no more than the size. */
juce::var readValuePayload (juce::MemoryInputStream& input, int numBytes)
{
    switch (input.readByte())
    {
        case markerInt:       return input.readInt();
        case markerInt64:     return input.readInt64();
        case markerBoolTrue:  return true;
        case markerBoolFalse: return false;
        case markerDouble:    return input.readDouble();

        case markerString:
        {
            juce::MemoryOutputStream text;
            text.writeFromInputStream (input, numBytes - 1); // bounded by the bytes present
            return text.toUTF8();
        }

        case markerBinary:
        {
            // The size was checked against the bytes present, so this never allocates more.
            juce::MemoryBlock bytes (static_cast<size_t> (numBytes - 1));
            if (numBytes > 1)
                bytes.setSize (static_cast<size_t> (input.read (bytes.getData(), numBytes - 1)));
            return bytes;
        }

        case markerArray:
            skipArrayElements (input, input.readCompressedInt());
            return juce::Array<juce::var>(); // converts like any array: "[Array]", 0, true

        default:
            input.skipNextBytes (numBytes - 1);
            return {};
    }
}

/** var::readFromStream with allocations bounded by the input. A value's size counts its marker
    and its payload; a value that runs past the end of the blob, or whose payload is not exactly
    that size, is damage and gives nothing. */
std::optional<juce::var> readValue (juce::MemoryInputStream& input)
{
    const auto size = readWholeCompressedInt (input);
    if (! size.has_value())
        return std::nullopt;

    const auto numBytes = *size;
    if (numBytes <= 0)
        return juce::var();
    if (numBytes > remainingBytes (input))
        return std::nullopt;

    const auto end = input.getPosition() + numBytes;
    auto value = readValuePayload (input, numBytes);
    if (input.getPosition() != end)
        return std::nullopt;
    return value;
}
} // namespace

juce::MemoryBlock TindleProcessor::writeStateBlob (const SavedSession& s)
{
    juce::ValueTree tree (typeId);
    tree.setProperty (versionId, 2, nullptr);
    tree.setProperty (uiStateId, s.uiState, nullptr);
    tree.setProperty (srcNameId, s.srcName, nullptr);
    tree.setProperty (srcBpmId, s.srcBpm, nullptr);
    tree.setProperty (srcDemoId, s.srcDemo, nullptr);
    if (! s.srcDemo && s.srcWav.getSize() > 0)
        tree.setProperty (srcWavId, s.srcWav, nullptr);

    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        out.preallocate (s.srcWav.getSize() + static_cast<size_t> (s.uiState.getNumBytesAsUTF8() + s.srcName.getNumBytesAsUTF8()) + 128);
        tree.writeToStream (out);
    } // the stream trims the block to exactly the bytes written
    return blob;
}

std::optional<TindleProcessor::SavedSession> TindleProcessor::readStateBlob (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0)
        return std::nullopt;

    juce::MemoryInputStream input (data, sizeInBytes, false);

    // Only a whole Tindle tree replaces the session: an empty or zero-filled blob, another
    // plug-in's tree, or a blob cut short in a host's project would otherwise lose it.
    if (readWholeString (input) != std::optional<juce::String> (typeId.toString()))
        return std::nullopt;

    juce::NamedValueSet properties;
    const auto numProps = readWholeCompressedInt (input);
    if (! numProps.has_value() || *numProps < 0)
        return std::nullopt;

    for (int i = 0; i < *numProps; ++i)
    {
        const auto name = readWholeString (input);
        if (! name.has_value())
            return std::nullopt;
        if (name->isEmpty())
            continue; // the framework reads no value for an empty name either

        auto value = readValue (input);
        if (! value.has_value())
            return std::nullopt;
        properties.set (juce::Identifier (*name), std::move (*value));
    }

    SavedSession loaded;
    loaded.uiState = properties[uiStateId].toString();
    loaded.srcName = properties[srcNameId].toString();
    loaded.srcBpm = static_cast<double> (properties[srcBpmId]);
    loaded.srcDemo = static_cast<bool> (properties[srcDemoId]);
    if (const auto* wav = properties[srcWavId].getBinaryData())
        loaded.srcWav = *wav;
    return loaded;
}
