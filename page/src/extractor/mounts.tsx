// Stand-ins for the groove panels, the trim panel, the drop zone and the file picker
// until those components land; each keeps the interface the real one has.

import type { ComponentChildren } from "preact";
import type { AudioClip } from "../audio/clip";
import type { DrumMap } from "../drummaps/drumMaps";
import type { DerivedGroove, GrooveEditState, GrooveModel, TrimSelection } from "../groove";
import type { GestureToken } from "../groove/history";

export interface DroppedFile {
  name: string;
  data: ArrayBuffer;
}

export function DropZone({ children }: { onFile(file: DroppedFile): void; onNoAudio(): void; children: ComponentChildren }) {
  return <>{children}</>;
}

export function FilePicker(_: { onFile(file: DroppedFile): void }) {
  return null;
}

export function TrimPanel(_: {
  rawClip: AudioClip;
  trim: TrimSelection;
  tempoBpm: number;
  onModel(change: (model: GrooveModel) => GrooveModel): void;
  onApply(): void;
}) {
  return null;
}

export function GroovePanels(_: {
  derived: DerivedGroove;
  clipDurationSec: number;
  edits: GrooveEditState;
  map: DrumMap;
  active: boolean;
  startMarkSec: number;
  onChange(change: (model: GrooveModel) => GrooveModel, gesture?: GestureToken): void;
  onStartMark(timeSec: number): void;
}) {
  return null;
}
