// The "Try" menu: one entry per starter loop; choosing one loads it, and the menu shows its
// first entry again so that the same loop can be chosen twice.

import type { StarterLoop } from "../../sources/starterLoops.ts";
import { starterEntryText, TRY_PLACEHOLDER, TRY_TOOLTIP } from "./captureTexts.ts";

export function TryMenu({ loops, onChoose }: { loops: readonly StarterLoop[]; onChoose(loop: StarterLoop): void }) {
  return (
    <label class="try-menu" title={TRY_TOOLTIP}>
      <span class="try-word">Try</span>
      <select
        value=""
        onChange={(event) => {
          const select = event.currentTarget;
          const loop = loops[Number(select.value)];
          select.value = "";
          if (loop) onChoose(loop);
        }}
      >
        <option value="" disabled>
          {TRY_PLACEHOLDER}
        </option>
        {loops.map((loop, index) => (
          <option key={`${index}:${loop.name}`} value={String(index)}>
            {starterEntryText(loop.name, loop.bpm)}
          </option>
        ))}
      </select>
    </label>
  );
}
