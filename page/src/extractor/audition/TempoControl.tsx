// The audition tempo: the "Tempo" label (drag it sideways, double-click for the loop's own
// tempo), the field, the hover arrows and "Host". The rules live in the player's tempoControl.

import { useRef, useState } from "preact/hooks";
import type { JSX } from "preact";
import {
  committedTempo,
  dragTempo,
  effectiveTempo,
  filterTempoText,
  hostTempo,
  hostTooltip,
  isHostSynced,
  showsHost,
  stepTempo,
  tempoFieldText,
  type AuditionPlayer,
} from "../../audition/player";
import { TEMPO_CONTROL_TOOLTIP, TEMPO_DOWN_TOOLTIP, TEMPO_FIELD_LABEL, TEMPO_UP_TOOLTIP } from "./texts";
import { usePlayerUpdates } from "./usePlayer";

export interface TempoControlProps {
  player: AuditionPlayer;
  loopTempo: number;
  hostBpm: number | null;
}

interface LabelDrag {
  pointerId: number;
  startX: number;
  startBpm: number;
}

export function TempoControl({ player, loopTempo, hostBpm }: TempoControlProps) {
  usePlayerUpdates(player);
  // Pending text lives in a ref too, so blur right after a keystroke reads the latest text.
  const [pending, setPendingState] = useState<string | null>(null);
  const pendingRef = useRef<string | null>(null);
  const drag = useRef<LabelDrag | null>(null);
  // A click into the field would undo the selection made on focus at its mouseup.
  const keepSelection = useRef(false);
  const setPending = (text: string | null) => {
    pendingRef.current = text;
    setPendingState(text);
  };

  const auditionTempo = player.auditionTempo;
  const current = effectiveTempo(auditionTempo, loopTempo);
  const step = (direction: 1 | -1, shift: boolean) => {
    const bpm = stepTempo(current, direction, shift, loopTempo);
    player.setAuditionTempo(bpm);
    if (pendingRef.current !== null) setPending(String(bpm));
  };

  const onLabelPointerDown = (event: JSX.TargetedPointerEvent<HTMLSpanElement>) => {
    if (event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { pointerId: event.pointerId, startX: event.clientX, startBpm: current };
  };
  const onLabelPointerMove = (event: JSX.TargetedPointerEvent<HTMLSpanElement>) => {
    const held = drag.current;
    if (!held || held.pointerId !== event.pointerId) return;
    const dx = event.clientX - held.startX;
    // A press without movement sets nothing, so a double-click can clear the tempo.
    if (dx !== 0) player.setAuditionTempo(dragTempo(held.startBpm, dx, loopTempo));
  };
  const endLabelDrag = (event: JSX.TargetedPointerEvent<HTMLSpanElement>) => {
    if (drag.current?.pointerId === event.pointerId) drag.current = null;
  };

  const host = showsHost(hostBpm) ? hostBpm : null;
  const synced = isHostSynced(auditionTempo, hostBpm);
  const keepFromLabel = (event: Event) => event.stopPropagation();

  return (
    <div class={auditionTempo !== null ? "tempo-control set" : "tempo-control"} title={TEMPO_CONTROL_TOOLTIP}>
      <span
        class="tempo-label"
        data-control="tempo-label"
        onPointerDown={onLabelPointerDown}
        onPointerMove={onLabelPointerMove}
        onPointerUp={endLabelDrag}
        onPointerCancel={endLabelDrag}
        onDblClick={() => {
          setPending(null);
          player.setAuditionTempo(null);
        }}
      >
        Tempo
        {host !== null && (
          <button
            type="button"
            class={synced ? "tempo-host synced" : "tempo-host"}
            title={hostTooltip(host)}
            aria-pressed={synced}
            data-control="tempo-host"
            onPointerDown={keepFromLabel}
            onDblClick={keepFromLabel}
            onClick={(event) => {
              event.stopPropagation();
              setPending(null);
              player.setAuditionTempo(hostTempo(host));
            }}
          >
            Host
          </button>
        )}
      </span>
      <input
        class="tempo-input"
        type="text"
        inputMode="decimal"
        value={tempoFieldText(pending, auditionTempo, loopTempo)}
        aria-label={TEMPO_FIELD_LABEL}
        data-control="audition-tempo"
        onFocus={(event) => {
          setPending(tempoFieldText(null, auditionTempo, loopTempo));
          event.currentTarget.select();
          keepSelection.current = true;
        }}
        onMouseUp={(event) => {
          if (keepSelection.current) event.preventDefault();
          keepSelection.current = false;
        }}
        onInput={(event) => {
          const field = event.currentTarget;
          const text = filterTempoText(field.value);
          if (text !== field.value) field.value = text;
          setPending(text);
        }}
        onBlur={() => {
          keepSelection.current = false;
          const text = pendingRef.current;
          setPending(null);
          const bpm = text === null ? null : committedTempo(text, loopTempo);
          if (bpm !== null) player.setAuditionTempo(bpm);
        }}
        onKeyDown={(event) => {
          keepSelection.current = false;
          if (event.key === "Enter") {
            event.currentTarget.blur();
          } else if (event.key === "Escape") {
            setPending(null);
            event.currentTarget.blur();
          } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
            event.preventDefault();
            step(event.key === "ArrowUp" ? 1 : -1, event.shiftKey);
          }
        }}
      />
      <span class="tempo-arrows">
        <TempoArrow symbol="▲" tooltip={TEMPO_UP_TOOLTIP} control="tempo-up" onStep={(shift) => step(1, shift)} />
        <TempoArrow symbol="▼" tooltip={TEMPO_DOWN_TOOLTIP} control="tempo-down" onStep={(shift) => step(-1, shift)} />
      </span>
    </div>
  );
}

function TempoArrow(props: { symbol: string; tooltip: string; control: string; onStep(shift: boolean): void }) {
  return (
    <button
      type="button"
      class="tempo-arrow"
      tabIndex={-1}
      title={props.tooltip}
      data-control={props.control}
      // Never takes the focus, so the field keeps its pending text and its arrows stay shown.
      onMouseDown={(event) => event.preventDefault()}
      onClick={(event) => props.onStep(event.shiftKey)}
    >
      {props.symbol}
    </button>
  );
}
