// The grid of loop packs: artwork, title and artist; disabled while a pack opens.

import { Artwork } from "./Artwork.tsx";
import { GRID_ARTWORK_SIZE, type Release } from "./catalogue.ts";

export interface PackGridProps {
  packs: readonly Release[];
  disabled: boolean;
  onOpen(pack: Release): void;
}

export function PackGrid({ packs, disabled, onOpen }: PackGridProps) {
  return (
    <ul class="pack-grid">
      {packs.map((pack) => (
        <li key={pack.id}>
          <button type="button" class="pack-tile" data-pack-id={String(pack.id)} data-pack-slug={pack.slug} disabled={disabled} onClick={() => onOpen(pack)}>
            <Artwork class="pack-artwork" url={pack.artworkUrlSm} size={GRID_ARTWORK_SIZE} />
            <span class="pack-title">{pack.title ?? ""}</span>
            {pack.artist && <span class="pack-artist">{pack.artist}</span>}
          </button>
        </li>
      ))}
    </ul>
  );
}
