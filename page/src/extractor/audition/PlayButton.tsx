// One gold audition button: its text while stopped, "⏸ Pause" while its own mode plays.

import type { AuditionMode, AuditionPlayer } from "../../audition/player";
import { PAUSE_TEXT } from "./texts";

export interface PlayButtonProps {
  player: AuditionPlayer;
  mode: AuditionMode;
  text: string;
  control: string;
  tooltip?: string;
  disabled?: boolean;
}

export function PlayButton({ player, mode, text, control, tooltip, disabled }: PlayButtonProps) {
  const playing = player.mode === mode;
  return (
    <button
      type="button"
      class={playing ? "audition-play playing" : "audition-play"}
      title={tooltip}
      disabled={disabled}
      aria-pressed={playing}
      data-control={control}
      onClick={() => void player.play(mode)}
    >
      {playing ? PAUSE_TEXT : text}
    </button>
  );
}
