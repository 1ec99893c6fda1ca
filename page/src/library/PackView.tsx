// An opened pack: back to the grid, its header and one row per audio loop.

import { Artwork } from "./Artwork.tsx";
import { HEADER_ARTWORK_SIZE, assetName, tempoText, type AudioAsset, type CatalogueId, type Release } from "./catalogue.ts";
import { LibraryStrip } from "./LibraryStrip.tsx";

export interface PackViewProps {
  pack: Release;
  assets: readonly AudioAsset[];
  playingId: CatalogueId | null;
  onBack(): void;
  onAudition(asset: AudioAsset): void;
  onExtract(asset: AudioAsset): void;
}

export function PackView({ pack, assets, playingId, onBack, onAudition, onExtract }: PackViewProps) {
  return (
    <section class="pack-view" data-pack-id={String(pack.id)}>
      <button type="button" class="pack-back" onClick={onBack}>
        ← All packs
      </button>
      <header class="pack-header">
        <Artwork class="pack-header-artwork" url={pack.artworkUrlSm} size={HEADER_ARTWORK_SIZE} />
        <div>
          <h2 class="pack-header-title">{pack.title ?? ""}</h2>
          {pack.artist && <p class="pack-header-artist">{pack.artist}</p>}
        </div>
      </header>
      {assets.length === 0 ? (
        <p class="library-note">No audio loops in this pack.</p>
      ) : (
        <ul class="asset-list">
          {assets.map((asset) => {
            const playing = playingId === asset.id;
            const tempo = tempoText(asset);
            return (
              <li key={asset.id} class="asset-row" data-asset-id={String(asset.id)} data-playing={playing ? "" : undefined}>
                <button type="button" class="asset-play" aria-label={playing ? "Pause" : "Play"} aria-pressed={playing} onClick={() => onAudition(asset)}>
                  {playing ? "⏸" : "▶"}
                </button>
                <span class="asset-name">{assetName(asset)}</span>
                {asset.waveform && <LibraryStrip waveform={asset.waveform} />}
                {/* Always there, so the strips and buttons of all rows line up. */}
                <span class="asset-bpm">{tempo ?? ""}</span>
                <button type="button" class="extract-button" onClick={() => onExtract(asset)}>
                  Extract groove
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
