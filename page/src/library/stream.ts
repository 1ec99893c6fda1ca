// Where a loop's audition streams from: the service itself, not the resource server.

import builtInBase from "../../../service/base-url?raw";
import type { CatalogueId } from "./catalogue.ts";

// The build may replace this name with its service base (TINDLE_SERVICE_BASE); otherwise the
// repository's default base address is used.
declare const __TINDLE_SERVICE_BASE__: string | undefined;

export const SERVICE_BASE: string =
  typeof __TINDLE_SERVICE_BASE__ === "string" && __TINDLE_SERVICE_BASE__ ? __TINDLE_SERVICE_BASE__ : builtInBase.trim();

/** The audition stream of an asset; one "/" between the base and the path whichever way the base ends. */
export function previewStreamUrl(base: string, id: CatalogueId): string {
  return `${base.replace(/\/+$/, "")}/assets/${encodeURIComponent(String(id))}/preview-audio`;
}
