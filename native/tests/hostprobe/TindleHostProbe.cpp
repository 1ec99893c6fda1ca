// The host probe: linked into test-only copies of the VST3 and LV2 plug-ins (the shipped shared
// code and JUCE wrappers, plus this translation unit), so tests/hosts/ can watch the processor
// inside real hosts (jalv, Ardour). Never installed; without TINDLE_PROBE_DIR it only counts.
//
// The link wraps three functions of the shared code (-Wl,--wrap, see HostProbe.cmake):
//   createPluginFilter   the host gets a ProbedProcessor, a TindleProcessor that reports itself;
//   bridgeEventScript    every event the editor sends its page is seen (the status record);
//   dispatchPageMessage  every message the page sends is seen ("ready", "sourceAudio", ...).
// And it replaces operator new/delete for the module (-Wl,-Bsymbolic binds the module's own
// calls to them): after a thread's first block, every allocation the plug-in's code makes on it
// is counted (the wrapper's code around processBlock included), unless that thread also makes
// the host's preparation, state or editor calls (a host's main thread that ran a block).
//
// Protocol, files in $TINDLE_PROBE_DIR, written by a probe thread every 40 ms:
//   instance-<n>.json  one per processor, n counting from 1 in creation order (again from 1
//     when the host unloads and reloads the module):
//     {"instance","pid","alive","nowMs","createdMs","firstBlockMs","lastBlockMs","blocks",
//      "prepareCalls","sampleRate","blockSize","hostBpm","capturing","captureWritePos",
//      "captureSampleRate","audioAllocations","blockAllocations","firstAllocation","editors",
//      "editorOpenedMs","directOutputOpen","commandsDone","feeding","wrapper",
//      "session":{"uiState","srcName","srcBpm","srcDemo","srcWavBytes"}}
//     and {"instance","alive":false,"nowMs"} once the processor is deleted.
//   page.json  {"statusRecords","restores","firstReadyMs","pageMessages":[type...],"lastStatus"}
//   command-<n>  one line, consumed (renamed away) and run for instance n:
//     startCapture | stopCapture | dumpState PATH | dumpCapture PATH
//     | inject UI.json SOURCE.wav NAME BPM   (what the page reports after a load)
//     | prepare RATE BLOCK                   (prepareToPlay again, as a host may)
//     | setState PATH                        (a state chunk from a file, as a host loads one)
//     | silence | resume   the wrapper stops / starts calling processBlock (a host gone quiet)
//     | feed PATH   the track's input becomes this audio (raw interleaved stereo 32-bit floats)
//                   for as long as it lasts, for a host that cannot play a file into the track
#include "PluginProcessor.h"
#include "BridgeDispatcher.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <execinfo.h>
#include <mutex>
#include <new>
#include <thread>
#include <unistd.h>
#include <vector>

//==============================================================================
// Allocation counting (the module's own operator new).
namespace
{
thread_local bool countThisThread = false;
thread_local bool hostMainThread = false; // has prepared, saved, loaded or opened an editor
thread_local bool insideBlock = false;
thread_local int suspendCount = 0;
std::atomic<long> audioAllocations { 0 }; // on a thread that has processed blocks
std::atomic<long> blockAllocations { 0 }; // inside processBlock itself

// Where the first counted allocation came from (raw return addresses, symbolised later).
constexpr int traceDepth = 24;
void* firstTrace[traceDepth];
std::atomic<int> firstTraceSize { -1 };
thread_local bool tracing = false;

void count()
{
    if (! countThisThread || suspendCount != 0 || tracing)
        return;
    if (insideBlock)
        blockAllocations.fetch_add (1, std::memory_order_relaxed);
    if (audioAllocations.fetch_add (1, std::memory_order_relaxed) == 0)
    {
        tracing = true;
        firstTraceSize.store (backtrace (firstTrace, traceDepth));
        tracing = false;
    }
}

void* allocate (std::size_t size)
{
    count();
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    count();
    const auto a = static_cast<std::size_t> (alignment);
    if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

/** Preparation, state and editor calls allocate, on whichever thread the host makes them. A
    thread that makes them is the host's main thread, even when the host also ran a block on it
    (Ardour does while it sets a session up): it is not counted from then on. */
struct NotCounted
{
    NotCounted()
    {
        ++suspendCount;
        hostMainThread = true;
        countThisThread = false;
    }
    ~NotCounted() { --suspendCount; }
};
} // namespace

#include "../ReplacedAllocation.h"

//==============================================================================
namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

class ProbedProcessor;

/** What the editors and pages of this module did, shared by all instances. */
struct PageLog
{
    std::mutex lock;
    int statusRecords = 0;
    int restores = 0;
    juce::String lastStatus = "null";
    juce::StringArray pageMessages;
    double firstReadyMs = 0.0;
};

PageLog& pageLog()
{
    static PageLog log;
    return log;
}

class ProbedProcessor : public TindleProcessor
{
public:
    explicit ProbedProcessor (int n) : instance (n) {}

    void prepareToPlay (double sampleRate, int blockSize) override
    {
        const NotCounted notCounted;
        TindleProcessor::prepareToPlay (sampleRate, blockSize);
        preparedBlockSize.store (blockSize);
        prepareCalls.fetch_add (1);
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        countThisThread = ! hostMainThread; // from here on, this audio thread's allocations in the module count
        if (blocks.fetch_add (1) == 0)
            firstBlockMs.store (nowMs());
        insideBlock = true;
        playFeed (buffer);
        TindleProcessor::processBlock (buffer, midi);
        insideBlock = false;
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        const NotCounted notCounted;
        TindleProcessor::getStateInformation (destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        const NotCounted notCounted;
        TindleProcessor::setStateInformation (data, sizeInBytes);
    }

    juce::AudioProcessorEditor* createEditor() override
    {
        const NotCounted notCounted;
        editors.fetch_add (1);
        editorOpenedMs.store (nowMs());
        return TindleProcessor::createEditor();
    }

    /** Probe thread: from the next block on, the track's input is this audio (interleaved
        stereo) instead of what the host delivers, until it has all played. */
    bool startFeed (std::vector<float> interleaved)
    {
        if (feedFrames.load() != 0)
            return false; // the audio thread still reads the last one
        feed = std::move (interleaved);
        feedPos.store (0);
        feedFrames.store (feed.size() / 2);
        return true;
    }

    bool isFeeding() const { return feedFrames.load() != 0; }

    const int instance;
    const double createdMs = nowMs();
    std::atomic<long> blocks { 0 };
    std::atomic<double> firstBlockMs { 0.0 };
    std::atomic<int> prepareCalls { 0 }, preparedBlockSize { 0 }, editors { 0 }, commandsDone { 0 };
    std::atomic<double> editorOpenedMs { 0.0 };

private:
    /** Audio thread: overwrites the block's channels with the next frames of the feed. */
    void playFeed (juce::AudioBuffer<float>& buffer)
    {
        const auto frames = feedFrames.load();
        if (frames == 0)
            return;
        const auto pos = feedPos.load();
        const auto n = std::min<size_t> (frames - pos, static_cast<size_t> (buffer.getNumSamples()));
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* out = buffer.getWritePointer (c);
            for (size_t i = 0; i < n; ++i)
                out[i] = feed[(pos + i) * 2 + static_cast<size_t> (std::min (c, 1))];
        }
        if (pos + n >= frames)
            feedFrames.store (0);
        else
            feedPos.store (pos + n);
    }

    std::vector<float> feed;
    std::atomic<size_t> feedPos { 0 }, feedFrames { 0 };
};

/** The live instances and the thread that reports them. */
class Probe
{
public:
    static Probe& get()
    {
        static Probe probe;
        return probe;
    }

    int add (ProbedProcessor* p)
    {
        const std::lock_guard<std::mutex> guard (lock);
        live.push_back (p);
        ensureThread();
        return p->instance;
    }

    void remove (ProbedProcessor* p)
    {
        const std::lock_guard<std::mutex> guard (lock);
        live.erase (std::remove (live.begin(), live.end(), p), live.end());
        if (dir != juce::File())
            writeGone (p->instance);
    }

    int nextInstance() { return ++created; }

    ~Probe()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

private:
    Probe()
    {
        if (const auto* path = std::getenv ("TINDLE_PROBE_DIR"); path != nullptr && *path != 0)
            dir = juce::File (juce::String::fromUTF8 (path));
    }

    void ensureThread()
    {
        if (dir == juce::File() || thread.joinable())
            return;
        dir.createDirectory();
        thread = std::thread ([this] {
            while (! stopping)
            {
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    for (auto* p : live)
                    {
                        runCommand (*p);
                        writeInstance (*p);
                    }
                    writePage();
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (40));
            }
        });
    }

    static void writeAtomically (const juce::File& file, const juce::String& text)
    {
        const auto tmp = file.getSiblingFile (file.getFileName() + ".tmp");
        tmp.replaceWithText (text);
        tmp.moveFileTo (file);
    }

    void writeGone (int instance) const
    {
        writeAtomically (dir.getChildFile ("instance-" + juce::String (instance) + ".json"),
                         "{\"instance\":" + juce::String (instance) + ",\"alive\":false,\"nowMs\":" + juce::String (nowMs()) + "}");
    }

    void writeInstance (ProbedProcessor& p) const
    {
        const auto session = p.savedSession();
        auto* s = new juce::DynamicObject();
        s->setProperty ("uiState", session.uiState);
        s->setProperty ("srcName", session.srcName);
        s->setProperty ("srcBpm", session.srcBpm);
        s->setProperty ("srcDemo", session.srcDemo);
        s->setProperty ("srcWavBytes", static_cast<juce::int64> (session.srcWav.getSize()));

        auto* o = new juce::DynamicObject();
        o->setProperty ("instance", p.instance);
        o->setProperty ("pid", static_cast<int> (getpid()));
        o->setProperty ("alive", true);
        o->setProperty ("nowMs", nowMs());
        o->setProperty ("createdMs", p.createdMs);
        o->setProperty ("firstBlockMs", p.firstBlockMs.load());
        o->setProperty ("lastBlockMs", p.lastBlockMs.load());
        o->setProperty ("blocks", static_cast<juce::int64> (p.blocks.load()));
        o->setProperty ("prepareCalls", p.prepareCalls.load());
        o->setProperty ("sampleRate", p.hostSampleRate);
        o->setProperty ("blockSize", p.preparedBlockSize.load());
        o->setProperty ("hostBpm", p.hostBpm.load());
        o->setProperty ("capturing", p.capturing.load());
        o->setProperty ("captureWritePos", static_cast<juce::int64> (p.captureWritePos.load()));
        o->setProperty ("captureSampleRate", p.captureSampleRate);
        o->setProperty ("audioAllocations", static_cast<juce::int64> (audioAllocations.load()));
        o->setProperty ("blockAllocations", static_cast<juce::int64> (blockAllocations.load()));
        o->setProperty ("firstAllocation", firstAllocationTrace());
        o->setProperty ("editors", p.editors.load());
        o->setProperty ("editorOpenedMs", p.editorOpenedMs.load());
        o->setProperty ("directOutputOpen", p.directDevice != nullptr);
        o->setProperty ("commandsDone", p.commandsDone.load());
        o->setProperty ("feeding", p.isFeeding());
        o->setProperty ("wrapper", juce::String (juce::AudioProcessor::getWrapperTypeDescription (p.wrapperType)));
        o->setProperty ("session", juce::var (s));
        writeAtomically (dir.getChildFile ("instance-" + juce::String (p.instance) + ".json"),
                         juce::JSON::toString (juce::var (o), true));
    }

    static juce::String firstAllocationTrace()
    {
        const auto size = firstTraceSize.load();
        if (size <= 0)
            return {};
        juce::StringArray lines;
        if (auto** symbols = backtrace_symbols (firstTrace, size))
        {
            for (int i = 0; i < size; ++i)
                lines.add (symbols[i]);
            std::free (symbols);
        }
        return lines.joinIntoString ("\n");
    }

    void writePage() const
    {
        auto& log = pageLog();
        const std::lock_guard<std::mutex> guard (log.lock);
        juce::Array<juce::var> messages;
        for (const auto& m : log.pageMessages)
            messages.add (m);
        writeAtomically (dir.getChildFile ("page.json"),
                         "{\"statusRecords\":" + juce::String (log.statusRecords)
                             + ",\"restores\":" + juce::String (log.restores)
                             + ",\"firstReadyMs\":" + juce::String (log.firstReadyMs)
                             + ",\"pageMessages\":" + juce::JSON::toString (messages, true)
                             + ",\"lastStatus\":" + log.lastStatus + "}");
    }

    void runCommand (ProbedProcessor& p) const
    {
        const auto file = dir.getChildFile ("command-" + juce::String (p.instance));
        if (! file.existsAsFile())
            return;
        const auto taken = file.getSiblingFile (file.getFileName() + ".taken");
        if (! file.moveFileTo (taken))
            return;
        const auto words = juce::StringArray::fromTokens (taken.loadFileAsString().trim(), " ", "");
        taken.deleteFile();
        const auto verb = words[0];

        if (verb == "startCapture")
            p.startCapture();
        else if (verb == "stopCapture")
            p.stopCapture();
        else if (verb == "dumpState")
        {
            juce::MemoryBlock blob;
            p.getStateInformation (blob);
            const juce::File out (words[1]);
            out.getSiblingFile (out.getFileName() + ".tmp").replaceWithData (blob.getData(), blob.getSize());
            out.getSiblingFile (out.getFileName() + ".tmp").moveFileTo (out);
        }
        else if (verb == "dumpCapture")
        {
            const auto frames = static_cast<size_t> (p.captureWritePos.load());
            juce::MemoryBlock bytes (frames * p.captureBuffer.size() * sizeof (float));
            auto* out = static_cast<float*> (bytes.getData());
            for (size_t i = 0; i < frames; ++i)
                for (const auto& channel : p.captureBuffer)
                    *out++ = channel[i];
            const juce::File dump (words[1]);
            dump.getSiblingFile (dump.getFileName() + ".tmp").replaceWithData (bytes.getData(), bytes.getSize());
            dump.getSiblingFile (dump.getFileName() + ".tmp").moveFileTo (dump);
        }
        else if (verb == "inject")
        {
            juce::MemoryBlock wav;
            juce::File (words[2]).loadFileAsData (wav);
            p.setUiState (juce::File (words[1]).loadFileAsString());
            p.setSessionSource (words[3], words[4].getDoubleValue(), false, std::move (wav));
        }
        else if (verb == "prepare")
        {
            // As a host that reconfigures mid-session: it stops calling processBlock meanwhile.
            p.suspendProcessing (true);
            p.prepareToPlay (words[1].getDoubleValue(), words[2].getIntValue());
            p.suspendProcessing (false);
        }
        else if (verb == "silence")
            p.suspendProcessing (true); // the wrapper stops calling processBlock: a silent host
        else if (verb == "resume")
            p.suspendProcessing (false);
        else if (verb == "feed")
        {
            juce::MemoryBlock raw;
            juce::File (words[1]).loadFileAsData (raw);
            const auto* samples = static_cast<const float*> (raw.getData());
            p.startFeed (std::vector<float> (samples, samples + raw.getSize() / sizeof (float))); // refused while one still plays
        }
        else if (verb == "setState")
        {
            juce::MemoryBlock blob;
            juce::File (words[1]).loadFileAsData (blob);
            p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        }
        p.commandsDone.fetch_add (1);
    }

    juce::File dir;
    std::mutex lock;
    std::vector<ProbedProcessor*> live;
    std::atomic<int> created { 0 };
    std::atomic<bool> stopping { false };
    std::thread thread;
};
} // namespace

//==============================================================================
// The wrapped shared-code functions.
extern "C" juce::String __real__Z17bridgeEventScriptRKN4juce10IdentifierERKNS_3varE (const juce::Identifier&, const juce::var&);
extern "C" void __real__Z19dispatchPageMessageRKN4juce3varERK15RestoreSnapshotR13BridgeEffects (const juce::var&, const RestoreSnapshot&, BridgeEffects&);

extern "C" juce::AudioProcessor* __wrap__Z18createPluginFilterv()
{
    // The shipped factory makes a plain TindleProcessor; this one makes the same with a report.
    struct Instance final : ProbedProcessor
    {
        Instance() : ProbedProcessor (Probe::get().nextInstance()) { Probe::get().add (this); }
        ~Instance() override { Probe::get().remove (this); }
    };
    return new Instance();
}

extern "C" juce::String __wrap__Z17bridgeEventScriptRKN4juce10IdentifierERKNS_3varE (const juce::Identifier& eventId, const juce::var& payload)
{
    {
        auto& log = pageLog();
        const std::lock_guard<std::mutex> guard (log.lock);
        if (eventId.toString() == "tnFromNative")
        {
            ++log.statusRecords;
            log.lastStatus = juce::JSON::toString (payload, true);
        }
        else if (eventId.toString() == "tnRestore")
            ++log.restores;
    }
    return __real__Z17bridgeEventScriptRKN4juce10IdentifierERKNS_3varE (eventId, payload);
}

extern "C" void __wrap__Z19dispatchPageMessageRKN4juce3varERK15RestoreSnapshotR13BridgeEffects (const juce::var& payload, const RestoreSnapshot& restore, BridgeEffects& effects)
{
    {
        auto& log = pageLog();
        const std::lock_guard<std::mutex> guard (log.lock);
        const auto type = payload.getProperty ("type", {}).toString();
        if (type == "ready" && log.firstReadyMs == 0.0)
            log.firstReadyMs = nowMs();
        if (log.pageMessages.size() < 500)
            log.pageMessages.add (type);
    }
    __real__Z19dispatchPageMessageRKN4juce3varERK15RestoreSnapshotR13BridgeEffects (payload, restore, effects);
}
