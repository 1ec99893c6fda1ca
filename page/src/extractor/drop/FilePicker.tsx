// "Drop a loop": a label around a hidden file input that loads the first chosen file.

import { AUDIO_ACCEPT, readDroppedFile, type DroppedFile } from "./audioFiles";
import "./drop.css";

export interface FilePickerProps {
  onFile(file: DroppedFile): void;
}

export function FilePicker({ onFile }: FilePickerProps) {
  return (
    <label
      class="file-picker"
      data-file-picker
      title="Drop your own loop here — or click to browse. It gets analyzed and converted to MIDI like any Ostrel loop."
    >
      <svg class="file-picker-icon" viewBox="0 0 16 16" aria-hidden="true">
        <path d="M8 2v8.5M4.5 7 8 10.5 11.5 7M3 13.5h10" />
      </svg>
      <span class="file-picker-text">
        <span class="file-picker-title">Drop a loop</span>
        <span class="file-picker-sub">your own audio → groove MIDI</span>
      </span>
      <input
        type="file"
        accept={AUDIO_ACCEPT}
        hidden
        data-file-input
        onChange={(event) => {
          const input = event.currentTarget;
          const file = input.files?.[0];
          // Cleared so that choosing the same file again still reports a change.
          input.value = "";
          if (file) void readDroppedFile(file).then(onFile);
        }}
      />
    </label>
  );
}
