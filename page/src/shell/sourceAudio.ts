// The "sourceAudio" report: a starter loop is saved by name only, anything else with its
// audio. A trimmed starter loop is no longer the loop of that name (`ownAudio`), so it goes
// with its audio, also when a session restored from that audio reports it again.
// The WAV encoding of a long clip takes a while, so the message is built in slices.

import type { AudioClip } from "../audio/clip.ts";
import { WAV_SLICE_FRAMES, wavBase64Slices } from "../audio/wavSlices.ts";
import type { PageMessage } from "../bridge/messages.ts";
import { findStarterLoop, type StarterLoop } from "../sources/starterLoops.ts";

export function* sourceAudioMessage(
  name: string,
  bpm: number | null,
  clip: AudioClip,
  starterLoops: readonly StarterLoop[],
  ownAudio = false,
  sliceFrames = WAV_SLICE_FRAMES,
): Generator<void, PageMessage, void> {
  const tempo = bpm !== null && Number.isFinite(bpm) && bpm > 0 ? bpm : 0;
  if (!ownAudio && findStarterLoop(starterLoops, name)) return { type: "sourceAudio", demo: true, name, bpm: tempo };
  const wavBase64 = yield* wavBase64Slices(clip, sliceFrames);
  return { type: "sourceAudio", demo: false, name, bpm: tempo, wavBase64 };
}
