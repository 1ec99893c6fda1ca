// "▶ Play loop": plays the source loop; disabled until a clip is decoded.

import type { AuditionPlayer } from "../../audition/player";
import { PlayButton } from "./PlayButton";
import { PLAY_LOOP_TEXT } from "./texts";
import { usePlayerUpdates } from "./usePlayer";
import "./audition.css";

export interface PlayLoopButtonProps {
  player: AuditionPlayer;
  clipLoaded: boolean;
}

export function PlayLoopButton({ player, clipLoaded }: PlayLoopButtonProps) {
  usePlayerUpdates(player);
  return <PlayButton player={player} mode="loop" text={PLAY_LOOP_TEXT} control="play-loop" disabled={!clipLoaded} />;
}
