// The kit store's deps inside the page: relative fetches (embedded files and the service
// pass-through), the platform decoder, web storage and the head shim's one-shot preview.

import { decodeAudio } from "../audio/decode.ts";
import { desktopShim } from "../bridge/shim.ts";
import type { KitDeps } from "./types.ts";

export async function fetchRelativeBytes(url: string): Promise<ArrayBuffer> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return response.arrayBuffer();
}

function localStorageOrNull(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function pageKitDeps(): KitDeps {
  return {
    fetchBytes: fetchRelativeBytes,
    decodeAudio: (bytes) => decodeAudio(bytes),
    storage: localStorageOrNull(),
    random: Math.random,
    sendPreviewShot: (base64) => desktopShim()?.preview.shot({ base64, fromSec: 0 }),
  };
}
