// "Saved kits…": each saved kit (locale order) as a group with "load" and "delete". The
// drop-down always returns to its first entry.

import type { KitStore } from "../../kits/index.ts";

const LOAD = "load:";
const DELETE = "delete:";

export function SavedKits({ kits }: { kits: KitStore }) {
  const names = Object.keys(kits.savedKits).sort((a, b) => a.localeCompare(b));
  if (names.length === 0) return null;
  return (
    <select
      class="kit-select kit-saved"
      data-saved-kits
      title="load or delete a saved kit"
      value=""
      onChange={(event) => {
        const choice = event.currentTarget.value;
        event.currentTarget.value = "";
        if (choice.startsWith(LOAD)) kits.loadSavedKit(choice.slice(LOAD.length));
        else if (choice.startsWith(DELETE)) kits.deleteSavedKit(choice.slice(DELETE.length));
      }}
    >
      <option value="">Saved kits…</option>
      {names.map((name) => (
        <optgroup key={name} label={name}>
          <option value={LOAD + name}>load</option>
          <option value={DELETE + name}>delete</option>
        </optgroup>
      ))}
    </select>
  );
}
