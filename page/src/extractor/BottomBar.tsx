// The bottom bar: "Sensitivity", "Grid", "Pocket", "Dynamics", "Export Map" and the Export button.

import { memo } from "./memo";
import { roundHalfUp } from "../analysis/round";
import { AUDIO_EXPORTS, DRUM_MAPS } from "../drummaps/drumMaps";
import { GRID_CHOICES } from "../grid/types";
import { setFeelDynamics, setFeelTiming, setGridDiv, setMapId, setSensitivity, updateEdits, type GrooveEditState } from "../groove";
import type { ExtractorStore } from "./store";
import { ExportButton } from "./ExportButton";
import { Slider } from "./Slider";
import { DYNAMICS_TOOLTIP, POCKET_TOOLTIP, exportMapTooltip } from "./texts";

export interface BottomBarProps {
  store: ExtractorStore;
  sensitivity: number;
  gridDiv: number;
  feelTiming: number;
  feelDynamics: number;
  mapId: string;
}

export const BottomBar = memo(function BottomBar({ store, sensitivity, gridDiv, feelTiming, feelDynamics, mapId }: BottomBarProps) {
  const newGesture = () => store.newGesture();
  const set = (change: (edits: GrooveEditState) => GrooveEditState, gesture?: number) =>
    store.edit((m) => updateEdits(m, change), gesture);
  const percent = (value: number) => <span class="slider-value">{roundHalfUp(value)}%</span>;
  return (
    <section class="bottom-bar panel">
      <Slider
        label="Sensitivity"
        min={0}
        max={100}
        value={roundHalfUp(sensitivity * 100)}
        control="sensitivity"
        newGesture={newGesture}
        onValue={(value, gesture) => set((e) => setSensitivity(e, value / 100), gesture)}
      />
      <div class="bar-item">
        <span class="slider-label">Grid</span>
        <div class="button-group">
          {GRID_CHOICES.map((choice) => (
            <button
              type="button"
              key={choice.name}
              class={choice.gridDiv === gridDiv ? "choice current" : "choice"}
              data-control={`grid-${choice.name}`}
              onClick={() => set((e) => setGridDiv(e, choice.gridDiv))}
            >
              {choice.name}
            </button>
          ))}
        </div>
      </div>
      <Slider
        label="Pocket"
        min={0}
        max={150}
        value={roundHalfUp(feelTiming)}
        title={POCKET_TOOLTIP}
        control="pocket"
        newGesture={newGesture}
        onValue={(value, gesture) => set((e) => setFeelTiming(e, value), gesture)}
        onDoubleClick={() => set((e) => setFeelTiming(e, 100))}
        after={percent(feelTiming)}
      />
      <Slider
        label="Dynamics"
        min={0}
        max={150}
        value={roundHalfUp(feelDynamics)}
        title={DYNAMICS_TOOLTIP}
        control="dynamics"
        newGesture={newGesture}
        onValue={(value, gesture) => set((e) => setFeelDynamics(e, value), gesture)}
        onDoubleClick={() => set((e) => setFeelDynamics(e, 100))}
        after={percent(feelDynamics)}
      />
      <label class="bar-item" title={exportMapTooltip(mapId)}>
        <span class="slider-label">Export Map</span>
        <select class="map-select" value={mapId} data-control="export-map" onChange={(event) => set((e) => setMapId(e, event.currentTarget.value))}>
          <optgroup label="MIDI / Groove">
            {DRUM_MAPS.map((map) => (
              <option key={map.id} value={map.id}>
                {map.label}
              </option>
            ))}
          </optgroup>
          <optgroup label="Audio">
            {AUDIO_EXPORTS.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.label}
              </option>
            ))}
          </optgroup>
        </select>
      </label>
      <ExportButton store={store} mapId={mapId} />
    </section>
  );
});
