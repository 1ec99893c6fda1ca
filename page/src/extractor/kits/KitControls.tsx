// The audition kit selector with "🎲" (random kit) and "A/B" (back to the previous kit).

import { CATALOGUE_KITS, CUSTOM_KIT, type KitStore } from "../../kits/index.ts";
import { useKitUpdates } from "./useKitUpdates.ts";
import "./kits.css";

export function KitControls({ kits }: { kits: KitStore }) {
  useKitUpdates(kits);
  const choose = (kitId: string) => {
    if (kitId === CUSTOM_KIT) void kits.loadCatalogue();
    kits.switchKit(kitId);
  };
  return (
    <span class="kit-controls">
      <select
        class="kit-select"
        data-control="kit-select"
        title="drum kit used for MIDI audition — all sampled from Vandery packs"
        value={kits.selected}
        onChange={(event) => choose(event.currentTarget.value)}
      >
        {CATALOGUE_KITS.map((kit) => (
          <option key={kit.slug} value={kit.slug}>
            {kit.label}
          </option>
        ))}
        <option value={CUSTOM_KIT}>Custom MIDI Kit…</option>
      </select>
      <button
        type="button"
        class="kit-button"
        data-control="kit-random"
        title="random kit from the full Vandery one-shot catalog"
        onClick={() => void kits.randomKit()}
      >
        🎲
      </button>
      <button
        type="button"
        class="kit-button"
        data-control="kit-ab"
        title="A/B — hop back to the previous kit"
        onClick={() => kits.switchKit(kits.previous)}
      >
        A/B
      </button>
    </span>
  );
}
