// The "Custom MIDI Kit" panel: one sample per voice, each with its catalogue browser, plus
// saving and loading named kits. Shows only while the custom kit is selected.

import { useState } from "preact/hooks";
import { CUSTOM_KIT, VOICES, type KitStore, type Voice } from "../../kits/index.ts";
import { SaveKit } from "./SaveKit.tsx";
import { SavedKits } from "./SavedKits.tsx";
import { VoiceBrowser } from "./VoiceBrowser.tsx";
import { useKitUpdates } from "./useKitUpdates.ts";
import "./kits.css";

export function CustomKitPanel({ kits }: { kits: KitStore }) {
  useKitUpdates(kits);
  const [browsing, setBrowsing] = useState<Voice | null>(null);
  const [search, setSearch] = useState("");
  if (kits.selected !== CUSTOM_KIT) return null;

  const toggleBrowser = (voice: Voice) => {
    setSearch("");
    setBrowsing(browsing === voice ? null : voice);
    void kits.loadCatalogue();
  };
  return (
    <section class="kit-panel" data-custom-kit>
      <header class="kit-panel-head">
        <span class="kit-panel-title">Custom MIDI Kit</span>
        <span class="kit-panel-tools">
          <SaveKit kits={kits} />
          <SavedKits kits={kits} />
        </span>
      </header>
      <div class="kit-voices">
        {VOICES.map((voice) => {
          const sample = kits.customKit[voice];
          return (
            <div key={voice} class="kit-voice" data-voice={voice}>
              <span class="kit-voice-name">{voice}</span>
              <button
                type="button"
                class={browsing === voice ? "kit-sample open" : "kit-sample"}
                title={sample ? sample.label : "Session Kit default — click to browse"}
                onClick={() => toggleBrowser(voice)}
              >
                {sample ? sample.label : "Session default"}
              </button>
              {sample && (
                <button
                  type="button"
                  class="kit-play"
                  title="preview this sample"
                  onClick={() => void kits.previewSample(sample.url)}
                >
                  {kits.previewing === sample.url ? "■" : "▶"}
                </button>
              )}
            </div>
          );
        })}
      </div>
      {browsing && (
        <VoiceBrowser
          kits={kits}
          voice={browsing}
          search={search}
          onSearch={setSearch}
          onClose={() => setBrowsing(null)}
        />
      )}
    </section>
  );
}
