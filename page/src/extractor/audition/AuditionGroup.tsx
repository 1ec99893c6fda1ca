// The audition group of the source card: "♪ Play MIDI", "♪♪ Play Both", the tempo control and
// the kit controls, shown once a clip is decoded and a groove exists.

import type { ComponentChildren } from "preact";
import type { AuditionPlayer } from "../../audition/player";
import { PlayButton } from "./PlayButton";
import { TempoControl } from "./TempoControl";
import { PLAY_BOTH_TEXT, PLAY_BOTH_TOOLTIP, PLAY_MIDI_TEXT, PLAY_MIDI_TOOLTIP } from "./texts";
import { usePlayerUpdates } from "./usePlayer";
import "./audition.css";

export interface AuditionGroupProps {
  player: AuditionPlayer;
  clipLoaded: boolean;
  grooveExists: boolean;
  loopTempo: number;
  /** The host's tempo, or null outside a host. */
  hostBpm: number | null;
  /** The kit selector, "🎲" and "A/B". */
  kitControls?: ComponentChildren;
}

export function AuditionGroup({ player, clipLoaded, grooveExists, loopTempo, hostBpm, kitControls }: AuditionGroupProps) {
  usePlayerUpdates(player);
  if (!clipLoaded || !grooveExists) return null;
  return (
    <div class="audition-group" data-tour="audition">
      <PlayButton player={player} mode="groove" text={PLAY_MIDI_TEXT} tooltip={PLAY_MIDI_TOOLTIP} control="play-midi" />
      <PlayButton player={player} mode="both" text={PLAY_BOTH_TEXT} tooltip={PLAY_BOTH_TOOLTIP} control="play-both" />
      <TempoControl player={player} loopTempo={loopTempo} hostBpm={hostBpm} />
      {kitControls && <div class="audition-kit-slot">{kitControls}</div>}
    </div>
  );
}
