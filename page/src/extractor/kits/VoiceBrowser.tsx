// One voice's sample browser: search the catalogue, preview a sample, use it in the kit.

import { useMemo } from "preact/hooks";
import {
  browserCountLine,
  browserList,
  entrySample,
  noMatchText,
  oneShotAudioUrl,
  searchPlaceholder,
  type KitStore,
  type OneShotEntry,
  type Voice,
} from "../../kits/index.ts";

export interface VoiceBrowserProps {
  kits: KitStore;
  voice: Voice;
  search: string;
  onSearch(search: string): void;
  onClose(): void;
}

export function VoiceBrowser({ kits, voice, search, onSearch, onClose }: VoiceBrowserProps) {
  const catalogue = kits.catalogue;
  const list = useMemo(() => catalogue && browserList(catalogue, voice, search), [catalogue, voice, search]);
  const use = (entry: OneShotEntry) => {
    kits.setCustomVoice(voice, entrySample(entry));
    onClose();
  };
  return (
    <div class="kit-browser" data-voice-browser={voice}>
      <div class="kit-browser-bar">
        <input
          class="kit-field kit-search"
          type="text"
          placeholder={searchPlaceholder(voice)}
          value={search}
          onInput={(event) => onSearch(event.currentTarget.value)}
        />
        <button type="button" class="kit-button" onClick={onClose}>
          close
        </button>
      </div>
      {list === undefined ? (
        <p class="kit-browser-note">loading catalogue…</p>
      ) : (
        <>
          <ul class="kit-browser-list">
            {list.rows.map((entry) => {
              const url = oneShotAudioUrl(entry);
              return (
                <li key={url} class="kit-browser-row" data-browser-row>
                  <button type="button" class="kit-play" title="preview" onClick={() => void kits.previewSample(url)}>
                    {kits.previewing === url ? "■" : "▶"}
                  </button>
                  <span class="kit-row-label">{entry.label}</span>
                  <span class="kit-row-pack">{entry.pack}</span>
                  {entry.free && <span class="kit-free">free</span>}
                  <button type="button" class="kit-button kit-use" title="use in your kit" onClick={() => use(entry)}>
                    use
                  </button>
                </li>
              );
            })}
          </ul>
          {list.total === 0 && search.trim() !== "" && <p class="kit-browser-note">{noMatchText(search.trim())}</p>}
          <p class="kit-browser-count">{browserCountLine(list.total, voice)}</p>
        </>
      )}
    </div>
  );
}
