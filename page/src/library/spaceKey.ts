// What Space does in the library: pause the playing loop, resume the loaded one, or nothing.
// Pure: fed plain records of the key, the focused element and the player.

import { isEntryTarget, type FocusTarget, type KeyPress } from "../extractor/keys.ts";

export type SpaceAction = "pause" | "resume" | null;

export interface PlayerState {
  /** The player has been given a loop's stream. */
  readonly hasSource: boolean;
  /** A loop is the playing one. */
  readonly playing: boolean;
}

/** Repeats, keys typed into text fields, drop-downs and text areas, and a player without a loop do nothing. */
export function librarySpaceAction(press: Pick<KeyPress, "key" | "code" | "repeat">, focus: FocusTarget | null, player: PlayerState): SpaceAction {
  const space = press.key === " " || press.code === "Space";
  if (!space || press.repeat || isEntryTarget(focus) || !player.hasSource) return null;
  return player.playing ? "pause" : "resume";
}
