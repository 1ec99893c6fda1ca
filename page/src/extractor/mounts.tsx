// The parts of the view built beside it, in one place: the drop zone and picker, the trim
// panel, and a stand-in for the groove panels until they land (same interface).

import type { DrumMap } from "../drummaps/drumMaps";
import type { DerivedGroove, GrooveEditState, GrooveModel } from "../groove";
import type { GestureToken } from "../groove/history";

export { DropZone, FilePicker, type DroppedFile } from "./drop";
export { TrimPanel } from "./trim/TrimPanel";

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
