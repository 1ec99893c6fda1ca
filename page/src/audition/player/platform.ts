// The audition's ties to the page's platform: preview messages through the head shim, and the
// stretch that tries the native service first and the page's own stretcher after it.

import type { AudioClip } from "../../audio/clip";
import { stretchLocally } from "../../audio/stretchLocal";
import { stretchViaNative } from "../../audio/stretchNative";
import { desktopShim } from "../../bridge/shim";
import type { KitSamples } from "../renderGroove";
import type { AuditionDeps, PreviewMessage } from "./AuditionPlayer";
import { createWebAudioContext } from "./graph";

/** Sends a preview message through the head shim; without the plug-in nothing is sent. */
export function sendPreviewThroughShim(message: PreviewMessage): void {
  const preview = desktopShim()?.preview;
  if (!preview) return;
  if (message.type === "previewBuffer") preview.buffer({ base64: message.base64, loopEndSec: message.loopEndSec });
  else if (message.type === "previewPlay") preview.play({ offsetSec: message.offsetSec });
  else preview.stop();
}

/** The native stretch (at most 30 s), and the page's stretcher when that gives nothing. */
export async function stretchForAudition(clip: AudioClip, rate: number): Promise<AudioClip> {
  return (await stretchViaNative(clip, rate)) ?? stretchLocally(clip, rate);
}

/** The player's dependencies on the page: a browser context, the shim, and the kit store's selected kit. */
export function pageAuditionDeps(loadKit: () => Promise<KitSamples>): AuditionDeps {
  return { createContext: createWebAudioContext, stretch: stretchForAudition, loadKit, send: sendPreviewThroughShim };
}
