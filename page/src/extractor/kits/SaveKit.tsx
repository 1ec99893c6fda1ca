// "Save kit…": a name field that saves the custom kit under the trimmed name.

import { useEffect, useRef, useState } from "preact/hooks";
import type { KitStore } from "../../kits/index.ts";

export function SaveKit({ kits }: { kits: KitStore }) {
  const [name, setName] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const editing = name !== null;
  useEffect(() => {
    if (editing) field.current?.focus();
  }, [editing]);

  if (name === null) {
    return (
      <span class="kit-save" data-kit-save>
        <button
          type="button"
          class="kit-button"
          title="save the current kick/snare/hat picks as a named kit"
          onClick={() => setName("")}
        >
          Save kit…
        </button>
      </span>
    );
  }

  const trimmed = name.trim();
  const save = () => {
    if (trimmed === "") return;
    kits.saveKit(trimmed);
    setName(null);
  };
  return (
    <span class="kit-save" data-kit-save>
      <input
        ref={field}
        class="kit-field kit-name"
        type="text"
        placeholder="kit name…"
        value={name}
        onInput={(event) => setName(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            save();
          } else if (event.key === "Escape") {
            event.preventDefault();
            setName(null);
          }
        }}
      />
      <button type="button" class="kit-button" disabled={trimmed === ""} onClick={save}>
        {Object.hasOwn(kits.savedKits, trimmed) ? "overwrite" : "save"}
      </button>
      <button type="button" class="kit-button" onClick={() => setName(null)}>
        ✕
      </button>
    </span>
  );
}
