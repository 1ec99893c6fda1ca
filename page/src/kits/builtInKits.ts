// The six built-in kits: embedded one-shots served next to the page by file name. The session
// kit stands in wherever another kit lacks a sample.

import type { KitSample, Voice } from "./types.ts";

export interface BuiltInKit {
  id: string;
  label: string;
  /** Relative URL (the embedded file's name) per voice. */
  files: Record<Voice, string>;
}

export const BUILT_IN_KITS: readonly BuiltInKit[] = Object.freeze([
  { id: "session", label: "Session Kit", files: { kick: "kick-7QJLqPNU.wav", snare: "snare-XLNZRdyd.wav", hat: "hat-zrbPMS1Y.wav" } },
  { id: "dry", label: "Dry Kit", files: { kick: "kick-7Qd1nqad.wav", snare: "snare-n78LVvYp.wav", hat: "hat-DTduP_ZQ.wav" } },
  { id: "jazz", label: "Jazz Kit", files: { kick: "kick-ean3Oq0g.wav", snare: "snare-CDPKsuTJ.wav", hat: "hat-BHqRO6rC.wav" } },
  { id: "funk", label: "Funk Kit", files: { kick: "kick-B5lHs_y1.wav", snare: "snare-HAuwIW3Q.wav", hat: "hat-DVKFttGd.wav" } },
  { id: "rock", label: "Rock Kit", files: { kick: "kick-qQ4TE5CK.wav", snare: "snare-C0SXY7le.wav", hat: "hat-DjEKkJJx.wav" } },
  { id: "indie", label: "Indie Rock Kit", files: { kick: "kick-BEMhoZXI.wav", snare: "snare-DdKIqC6W.wav", hat: "hat-B6UVBJS7.wav" } },
]);

export const FALLBACK_KIT: BuiltInKit = BUILT_IN_KITS[0];

/** The session kit's sample URL for a voice: what every missing sample falls back to. */
export function sessionSampleUrl(voice: Voice): string {
  return FALLBACK_KIT.files[voice];
}

/** A built-in kit's sample as a custom-kit pick, labelled like "Rock Kit snare". */
export function builtInSample(kit: BuiltInKit, voice: Voice): KitSample {
  return { url: kit.files[voice], label: `${kit.label} ${voice}`, free: true };
}
