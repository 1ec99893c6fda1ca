/*
 * Hosts the page in a web view whose resource provider, page events and service base all route
 * back through this editor, and turns the page's requests into calls on the processor. Messages
 * from the page go through dispatchPageMessage with this editor as the target, together with a
 * snapshot of the session saved when the editor was made. A 100 ms timer tracks capture starts and
 * ends, switches the processor's direct output in a plug-in host, and pushes a status record with
 * the capture's peak strip to the page. An optional test hook can change the web view options, the
 * start path and the service base.
 */
#include "PluginEditor.h"

#include "BridgeTransport.h"
#include "CaptureWav.h"
#include "EditorTestHook.h"
#include "ExportFiles.h"
#include "StatusPush.h"
#include "StretchService.h"

#if JucePlugin_Build_Standalone
 #include <juce_audio_utils/juce_audio_utils.h>
 #include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

// Stays null unless the end-to-end test build's static initialiser points it at its hook.
EditorTestHook* editorTestHook = nullptr;

namespace
{
    // The lambdas hold the editor by reference, so the options are only good while this editor
    // lives; the hook is applied last, so anything it adds sits next to the editor's own provider
    // and listener.
    juce::WebBrowserComponent::Options makeWebViewOptions (TindleEditor& editor)
    {
        auto options = juce::WebBrowserComponent::Options{}
                           .withNativeIntegrationEnabled()
                           .withResourceProvider ([&editor] (const juce::String& path) { return editor.resourceProvider (path); })
                           .withEventListener (BridgeEvents::toNative, [&editor] (const juce::var& payload) { editor.handleFromPage (payload); })
                           .withUserScript (asciiOutgoingMessagesScript());

        if (editorTestHook != nullptr && editorTestHook->adjustOptions != nullptr)
            options = editorTestHook->adjustOptions (std::move (options));

        return options;
    }

    juce::String startAddress()
    {
        const auto root = juce::WebBrowserComponent::getResourceProviderRoot();
        // The start path is appended to the root as it stands, so an empty one opens the page at
        // the root.
        return editorTestHook != nullptr ? root + editorTestHook->startPath : root;
    }
}

// restoreSession is copied once here, so later saves by the processor do not change what this
// editor offers the page for restoring.
TindleEditor::TindleEditor (TindleProcessor& p)
    : AudioProcessorEditor (p),
      tindleProcessor (p),
      restoreSession (p.savedSession())
{
    // The LV2 manifest step of the build creates an editor only to ask whether it resizes; a web
    // view there would start WebKit's processes for nothing (and crashed that step at times).
    if (juce::SystemStats::getEnvironmentVariable ("TINDLE_LV2_MANIFEST", {}).isEmpty())
    {
        webView = std::make_unique<juce::WebBrowserComponent> (makeWebViewOptions (*this));
        addAndMakeVisible (*webView);
        // Navigation starts only after the resource provider is installed through the options, so
        // the first request is served.
        webView->goToURL (startAddress());
    }

    // Added after the web view, so it is in front of it.
    addAndMakeVisible (dragBar);

   #if JucePlugin_Build_Standalone
    // The wrapper mutes the input by default; captures need it, and processBlock silences the
    // pass-through in the standalone application, so there is no feedback.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->getMuteInputValue().setValue (false);
   #endif

    // The limits hold the initial 1020 x 810 size; setSize calls resized, which tolerates a
    // missing web view.
    setResizable (true, true);
    setResizeLimits (760, 560, 2400, 1800);
    setSize (1020, 810);

    // Ten times a second: each tick may bump captureId, switches the direct output and pushes
    // status.
    startTimer (100);
}

TindleEditor::~TindleEditor()
{
    // The timer stops first so no later tick can call ensureDirectOutput after the output is
    // released.
    stopTimer();
    tindleProcessor.releaseDirectOutput();
}

EditorLayout layoutEditor (juce::Rectangle<int> bounds)
{
    EditorLayout layout;
    // Clamped so a window shorter than the bar gives all its height to the bar and leaves the web
    // view zero high.
    layout.dragBar = bounds.removeFromBottom (juce::jmin (TindleEditor::dragBarHeight, bounds.getHeight()));
    layout.webView = bounds;
    return layout;
}

void TindleEditor::resized()
{
    const auto layout = layoutEditor (getLocalBounds());
    dragBar.setBounds (layout.dragBar);

    if (webView != nullptr)
        webView->setBounds (layout.webView);
}

//==============================================================================
void TindleEditor::handleFromPage (const juce::var& payload)
{
    // Each message gets a fresh snapshot, but always of the session captured at construction.
    dispatchPageMessage (payload, restoreSnapshot(), *this);
}

RestoreSnapshot TindleEditor::restoreSnapshot() const
{
    // Only whether audio was saved is passed; the bytes themselves are served by restoreWav.
    return { restoreSession.uiState, restoreSession.srcName, restoreSession.srcBpm,
             restoreSession.srcDemo, ! restoreSession.srcWav.isEmpty() };
}

void TindleEditor::emitToPage (const juce::Identifier& eventId, const juce::var& payload)
{
    // As emitEventIfBrowserIsVisible, but ASCII-only on the wire (see BridgeTransport.h).
    if (webView != nullptr && webView->isVisible())
        webView->evaluateJavascript (bridgeEventScript (eventId, payload));
}

void TindleEditor::setUiState (const juce::String& json)       { tindleProcessor.setUiState (json); }
void TindleEditor::openInBrowser (const juce::URL& url)        { url.launchInDefaultBrowser(); }
void TindleEditor::playPreviewMain (double offsetSec)          { tindleProcessor.playPreviewMain (offsetSec); }
void TindleEditor::playPreviewShot (double fromSec)            { tindleProcessor.playPreviewShot (fromSec); }
void TindleEditor::stopPreview()                               { tindleProcessor.stopPreview(); }
void TindleEditor::startCapture()                              { tindleProcessor.startCapture(); }
void TindleEditor::stopCapture()                               { tindleProcessor.stopCapture(); }
void TindleEditor::repaintDragBar()                            { dragBar.repaint(); }

void TindleEditor::setSessionSource (const juce::String& name, double bpm, bool demo, juce::MemoryBlock wavBytes)
{
    tindleProcessor.setSessionSource (name, bpm, demo, std::move (wavBytes));
}

void TindleEditor::downloadExport (const juce::String& fileName, const juce::MemoryBlock& bytes)
{
    writeDownload (downloadsFolder(), fileName, bytes);
}

void TindleEditor::setPreviewMain (juce::AudioBuffer<float>&& buffer, double sampleRate, double loopEndSec)
{
    tindleProcessor.setPreviewMain (std::move (buffer), sampleRate, loopEndSec);
}

void TindleEditor::setPreviewShot (juce::AudioBuffer<float>&& buffer, double sampleRate)
{
    tindleProcessor.setPreviewShot (std::move (buffer), sampleRate);
}

void TindleEditor::launchStretch (const juce::String& reqId, std::shared_ptr<juce::AudioBuffer<float>> input,
                                  double sampleRate, double ratio)
{
    StretchJob job;
    // The answer callback later casts this guard back to TindleEditor, so it must be this editor.
    job.editorGuard = this;
    job.reqId = reqId;
    job.input = std::move (input);
    job.sampleRate = sampleRate;
    job.ratio = ratio;
    // The reply carries reqId so the page can match it to its request when several stretches are
    // in flight.
    job.answer = [] (juce::Component& editor, const juce::String& id, const juce::String& base64)
    {
        auto answer = juce::DynamicObject::Ptr (new juce::DynamicObject());
        answer->setProperty ("reqId", id);
        answer->setProperty ("base64", base64);
        static_cast<TindleEditor&> (editor).emitToPage (BridgeEvents::stretchResult, juce::var (answer.get()));
    };
    launchStretchJob (std::move (job));
}

void TindleEditor::setExport (const juce::String& name, const juce::String& base64)
{
    // Only the latest export is kept; a save dialog already open has its own copy.
    exportName = name;
    exportData = base64;
}

//==============================================================================
void TindleEditor::timerCallback()
{
    const bool now = tindleProcessor.capturing.load();

    // Checked before wasCapturing is updated, since the test compares the previous tick with this
    // one; each finished capture gets a new id the page can notice.
    if (captureHasJustEnded (wasCapturing, now, tindleProcessor.captureWritePos.load(), tindleProcessor.captureSampleRate))
        ++captureId;

    wasCapturing = now;

    // Only inside a host: while hostHasGoneQuiet says too long has passed since lastBlockMs, the
    // processor opens its own output, and releases it once blocks arrive again.
    if (! tindleProcessor.isStandalone())
    {
        if (hostHasGoneQuiet (juce::Time::getMillisecondCounterHiRes(), tindleProcessor.lastBlockMs.load()))
            tindleProcessor.ensureDirectOutput();
        else
            tindleProcessor.releaseDirectOutput();
    }

    pushState();
}

// Ties the strip's block size to the processor's so peak indices map to the same frames.
static_assert (framesPerPeakBlock == TindleProcessor::peakBlockSize, "the strip reads the processor's peak blocks");

void TindleEditor::pushState()
{
    StatusReading reading;
    reading.capturing = tindleProcessor.capturing.load();
    reading.seconds = captureSeconds (tindleProcessor.captureWritePos.load(), tindleProcessor.captureSampleRate);
    reading.hostBpm = tindleProcessor.hostBpm.load();
    reading.captureId = captureId;
    reading.previewPlaying = tindleProcessor.previewMode.load() != 0;
    reading.previewEnded = tindleProcessor.previewEndCount.load();

    std::vector<float> peaks;

    // Peaks are sent only while capturing; otherwise the record carries an empty strip.
    if (reading.capturing)
    {
        const auto& store = tindleProcessor.capturePeaks;
        peaks = reducePeakStrip (store.size(), tindleProcessor.captureWritePos.load(),
                                 [&store] (size_t i) { return store[i].load (std::memory_order_relaxed); });
    }

    emitToPage (BridgeEvents::fromNative, makeStatusRecord (reading, peaks));
}

//==============================================================================
std::optional<Resource> TindleEditor::resourceProvider (const juce::String& path)
{
    // The page's requests go through serveResource, which calls back into captureWav, restoreWav,
    // embeddedFile and fetchFromService.
    return serveResource (path, *this);
}

std::optional<Resource> TindleEditor::captureWav()
{
    return captureWavResource (tindleProcessor);
}

std::optional<Resource> TindleEditor::restoreWav()
{
    const auto& bytes = restoreSession.srcWav;

    // With no saved audio the route reports not found.
    if (bytes.isEmpty())
        return std::nullopt;

    return makeResponse (bytes.getData(), bytes.getSize(), "audio/wav");
}

std::optional<Resource> TindleEditor::embeddedFile (const juce::String& fileName)
{
    return findEmbeddedFile (fileName);
}

std::optional<juce::MemoryBlock> TindleEditor::fetchFromService (const juce::URL& target)
{
    return fetchWithTimeout (target);
}

juce::String TindleEditor::serviceBaseUrl() const
{
    // The test base wins only when it is not empty.
    if (editorTestHook != nullptr && editorTestHook->serviceBaseUrl.isNotEmpty())
        return editorTestHook->serviceBaseUrl;
    return configuredServiceBaseUrl();
}

//==============================================================================
void TindleEditor::saveExportViaDialog()
{
    // Before the page has sent any export, no dialog opens.
    if (exportData.isEmpty())
        return;

    const auto proposed = proposedSaveName (exportName);
    const auto initial = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (proposed);
    // Held in a member so the chooser outlives this call while its asynchronous dialog is open.
    saveChooser = std::make_unique<juce::FileChooser> ("Save groove", initial, saveFilterPattern (proposed), true);

    // The dialog writes the export as it was when it opened, whatever arrives meanwhile.
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [data = exportData] (const juce::FileChooser& chooser)
                              {
                                  const auto target = chooser.getResult();

                                  // A cancelled dialog returns the default File, and nothing is
                                  // written.
                                  if (target == juce::File())
                                      return;

                                  juce::MemoryOutputStream bytes;

                                  // Text that is not valid Base64 writes nothing.
                                  if (juce::Base64::convertFromBase64 (bytes, data))
                                      target.replaceWithData (bytes.getData(), bytes.getDataSize());
                              });
}
