// The shell model under test: a fake bridge that records what goes out and lets a test play
// native events, fake fetches, and a storage map.

import type { Bridge } from "../bridge/juce.ts";
import { nativeEventParsers, type NativeEventId, type NativeEventMap, type PageMessage, type StretchResultPayload } from "../bridge/messages.ts";
import { ShellModel, type ShellDeps } from "./model.ts";
import type { KeyValueStore } from "./storage.ts";

export const SERVICE_LIST = {
  loops: [
    { label: "Pocket Funk", bpm: 101, file: "pocket funk.wav", edits: { sensitivity: 0.7 } },
    { label: "Late Night", bpm: 88, file: "late.wav" },
  ],
};

export interface Harness {
  model: ShellModel;
  emitted: PageMessage[];
  fetched: string[];
  logged: string[];
  registered: NativeEventId[];
  stretchResults: StretchResultPayload[];
  storage: Map<string, string>;
  themeShown: string[];
  native<K extends NativeEventId>(id: K, payload: NativeEventMap[K]): void;
}

export interface HarnessOptions {
  backend?: boolean;
  service?: unknown;
  missing?: string[];
  gate?: Promise<void>;
  schedule?: (next: () => void) => void;
  decodeAudio?: ShellDeps["decodeAudio"];
  loopTools?: ShellDeps["loopTools"];
}

export function harness(opts: HarnessOptions = {}): Harness {
  const backend = opts.backend ?? true;
  const emitted: PageMessage[] = [];
  const fetched: string[] = [];
  const logged: string[] = [];
  const registered: NativeEventId[] = [];
  const stretchResults: StretchResultPayload[] = [];
  const themeShown: string[] = [];
  const handlers = new Map<string, (payload: unknown) => void>();
  const storage = new Map<string, string>();
  const store: KeyValueStore = { getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => void storage.set(k, v) };
  const bridge: Bridge = {
    connected: () => backend,
    emit: (message) => {
      if (backend) emitted.push(message);
    },
    on: (id, handler) => {
      if (!backend) return () => {};
      registered.push(id);
      handlers.set(id, (payload) => handler(nativeEventParsers[id](payload)));
      return () => handlers.delete(id);
    },
  };
  const deps: ShellDeps = {
    bridge,
    storage: store,
    fetchBytes: async (url) => {
      fetched.push(url);
      await opts.gate;
      if (opts.missing?.includes(url)) throw new Error(`${url}: HTTP 404`);
      return new TextEncoder().encode(url).buffer as ArrayBuffer;
    },
    fetchJson: async (url) => {
      fetched.push(url);
      if (opts.service === undefined) throw new Error(`${url}: HTTP 404`);
      return opts.service;
    },
    showTheme: (theme) => themeShown.push(theme),
    forwardStretchResult: (payload) => stretchResults.push(payload),
    logError: (message) => logged.push(message),
    schedule: opts.schedule,
    decodeAudio: opts.decodeAudio,
    loopTools: opts.loopTools,
  };
  const model = new ShellModel(deps, { tab: "extract", theme: "aurora", tourOpen: true });
  return {
    model,
    emitted,
    fetched,
    logged,
    registered,
    stretchResults,
    storage,
    themeShown,
    native: (id, payload) => handlers.get(id)?.(payload),
  };
}

export const text = (data: unknown) => new TextDecoder().decode(data as ArrayBuffer);
export const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

