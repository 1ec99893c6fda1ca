// Test doubles for the kit store: in-memory storage, a fake fetch/decode and a seeded random.

import { makeClip, type AudioClip } from "../audio/clip.ts";
import type { KitDeps, OneShotEntry, Voice } from "./types.ts";

export function memoryStorage(entries: Record<string, string> = {}): Storage & { data: Map<string, string> } {
  const data = new Map(Object.entries(entries));
  return {
    data,
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (key) => data.get(key) ?? null,
    key: (index) => [...data.keys()][index] ?? null,
    removeItem: (key) => void data.delete(key),
    setItem: (key, value) => void data.set(key, value),
  };
}

/** mulberry32: a small deterministic generator in [0, 1). */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Returns the given values in turn (then repeats the last). */
export function scriptedRandom(values: readonly number[]): () => number {
  let i = 0;
  return () => values[Math.min(i++, values.length - 1)];
}

export function entry(slug: string, voice: Voice, label: string, free: boolean, pack = slug.toUpperCase()): OneShotEntry {
  return { slug, voice, file: `${label}.wav`, label, pack, free };
}

function silentClip(durationSec: number): AudioClip {
  return makeClip(44100, [new Float32Array(Math.max(1, Math.round(durationSec * 44100)))]);
}

export interface FakeService {
  deps: KitDeps;
  storage: ReturnType<typeof memoryStorage>;
  /** Every URL fetched, in order. */
  requests: string[];
  shots: string[];
  /** The URL a decoded clip was fetched from. */
  decodedFrom(clip: AudioClip): string | undefined;
}

/**
 * A service answering `catalogue` (or failing when it is a string: "fail" rejects, anything
 * else is returned as the body), audio for every other URL except those in `failing`.
 */
export function fakeService(options: {
  catalogue?: readonly OneShotEntry[] | string;
  failing?: readonly string[];
  durationSec?: number;
  storage?: Record<string, string>;
  random?: () => number;
}): FakeService {
  const requests: string[] = [];
  const shots: string[] = [];
  const sources = new WeakMap<AudioClip, string>();
  const storage = memoryStorage(options.storage);
  const encoder = new TextEncoder();
  const deps: KitDeps = {
    storage,
    random: options.random ?? seededRandom(1),
    sendPreviewShot: (base64) => void shots.push(base64),
    fetchBytes: async (url) => {
      requests.push(url);
      if (options.failing?.includes(url)) throw new Error("not found");
      if (url === "ostrelapi/plugin/oneshots") {
        const body = options.catalogue ?? [];
        if (body === "fail") throw new Error("offline");
        const text = typeof body === "string" ? body : JSON.stringify({ samples: body });
        return encoder.encode(text).buffer as ArrayBuffer;
      }
      return encoder.encode(`audio:${url}`).buffer as ArrayBuffer;
    },
    decodeAudio: async (bytes) => {
      const text = new TextDecoder().decode(bytes);
      if (!text.startsWith("audio:")) throw new Error("undecodable");
      const clip = silentClip(options.durationSec ?? 0.5);
      sources.set(clip, text.slice("audio:".length));
      return clip;
    },
  };
  return { deps, storage, requests, shots, decodedFrom: (clip) => sources.get(clip) };
}
