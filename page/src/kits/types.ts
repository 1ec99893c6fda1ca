// Shared records of the drum kits: samples, the custom kit, catalogue rows and the store's deps.

import type { AudioClip } from "../audio/clip.ts";

export type Voice = "kick" | "snare" | "hat";

export const VOICES: readonly Voice[] = ["kick", "snare", "hat"];

export interface KitSample {
  url: string;
  label: string;
  free: boolean;
}

export interface CustomKit {
  kick?: KitSample;
  snare?: KitSample;
  hat?: KitSample;
}

/** One row of the service's one-shot catalogue. */
export interface OneShotEntry {
  slug: string;
  voice: Voice;
  file: string;
  label: string;
  pack: string;
  free: boolean;
}

/** What the kit store needs from the page; tests pass fakes. */
export interface KitDeps {
  /** Bytes of a relative URL (embedded file or service pass-through); rejects on any failure. */
  fetchBytes(url: string): Promise<ArrayBuffer>;
  decodeAudio(bytes: ArrayBuffer): Promise<AudioClip>;
  storage: Storage | null;
  random: () => number;
  /** Plays a WAV (Base64) once on the plug-in's one-shot voice. */
  sendPreviewShot(base64: string): void;
}
